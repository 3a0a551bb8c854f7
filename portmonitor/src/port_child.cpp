#include "port_child.h"

#include <cstdint>
#include <cstring>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/printable_text.h"
#include "platform/process.h"
#include "support/support_log.h"
#include "support/sys_utils.h"

using namespace win;

namespace {

constexpr DWORD kDrainMutexWait = 30000;
constexpr DWORD kInputDiscardPiece = 256;
constexpr std::size_t kOutputTailSize = 2048;

void KeepTail(HeskPortRecord& record, DWORD got) {
  record.outputTail.append(record.drainBuffer, got);
  if (record.outputTail.size() > kOutputTailSize)
    record.outputTail.erase(0, record.outputTail.size() - kOutputTailSize);
}

bool CreateChildPipe(HANDLE& read, HANDLE& write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreatePipe(&read, &write, &inherit, 0) != FALSE;
}

WORD WindowMode(DWORD show) {
  switch (show) {
    case 1:
      return SW_SHOWMINNOACTIVE;
    case 2:
      return SW_HIDE;
    default:
      return SW_SHOWNORMAL;
  }
}

// Reads what waits in a pipe; `keep` gets each piece. Whether anything was read.
template <class Keep>
bool ReadWaiting(HANDLE pipe, char* buffer, DWORD pieceSize, Keep&& keep) {
  bool any = false;
  for (;;) {
    DWORD available = 0;
    if (!IsOpen(pipe) || !PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) break;
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, available < pieceSize ? available : pieceSize, &got, nullptr) || got == 0) break;
    any = true;
    keep(got);
  }
  return any;
}

}  // namespace

bool IsOpen(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

void CloseIfOpen(HANDLE& h) {
  if (IsOpen(h)) CloseHandle(h);
  h = INVALID_HANDLE_VALUE;
}

bool CreateExtraPipe(HeskPortRecord& record) {
  HANDLE read = nullptr;
  if (!CreateChildPipe(read, record.extraWrite)) {
    const DWORD error = GetLastError();
    WriteLog("(%s) open printer pipe failed\r\n", record.portName);
    SetLastError(error);
    return false;
  }
  // The monitor's end stays its own: the program gets the write end only.
  if (!DuplicateHandle(GetCurrentProcess(), read, GetCurrentProcess(), &record.extraRead, 0, FALSE,
                       DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE)) {
    const DWORD error = GetLastError();
    record.extraRead = INVALID_HANDLE_VALUE;
    CloseIfOpen(record.extraWrite);
    WriteLog("(%s) Duplicate printer pipe handle failed.\r\n", record.portName);
    SetLastError(error);
    return false;
  }
  return true;
}

bool StartPortProcess(HeskPortRecord& record, PortProgram which) {
  const bool program = which == PortProgram::Program;
  if (program && (!CreateChildPipe(record.stdinRead, record.stdinWrite) ||
                  !CreateChildPipe(record.stdoutRead, record.stdoutWrite) ||
                  !CreateChildPipe(record.stderrRead, record.stderrWrite)))
    return false;

  // The interactive desktop and the window mode are kept for the record; a
  // program here is a plain process either way.
  char desktop[] = "winsta0\\default";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop;
  startup.dwXCountChars = 80;
  startup.dwYCountChars = 25;
  if (program) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = record.stdinRead;
    startup.hStdOutput = record.stdoutWrite;
    startup.hStdError = record.stderrWrite;
  }
  // The extra pipe's write end as the program's descriptor 3, through the C
  // run time's descriptor table: entries 0 to 2 are the standard handles.
  struct {
    std::int32_t count = kExtraPipeDescriptor + 1;
    BYTE flags[kExtraPipeDescriptor + 1] = {0, 0, 0, FOPEN | FPIPE};
    HANDLE handles[kExtraPipeDescriptor + 1] = {};
  } __attribute__((packed)) descriptors;
  if (program && IsOpen(record.extraWrite)) {
    descriptors.handles[kExtraPipeDescriptor] = record.extraWrite;
    startup.cbReserved2 = sizeof descriptors;
    startup.lpReserved2 = reinterpret_cast<LPBYTE>(&descriptors);
  }
  if (record.config.show != 0) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = WindowMode(record.config.show);
  }
  std::string commandLine = program ? record.commandLine : record.followUpCommandLine;
  PROCESS_INFORMATION info{};
  // The program works for this job only: it ends with the spooler's thread
  // that feeds it, so that a job whose sender died is never printed cut short.
  const DWORD flags = program ? platform::CREATE_ENDS_WITH_STARTER : 0;
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &info))
    return false;
  if (!program) {
    CloseIfOpen(record.followUpProcess);
    CloseIfOpen(record.followUpThread);
    record.followUpProcess = info.hProcess;
    record.followUpThread = info.hThread;
    record.followUpProcessId = info.dwProcessId;
    return true;
  }
  CloseIfOpen(record.process);
  CloseIfOpen(record.thread);
  record.process = info.hProcess;
  record.thread = info.hThread;
  record.processId = info.dwProcessId;
  record.threadId = info.dwThreadId;
  return true;
}

bool DrainChildOutput(HeskPortRecord& record) {
  WaitForMutex(record.drainMutex, kDrainMutexWait);  // goes on after a time-out too
  const bool hasFile = IsOpen(record.outputFile);
  auto toFile = [&](bool keep) {
    return [&record, keep](DWORD got) {
      KeepTail(record, got);
      if (!keep) return;
      DWORD written = 0;
      WriteFile(record.outputFile, record.drainBuffer, got, &written, nullptr);
      FlushFileBuffers(record.outputFile);
    };
  };
  bool any = ReadWaiting(record.stdoutRead, record.drainBuffer, sizeof record.drainBuffer,
                         toFile(hasFile && record.config.output != kPortOutputNoStdout));
  any |= ReadWaiting(record.stderrRead, record.drainBuffer, sizeof record.drainBuffer, toFile(hasFile));
  // What the program writes into the extra pipe is read off and dropped: it
  // is neither kept nor the job's reason.
  if (record.config.output == kPortOutputExtraPipe)
    any |= ReadWaiting(record.extraRead, record.drainBuffer, sizeof record.drainBuffer, [](DWORD) {});
  ReleaseMutexLogged(record.drainMutex);
  return any;
}

bool IsChildRunning(HeskPortRecord& record) {
  if (!record.childEnded && (!IsOpen(record.process) || WaitForSingleObject(record.process, 0) != WAIT_TIMEOUT))
    record.childEnded = true;
  if (!record.childEnded) return true;
  char discard[kInputDiscardPiece];
  ReadWaiting(record.stdinRead, discard, sizeof discard, [](DWORD) {});
  return false;
}

std::string LastOutputLine(const HeskPortRecord& record) {
  const std::string& tail = record.outputTail;
  std::size_t end = tail.find_last_not_of("\r\n \t");
  if (end == std::string::npos) return {};
  std::size_t start = tail.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return tail.substr(start, end + 1 - start);
}

std::string ProgramFailure(HeskPortRecord& record) {
  DWORD code = STILL_ACTIVE;
  if (!IsOpen(record.process) || !GetExitCodeProcess(record.process, &code)) code = STILL_ACTIVE;
  if (code == 0) return {};
  // The program's last words are the job's reason, shown and logged: they
  // may quote the job's own bytes. A program killed by a signal had none:
  // what it wrote before (a notice, a log line) is not why it ended.
  if (!platform::EndedBySignal(record.process))
    if (std::string line = platform::PrintableText(LastOutputLine(record)); !line.empty()) return line;
  if (code == STILL_ACTIVE) return "The program was still running at the end of the job.";
  if (const int signal = platform::EndingSignal(record.process); signal != 0) {
    const char* name = sigabbrev_np(signal);
    return "The program was killed by signal " + std::to_string(signal) +
           (name != nullptr ? std::string(" (SIG") + name + ")" : std::string()) + ".";
  }
  return "The program ended with exit code " + std::to_string(static_cast<int>(code)) + ".";
}

std::string EarlyEndReason(HeskPortRecord& record) {
  std::string failure = ProgramFailure(record);
  return failure.empty() ? "The program ended before the end of the job." : failure;
}
