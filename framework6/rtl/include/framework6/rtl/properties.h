// The settings store (unit KuProperties): typed values under section and key
// names, each turned into one text read or write; and its ini-file form on
// the shared ini engine.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "delphi/date_time.h"
#include "fwformats/ini_file.h"
#include "framework6/rtl/object.h"

namespace fw6 {

using delphi::TDateTime;

class IProperties : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{D3020921-1DF6-11D4-92D3-00105A1FF090}");
  virtual void FlushSettings() = 0;
  virtual void CommitSettings() = 0;
  virtual bool SectionExists(const std::string& section) = 0;
  virtual void EraseSection(const std::string& section) = 0;
  virtual bool ValueExists(const std::string& section, const std::string& key) = 0;
  virtual void DeleteKey(const std::string& section, const std::string& key) = 0;
  virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
  // The stored text (defaultValue for a missing key), cut before the comment
  // character and trimmed; defaultValue also for an empty text when defaultIfEmpty.
  virtual void ReadString(const std::string& section, const std::string& key, std::string& value,
                          bool defaultIfEmpty = false, const std::string& defaultValue = {}) = 0;
  virtual void WriteBool(const std::string& section, const std::string& key, bool value) = 0;
  virtual bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) = 0;
  virtual void WriteInteger(const std::string& section, const std::string& key, std::int32_t value) = 0;
  virtual std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) = 0;
  virtual void WriteFloat(const std::string& section, const std::string& key, double value) = 0;
  virtual double ReadFloat(const std::string& section, const std::string& key, double defaultValue) = 0;
  virtual void WriteDate(const std::string& section, const std::string& key, TDateTime value) = 0;
  virtual TDateTime ReadDate(const std::string& section, const std::string& key, TDateTime defaultValue) = 0;
  virtual void WriteTime(const std::string& section, const std::string& key, TDateTime value) = 0;
  virtual TDateTime ReadTime(const std::string& section, const std::string& key, TDateTime defaultValue) = 0;
  virtual void WriteDateTime(const std::string& section, const std::string& key, TDateTime value) = 0;
  virtual TDateTime ReadDateTime(const std::string& section, const std::string& key, TDateTime defaultValue) = 0;
  virtual void WriteStrings(const std::string& section, TStrings& list) = 0;
  virtual void ReadStrings(const std::string& section, TStrings& list, bool append = false) = 0;
  virtual char ReadChar(const std::string& section, const std::string& key, char defaultValue) = 0;
  virtual void WriteObject(const std::string& section, TObject* obj) = 0;
  virtual void ReadObject(const std::string& section, TObject* obj) = 0;
  virtual char GetCommentChar() = 0;
  virtual void SetCommentChar(char c) = 0;
  virtual bool GetReadOnly() = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual TObject* GetStorage() = 0;

 protected:
  ~IProperties() = default;
};

class CAbstractProperties : public CObject, public virtual IProperties {
  DELPHI_CLASS(CAbstractProperties, CObject)

 public:
  void* FindInterface(const TGUID& iid) override;

  // The store's own text access; a missing key gives defaultValue.
  virtual void WriteValue(const std::string& section, const std::string& key, const std::string& text) = 0;
  virtual void ReadValue(const std::string& section, const std::string& key, std::string& text,
                         const std::string& defaultValue) = 0;

  void FlushSettings() override {}
  void CommitSettings() override {}
  TObject* GetStorage() override { return nullptr; }

  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  void ReadString(const std::string& section, const std::string& key, std::string& value, bool defaultIfEmpty = false,
                  const std::string& defaultValue = {}) override;
  void WriteBool(const std::string& section, const std::string& key, bool value) override;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) override;
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value) override;
  // Decimal, or hexadecimal after "$", "0x" or "0X".
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) override;
  void WriteFloat(const std::string& section, const std::string& key, double value) override;
  double ReadFloat(const std::string& section, const std::string& key, double defaultValue) override;
  void WriteDate(const std::string& section, const std::string& key, TDateTime value) override;
  TDateTime ReadDate(const std::string& section, const std::string& key, TDateTime defaultValue) override;
  void WriteTime(const std::string& section, const std::string& key, TDateTime value) override;
  TDateTime ReadTime(const std::string& section, const std::string& key, TDateTime defaultValue) override;
  void WriteDateTime(const std::string& section, const std::string& key, TDateTime value) override;
  TDateTime ReadDateTime(const std::string& section, const std::string& key, TDateTime defaultValue) override;
  // "Count" and "String0", "String1", ...; the keys of a longer old list go.
  void WriteStrings(const std::string& section, TStrings& list) override;
  // Count is clamped to the keys the section holds.
  void ReadStrings(const std::string& section, TStrings& list, bool append = false) override;
  char ReadChar(const std::string& section, const std::string& key, char defaultValue) override;
  // Stored published properties sorted by name; object-valued ones into
  // "<section>.<name>".
  void WriteObject(const std::string& section, TObject* obj) override;
  // The same walk; missing keys keep the property's value.
  void ReadObject(const std::string& section, TObject* obj) override;
  char GetCommentChar() override { return commentChar_; }
  void SetCommentChar(char c) override { commentChar_ = c; }
  bool GetReadOnly() override { return readOnly_; }
  void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }

 protected:
  // How many "String<i>" keys the section has (an upper bound for Count).
  virtual int CountItemKeys(const std::string& section);

 private:
  char commentChar_ = ';';
  bool readOnly_ = false;
};

class CIniFileProperties : public CAbstractProperties {
  DELPHI_CLASS(CIniFileProperties, CAbstractProperties)

 public:
  explicit CIniFileProperties(const std::string& fileName) { CreateIniFile(fileName); }
  const std::string& FileName() const { return iniFile_->FileName(); }

  virtual void CreateIniFile(const std::string& fileName);

  // Each write reaches the disk at once; nothing is held back.
  void FlushSettings() override { iniFile_->UpdateFile(); }
  void CommitSettings() override { iniFile_->UpdateFile(); }
  bool SectionExists(const std::string& section) override;
  void EraseSection(const std::string& section) override;
  bool ValueExists(const std::string& section, const std::string& key) override;
  void DeleteKey(const std::string& section, const std::string& key) override;
  // Section and key must not be empty (an assertion).
  void WriteValue(const std::string& section, const std::string& key, const std::string& text) override;
  void ReadValue(const std::string& section, const std::string& key, std::string& text,
                 const std::string& defaultValue) override;

 protected:
  int CountItemKeys(const std::string& section) override;

 private:
  std::unique_ptr<fwformats::IniFile> iniFile_;
};

}  // namespace fw6
