// ShellExecute "open": addresses and documents go to the opener, executables
// run themselves; every start is an argv, never a shell command.
#include "platform/shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <strings.h>

#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/platform_settings.h"
#include "platform/process.h"

namespace win {
namespace {

HINSTANCE Result(std::uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

std::string ConfiguredOpener() {
  if (const char* opener = std::getenv("SPARLO_OPENER"); opener && *opener) return opener;
  const auto configured = platform::PlatformText("Opener");
  return configured && !configured->empty() ? *configured : "xdg-open";
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool IsAddress(std::string_view file) {
  for (std::string_view scheme : {"http://", "https://", "mailto:", "file:"})
    if (StartsWithNoCase(file, scheme)) return true;
  return false;
}

enum class Kind { Missing, Program, Document };

Kind KindOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return Kind::Missing;
  return S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0 ? Kind::Program : Kind::Document;
}

// "X.exe" names the program X of this platform when there is no file X.exe.
std::string LocalName(const std::string& file) {
  if (KindOf(file) == Kind::Missing && file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".exe") == 0) {
    std::string bare = file.substr(0, file.size() - 4);
    if (KindOf(bare) == Kind::Program) return bare;
  }
  return file;
}

struct Started {
  bool ok = false;
  HANDLE process = nullptr;
};

Started Start(LPCSTR application, std::string commandLine, LPCSTR directory, INT show, DWORD flags = 0) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(application, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                      directory != nullptr && *directory ? directory : nullptr, &startup, &process))
    return {};
  CloseHandle(process.hThread);
  return {true, process.hProcess};
}

// The opener gets exactly one argument, which never looks like an option.
// The viewer it starts stays as long as the user looks at the document: it
// holds nothing of the starter's (a print job's processor) and does not end
// with the starter's process group.
Started Open(std::string target, LPCSTR directory, INT show) {
  if (!target.empty() && target.front() == '-') target = "./" + target;
  return Start(nullptr, JoinCommandLine({ConfiguredOpener(), target}), directory, show, DETACHED_PROCESS);
}

// The shell's result code; `process` receives the started process or null.
std::uintptr_t Execute(LPCSTR verb, LPCSTR fileName, LPCSTR parameters, LPCSTR directory, INT show,
                       HANDLE& process) {
  process = nullptr;
  if (verb != nullptr && *verb != '\0' && strcasecmp(verb, "open") != 0) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return SE_ERR_NOASSOC;
  }
  std::string file = fileName != nullptr ? fileName : "";
  if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return SE_ERR_FNF;
  }
  Started started;
  if (IsAddress(file)) {
    started = Open(file, directory, show);
  } else {
    file = LocalName(file);
    const Kind kind = KindOf(file);
    const std::string arguments = parameters != nullptr && *parameters ? std::string(" ") + parameters : "";
    if (kind == Kind::Program) {
      started = Start(file.c_str(), JoinCommandLine({file}) + arguments, directory, show);
      if (!started.ok) return GetLastError() == ERROR_FILE_NOT_FOUND ? SE_ERR_FNF : SE_ERR_ACCESSDENIED;
    } else if (kind == Kind::Document) {
      started = Open(file, directory, show);
    } else if (file.find('/') == std::string::npos) {
      // A bare program name is looked up as CreateProcess does.
      started = Start(nullptr, JoinCommandLine({file}) + arguments, directory, show);
      if (!started.ok) return SE_ERR_FNF;
    } else {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return SE_ERR_FNF;
    }
  }
  if (!started.ok) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return SE_ERR_NOASSOC;
  }
  process = started.process;
  return 42;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show) {
  HANDLE process = nullptr;
  const std::uintptr_t code = Execute(verb, file, parameters, directory, show, process);
  // Nobody waits for a program started this way.
  if (process != nullptr) CloseHandle(process);
  return Result(code);
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HANDLE process = nullptr;
  const std::uintptr_t code =
      Execute(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, info->nShow, process);
  info->hInstApp = Result(code);
  info->hProcess = nullptr;
  if (process != nullptr) {
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
      info->hProcess = process;
    else
      CloseHandle(process);
  }
  return code > 32 ? TRUE : FALSE;
}

// A help window is the opener's: a handle that names no window of ours.
HWND HtmlHelpA(HWND, LPCSTR file, UINT command, DWORD_PTR) {
  if (command != HH_DISPLAY_TOC || file == nullptr || KindOf(file) == Kind::Missing) return nullptr;
  Started started = Open(file, nullptr, SW_SHOWNORMAL);
  if (!started.ok) return nullptr;
  CloseHandle(started.process);
  static WindowObject* const helpWindow = reinterpret_cast<WindowObject*>(std::uintptr_t(1));
  return helpWindow;
}

BOOL WinHelpA(HWND, LPCSTR, UINT, ULONG_PTR) { return FALSE; }

}  // namespace win
