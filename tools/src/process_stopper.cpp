#include "tools/process_stopper.h"

#include <cstdio>
#include <exception>

#include "platform/handle.h"
#include "processor/app_config.h"
#include "processor/start_log.h"
#include "support/heap_string.h"
#include "support/support_log.h"
#include "tools/kill_command_line.h"

using namespace win;

namespace {

void KillProcesses(const ProcessList& processes) {
  for (int32_t i = 0; i < processes.GetCount(); ++i) {
    const PROCESSENTRY32* process = processes.GetAt(i);
    WriteLog("Trying to kill process %s(pid: %d).\r\n", process->szExeFile, static_cast<int>(process->th32ProcessID));
    KillProcess(process->th32ProcessID);
  }
}

// The program's log: the shared data folder's until the configuration gives
// its own file and level.
void SetUpLog() {
  SetStartLog();
  try {
    CAppConfig configuration;
    SetLogFileName(configuration.LogFileName.c_str());
    SetLogThreshold(configuration.LogLevel);
  } catch (const std::exception&) {
    // Without an installation the start log stays.
  }
}

}  // namespace

bool SameProcessName(const char* executableName, const char* name, bool caseSensitive) {
  return CHeapString(executableName).Compare(CHeapString(name), !caseSensitive) == 0;
}

void FindProcessesByName(const char* name, bool caseSensitive, ProcessList& found) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (SameProcessName(entry.szExeFile, name, caseSensitive)) found.Add(new PROCESSENTRY32(entry));
  CloseHandle(snapshot);
}

bool KillProcess(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
  const bool killed = process != nullptr && TerminateProcess(process, 0);
  if (killed) {
    WriteLog("Process #%d was successfully killed.\r\n", static_cast<int>(processId));
  } else {
    LogLastError(nullptr, 0, 2);
    WriteLog("Could not kill process #%d.\r\n", static_cast<int>(processId));
  }
  if (process != nullptr) CloseHandle(process);
  return killed;
}

void KillProcessesByName(const char* name, bool caseSensitive) {
  ProcessList processes;
  FindProcessesByName(name, caseSensitive, processes);
  KillProcesses(processes);
}

void KillDefaultProcesses() {
  ProcessList processors, ghostscripts, started;
  FindProcessesByName(kProcessorProcessName, false, processors);
  FindProcessesByName(kGhostscriptProcessName, false, ghostscripts);
  for (int32_t i = 0; i < ghostscripts.GetCount(); ++i) {
    const PROCESSENTRY32* ghostscript = ghostscripts.GetAt(i);
    for (int32_t k = 0; k < processors.GetCount(); ++k) {
      if (processors.GetAt(k)->th32ProcessID != ghostscript->th32ParentProcessID) continue;
      started.Add(new PROCESSENTRY32(*ghostscript));
      break;
    }
  }
  KillProcesses(processors);
  KillProcesses(started);
}

int RunPelnorPSKill(const std::vector<std::string>& arguments) {
  SetUpLog();
  const KillCommand command = ParseKillCommandLine(arguments);
  try {
    if (command.stopDefault) KillDefaultProcesses();
    if (command.processId != 0) KillProcess(static_cast<DWORD>(command.processId));
    if (command.byName) KillProcessesByName(command.processName.c_str(), false);
  } catch (const std::exception& e) {
    WriteLog("%s\r\n", e.what());  // out of memory: the action ran as far as it could
  }
  if (command.HasAction()) return 0;
  std::fputs(kKillUsageText, stdout);
  return 1;
}
