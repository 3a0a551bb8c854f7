/*
 * Answers locale queries from the built-in table in locale_table. A per-thread locale id plus
 * Resolve turn the pseudo-locales into a real id before each lookup. GetLocaleInfoA then returns
 * the item's text, or its value as a DWORD, under Windows' buffer-size rules.
 */
#include "platform/locale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "locale_table.h"
#include "platform/errors.h"
#include "platform/system.h"

namespace win {

namespace {

// Holds 0 until SetThreadLocale succeeds on this thread. Each thread starts back at 0.
thread_local LCID threadLocale = 0;  // 0: the user's

// Ids other than the four pseudo-locales pass through unchanged, so an id missing from the table
// fails later in Lookup.
LCID Resolve(LCID locale) {
  switch (locale) {
    case LOCALE_NEUTRAL:
    case LOCALE_USER_DEFAULT: return GetThreadLocale();
    case LOCALE_SYSTEM_DEFAULT: return GetSystemDefaultLCID();
    case LOCALE_INVARIANT: return 0x0409;  // the invariant data is English's
    default: return locale;
  }
}

// Numeric items as a number: hexadecimal for the language identifiers,
// decimal for the others.
bool AsNumber(LCTYPE type, const std::string& text, DWORD& value) {
  if (text.empty()) return false;
  const bool hex = type == LOCALE_ILANGUAGE || type == LOCALE_IDEFAULTLANGUAGE;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, hex ? 16 : 10);
  // Demands that the whole text parses. For example, "3;0" stops at ';' and is refused, while
  // ILANGUAGE "0407" read as hexadecimal gives 1031.
  if (!end || *end != '\0') return false;
  value = static_cast<DWORD>(v);
  return true;
}

}  // namespace

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size) {
  const bool number = (type & LOCALE_RETURN_NUMBER) != 0;
  // NOUSEROVERRIDE and USE_CP_ACP are stripped and have no further effect.
  const LCTYPE item = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
  std::string text;
  if (size < 0 || (size > 0 && data == nullptr) || !locale_table::Lookup(Resolve(locale), item, text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (number) {
    DWORD value = 0;
    if (!AsNumber(item, text, value)) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    // Counts the DWORD as four characters, and the raw value bytes are copied without a
    // terminator.
    constexpr int kChars = int(sizeof(DWORD));
    if (size == 0) return kChars;
    if (size < kChars) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(data, &value, sizeof value);
    return kChars;
  }
  // Example: "dd.MM.yyyy" needs 11. Size 0 answers 11, while size 10 writes nothing and fails with
  // ERROR_INSUFFICIENT_BUFFER.
  const int needed = int(text.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, text.c_str(), std::size_t(needed));
  return needed;
}

BOOL EnumSystemLocalesA(LOCALE_ENUMPROCA callback, DWORD flags) {
  if (callback == nullptr || (flags != LCID_INSTALLED && flags != LCID_SUPPORTED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (LCID locale : locale_table::Locales()) {
    char text[9];
    // Prints uppercase hexadecimal, so 0x040C becomes "0000040C". The buffer holds eight digits
    // plus the terminator.
    std::snprintf(text, sizeof text, "%08X", unsigned(locale));
    if (!callback(text)) break;
  }
  return TRUE;
}

LCID GetThreadLocale() { return threadLocale != 0 ? threadLocale : GetUserDefaultLCID(); }

BOOL SetThreadLocale(LCID locale) {
  std::string ignored;
  // Every table entry has LOCALE_ILANGUAGE, so this tests only whether the locale exists.
  // LOCALE_USER_DEFAULT stores the locale current at this call.
  if (!locale_table::Lookup(Resolve(locale), LOCALE_ILANGUAGE, ignored)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  threadLocale = Resolve(locale);
  return TRUE;
}

LCID GetSystemDefaultLCID() { return 0x0409; }

BOOL IsValidLocale(LCID locale, DWORD flags) {
  std::string ignored;
  // Skips Resolve, so only the four table ids are valid, and the flags must equal exactly one of
  // the two values.
  return (flags == LCID_INSTALLED || flags == LCID_SUPPORTED) && locale_table::Lookup(locale, LOCALE_ILANGUAGE, ignored);
}

}  // namespace win
