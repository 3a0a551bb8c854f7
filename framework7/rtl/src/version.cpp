/*
 * CVersion holds a four-part version in 16-bit fields. It packs the pairs major/minor and
 * build/revision into 32-bit integers, parses and prints dotted text, and orders versions through
 * IComparable by those packed values. CVersionInfo groups the strings of a version resource with
 * two owned CVersion objects and copies all of them in Assign. Both classes publish their fields
 * through property tables built once on first use.
 */
#include "framework7/rtl/version.h"

#include "delphi/conversions.h"
#include "framework7/rtl/diagnostics.h"
#include "delphi/format.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/tokenizer.h"
#include "framework7/rtl/type_info.h"

namespace fw7 {

const TPropertyList& CVersion::PublishedProperties() {
  static const TPropertyList list = TPropertyTable<CVersion>(CInterfacedPersistent::PublishedProperties())
                                        .Integer("Major", &CVersion::Major, &CVersion::SetMajor)
                                        .Integer("Minor", &CVersion::Minor, &CVersion::SetMinor)
                                        .Integer("Build", &CVersion::Build, &CVersion::SetBuild)
                                        .Integer("Revision", &CVersion::Revision, &CVersion::SetRevision);
  return list;
}

void* CVersion::FindInterface(const TGUID& iid) {
  if (iid == IComparable::IID) return static_cast<IComparable*>(this);
  return CInterfacedPersistent::FindInterface(iid);
}

std::int32_t CVersion::AsInteger() const {
  // Major fills the high 16 bits and minor the low 16: 1.2 packs to 0x00010002, which is 65538.
  return static_cast<std::int32_t>((std::uint32_t(std::uint16_t(major_)) << 16) + std::uint32_t(minor_));
}

void CVersion::SetAsInteger(std::int32_t value) {
  // Reverses AsInteger: 65538 gives major 1 and minor 2.
  major_ = static_cast<std::int16_t>(static_cast<std::uint32_t>(value) >> 16);
  minor_ = static_cast<std::int16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
}

std::int32_t CVersion::BuildAsInteger() const {
  // Same packing for build and revision: 3.4 becomes 196612.
  return static_cast<std::int32_t>((std::uint32_t(std::uint16_t(build_)) << 16) + std::uint32_t(revision_));
}

void CVersion::SetBuildAsInteger(std::int32_t value) {
  build_ = static_cast<std::int16_t>(static_cast<std::uint32_t>(value) >> 16);
  revision_ = static_cast<std::int16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
}

void CVersion::SetText(const std::string& text) {
  // Runs of dots collapse in the tokenizer, so "1..2" sets major 1 and minor 2.
  TOwned<CStringTokenizer> tokens(New<CStringTokenizer>(text, "."));
  std::int16_t* parts[] = {&major_, &minor_, &build_, &revision_};
  for (std::int16_t* part : parts) {
    if (!tokens->HasMoreTokens()) break;
    *part = static_cast<std::int16_t>(StrToIntDef(tokens->NextToken(), 0));
  }
}

std::string CVersion::ToString() {
  std::string text = Format("%d.%d", int(major_), int(minor_));
  if (build_ > 0 || revision_ > 0) text += "." + Format("%d.%d", int(build_), int(revision_));
  return text;
}

int CVersion::CompareTo(IObject* other) {
  TObject* obj = other ? other->GetObject() : nullptr;
  // A null or non-CVersion argument fails the assertion before the unchecked cast.
  CTrace::AssertInherits(CVersion::ClassType(), obj);
  const auto* v = static_cast<CVersion*>(obj);
  // The difference in 64 bits, so that far-apart versions keep their order.
  std::int64_t d = std::int64_t(AsInteger()) - v->AsInteger();
  // Build and revision decide only when major and minor are equal.
  if (d == 0) d = std::int64_t(BuildAsInteger()) - v->BuildAsInteger();
  // The 64-bit difference is clamped into the int range before it is returned.
  return d < INT32_MIN ? INT32_MIN : d > INT32_MAX ? INT32_MAX : int(d);
}

bool CVersion::Equals(IObject* other) {
  // Only another CVersion can be equal, and then all four parts must match.
  return other && dynamic_cast<CVersion*>(other->GetObject()) && CompareTo(other) == 0;
}

void CVersion::Assign(const TPersistent* source) {
  // Copies the four parts from another CVersion; any other source goes to the base class.
  if (const auto* v = dynamic_cast<const CVersion*>(source)) {
    major_ = v->major_;
    minor_ = v->minor_;
    build_ = v->build_;
    revision_ = v->revision_;
    return;
  }
  CInterfacedPersistent::Assign(source);
}

// CVersionInfo

CVersionInfo::CVersionInfo() : fileVersion_(New<CVersion>()), productVersion_(New<CVersion>()) {}

CVersionInfo::~CVersionInfo() = default;

const TPropertyList& CVersionInfo::PublishedProperties() {
  using T = CVersionInfo;
  static const TPropertyList list = TPropertyTable<T>(CPersistent::PublishedProperties())
                                        .StringField("CompanyName", &T::CompanyName)
                                        .StringField("FileDescription", &T::FileDescription)
                                        .Object("FileVersion", &T::FileVersion)
                                        .StringField("InternalName", &T::InternalName)
                                        .StringField("LegalCopyright", &T::LegalCopyright)
                                        .StringField("LegalTrademarks", &T::LegalTrademarks)
                                        .StringField("OriginalFilename", &T::OriginalFilename)
                                        .StringField("ProductName", &T::ProductName)
                                        .Object("ProductVersion", &T::ProductVersion)
                                        .StringField("Comments", &T::Comments);
  return list;
}

void CVersionInfo::Assign(const TPersistent* source) {
  // The versions are copied into this object's own CVersion instances, not shared.
  if (const auto* s = dynamic_cast<const CVersionInfo*>(source)) {
    CompanyName = s->CompanyName;
    FileDescription = s->FileDescription;
    InternalName = s->InternalName;
    LegalCopyright = s->LegalCopyright;
    LegalTrademarks = s->LegalTrademarks;
    OriginalFilename = s->OriginalFilename;
    ProductName = s->ProductName;
    Comments = s->Comments;
    fileVersion_->Assign(s->FileVersion());
    productVersion_->Assign(s->ProductVersion());
    return;
  }
  CPersistent::Assign(source);
}

}  // namespace fw7
