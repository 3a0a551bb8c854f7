// The installer's steps: the product's files and keys, the monitor, port,
// driver and printer through the printer setup library, and their removal.
#pragma once
#include <string>
#include <vector>

#include "platform/gdi_device.h"
#include "platform/registry.h"

namespace setup {

// The names the installation uses.
constexpr const char* kProductKey = "SOFTWARE\\Ulmer\\Sparlo";
constexpr const char* kJobInfoKey = "SOFTWARE\\Ulmer\\HeskPort";
constexpr const char* kUpdaterKey = "SOFTWARE\\Ulmer\\RumboUpdate";
constexpr const char* kGhostscriptKey = "SOFTWARE\\GPL\\Ghostscript\\8.54";
constexpr const char* kMonitorName = "Hesk Port";
constexpr const char* kPortName = "PPT1:";
constexpr const char* kDriverName = "Tovik Sparlo Driver";
constexpr const char* kPrinterName = "Tovik Sparlo";
constexpr const char* kTargetPrinterName = "Sparlo PDF";

constexpr const char* kProductVersion = "1.0.0";

struct InstallOptions {
  std::string sourceFolder;  // the built programs and libraries
};

// What an installation found: nothing, or an installation of the product
// (of the version given) that it repaired or updated.
struct InstallOutcome {
  bool wasInstalled = false;
  std::string previousVersion;  // empty when none was recorded
  // The statistics database's set-up did not end (another program holds the
  // database): it was left as it was.
  bool statisticsLeft = false;
};

// What of the product's programs, libraries and files `sourceFolder` (the
// built programs, ending with "/") lacks; empty when it has all of them.
std::vector<std::string> MissingProductFiles(const std::string& sourceFolder);

// Installs the product, or repairs or updates an installation in place:
// every file replaced, every key and setting rewritten or kept as the user
// set it, missing pieces added again. Throws std::runtime_error with the
// reason; what was installed stays and a later --uninstall removes it.
InstallOutcome Install(const InstallOptions& options);
// Removes every key and file of the product; documents printed to the PDF
// target printer stay in their folder. Whether the product was installed.
bool Uninstall();

// The product's settings of a user (the key SOFTWARE\Ulmer\Sparlo below
// `root`): the virtual and the target printer, and the configuration
// program's defaults for what is not set yet.
void WriteUserSettings(win::HKEY root);

// The Ghostscript keys the processor reads, pointing at Debian's Ghostscript
// ("gs" and its initialisation and library folders).
void WriteGhostscriptKeys();

// The device the virtual printer's driver describes.
platform::DeviceDescription VirtualPrinterDevice();

// <root>/Program Files/Tovik Sparlo/
std::string InstallFolder();
// The folder the PDF target printer writes into.
std::string TargetPrinterFolder();
// The shared data folder that holds the usage-statistics database.
std::string StatisticsFolder();

}  // namespace setup
