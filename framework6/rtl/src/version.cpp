/*
 * Models version numbers as 16-bit parts: CVersion has major and minor, and CLongVersion adds
 * release and build. Both publish their parts as properties, parse dotted text, pack pairs of
 * parts into 32-bit words and compare as IComparable. A long version compares its extra parts only
 * when both sides are long versions. CVersionInfo groups the descriptive strings of a version
 * resource with a file version and a product version, and copies or prints them all together.
 */
#include "framework6/rtl/version.h"

#include "delphi/conversions.h"
#include "delphi/format.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/sys_utils.h"
#include "framework6/rtl/tokenizer.h"

namespace fw6 {

namespace {

// Yields -1, 0 or 1, so comparison results come out normalised.
int Sign(std::int64_t v) { return (v > 0) - (v < 0); }

std::int32_t Pack(std::int16_t high, std::int16_t low) {
  // The high part fills the upper 16 bits and the low part is added below it: Pack(1, 2) is
  // 0x00010002, which is 65538.
  return static_cast<std::int32_t>((std::uint32_t(std::uint16_t(high)) << 16) + std::uint32_t(std::int32_t(low)));
}

// Sets the parts in order from the text's "." separated tokens.
void SetParts(const std::string& text, std::int16_t* const* parts, int count) {
  TOwned<CStringTokenizer> tokens(New<CStringTokenizer>(text, false, "."));
  // Parts are set in order, and extra tokens are ignored. Parts with no token keep their values,
  // and a token that is not a number becomes 0.
  for (int i = 0; i < count && tokens->HasMoreTokens(); ++i)
    *parts[i] = static_cast<std::int16_t>(delphi::StrToIntDef(tokens->NextToken(), 0));
}

}  // namespace

// CVersion

const TPropertyList& CVersion::PublishedProperties() {
  // Built once, extending the base class's list with Major and Minor, so the property set grows
  // along the class chain.
  static const TPropertyList list = delphi::TPropertyTable<CVersion>(CCloneablePersistent::PublishedProperties())
                                        .Integer("Major", &CVersion::Major, &CVersion::SetMajor)
                                        .Integer("Minor", &CVersion::Minor, &CVersion::SetMinor);
  return list;
}

void CVersion::Assign(const TPersistent* source) {
  if (const auto* v = dynamic_cast<const CVersion*>(source)) {
    major_ = v->major_;
    minor_ = v->minor_;
    return;
  }
  CCloneablePersistent::Assign(source);
}

int CVersion::Compare(TObject* other) {
  CheckClass(CVersion::ClassType(), other);
  // CheckClass asserts that other is a CVersion before the cast. The difference is reduced to its
  // sign.
  return Sign(PackedWide() - static_cast<CVersion*>(other)->PackedWide());
}

void CVersion::SetText(const std::string& text) {
  std::int16_t* const parts[] = {&major_, &minor_};
  SetParts(text, parts, 2);
}

std::int32_t CVersion::Packed() const { return Pack(major_, minor_); }

void CVersion::SetPacked(std::int32_t value) {
  major_ = static_cast<std::int16_t>(std::uint32_t(value) >> 16);
  minor_ = static_cast<std::int16_t>(std::uint32_t(value) & 0xFFFF);
}

void* CVersion::FindInterface(const TGUID& iid) {
  if (iid == IComparable::IID) return static_cast<IComparable*>(this);
  return CCloneablePersistent::FindInterface(iid);
}

// Unlike Compare, a null or non-version argument just yields false, with no assertion.
bool CVersion::Equals(IObject* other) {
  TObject* obj = other ? other->GetObject() : nullptr;
  return obj && obj->InheritsFrom(CVersion::ClassType()) && Compare(obj) == 0;
}

std::string CVersion::ToString() { return delphi::Format("%d.%d", int(major_), int(minor_)); }

// Both texts are parsed as long versions, so all four parts count. Both objects start with the
// same defaults, so "1.2.3" against "1.2.10" gives -1 through the release part.
int CVersion::CompareTexts(const std::string& a, const std::string& b) {
  TOwned<CLongVersion> x(New<CLongVersion>()), y(New<CLongVersion>());
  x->SetText(a);
  y->SetText(b);
  return x->Compare(y.get());
}

// CLongVersion

const TPropertyList& CLongVersion::PublishedProperties() {
  static const TPropertyList list = delphi::TPropertyTable<CLongVersion>(CVersion::PublishedProperties())
                                        .Integer("Release", &CLongVersion::Release, &CLongVersion::SetRelease)
                                        .Integer("Build", &CLongVersion::Build, &CLongVersion::SetBuild);
  return list;
}

void CLongVersion::Assign(const TPersistent* source) {
  CVersion::Assign(source);
  if (const auto* v = dynamic_cast<const CLongVersion*>(source)) {
    release_ = v->release_;
    build_ = v->build_;
  }
}

// When the other object is only a CVersion, equal major and minor parts are enough for a result of
// 0.
int CLongVersion::Compare(TObject* other) {
  const int result = CVersion::Compare(other);
  const auto* v = dynamic_cast<CLongVersion*>(other);
  if (result != 0 || !v) return result;
  // Release and build are combined in 64 bits, so the weighted sum cannot overflow.
  const auto second = [](const CLongVersion& l) { return std::int64_t(l.release_) * 65536 + l.build_; };
  return Sign(second(*this) - second(*v));
}

void CLongVersion::SetText(const std::string& text) {
  // Major and minor are copied into locals so that SetParts can write through plain pointers. The
  // setters then store them.
  std::int16_t major = Major(), minor = Minor();
  std::int16_t* const parts[] = {&major, &minor, &release_, &build_};
  SetParts(text, parts, 4);
  SetMajor(major);
  SetMinor(minor);
}

std::int32_t CLongVersion::PackedSecond() const { return Pack(release_, build_); }

// The upper 16 bits become release and the lower 16 bits become build: 0x00030004 gives release 3
// and build 4.
void CLongVersion::SetPackedSecond(std::int32_t value) {
  release_ = static_cast<std::int16_t>(std::uint32_t(value) >> 16);
  build_ = static_cast<std::int16_t>(std::uint32_t(value) & 0xFFFF);
}

std::string CLongVersion::ToString() {
  std::string text = CVersion::ToString();
  if (release_ > 0 || build_ > 0) text += "." + delphi::Format("%d.%d", int(release_), int(build_));
  return text;
}

// CVersionInfo

CVersionInfo::CVersionInfo() : fileVersion_(New<CLongVersion>()), productVersion_(New<CLongVersion>()) {}

CVersionInfo::~CVersionInfo() = default;

// A source of another class is handed to the base Assign.
void CVersionInfo::Assign(const TPersistent* source) {
  const auto* s = dynamic_cast<const CVersionInfo*>(source);
  if (!s) {
    CCloneablePersistent::Assign(source);
    return;
  }
  CompanyName = s->CompanyName;
  FileDescription = s->FileDescription;
  InternalName = s->InternalName;
  LegalCopyright = s->LegalCopyright;
  LegalTrademarks = s->LegalTrademarks;
  OriginalFileName = s->OriginalFileName;
  ProductName = s->ProductName;
  Comments = s->Comments;
  // The version contents are copied into this object's own version objects, which stay in place.
  fileVersion_->Assign(s->FileVersion());
  productVersion_->Assign(s->ProductVersion());
}

std::string CVersionInfo::ToString() {
  const std::pair<const char*, std::string> lines[] = {
      {res::SCompanyName, CompanyName},       {res::SFileDescription, FileDescription},
      {res::SFileVersion, fileVersion_->ToString()}, {res::SInternalName, InternalName},
      {res::SLegalCopyright, LegalCopyright}, {res::SLegalTrademarks, LegalTrademarks},
      {res::SOriginalFileName, OriginalFileName}, {res::SProductName, ProductName},
      {res::SProductVersion, productVersion_->ToString()}, {res::SComments, Comments}};
  std::string text;
  // Each field becomes a "label: value" line, and the lines are joined with CR LF in a fixed
  // order.
  for (const auto& [label, value] : lines) text = CString::AppendWithSeparator(text, "\r\n", std::string(label) + ": " + value);
  return text;
}

}  // namespace fw6
