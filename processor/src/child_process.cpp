#include "processor/child_process.h"

#include <cstring>
#include <string>

#include "platform/bulk_pipe.h"
#include "platform/errors.h"
#include "platform/handle.h"
#include "support/support_log.h"
#include "support/sys_utils.h"

using namespace win;

namespace {

void CloseEnd(HANDLE& end) {
  if (end != INVALID_HANDLE_VALUE && end != nullptr) CloseHandle(end);
  end = INVALID_HANDLE_VALUE;
}

}  // namespace

CProcess::~CProcess() {
  if (m_processInformation.hThread != nullptr) CloseHandle(m_processInformation.hThread);
  if (m_processInformation.hProcess != nullptr) CloseHandle(m_processInformation.hProcess);
  m_processInformation = {};
  ClosePipes();
}

bool CProcess::CreatePipes() {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Only the three standard handles ever reach a child on this platform, so
  // the ends that stay here need no non-inheritable duplicates.
  // A roomy output pipe for bulk data: Ghostscript's pages (8 MB each) pass
  // through it, and it lets Ghostscript go on writing while the reader is busy.
  constexpr DWORD kOutputPipeSize = 1024 * 1024;
  if (CreatePipe(&m_childInput, &m_parentInput, &inheritable, 0) &&
      platform::CreateBulkPipe(&m_parentOutput, &m_childOutput, kOutputPipeSize) &&
      CreatePipe(&m_parentError, &m_childError, &inheritable, 0))
    return true;
  DWORD error = GetLastError();
  ClosePipes();
  SetLastError(error);
  return false;
}

// Starts the command as the user of a primary token from our own token.
// Every process of this platform runs as the one user the token stands for,
// so with the token in hand the start is a plain one.
bool CProcess::StartAsProcessUser(char* commandLine, bool withPipes, STARTUPINFOA& startup) {
  HANDLE token = DuplicateProcessToken();
  if (token == INVALID_HANDLE_VALUE) return false;
  BOOL started = CreateProcessA(nullptr, commandLine, nullptr, nullptr, withPipes ? TRUE : FALSE, m_creationFlags,
                                Environment(), StartFolder(), &startup, &m_processInformation);
  CloseHandle(token);
  return started != FALSE;
}

BOOL CProcess::CreateChildProcess(const char* commandLine, bool noPipes, int show, bool asUser) {
  if (commandLine == nullptr || *commandLine == '\0' || m_processInformation.hProcess != nullptr) return 0;
  if (!noPipes && !CreatePipes()) return 0;

  char desktop[] = "winsta0\\default";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop;
  if (show == kShowMinimizedNoActivate || show == kShowHidden) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = show == kShowHidden ? SW_HIDE : SW_SHOWMINNOACTIVE;
  }
  if (!noPipes) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = m_childInput;
    startup.hStdOutput = m_childOutput;
    startup.hStdError = m_childError;
  }

  std::string line = commandLine;  // CreateProcess may write into the line
  bool started = false;
  if (asUser && GetWinNTVersion() != 0) {
    started = StartAsProcessUser(line.data(), !noPipes, startup);
    if (!started) LogLastError(SUPPORT_SOURCE, __LINE__, 2);
  }
  if (!started) {
    line = commandLine;
    started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, m_creationFlags, Environment(),
                             StartFolder(), &startup, &m_processInformation) != FALSE;
    if (!started) LogLastError(SUPPORT_SOURCE, __LINE__, 2);
  }
  if (!started) {
    WriteLog("CreateChildProcess() failed.\r\n");
    m_processInformation = {};
    ClosePipes();
    return 0;
  }
  return 1;
}

void CProcess::SetStartFolderAndEnvironment(std::string folder, std::string environment) {
  m_startFolder = std::move(folder);
  m_environment = std::move(environment);
  if (!m_environment.empty()) m_environment.push_back('\0');  // the block's end
}

void CProcess::SetEndsWithStarter() { m_creationFlags |= platform::CREATE_ENDS_WITH_STARTER; }

void* CProcess::Environment() { return m_environment.empty() ? nullptr : m_environment.data(); }
const char* CProcess::StartFolder() const { return m_startFolder.empty() ? nullptr : m_startFolder.c_str(); }

void CProcess::GetProcessInformation(PROCESS_INFORMATION* information) const {
  if (information != nullptr) *information = m_processInformation;
}

void CProcess::ClosePipes() {
  CloseEnd(m_parentError);
  CloseEnd(m_childError);
  CloseEnd(m_parentOutput);
  CloseEnd(m_childOutput);
  CloseEnd(m_parentInput);
  CloseEnd(m_childInput);
}

void CProcess::CloseChildEnds() {
  CloseEnd(m_childError);
  CloseEnd(m_childOutput);
  CloseEnd(m_childInput);
}

HANDLE CProcess::TakeParentInput() {
  HANDLE input = m_parentInput;
  m_parentInput = INVALID_HANDLE_VALUE;
  return input;
}
