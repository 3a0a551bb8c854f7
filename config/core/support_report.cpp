#include "support_report.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/errors.h"
#include "platform/gdi_dc.h"
#include "platform/regular_file.h"
#include "platform/system.h"
#include "platform/spooler.h"
#include "platform/winspool.h"
#include "registry_key.h"
#include "tarvo_file_info.h"

namespace sparlo_config {

namespace fs = std::filesystem;

namespace {

struct Capability {
  const char* name;
  int index;
};
constexpr Capability kCapabilities[35] = {
    {"DRIVERVERSION", 0},    {"TECHNOLOGY", 2},       {"HORZSIZE", 4},         {"VERTSIZE", 6},     {"HORZRES", 8},
    {"VERTRES", 10},         {"BITSPIXEL", 12},       {"PLANES", 14},          {"NUMBRUSHES", 16},  {"NUMPENS", 18},
    {"NUMMARKERS", 20},      {"NUMFONTS", 22},        {"NUMCOLORS", 24},       {"PDEVICESIZE", 26}, {"CURVECAPS", 28},
    {"LINECAPS", 30},        {"POLYGONALCAPS", 32},   {"TEXTCAPS", 34},        {"CLIPCAPS", 36},    {"RASTERCAPS", 38},
    {"SHADEBLENDCAPS", 45},  {"ASPECTX", 40},         {"ASPECTY", 42},         {"ASPECTXY", 44},    {"LOGPIXELSX", 88},
    {"LOGPIXELSY", 90},      {"SIZEPALETTE", 104},    {"NUMRESERVED", 106},    {"COLORRES", 108},   {"PHYSICALWIDTH", 110},
    {"PHYSICALHEIGHT", 111}, {"PHYSICALOFFSETX", 112}, {"PHYSICALOFFSETY", 113}, {"SCALINGFACTORX", 114},
    {"SCALINGFACTORY", 115}};

template <class... A>
std::string Format(const char* format, A... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

class Report {
 public:
  void Line(const std::string& text) { text_ += text + "\r\n"; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

std::string Now(bool dayFirst) {
  win::SYSTEMTIME t{};
  win::GetLocalTime(&t);
  return dayFirst ? Format("%02u/%02u/%02u %02u:%02u:%02u", t.wDay, t.wMonth, t.wYear % 100, t.wHour, t.wMinute, t.wSecond)
                  : Format("%02u/%02u/%02u %02u:%02u:%02u", t.wMonth, t.wDay, t.wYear % 100, t.wHour, t.wMinute, t.wSecond);
}

void SystemInfo(Report& r, const std::string& dataFolder) {
  r.Line("[System Info Begin]");
  r.Line("Local Time: " + Now(false));
  win::OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!win::GetVersionExA(&version)) version = {};
  r.Line("OS: " + OsName(version));
  win::MEMORYSTATUS memory{};
  memory.dwLength = sizeof memory;
  win::GlobalMemoryStatus(&memory);
  r.Line("Total Physical Memory: " + FormatSize(memory.dwTotalPhys));
  r.Line("Free Physical Memory: " + FormatSize(memory.dwAvailPhys));
  r.Line(Format("Memory Usage: %lu%%", static_cast<unsigned long>(memory.dwMemoryLoad)));
  r.Line("Swap File Size: " + FormatSize(memory.dwTotalPageFile - memory.dwAvailPageFile));
  const unsigned long usage =
      memory.dwTotalPageFile == 0 ? 0 : 100 - (100 * memory.dwAvailPageFile + memory.dwTotalPageFile / 2) / memory.dwTotalPageFile;
  r.Line(Format("Swap File Usage: %lu%%", usage));
  // The data folder's file system stands for its drive ("/").
  std::error_code error;
  const fs::space_info space = fs::space(dataFolder.empty() ? "/" : dataFolder, error);
  r.Line("Drive / Total Size " + FormatSize(error ? 0 : space.capacity) + ", Free Space " +
         FormatSize(error ? 0 : space.available));
  r.Line("[System Info End]");
  r.Line("");
}

void RegistryInfo(Report& r, const TConfigProgram& program, std::string& portCommand, bool& portRead) {
  r.Line("[Registry Info Begin]");
  // Each group writes its values as it reads them: a missing text is
  // empty; a missing number, a value of another type or a key that cannot
  // be opened ends the group with its failure line.
  const auto text = [&r](const RegistryKey& key, const char* label, const char* name, std::string& value) {
    if (!key.ReadTextOrEmpty(name, value)) return false;
    r.Line(label + value);
    return true;
  };
  {
    RegistryKey key(win::HKEY_LOCAL_MACHINE, program.ProductKey(), false);
    std::string installDir, productCode, productVersion;
    if (!(text(key, "InstallDir: ", "InstallDir", installDir) && text(key, "ProductCode: ", "ProductCode", productCode) &&
          text(key, "ProductVersion: ", "ProductVersion", productVersion)))
      r.Line("An exception raised while reading installation info from the registry.");
  }
  std::string printerName;
  {
    RegistryKey key(win::HKEY_CURRENT_USER, program.ProductKey(), false);
    std::string target;
    int savings = 0, checkPrintMode = 0;
    bool ok = text(key, "PrinterName: ", "PrinterName", printerName) &&
              text(key, "TargetPrinterName: ", "TargetPrinterName", target);
    ok = ok && key.ReadNumber("SavingsPercentage", savings);
    if (ok) r.Line(Format("SavingsPercentage: %d", savings));
    ok = ok && key.ReadNumber("CheckPrintMode", checkPrintMode);
    if (ok) r.Line(Format("CheckPrintMode: %d", checkPrintMode != 0 ? 1 : 0));
    if (!ok) r.Line("An exception raised while reading Sparlo settings from the registry.");
  }
  {
    // A port name is a key name: a "\" in it would reach another key.
    const std::string port = GetPrinterPortName(printerName);
    const bool usable = !port.empty() && port.find('\\') == std::string::npos;
    RegistryKey key(win::HKEY_LOCAL_MACHINE,
                    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Hesk Port\\Ports\\" + (usable ? port : std::string("?")),
                    false);
    std::string command, arguments, uiCommand, uiArguments;
    portRead = usable && text(key, "Command: ", "Command", command) && text(key, "Param: ", "Arguments", arguments) &&
               text(key, "UICommand: ", "GuiAppCommand", uiCommand) &&
               text(key, "UIParam: ", "GUIAppArguments", uiArguments);
    if (portRead)
      portCommand = command;
    else
      r.Line("An exception raised while reading the Hesk port monitor settings from the registry.");
  }
  {
    // Windows always has the Run key; here it is made with its first value.
    RegistryKey key(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", false);
    std::string autoRun;
    if (key.IsMissing())
      r.Line("AutoRun: ");
    else if (!text(key, "AutoRun: ", program.Names.Product.c_str(), autoRun))
      r.Line("An exception raised while reading the autorun setting from the registry.");
  }
  r.Line("[Registry Info End]");
  r.Line("");
}

void FileBlock(Report& r, const std::string& path) {
  TTarvoFileInfo info;
  CTarvoFileInfo::GetFileInfo(path, info);
  r.Line("ExeName: " + path);
  r.Line("Size: " + info.SizeText);
  r.Line("DateTime: " + info.TimeStampText);
  r.Line("CompanyName: " + info.CompanyName);
  r.Line("ProductName: " + info.ProductName);
  r.Line("ProductVersion: " + info.ProductVersion);
  r.Line("FileVersion: " + info.FileVersion);
}

void PrinterBlock(Report& r, const std::string& name) {
  int caps[35] = {};
  win::HDC dc = name.empty() ? nullptr : win::CreateDCA(nullptr, name.c_str(), nullptr, nullptr);
  if (dc) {
    for (int i = 0; i < 35; ++i) caps[i] = win::GetDeviceCaps(dc, kCapabilities[i].index);
    win::DeleteDC(dc);
  }
  auto cap = [&](int index) {
    for (int i = 0; i < 35; ++i)
      if (kCapabilities[i].index == index) return caps[i];
    return 0;
  };
  const int dpiX = cap(88), dpiY = cap(90);
  double left = 0, top = 0, right = 0, bottom = 0;
  if (dpiX > 0 && dpiY > 0) {
    left = double(cap(112)) / dpiX;
    top = double(cap(113)) / dpiY;
    right = double(cap(110) - cap(8)) / dpiX - left;
    bottom = double(cap(111) - cap(10)) / dpiY - top;
  }
  r.Line("Printer Name: " + name);
  r.Line(Format("PixelsPerInch: (%d, %d)", dpiX, dpiY));
  r.Line(Format("PhysPageSize: (%d, %d)", cap(110), cap(111)));
  r.Line(Format("PageRes: (%d, %d)", cap(8), cap(10)));
  r.Line(Format("OffsetStart: (%d, %d)", cap(112), cap(113)));
  r.Line(Format("Margins: (%.2f ,%.2f, %.2f, %.2f)", left, top, right, bottom));
  for (int i = 0; i < 35; ++i) {
    // A printer that cannot be had lists its entries without names.
    const char* label = dc ? kCapabilities[i].name : "";
    const int index = kCapabilities[i].index;
    r.Line(index >= 28 && index <= 38 ? Format("%s: %.4X", label, caps[i]) : Format("%s: %-8d", label, caps[i]));
  }
}

// A log that is no regular file (a FIFO someone put in the shared folder)
// reads as empty instead of holding the report up.
std::string ReadWhole(const std::string& path) { return platform::ReadRegularFile(path.c_str()).value_or(""); }

}  // namespace

std::string FormatSize(unsigned long long n) {
  auto scaled = [](double v, const char* unit) {
    std::string text = Format("%.2f", v);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text + unit;
  };
  if (n < 1024) return std::to_string(n) + " Bytes";
  if (n < 1048576) return scaled(n / 1024.0, " KB");
  if (n < 1073741824) return scaled(n / 1048576.0, " MB");
  return scaled(n / 1073741824.0, " GB");
}

std::string OsName(const win::OSVERSIONINFOA& version) {
  const unsigned major = version.dwMajorVersion, minor = version.dwMinorVersion;
  // The service-pack text of the first releases tells their second editions.
  const char edition = version.szCSDVersion[0] == ' ' ? version.szCSDVersion[1] : '\0';
  if (version.dwPlatformId == win::VER_PLATFORM_WIN32_WINDOWS && major == 4) {
    if (minor == 0) return edition == 'B' || edition == 'C' ? "Win95OSR2" : "Win95";
    if (minor == 10) return edition == 'A' ? "Win98SE" : "Win98";
    if (minor == 90) return "WinME";
  } else if (version.dwPlatformId == win::VER_PLATFORM_WIN32_NT) {
    // The platform names no product type (workstation or server), so a
    // version is named by its first release: 5.2 by Win2003, 6.0 by WinVista.
    if (major == 3 && minor == 10) return "WinNT31";
    if (major == 3 && minor == 50) return "WinNT35";
    if (major == 3 && minor == 51) return "WinNT351";
    if (major == 4) return "WinNT4";
    if (major == 5 && minor == 0) return "Win2000";
    if (major == 5 && minor == 1) return "WinXP";
    if (major == 5 && minor == 2) return "Win2003";
    if (major == 6 && minor == 0) return "WinVista";
  }
  return "Unknown";
}

std::string MissingFolderSuffix(const std::string& folder) {
  std::error_code error;
  return fs::is_directory(folder, error) ? "" : " (missing)";
}

std::string GetPrinterPortName(const std::string& printer) {
  win::HANDLE handle = nullptr;
  if (printer.empty() || !win::OpenPrinterA(const_cast<char*>(printer.c_str()), &handle, nullptr)) return "";
  win::DWORD needed = 0;
  win::GetPrinterA(handle, 2, nullptr, 0, &needed);
  std::vector<win::BYTE> buffer(needed);
  std::string port;
  if (needed > 0 && win::GetPrinterA(handle, 2, buffer.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const win::PRINTER_INFO_2A*>(buffer.data());
    if (info->pPortName) port = info->pPortName;
  }
  win::ClosePrinter(handle);
  return port;
}

bool WriteSupportReport(const TConfigProgram& program) {
  const std::string& log = program.Files.UserLogFile;
  if (log.empty()) return false;
  std::error_code error;
  std::string old;
  if (fs::exists(log, error)) {
    old = ReadWhole(log);
    if (old.rfind("[System Info Begin]", 0) == 0) return false;
    old = (fs::exists(program.Files.SharedLogFile, error) ? ReadWhole(program.Files.SharedLogFile) : "") + old;
  }
  Report r;
  SystemInfo(r, program.Files.UserDataFolder);
  std::string portCommand;
  bool portRead = false;
  RegistryInfo(r, program, portCommand, portRead);
  r.Line("[Application Info Begin]");
  r.Line("AppPath: " + program.Files.ProgramFolder + MissingFolderSuffix(program.Files.ProgramFolder));
  r.Line("AppDataPath: " + program.Files.UserDataFolder + MissingFolderSuffix(program.Files.UserDataFolder));
  FileBlock(r, program.Files.ExePath);
  FileBlock(r, portRead ? portCommand : program.Files.ProgramFolder + "PelnorRun");
  r.Line("[Application Info End]");
  r.Line("");
  const ProductSettings settings = program.Store().ReadProductSettings();
  r.Line("[Sparlo Printer Begin]");
  PrinterBlock(r, settings.PrinterName);
  r.Line("[Sparlo Printer End]");
  r.Line("");
  r.Line("[Target Printer Begin]");
  PrinterBlock(r, settings.TargetPrinterName);
  r.Line("[Target Printer End]");
  r.Line("");
  // Written beside the log and moved over it in one step.
  const std::string temporary = log + ".report.tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << r.Text() << old;
    if (!out.flush()) {
      fs::remove(temporary, error);
      return false;
    }
  }
  fs::rename(temporary, log, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

}  // namespace sparlo_config
