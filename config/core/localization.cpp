#include "localization.h"

#include <array>

#include "platform/system.h"
#include "platform/types.h"

namespace sparlo_config {

namespace {

constexpr int kLanguages = 5;
constexpr int kMessages = 19;
constexpr int kCaptions = 32;

// One row per id; the columns are the languages.
using Row = std::array<const char*, kLanguages>;
constexpr Row Same(const char* text) { return {text, text, text, text, text}; }

const std::array<Row, kMessages>& Messages() {
  static const std::array<Row, kMessages> table{
      Same("Sparlo installation not found!"),
      Same("Application data folder not found!"),
      Same("Common application data folder not found!"),
      Same(""),
      Same("Do you really want to cancel the print job?"),
      Same(""),
      Same("New settings are not in effect until you click on the OK button. Do you really want to continue?"),
      Same("Logging is currently not activated."),
      Same("Please send the log file below "),
      Same("as attachment to "),
      Same("Do you want to open the log file?"),
      Same("Do you really want to exit the program?"),
      Same(""),
      Same(""),
      Same("No updates are currently available!"),
      Same("Please try again later."),
      Same("Some changes will be ignored if you close the dialog. Do you really want to continue?"),
      Same(""),
      Same("A target printer is needed to print the sample page."),
  };
  return table;
}

const std::array<Row, kCaptions>& Captions() {
  static const std::array<Row, kCaptions> table{
      Same(""), Same(""), Same(""), Same(""),
      Same("Target Printer"),                                       // 4
      Same("Print To File"),                                        // 5
      Same("Image"),                                                // 6
      Same("Print Sample Page"),                                    // 7
      Same("Help"),                                                 // 8
      Same("Resources"),                                            // 9
      Same("Advanced..."),                                          // 10
      Same("OK"),                                                   // 11
      Same("Cancel"),                                               // 12
      Same("Control Center"),                                       // 13
      Same("View Usage Statistics"),                                // 14
      Same(""), Same(""), Same(""), Same(""),
      Same("Latest Update"),                                        // 19
      Same("Troubleshooting"),                                      // 20
      Same("Send Log Data"),                                        // 21
      Same("Technical Support"),                                    // 22
      Same("Cancel Current Print Job"),                             // 23
      Same("Preferences..."),                                       // 24
      Same("About..."),                                             // 25
      Same("Exit"),                                                 // 26
      Same("Show dialog each time when printing"),                  // 27
      Same("Auto start on system boot"),                            // 28
      Same("Default image format used when printing to image"),     // 29
      Same("Enhanced check print quality"),                         // 30
      Same("Reset Default"),                                        // 31
  };
  return table;
}

}  // namespace

int LanguageIndexOf(unsigned primaryLanguage) {
  switch (primaryLanguage) {
    case 7: return 1;   // German
    case 12: return 2;  // French
    case 10: return 3;  // Spanish
    case 16: return 4;  // Italian
    default: return 0;
  }
}

int GetUserLanguageIndex() { return LanguageIndexOf(win::PRIMARYLANGID(win::GetUserDefaultLangID())); }

std::string GetLocalizedMessage(int id) {
  if (id < 0 || id >= kMessages) return "";
  return Messages()[std::size_t(id)][std::size_t(GetUserLanguageIndex())];
}

std::string GetLocalizedCaption(int id) {
  if (id < 0 || id >= kCaptions) return "";
  return Captions()[std::size_t(id)][std::size_t(GetUserLanguageIndex())];
}

}  // namespace sparlo_config
