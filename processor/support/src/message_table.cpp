#include "support/message_table.h"

#include "platform/system.h"

namespace {

constexpr int kLanguages = 5;
constexpr int kCodes = 16;

// Every column holds the English text.
#define SAME_IN_ALL_LANGUAGES(text) text, text, text, text, text
const char* const kMessages[kCodes * kLanguages] = {
    SAME_IN_ALL_LANGUAGES(""),
    SAME_IN_ALL_LANGUAGES(""),
    SAME_IN_ALL_LANGUAGES("Ghostscript installation not found!"),
    SAME_IN_ALL_LANGUAGES("Sparlo installation not found!"),
    SAME_IN_ALL_LANGUAGES("Application Data Folder not found!"),
    SAME_IN_ALL_LANGUAGES("Common Application Data Folder not found!"),
    SAME_IN_ALL_LANGUAGES(""),
    SAME_IN_ALL_LANGUAGES(""),
    SAME_IN_ALL_LANGUAGES(""),
    SAME_IN_ALL_LANGUAGES("This image format (%s) is not supported!"),
    SAME_IN_ALL_LANGUAGES("The printer (%s) is not supported!"),
    SAME_IN_ALL_LANGUAGES("Could not open the virtual printer (%s)!"),
    SAME_IN_ALL_LANGUAGES("Could not open the target printer (%s)!"),
    SAME_IN_ALL_LANGUAGES(
        "File %s is already opened by another program. Please close it and click the OK button to continue."),
    SAME_IN_ALL_LANGUAGES(
        "The new .PDF file %s is located in the folder %s. Do you want to open this folder right now?"),
    SAME_IN_ALL_LANGUAGES(
        "The new image file %s is located in the folder %s. Do you want to open this folder right now?"),
};
#undef SAME_IN_ALL_LANGUAGES

}  // namespace

int GetLanguageIndex() {
  switch (win::PRIMARYLANGID(win::GetUserDefaultLangID())) {
    case 0x07: return 1;  // German
    case 0x0C: return 2;  // French
    case 0x0A: return 3;  // Spanish
    case 0x10: return 4;  // Italian
    default: return 0;
  }
}

const char* GetMessageText(int code) {
  if (code < 0 || code >= kCodes) return "";
  return kMessages[code * kLanguages + GetLanguageIndex()];
}
