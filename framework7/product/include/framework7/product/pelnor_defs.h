// The product's names, the savings meter's document categories, the links
// the branding file may replace, the printer-list types and the program-wide
// file names the configuration program fills at start-up.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

namespace fw7::pelnor {

inline const std::string DefaultVendor = "Ulmer";
inline const std::string DefaultProduct = "Sparlo";
inline const std::string FullProductName = "Tovik Sparlo";
inline constexpr bool ShowDialogDefault = true;
inline constexpr int PopupSideBarHeight = 235;

struct TDocumentCategory {
  const char* Name;
  int Preset;  // savings in percent
  int X, Y;    // icon position on the meter image
};
inline constexpr std::array<TDocumentCategory, 7> DocumentCategories = {{
    {"Photos", 0, 27, 218},
    {"Graphics", 10, 35, 135},
    {"Checks", 25, 87, 60},
    {"Letters", 35, 192, 12},
    {"Memos", 50, 333, 43},
    {"Web Pages", 65, 405, 135},
    {"Emails", 75, 416, 205},
}};

// The link values by their key in the branding file; the program replaces them.
std::map<std::string, std::string>& LinkValues();
// The defaults, as LinkValues() starts.
const std::map<std::string, std::string>& DefaultLinkValues();

struct TPrinterItem {
  std::string Name;
  bool IsSupportedModel = false;
  bool IsProductPrinter = false;
  bool IsDefault = false;
};
using TPrinterList = std::vector<TPrinterItem>;
using TOEMPrinterList = std::vector<std::string>;

// Filled once by the configuration program's start-up.
struct TProgramFiles {
  std::string ExePath, ProgramFolder, UserDataFolder, SharedDataFolder;
  std::string UserLogFile, SharedLogFile, UserIniFile, DatabaseFile, BrandingFile, HelpFile;
  bool DialogMode = false, StartedHidden = false;
};
TProgramFiles& ProgramFiles();

}  // namespace fw7::pelnor
