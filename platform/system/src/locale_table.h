// The built-in locale data: every item of each known locale as its text.
#pragma once
#include <string>
#include <vector>

#include "platform/locale.h"

namespace win::locale_table {

// The item's text; false for an unknown locale or item.
bool Lookup(LCID locale, LCTYPE type, std::string& text);
// The known locales in ascending order.
std::vector<LCID> Locales();

}  // namespace win::locale_table
