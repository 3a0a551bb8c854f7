// The state behind a port handle (HeskPortRecord): the port's configuration
// and everything one job needs. The spooler keeps the handle; every operation
// looks the record up by it.
#pragma once
#include <atomic>
#include <string>

#include "hesk_port_config.h"
#include "platform/types.h"

struct HeskPortRecord {
  win::HANDLE self = nullptr;  // the port handle
  char portName[64] = "";
  HeskPortConfig config{};

  win::DWORD jobId = 0;
  std::string commandLine;
  std::string followUpCommandLine;
  std::string printerName, machineName, documentName, userName;  // at most 255 characters each
  bool jobActive = false;
  std::atomic<bool> childEnded{false};
  void* environment = nullptr;  // a slot that nothing fills (programs start in the monitor's environment)

  win::HANDLE stdinRead = nullptr, stdinWrite = nullptr;
  win::HANDLE stdoutRead = nullptr, stdoutWrite = nullptr;
  win::HANDLE stderrRead = nullptr, stderrWrite = nullptr;
  win::HANDLE extraRead = nullptr, extraWrite = nullptr;  // output mode 4's extra pipe
  win::HANDLE process = nullptr, thread = nullptr;
  win::DWORD processId = 0, threadId = 0;
  // The follow-up program, which may start while the program still runs.
  win::HANDLE followUpProcess = nullptr, followUpThread = nullptr;
  win::DWORD followUpProcessId = 0;
  win::HANDLE outputFile = nullptr;
  win::HANDLE drainMutex = nullptr;
  win::HANDLE token = nullptr;

  // The handshake between WritePort and the writer thread.
  win::HANDLE writeEvent = nullptr;
  std::atomic<bool> run{false};
  win::HANDLE writerThread = nullptr;
  win::DWORD writerThreadId = 0;
  std::atomic<const win::BYTE*> postedBuffer{nullptr};
  std::atomic<win::DWORD> postedCount{0};  // 0: nothing pending
  std::atomic<bool> writeSucceeded{true};
  std::atomic<win::DWORD> writeError{0};
  std::atomic<win::DWORD> writtenCount{0};

  std::string tempFileName;
  char drainBuffer[4096];
  // The end of the program's console output, for the reason of a failed job.
  std::string outputTail;
  bool jobFailed = false;  // FailJob has marked the job
  // A job cancelled in the spooler (or stopped there at its time limit):
  // its program is ended, and the job is not failed.
  bool jobDeleted = false;
  win::DWORD deletedAt = 0;        // tick count when the deletion was seen
  win::DWORD lastDeletionCheck = 0;  // tick count of the last look at the job
};

// Configuration defaults, empty texts, job id 0, flags cleared, every handle
// invalid. Handles still open are not closed: the caller has done that.
void InitPortRecord(HeskPortRecord& record);

// A new record for the port and its handle; null when there is no memory.
win::HANDLE AllocatePortRecord(const char* portName);
// The record behind a handle, or null (last error ERROR_INVALID_HANDLE).
HeskPortRecord* LockPortRecord(win::HANDLE port);
// False (ERROR_INVALID_HANDLE) for a handle that names no record.
bool FreePortRecord(win::HANDLE port);
