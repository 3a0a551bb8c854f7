// Version values (unit KuSystem): Major.Minor, the four-part long version and
// the record of a file's version resource.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/type_info.h"
#include "framework6/rtl/object.h"

namespace fw6 {

class CVersion : public CCloneablePersistent, public virtual IComparable {
  FW6_CLONEABLE_CLASS(CVersion, CCloneablePersistent)

 public:
  CVersion() = default;
  CVersion(std::int16_t major, std::int16_t minor) : major_(major), minor_(minor) {}
  static const TPropertyList& PublishedProperties();

  std::int16_t Major() const { return major_; }
  std::int16_t Minor() const { return minor_; }
  void SetMajor(std::int16_t v) { major_ = v; }
  void SetMinor(std::int16_t v) { minor_ = v; }

  // Copies Major and Minor from any CVersion.
  void Assign(const TPersistent* source) override;
  // -1, 0 or 1: the sign of the difference of the packed values in 64 bits,
  // so far-apart versions keep their order. Other must be a CVersion.
  virtual int Compare(TObject* other);
  // Splits at "." with the tokenizer; a part that is no number gives 0, a
  // missing part keeps its value, parts beyond the last are ignored.
  virtual void SetText(const std::string& text);

  // Major shifted left 16 plus Minor; set: the high and low 16 bits.
  std::int32_t Packed() const;
  void SetPacked(std::int32_t value);

  void* FindInterface(const TGUID& iid) override;
  int CompareTo(IObject* other) override { return Compare(other ? other->GetObject() : nullptr); }
  bool Equals(IObject* other) override;
  std::string ToString() override;

  // Both texts parsed into long versions, compared.
  static int CompareTexts(const std::string& a, const std::string& b);

 protected:
  // The packed value as Major * 65536 + Minor with Minor's sign.
  std::int64_t PackedWide() const { return std::int64_t(major_) * 65536 + minor_; }

 private:
  std::int16_t major_ = 1;
  std::int16_t minor_ = 0;
};

class CLongVersion : public CVersion {
  FW6_CLONEABLE_CLASS(CLongVersion, CVersion)

 public:
  CLongVersion() = default;
  CLongVersion(std::int16_t major, std::int16_t minor, std::int16_t release, std::int16_t build)
      : CVersion(major, minor), release_(release), build_(build) {}
  static const TPropertyList& PublishedProperties();

  std::int16_t Release() const { return release_; }
  std::int16_t Build() const { return build_; }
  void SetRelease(std::int16_t v) { release_ = v; }
  void SetBuild(std::int16_t v) { build_ = v; }

  void Assign(const TPersistent* source) override;
  int Compare(TObject* other) override;
  void SetText(const std::string& text) override;
  // Release shifted left 16 plus Build.
  std::int32_t PackedSecond() const;
  void SetPackedSecond(std::int32_t value);
  // "1.2", or "1.2.3.4" when Release or Build is above 0.
  std::string ToString() override;

 private:
  std::int16_t release_ = 0;
  std::int16_t build_ = 0;
};

class CVersionInfo : public CCloneablePersistent {
  FW6_CLONEABLE_CLASS(CVersionInfo, CCloneablePersistent)

 public:
  CVersionInfo();
  ~CVersionInfo() override;

  std::string CompanyName, FileDescription, InternalName, LegalCopyright, LegalTrademarks, OriginalFileName,
      ProductName, Comments;
  CLongVersion* FileVersion() const { return fileVersion_.get(); }
  CLongVersion* ProductVersion() const { return productVersion_.get(); }

  void Assign(const TPersistent* source) override;
  // One "Label: value" line per field, joined by CR LF.
  std::string ToString() override;

 private:
  TOwned<CLongVersion> fileVersion_;
  TOwned<CLongVersion> productVersion_;
};

}  // namespace fw6
