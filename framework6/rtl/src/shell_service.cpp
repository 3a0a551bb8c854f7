/*
 * Starts programs, documents, web addresses and mail through the Windows shell and process APIs.
 * ShellExecute resolves bare program names through FindApplication, which checks the file service
 * and then an Applications properties section, and quotes the name before launching. OpenDocument,
 * SendMail and ShellExecuteChecked build on ShellExecute, while Execute creates a process and
 * blocks until it ends. CWinShellService returns Windows and special folder paths ending in a
 * slash, along with a registered broadcast message id.
 */
#include "framework6/rtl/shell_service.h"

#include "delphi/file_names.h"
#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/properties.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/strings.h"
#include "framework6/rtl/system.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window_message.h"

namespace fw6 {

namespace {

bool IsWebAddress(const std::string& name) {
  return delphi::StartsText("http://", name) || delphi::StartsText("https://", name);
}

}  // namespace

// fileName is replaced only when the Applications section lists its bare file name; an empty entry
// means not found.
bool CAbstractShellService::FindApplication(std::string& fileName) {
  if (CSystem::FileService()->FindFile(fileName)) return true;
  std::string value;
  CSystem::Properties()->ReadString("Applications", delphi::ExtractFileName(fileName), value);
  if (value.empty()) return false;
  fileName = value;
  return true;
}

int CAbstractShellService::ShellExecute(const std::string& fileName, const std::string& parameters, bool hidden,
                                        const std::string& verb) {
  std::string name = fileName;
  // Programs here have no ".exe"; a name without extension is looked up as one.
  const std::string extension = delphi::ExtractFileExt(name);
  // Names containing a colon, such as drive paths or URLs, are left as given.
  if (delphi::SameText(extension, ".exe") || (extension.empty() && !IsWebAddress(name) && name.find(':') == std::string::npos))
    FindApplication(name);
  // Quotes are added only where they are missing, so an already quoted name is not quoted twice;
  // web addresses stay bare.
  if (!name.empty() && !IsWebAddress(name)) name = CString::Enclose(name, "\"", "\"", true);
  const auto result = win::ShellExecuteA(nullptr, verb.empty() ? nullptr : verb.c_str(), name.c_str(),
                                         parameters.empty() ? nullptr : parameters.c_str(), nullptr,
                                         hidden ? win::SW_HIDE : win::SW_SHOWNORMAL);
  // The shell's returned instance handle becomes an integer code for Succeeded to judge.
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(result));
}

void CAbstractShellService::ShellExecuteChecked(const std::string& fileName, const std::string& parameters,
                                                const std::string& verb) {
  // A failure throws with the file name and the trimmed system error text.
  if (!Succeeded(ShellExecute(fileName, parameters, false, verb)))
    throw CRuntimeException(delphi::Format(res::SCannotExecuteFile, fileName) + "\r\n" +
                            delphi::TrimRight(win::ErrorText(win::GetLastError())));
}

int CAbstractShellService::Execute(const std::string& exeName, const std::string& parameters, bool show) {
  const std::string program = delphi::Trim(exeName);
  // The program is quoted unless it already starts with a quote, and the parameters follow after a
  // space; for example, C:/app/x with -v gives "C:/app/x" -v.
  std::string commandLine = (!program.empty() && program[0] == '"' ? program : "\"" + program + "\"") + " " + parameters;
  win::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = win::STARTF_USESHOWWINDOW;
  startup.wShowWindow = show ? win::SW_SHOWNORMAL : win::SW_HIDE;
  win::PROCESS_INFORMATION process{};
  // The process starts in the program's own folder, or in the current one when the name has no
  // path.
  std::string folder = delphi::ExtractFilePath(CString::RemoveChars(program, "\""));
  // CreateProcessA may write to the command line, hence the mutable buffer.
  if (!win::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, win::FALSE, win::NORMAL_PRIORITY_CLASS,
                           nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process))
    return int(win::GetLastError());
  // Returns 0 once the process has ended, not its exit code; otherwise it returns the last error
  // from starting or waiting.
  int result = 0;
  if (win::WaitForSingleObject(process.hProcess, win::INFINITE) == win::WAIT_FAILED) result = int(win::GetLastError());
  // Both handles are closed once the wait returns.
  win::CloseHandle(process.hThread);
  win::CloseHandle(process.hProcess);
  return result;
}

bool CAbstractShellService::OpenDocument(const std::string& document, const std::string& parameters, bool skipEvent) {
  // A handler that returns true claims the document, and nothing is launched.
  if (!skipEvent && OnOpenDocument && OnOpenDocument(this, document, parameters)) return true;
  std::string browser;
  CSystem::Properties()->ReadString("Web", "WebBrowserExeName", browser);
  const win::DWORD attributes = browser.empty() ? win::INVALID_FILE_ATTRIBUTES : win::GetFileAttributesA(browser.c_str());
  int result;
  // A configured browser is used only if its path exists and is not a folder; the document then
  // becomes its first argument.
  if (attributes != win::INVALID_FILE_ATTRIBUTES && !(attributes & win::FILE_ATTRIBUTE_DIRECTORY))
    result = ShellExecute(browser, delphi::Trim(document) + " " + parameters, false, "open");
  else
    result = ShellExecute(delphi::Trim(document), parameters, false, "open");
  return Succeeded(result);
}

bool CAbstractShellService::SendMail(const std::string& address) {
  return Succeeded(ShellExecute("mailto:" + address, {}, false, "open"));
}

std::string CWinShellService::WindowsFolder() {
  char buffer[win::MAX_PATH * 4] = {};
  const win::UINT n = win::GetWindowsDirectoryA(buffer, sizeof buffer);
  // Zero means failure, and a count at or over the buffer size means the path did not fit; both
  // cases give empty text.
  if (n == 0 || n >= sizeof buffer) return {};
  std::string folder(buffer, n);
  return folder.back() == '/' ? folder : folder + "/";
}

std::string CWinShellService::GetSpecialFolder(int csidl, const std::string& defaultValue) {
  char buffer[win::MAX_PATH * 4] = {};
  std::string folder = defaultValue;
  // CSIDL_FLAG_CREATE asks the shell to create the folder if it is missing; on failure the default
  // is kept.
  if (win::SHGetFolderPathA(nullptr, csidl | win::CSIDL_FLAG_CREATE, nullptr, win::SHGFP_TYPE_CURRENT, buffer) ==
      win::S_OK)
    folder = buffer;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string CWinShellService::PersonalFolder(const std::string& defaultValue) {
  return GetSpecialFolder(win::CSIDL_PERSONAL, defaultValue);
}

unsigned CWinShellService::BroadcastMessage() {
  // Registered once per process on the first call; the same name gives the same id in every
  // process.
  static const unsigned id = win::RegisterWindowMessageA("CWM_BROADCAST");
  return id;
}

}  // namespace fw6
