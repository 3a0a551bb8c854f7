/*
 * Keeps a string list that, while Escaping() holds, stores line breaks replaced by replacement_
 * and turns the replacement back into CRLF on Get.
 */
#include "framework7/rtl/string_list.h"

#include "framework7/rtl/memory_service.h"
#include "framework7/rtl/strings.h"

namespace fw7 {

int CStringList::Add(const std::string& s) {
  return TStringList::Add(Escaping() ? CString::EscapeLineBreaks(s, replacement_) : s);
}

void CStringList::Insert(int index, const std::string& s) {
  TStringList::Insert(index, Escaping() ? CString::EscapeLineBreaks(s, replacement_) : s);
}

void CStringList::Put(int index, const std::string& s) {
  TStringList::Put(index, Escaping() ? CString::EscapeLineBreaks(s, replacement_) : s);
}

std::string CStringList::Get(int index) const {
  const std::string stored = TStringList::Get(index);
  return Escaping() ? CString::UnescapeLineBreaks(stored, replacement_) : stored;
}

std::string CStringList::GetTextStr() const {
  // The flag is cleared on both the normal path and the exceptional path.
  buildingText_ = true;
  try {
    std::string text = TStringList::GetTextStr();
    buildingText_ = false;
    return text;
  } catch (...) {
    buildingText_ = false;
    throw;
  }
}

void CStringList::Assign(const TPersistent* source) {
  // The replacement is copied first, so it is already in place when the base class copies the
  // strings.
  if (const auto* other = dynamic_cast<const CStringList*>(source)) replacement_ = other->replacement_;
  TStringList::Assign(source);
}

}  // namespace fw7
