#include "processor/ghostscript.h"

#include "ghostscript_temp_folder.h"
#include "path_text.h"
#include "platform/devmode.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "processor/child_process.h"
#include "registry_values.h"
#include "support/registry_key.h"
#include "support/runtime_error.h"
#include "support/support_log.h"

using namespace win;

namespace {

// The data folder, the argument file's name and its terminator must fit in a path.
constexpr size_t kMaxDataFolderLength = 248;

// Ghostscript runs in a folder of its own, so a relative path is made full;
// a full path never begins like a switch or an argument file.
std::string InputFileArgument(const std::string& input) {
  if (input == "-_" || input == "-") return input;
  if (!input.empty() && input.front() == kPathSeparator) return QuoteCommandLineArgument(input);
  char folder[MAX_PATH] = "";
  const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  std::string full = length > 0 && length < sizeof folder ? folder : ".";
  if (full.back() != kPathSeparator) full += kPathSeparator;
  return QuoteCommandLineArgument(full + input);
}

// The output path in double quotes; a "%" of the folder is doubled, or
// Ghostscript would read it as the place of the page number.
std::string OutputFileArgument(const std::string& folder, const std::string& pattern) {
  std::string path;
  for (char c : folder) path += c == '%' ? std::string("%%") : std::string(1, c);
  return QuotedCommandLineArgument(path + pattern);
}

}  // namespace

std::string GhostscriptPaperName(int paperCode) {
  switch (paperCode) {
    case DMPAPER_LEGAL: return "legal";
    case DMPAPER_TABLOID: return "11x17";
    case DMPAPER_A3: return "a3";
    case DMPAPER_A4: return "a4";
    case DMPAPER_A5: return "a5";
    case DMPAPER_B4: return "jisb4";
    case DMPAPER_B5: return "jisb5";
    default: return "letter";
  }
}

CGhostscript::CGhostscript(const char* dataFolder, const char* preferredVersion)
    : GSVersion(preferredVersion != nullptr ? preferredVersion : ""),
      GSDataDir(dataFolder != nullptr ? dataFolder : "") {
  if (GSVersion != "7.05") {
    ReadInstallation("SOFTWARE\\GPL\\Ghostscript\\8.54", "8.54");
    if (GSPath.empty()) ReadInstallation("SOFTWARE\\GPL Ghostscript\\8.54", "8.54");
  }
  if (GSPath.empty()) ReadInstallation("SOFTWARE\\GNU Ghostscript\\7.05", "7.05");
  if (!GSPath.empty()) {
    // GS_DLL names a file in Ghostscript's program folder: keep the folder.
    size_t last = GSPath.rfind(kPathSeparator);
    if (last != std::string::npos) GSPath.erase(last + 1);
    AppendSeparatorToFullPath(GSPath);
    GSPath = ShortPathOf(GSPath);
  }
}

// A Ghostscript started for a run that never came is ended, not left behind.
CGhostscript::~CGhostscript() { Stop(); }

bool CGhostscript::ReadInstallation(const char* keyPath, const char* version) {
  try {
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    key.OpenKeyReadOnly(keyPath);
    GSPath = QueryRegistryText(key, "GS_DLL");
    GSLibPath = QueryRegistryText(key, "GS_LIB");
    GSVersion = version;
    return true;
  } catch (const CRuntimeError&) {
    return false;  // not installed in this version
  }
}

std::string CGhostscript::ArgumentFileText() const {
  std::string text;
  auto line = [&text](const std::string& argument) { text += " " + argument + "\r\n"; };
  line("-I\"" + GSLibPath + "\"");
  line("-sDEVICE=" + GSDevice);
  line("-sPAPERSIZE=" + GSPaperSize);
  line("-r" + std::to_string(GSResolution));
  line("-dCompatibilityLevel=1.4");
  line("-dNOPAUSE");
  line("-dBATCH");
  line("-dNOPROMPT");
  line("-dSAFER");
  // One screen for red, green and blue: a grey fill dithers into greys only
  // (separate screens at their own angles tint its dots), so that a colour
  // printer prints it with black ink alone.
  line("-dCOLORSCREEN=false");
  line("-dEncodeColorImages=true");
  line("-dAutoFilterColorImages=false");
  line("-dColorImageFilter=/FlateEncode");
  return text;
}

std::string CGhostscript::BuildCommandLine(const std::string& argumentFile, const std::string& dataFolder) const {
  const bool toStdout = GSOutputMethod == STDOUT;
  std::string outputFile = toStdout ? "-" : OutputFileArgument(dataFolder, GSOutputFile);
  std::string stdoutSwitch = toStdout ? "-sstdout=%stderr" : "";
  return "\"" + GSPath + GSExecutable + "\" " + QuoteCommandLineArgument("@" + argumentFile) +
         " -sOutputFile=" + outputFile + "  -q " + stdoutSwitch + " -f " + InputFileArgument(GSInputFile);
}

bool CGhostscript::WriteArgumentFile(const char* dataFolder, std::string& commandLine) {
  std::string folder = ShortPathOf(dataFolder != nullptr ? dataFolder : "");
  std::string path = folder + "HeskWrite.cfg";
  HANDLE file = INVALID_HANDLE_VALUE;
  if (folder.size() <= kMaxDataFolderLength)
    file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool written = false;
  if (file != INVALID_HANDLE_VALUE) {
    std::string text = ArgumentFileText();
    DWORD count = 0;
    written = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &count, nullptr) && count == text.size();
    CloseHandle(file);
  }
  // A half-written file would run Ghostscript with other switches (without
  // -dSAFER, say): it counts as not written.
  if (!written) {
    LogMessage(2, "[GhostScript] Could not create the %s file.\r\n", path.c_str());
    return false;
  }
  commandLine = BuildCommandLine(path, folder);
  // Where to look when a job fails: the switches stay in the file until the next job.
  LogMessage(0, "[GhostScript] Argument file: %s\r\n", path.c_str());
  LogMessage(0, "[GhostScript] Command line: %s\r\n", commandLine.c_str());
  return true;
}

void CGhostscript::Dump() const {
  WriteLog("[GhostScript]\r\n");
  WriteLog("  - GSVersion = %s\r\n", GSVersion.c_str());
  WriteLog("  - GSPath = %s\r\n", GSPath.c_str());
  WriteLog("  - GSLibPath = %s\r\n", GSLibPath.c_str());
  WriteLog("  - GSExecutable = %s\r\n", GSExecutable.c_str());
  WriteLog("  - GSDevice = %s\r\n", GSDevice.c_str());
  WriteLog("  - GSPaperSize = %s\r\n", GSPaperSize.c_str());
  WriteLog("  - GSOutputFile = %s\r\n", GSOutputFile.c_str());
  WriteLog("  - GSTempFile = %s\r\n", GSTempFile.c_str());
  WriteLog("  - GSInputFile = %s\r\n", GSInputFile.c_str());
  WriteLog("  - GSDataDir = %s\r\n", GSDataDir.c_str());
  WriteLog("  - GSResolution = %d\r\n", GSResolution);
  WriteLog("  - GSOutputMethod = %s\r\n", GSOutputMethod == STDOUT ? "STDOUT" : "FILEOUT");
  WriteLog("\r\n");
}
