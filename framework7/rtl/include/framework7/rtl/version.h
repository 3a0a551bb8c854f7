// The four-part version value and the record of a module's version resource.
#pragma once
#include <cstdint>
#include <string>

#include "framework7/rtl/classes.h"
#include "framework7/rtl/strings.h"

namespace fw7 {

class CVersion : public CInterfacedPersistent, public virtual IComparable {
  FW7_CLASS(CVersion, CInterfacedPersistent)

 public:
  CVersion() = default;
  CVersion(std::int16_t major, std::int16_t minor, std::int16_t build = 0, std::int16_t revision = 0)
      : major_(major), minor_(minor), build_(build), revision_(revision) {}

  static const TPropertyList& PublishedProperties();
  void* FindInterface(const TGUID& iid) override;

  std::int16_t Major() const { return major_; }
  std::int16_t Minor() const { return minor_; }
  std::int16_t Build() const { return build_; }
  std::int16_t Revision() const { return revision_; }
  void SetMajor(std::int16_t v) { major_ = v; }
  void SetMinor(std::int16_t v) { minor_ = v; }
  void SetBuild(std::int16_t v) { build_ = v; }
  void SetRevision(std::int16_t v) { revision_ = v; }

  // Major * 65536 + Minor; written, the high and low 16 bits.
  std::int32_t AsInteger() const;
  void SetAsInteger(std::int32_t value);
  std::int32_t BuildAsInteger() const;
  void SetBuildAsInteger(std::int32_t value);

  // Splits at "." and sets the first four parts in order (0 for a part that
  // is no number); numbers without a part keep their values.
  void SetText(const std::string& text);
  // "1.2", or "1.2.3.4" when build or revision is above 0.
  std::string ToString() override;
  // Asserts that other is a CVersion; negative when this one is older.
  int CompareTo(IObject* other) override;
  bool Equals(IObject* other) override;

  void Assign(const TPersistent* source) override;

 private:
  std::int16_t major_ = 1;
  std::int16_t minor_ = 0;
  std::int16_t build_ = 0;
  std::int16_t revision_ = 0;
};

class CVersionInfo : public CPersistent {
  FW7_CLASS(CVersionInfo, CPersistent)

 public:
  CVersionInfo();
  ~CVersionInfo() override;
  static const TPropertyList& PublishedProperties();

  std::string CompanyName, FileDescription, InternalName, LegalCopyright, LegalTrademarks, OriginalFilename,
      ProductName, Comments;
  CVersion* FileVersion() const { return fileVersion_.get(); }
  CVersion* ProductVersion() const { return productVersion_.get(); }

  void Assign(const TPersistent* source) override;

 private:
  TOwned<CVersion> fileVersion_;
  TOwned<CVersion> productVersion_;
};

}  // namespace fw7
