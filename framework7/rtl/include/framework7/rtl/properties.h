// The settings store: section / key / text access with typed readers and
// writers, a comment character, a read-only switch and nested read and write
// brackets; and its ini-file forms.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "fwformats/ini_file.h"
#include "framework7/rtl/system.h"

namespace fw7 {

class CProperties : public CObject {
  FW7_CLASS(CProperties, CObject)

 public:
  static constexpr std::uint32_t DefaultIfEmpty = 1;  // an empty value reads as the default
  static constexpr std::uint32_t KeepComment = 2;     // no comment cutting

  char CommentChar = ';';  // NUL: no comment cutting
  bool ReadOnly = false;

  bool SectionExists(const std::string& section);
  bool ValueExists(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void ReadString(const std::string& section, const std::string& key, std::string& value,
                  const std::string& defaultValue = {});
  void ReadStringEx(const std::string& section, const std::string& key, std::string& value, std::uint32_t flags,
                    const std::string& defaultValue = {});
  // Decimal, or hexadecimal after "0x"; the default when no number.
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  // Every stored published property: objects into "Section.Property", the
  // others as their value text.
  void WritePersistent(const std::string& section, TObject* obj);
  void ReadPersistent(const std::string& section, TObject* obj);

  void EnterRead();
  void LeaveRead();
  void EnterWrite();
  void LeaveWrite();

  virtual void Flush() {}
  virtual void Refresh() {}

 protected:
  virtual bool DoSectionExists(const std::string& section) = 0;
  virtual void DoEraseSection(const std::string& section) = 0;
  virtual bool DoValueExists(const std::string& section, const std::string& key) = 0;
  virtual void DoDeleteKey(const std::string& section, const std::string& key) = 0;
  virtual void DoWriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
  // A missing key gives defaultValue.
  virtual void DoReadString(const std::string& section, const std::string& key, std::string& value,
                            const std::string& defaultValue) = 0;
  virtual void BeginRead() {}
  virtual void EndRead() {}
  virtual void BeginWrite() {}
  virtual void EndWrite() {}

 private:
  std::int32_t readCount_ = 0;
  std::int32_t writeCount_ = 0;
};

// The store over an ini file object it does not own.
class CCustomIniFileProperties : public CProperties {
  FW7_CLASS(CCustomIniFileProperties, CProperties)

 public:
  explicit CCustomIniFileProperties(fwformats::IniFile* iniFile) : iniFile_(iniFile) {}
  fwformats::IniFile* IniFile() const { return iniFile_; }
  void Flush() override;
  void Refresh() override;

 protected:
  bool DoSectionExists(const std::string& section) override;
  void DoEraseSection(const std::string& section) override;
  bool DoValueExists(const std::string& section, const std::string& key) override;
  void DoDeleteKey(const std::string& section, const std::string& key) override;
  void DoWriteString(const std::string& section, const std::string& key, const std::string& value) override;
  void DoReadString(const std::string& section, const std::string& key, std::string& value,
                    const std::string& defaultValue) override;
  void SetIniFile(fwformats::IniFile* iniFile) { iniFile_ = iniFile; }

 private:
  // Turns the engine's refusals into the run time's input/output error.
  template <class F>
  void Guarded(F f);
  fwformats::IniFile* iniFile_;
};

// The store over an ini file of its own.
class CIniFileProperties : public CCustomIniFileProperties {
  FW7_CLASS(CIniFileProperties, CCustomIniFileProperties)

 public:
  explicit CIniFileProperties(const std::string& fileName);
  const std::string& FileName() const { return ownFile_->FileName(); }
  // A store on fileName, made after its folder (CDirectory::Ensure).
  static CIniFileProperties* CreateInFolder(const std::string& fileName);

 private:
  std::unique_ptr<fwformats::IniFile> ownFile_;
};

}  // namespace fw7
