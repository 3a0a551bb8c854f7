#include "processor/app_config.h"

#include <vector>

#include "path_text.h"
#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "processor/child_process.h"
#include "processor/reg_ini.h"
#include "support/message_table.h"
#include "registry_values.h"
#include "support/registry_key.h"
#include "support/runtime_error.h"
#include "support/support_log.h"
#include "support/sys_utils.h"
#include "text_compare.h"

using namespace win;

namespace {

std::string RunningProgramFolder() {
  std::vector<char> path(4096);
  DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::string folder(path.data(), length < path.size() ? length : 0);
  size_t last = folder.rfind(kPathSeparator);
  folder.erase(last == std::string::npos ? 0 : last + 1);
  return folder;
}

// The whole file, at most `limit` bytes of it; false when it cannot be read.
bool ReadTextFile(const std::string& path, size_t limit, std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  text.clear();
  char block[4096];
  bool ok = true;
  while (text.size() < limit) {
    DWORD got = 0;
    if (!ReadFile(file, block, sizeof block, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    text.append(block, got < limit - text.size() ? got : limit - text.size());
  }
  CloseHandle(file);
  return ok;
}

bool IsOneOf(const std::string& value, std::initializer_list<const char*> accepted) {
  for (const char* candidate : accepted)
    if (EqualsNoCase(value, candidate)) return true;
  return false;
}

}  // namespace

CAppConfig::CAppConfig(const char* programFolder) {
  ReadRegIni(programFolder != nullptr ? programFolder : RunningProgramFolder());
  ReadSettings();
  ReadProductKey();
  FindDataFolders();
  LogFileName = AppDataDir + AppName + ".log";
}

void CAppConfig::ReadRegIni(const std::string& programFolder) {
  std::string path = programFolder;
  if (!path.empty() && path.back() != kPathSeparator) path += kPathSeparator;
  path += "reg.ini";
  if (!PathExists(path.c_str(), false)) return;
  std::string text;
  if (!ReadTextFile(path, kRegIniMaxFileBytes, text)) {
    WriteLog("File %s not found!\r\n", path.c_str());
    return;
  }
  if (auto registrationPath = FindRegistrationPath(text))
    SplitRegistrationPath(*registrationPath, AppGroupName, AppName);
}

std::string CAppConfig::SettingsKeyPath() const { return "SOFTWARE\\" + AppGroupName + "\\" + AppName; }

void CAppConfig::ReadSettings() {
  try {
    CRegistryKey key(HKEY_CURRENT_USER);
    key.OpenKeyReadOnly(SettingsKeyPath().c_str());
    SavingsPercentage = QueryRegistryNumber(key, "SavingsPercentage", 0);
    CheckPrintMode = QueryRegistryNumber(key, "CheckPrintMode", 0);
    ShowDialog = QueryRegistryNumber(key, "ShowDialog", 1);
    LogLevel = QueryRegistryNumber(key, "LogLevel", 2);
    if (LogLevel < 0) LogLevel = 0;
    if (LogLevel > 3) LogLevel = 3;
    EnhancedMicrLineQuality = QueryRegistryNumber(key, "EnhancedMicrLineQuality", 0);
    TargetPrinterName = QueryRegistryText(key, "TargetPrinterName");
    PrinterName = QueryRegistryText(key, "PrinterName");
    PrintOutFormat = QueryRegistryText(key, "PrintOutFormat");
    DefaultImageFormat = QueryRegistryText(key, "DefaultImageFormat");
    AdvUsageStat = QueryRegistryNumber(key, "AdvUsageStat", 0);
    PrintJobCancellation = QueryRegistryNumber(key, "PrintJobCancellation", 0);
    GSVersion = QueryRegistryText(key, "GSVersion");
  } catch (const CRuntimeError&) {
    // No settings key: every field keeps its value.
  }
  if (!IsOneOf(PrintOutFormat, {"PDF", "IMAGE"})) PrintOutFormat.clear();
  if (!IsOneOf(DefaultImageFormat, {"jpeg", "jpg", "bmp256", "bmp", "bmp16m"})) DefaultImageFormat = "jpeg";
}

void CAppConfig::ReadProductKey() {
  try {
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    key.OpenKeyReadOnly(SettingsKeyPath().c_str());
    InstallDir = ShortPathOf(QueryRegistryText(key, "InstallDir"));
    ProductVersion = QueryRegistryText(key, "ProductVersion");
  } catch (const CRuntimeError&) {
    WriteLog("Sparlo Installation not found!\r\n");
    throw CRuntimeError(GetMessageText(MSG_SPARLO_NOT_FOUND));
  }
}

void CAppConfig::FindDataFolders() {
  CHeapString appData = GetAppDataSubfolder(AppGroupName.c_str(), AppName.c_str());
  if (appData.GetText() == nullptr) {
    WriteLog("Application data folder not found!\r\n");
    throw CRuntimeError(GetMessageText(MSG_APPDATA_NOT_FOUND));
  }
  AppDataDir = appData.GetText();

  CHeapString common = GetWinNTVersion() < 600 ? GetCommonAppDataSubfolder(AppGroupName.c_str(), AppName.c_str())
                                               : GetCommonDocumentsSubfolder(AppGroupName.c_str(), AppName.c_str());
  if (common.GetText() == nullptr) {
    WriteLog("Common application data folder not found!\r\n");
    throw CRuntimeError(GetMessageText(MSG_COMMON_APPDATA_NOT_FOUND));
  }
  CommonAppDataDir = common.GetText();

  for (std::string* folder : {&InstallDir, &AppDataDir, &CommonAppDataDir}) {
    AppendSeparatorToFullPath(*folder);
    *folder = ShortPathOf(*folder);
  }
}

void CAppConfig::SetPrintJobCancellation(int32_t value) {
  PrintJobCancellation = value;
  try {
    CRegistryKey key(HKEY_CURRENT_USER);
    key.OpenKey(SettingsKeyPath().c_str());
    key.SetDWORD("PrintJobCancellation", static_cast<DWORD>(value));
    if (key.Flush() != ERROR_SUCCESS) throw CRuntimeError("RegFlushKey() failed");
  } catch (const CRuntimeError&) {
    WriteLog("Set Print Job Cancelcation failed!\r\n");
  }
}

int CAppConfig::ShowSettingsDialog() {
  if (ShowDialog == 0) return 0;
  // The platform's name of the configuration program has no ".exe"; the
  // folder may hold blanks, so the program path is quoted when it needs it.
  std::string commandLine = JoinCommandLine({InstallDir + AppName, "/dialog"});
  CProcess process;
  if (!process.CreateChildProcess(commandLine.c_str(), true, CProcess::kShowNone, false)) return 0;
  PROCESS_INFORMATION information{};
  process.GetProcessInformation(&information);
  WaitForSingleObject(information.hProcess, INFINITE);
  return 1;
}

void CAppConfig::Dump() const {
  WriteLog("[Sparlo]\r\n");
  WriteLog("  - AppGroupName = %s\r\n", AppGroupName.c_str());
  WriteLog("  - AppName = %s\r\n", AppName.c_str());
  WriteLog("  - AppTitle = %s\r\n", AppTitle.c_str());
  WriteLog("  - AppDataDir = %s\r\n", AppDataDir.c_str());
  WriteLog("  - CommonAppDataDir = %s\r\n", CommonAppDataDir.c_str());
  WriteLog("  - InstallDir = %s\r\n", InstallDir.c_str());
  WriteLog("  - ProductVersion = %s\r\n", ProductVersion.c_str());
  WriteLog("  - LogFileName = %s\r\n", LogFileName.c_str());
  WriteLog("  - CheckPrintMode = %d\r\n", CheckPrintMode);
  WriteLog("  - SavingsPercentage =  %d\r\n", SavingsPercentage);
  WriteLog("  - ShowDialog =  %d\r\n", ShowDialog);
  WriteLog("  - LogLevel =  %d\r\n", LogLevel);
  WriteLog("  - EnhancedMicrLineQuality =  %d\r\n", EnhancedMicrLineQuality);
  WriteLog("  - PrinterName = %s\r\n", PrinterName.c_str());
  WriteLog("  - TargetPrinterName = %s\r\n", TargetPrinterName.c_str());
  WriteLog("\r\n");
}
