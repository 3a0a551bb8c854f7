/*
 * Small shared entity helpers: a table of single-bit masks, a process-wide empty identifier, an
 * integer object identifier with text conversion, ordering, equality and hashing, and the list of
 * date macros given to date fields. CObjectID's equality, ordering and hash all derive from its
 * ID, so two identifiers with the same ID compare equal and hash alike.
 */
#include "framework6/data/entities.h"

#include <array>

#include "delphi/conversions.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/strings.h"

namespace fw6 {
namespace {

// Built once on first use: entry n holds 1 << n, so entry 3 holds 8.
const std::array<std::uint32_t, 32>& Masks() {
  static const std::array<std::uint32_t, 32> masks = [] {
    std::array<std::uint32_t, 32> m{};
    for (int n = 0; n < 32; ++n) m[std::size_t(n)] = std::uint32_t(1) << n;
    return m;
  }();
  return masks;
}

}  // namespace

// Bits 0 to 31 are valid; std::array::at throws std::out_of_range for any other n.
std::uint32_t BitMask(int n) { return Masks().at(std::size_t(n)); }

const CObjectID* EmptyObjectID() {
  // Process lifetime: identifiers may be compared with it during shutdown.
  static const CObjectID* empty = New<CObjectID>();
  return empty;
}

void* CObjectID::FindInterface(const TGUID& iid) {
  if (iid == IID) return this;
  return CPersistent::FindInterface(iid);
}

std::string CObjectID::GetAsString() const { return std::to_string(ID); }

// Text equal to the fixed marker string, in any case, sets ID to 0; other text goes through
// StrToInt.
void CObjectID::SetAsString(const std::string& text) {
  ID = delphi::SameText(text, "AAAAAAAAAAAAAAAA") ? 0 : delphi::StrToInt(text);
}

// A null argument fails an assertion. The difference is taken in 64 bits and clamped to int, so 5
// against 3 gives 2 and an overflowing difference gives 1 or -1.
int CObjectID::Compare(const CObjectID* other) const {
  if (!other) delphi::AssertionFailed("CObjectID expected", "KuEntities");
  const std::int64_t difference = std::int64_t(ID) - std::int64_t(other->ID);
  if (difference > INT32_MAX) return 1;
  if (difference < INT32_MIN) return -1;
  return int(difference);
}

// Unlike AssignFrom, clearing fires OnChange.
void CObjectID::Clear() {
  ID = 0;
  if (OnChange) OnChange(this);
}

void CObjectID::AssignFrom(const CPersistent* source) {
  if (auto* id = dynamic_cast<const CObjectID*>(source)) ID = id->ID;
}

// Anything that is not a CObjectID, or is null, is never equal.
bool CObjectID::Equals(IObject* other) {
  auto* id = other ? dynamic_cast<const CObjectID*>(other->GetObject()) : nullptr;
  return id && Compare(id) == 0;
}

// Hashing the decimal text of ID keeps equal IDs on equal hashes.
std::intptr_t CObjectID::HashCode() { return CString::HashCode(GetAsString()); }

// Appends fourteen macros in a fixed order without clearing the list first.
void CDateTime::GetMacros(TStrings& list) {
  for (const char* macro : {"#today", "#yesterday", "#thisweek", "#lastweek", "#thismonth", "#lastmonth",
                            "#thisquarter", "#lastquarter", "#quarter1", "#quarter2", "#quarter3", "#quarter4",
                            "#thisyear", "#lastyear"})
    list.Add(macro);
}

}  // namespace fw6
