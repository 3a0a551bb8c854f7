// StartDocPort, WritePort, EndDocPort and the writer thread: the job goes
// into the program's standard input while its console output is drained.
#include <cstdio>
#include <string>

#include "hesk_port_module.h"
#include "hesk_port_monitor.h"
#include "hesk_port_record.h"
#include "job_info_writer.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "port_child.h"
#include "port_job_files.h"
#include "port_spooler_job.h"
#include "support/support_log.h"
#include "support/sys_utils.h"

using namespace win;

namespace {

constexpr DWORD REGDB_E_KEYMISSING = 0x80040152;
constexpr DWORD kInputIdleWait = 5000;
constexpr DWORD kWriterStopWait = 1000;
constexpr DWORD kEndWaitStep = 100;
constexpr DWORD kDeletionCheckInterval = 500;
constexpr DWORD kDeletionGrace = 1000;  // the processor stops itself within a page

constexpr DWORD kNoExtraPipe = 0xFFFFFFFFu;  // the invalid handle's value

const char* OrNull(const char* text) { return text != nullptr ? text : "(null)"; }

DWORD Milliseconds(DWORD seconds) {
  const unsigned long long ms = seconds * 1000ull;
  return ms < INFINITE ? static_cast<DWORD>(ms) : INFINITE - 1;
}

std::string DocumentNameOf(DWORD level, LPBYTE docInfo) {
  // The three levels begin alike with the document name.
  const char* name = (level >= 1 && level <= 3 && docInfo != nullptr)
                         ? reinterpret_cast<const DOC_INFO_1A*>(docInfo)->pDocName
                         : nullptr;
  return name != nullptr ? std::string(name).substr(0, 255) : "HeskPort";
}

std::string DescribeDocInfo(DWORD level, LPBYTE docInfo) {
  char line[1024];
  if (level < 1 || level > 3 || docInfo == nullptr) {
    std::snprintf(line, sizeof line, "Level=%u, pDocInfo=%d", level,
                  static_cast<int>(reinterpret_cast<std::uintptr_t>(docInfo)));
    return line;
  }
  const auto* doc = reinterpret_cast<const DOC_INFO_1A*>(docInfo);
  std::snprintf(line, sizeof line, "Level=%u, DocumentName=\"%s\", OutputFile=\"%s\", Datatype=\"%s\"", level,
                OrNull(doc->pDocName), OrNull(doc->pOutputFile), OrNull(doc->pDatatype));
  std::string text = line;
  if (level == 2) {
    const auto* doc2 = reinterpret_cast<const DOC_INFO_2A*>(docInfo);
    std::snprintf(line, sizeof line, ", Mode=%d, JobId=%d", static_cast<int>(doc2->dwMode),
                  static_cast<int>(doc2->JobId));
    text += line;
  } else if (level == 3) {
    std::snprintf(line, sizeof line, ", Flags=%d",
                  static_cast<int>(reinterpret_cast<const DOC_INFO_3A*>(docInfo)->dwFlags));
    text += line;
  }
  return text;
}

PortCommandFacts CommandFactsOf(const HeskPortRecord& record) {
  PortCommandFacts facts;
  facts.tempFileName = record.tempFileName;
  facts.documentName = record.documentName;
  facts.userName = record.userName;
  // The program finds the extra pipe as a descriptor of its own; without one,
  // the invalid handle's value.
  facts.extraPipeHandle = IsOpen(record.extraWrite) ? kExtraPipeDescriptor : kNoExtraPipe;
  facts.tempFileUse = record.config.tempFileUse != 0;
  return facts;
}

void ClosePipes(HeskPortRecord& record) {
  for (HANDLE* h : {&record.stdinRead, &record.stdinWrite, &record.stdoutRead, &record.stdoutWrite, &record.stderrRead,
                    &record.stderrWrite, &record.extraRead, &record.extraWrite})
    CloseIfOpen(*h);
}

// The writer thread: writes each posted buffer into the program's input in
// one blocking write, until it is stopped or the program has ended.
DWORD WriterThread(LPVOID port) {
  HeskPortRecord* record = LockPortRecord(static_cast<HANDLE>(port));
  if (record == nullptr) return 1;
  LogMessage(0, "(%s) WriteThread started\r\n", record->portName);
  while (record->run && !record->childEnded) {
    WaitForSingleObject(record->writeEvent, INFINITE);
    ResetEvent(record->writeEvent);
    const BYTE* buffer = record->postedBuffer;
    const DWORD count = record->postedCount;
    if (buffer != nullptr && count != 0) {
      DWORD written = 0;
      const bool ok = WriteFile(record->stdinWrite, buffer, count, &written, nullptr) != FALSE;
      record->writtenCount = written;
      if (!ok) {
        record->writeError = GetLastError();
        record->run = false;
      }
      record->writeSucceeded = ok;
      record->postedBuffer = nullptr;
      record->postedCount = 0;
    }
  }
  // The event stays open: EndDocPort may still signal it, and closes it once
  // this thread has ended.
  LogMessage(0, "(%s) WriteThread terminated.\r\n", record->portName);
  return 0;
}

bool WriterRunning(const HeskPortRecord& record) {
  return IsOpen(record.writerThread) && WaitForSingleObject(record.writerThread, 0) == WAIT_TIMEOUT;
}

// The steps of StartDocPort after the record is set up; false after a
// failure, with the Windows error set.
bool StartJob(HeskPortRecord& record, DWORD level, LPBYTE docInfo) {
  const SpoolerJobFacts facts = ReadSpoolerJobFacts(record.printerName, record.jobId);
  record.machineName = facts.machineName;
  record.userName = facts.userName;
  WriteJobInfo(record, facts);

  if (!ReadPortConfig(record.portName, record.config)) {
    LogMessage(2, "(%s) Could not read the config data from the registry!\r\n", record.portName);
    SetLastError(REGDB_E_KEYMISSING);
    return false;
  }
  if (record.config.logFileUse != 0 && record.config.logFileName[0] != '\0')
    record.outputFile = CreateFileA(record.config.logFileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (PrinterHasBidiEnabled(record.printerName)) {
    LogMessage(0, "(%s) You must disable bi-directional printer support for this printer.\r\n", record.portName);
    SetLastError(ERROR_INVALID_PRINTER_COMMAND);
    return false;
  }
  if (record.config.output == kPortOutputNumberedTempFile && !CreateJobTempFile(record)) {
    WriteLog("(%s) Could not create a temp file.\r\n", record.portName);
    return false;
  }
  if (record.config.output == kPortOutputExtraPipe && !CreateExtraPipe(record)) return false;
  if (record.config.tempFileUse != 0) NameJobTempFile(record);

  record.commandLine =
      BuildCommandLine(record.config.command, record.config.arguments, PortProgram::Program, CommandFactsOf(record));
  if (record.config.delay < kPortMinimumDelay) record.config.delay = kPortMinimumDelay;
  record.drainMutex = CreateMutexA(nullptr, FALSE, nullptr);
  record.token = DuplicateThreadToken();
  if (record.token == INVALID_HANDLE_VALUE) record.token = DuplicateProcessToken();

  if (!StartPortProcess(record, PortProgram::Program)) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    return false;
  }
  WaitForInputIdle(record.process, kInputIdleWait);
  record.writeEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (record.writeEvent == nullptr) WriteLog("(%s) Could not create synchronization event\r\n", record.portName);
  record.run = true;
  record.writerThread = CreateThread(nullptr, 0, WriterThread, record.self, 0, &record.writerThreadId);
  if (record.writerThread == nullptr) {
    // Without a writer the job cannot reach the program: it gets end of
    // input at once and the start fails.
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    record.run = false;
    return false;
  }

  char line[512];
  std::snprintf(line, sizeof line, "StartDocPort: Command=%s, Printer=%s, JobId=%d", record.commandLine.c_str(),
                record.printerName.c_str(), static_cast<int>(record.jobId));
  LogMessage(0, "(%s) %s\r\n", record.portName, line);
  LogMessage(0, "(%s) %s\r\n", record.portName, DescribeDocInfo(level, docInfo).c_str());
  return true;
}

// Releases what a failed start holds; the temporary file goes too, so that
// none stays behind.
void AbandonStart(HeskPortRecord& record) {
  const DWORD error = GetLastError();
  CloseIfOpen(record.outputFile);
  ClosePipes(record);
  CloseIfOpen(record.drainMutex);
  CloseIfOpen(record.token);
  CloseIfOpen(record.writeEvent);
  CloseIfOpen(record.process);
  CloseIfOpen(record.thread);
  DeleteJobTempFile(record, "(%s) Could not remove file %s!\r\n");
  SetLastError(error);
}

// Stops the writer thread and waits until it has let go of the record.
void StopWriter(HeskPortRecord& record) {
  record.postedBuffer = nullptr;
  record.postedCount = 0;
  record.run = false;
  if (IsOpen(record.writeEvent)) SetEvent(record.writeEvent);
  if (IsOpen(record.writerThread) && WaitForSingleObject(record.writerThread, kWriterStopWait) == WAIT_TIMEOUT)
    WaitForSingleObject(record.writerThread, INFINITE);  // it must not outlive the record
  CloseIfOpen(record.writerThread);
  CloseIfOpen(record.writeEvent);
}

// Whether the job is being deleted in the spooler (a cancel, or its
// job-time limit), looked at now.
bool JobDeleted(HeskPortRecord& record) {
  if (!record.jobDeleted && JobBeingDeleted(record)) {
    record.jobDeleted = true;
    record.deletedAt = GetTickCount();
    LogMessage(1, "(%s) Job #%d is being deleted.\r\n", record.portName, static_cast<int>(record.jobId));
  }
  return record.jobDeleted;
}

// Called while the monitor waits on its program: looks at the job now and
// then; once it is being deleted, the program has a grace time to end by
// itself (it stops when it sees the cancel) before it is ended.
void WatchForDeletion(HeskPortRecord& record) {
  const DWORD now = GetTickCount();
  if (!record.jobDeleted) {
    if (record.lastDeletionCheck != 0 && now - record.lastDeletionCheck < kDeletionCheckInterval) return;
    record.lastDeletionCheck = now;
    JobDeleted(record);
    return;
  }
  if (now - record.deletedAt >= kDeletionGrace && IsChildRunning(record)) {
    LogMessage(2, "(%s) Ending process %u of the deleted job #%d.\r\n", record.portName,
               static_cast<unsigned>(record.processId), static_cast<int>(record.jobId));
    TerminateProcess(record.process, 1);
    record.deletedAt = now;
  }
}

// Waits for the held process while draining its output, at most `limit`
// milliseconds (INFINITE: until it has ended); the whole seconds waited. A
// job deleted meanwhile ends the program.
int WaitForChild(HeskPortRecord& record, DWORD limit) {
  const DWORD start = GetTickCount();
  DrainChildOutput(record);
  while ((limit == INFINITE || GetTickCount() - start < limit) && IsChildRunning(record)) {
    DrainChildOutput(record);
    WaitForSingleObject(record.process, kEndWaitStep);
    WatchForDeletion(record);
  }
  DrainChildOutput(record);
  return static_cast<int>((GetTickCount() - start) / 1000);
}

}  // namespace

BOOL StartDocPort(HANDLE port, LPSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  ApplyHeskPortLogLevel();
  HeskPortRecord* record = LockPortRecord(port);
  if (record == nullptr) {
    LogMessage(2, "Printer %s: Could not access to the Hesk port data structure!\r\n", OrNull(printerName));
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  InitPortRecord(*record);
  record->printerName = std::string(printerName ? printerName : "").substr(0, 255);
  record->jobId = jobId;
  record->documentName = DocumentNameOf(level, docInfo);
  const bool started = StartJob(*record, level, docInfo);
  if (!started) AbandonStart(*record);
  record->jobActive = started;
  return started ? TRUE : FALSE;
}

BOOL WritePort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written) {
  if (written != nullptr) *written = 0;
  HeskPortRecord* record = LockPortRecord(port);
  if (record == nullptr) return FALSE;
  if (!record->jobActive) {
    LogMessage(2, "(%s) WritePort: called outside Start/EndDocPort.\r\n", record->portName);
    return FALSE;
  }
  DrainChildOutput(*record);
  if (!IsChildRunning(*record)) {
    LogMessage(0, "(%s) WritePort: Process not running -> Ignore %d bytes.\r\n", record->portName,
               static_cast<int>(size));
    if (!record->jobFailed) FailJob(*record, EarlyEndReason(*record));
  } else if (!record->jobFailed && !record->jobDeleted) {
    record->writeSucceeded = true;
    record->writtenCount = 0;
    record->postedBuffer = buffer;
    record->postedCount = size;
    SetEvent(record->writeEvent);
    for (int idle = 0; IsChildRunning(*record) && record->run && record->postedCount != 0;) {
      if (DrainChildOutput(*record)) {
        idle = 0;
        Sleep(0);
      } else {
        Sleep(idle < 10 ? 5 * idle++ : 100);
      }
      // A program that no longer reads its input holds the job until it
      // is cancelled: then it is ended.
      WatchForDeletion(*record);
    }
    // An ended program leaves the writer in the middle of the spooler's
    // buffer at most until its input pipe is read off; the buffer must not
    // go back to the spooler before.
    while (record->postedCount != 0 && WriterRunning(*record)) {
      IsChildRunning(*record);
      Sleep(1);
    }
    const bool ended = !IsChildRunning(*record);
    const bool refused = !ended && !record->writeSucceeded;
    LogMessage(0, "(%s) WritePort: %s  count=%d written=%d\r\n", record->portName, refused ? "Failed" : "OK",
               static_cast<int>(size), static_cast<int>(ended || refused ? size : record->writtenCount.load()));
    if (!ended && !refused) {
      if (written != nullptr) *written = record->writtenCount;
      DrainChildOutput(*record);
      return TRUE;
    }
    DrainChildOutput(*record);
    // The rest of the job is accepted and dropped; the job has failed.
    if (!IsChildRunning(*record))
      FailJob(*record, EarlyEndReason(*record));
    else
      FailJob(*record, "The program stopped reading the job's data.");
  }
  // A job that failed, or that is being deleted, takes its remaining bytes
  // and drops them.
  if (written != nullptr) *written = size;
  return TRUE;
}

BOOL EndDocPort(HANDLE port) {
  HeskPortRecord* record = LockPortRecord(port);
  if (record == nullptr) return FALSE;
  LogMessage(0, "(%s) EndDocPort begin.\r\n", record->portName);
  if (record->jobActive) {
    StopWriter(*record);
    CloseIfOpen(record->stdinWrite);  // the program reads the end of its input

    const int seconds = WaitForChild(*record, Milliseconds(record->config.delay));
    char line[128];
    std::snprintf(line, sizeof line, "EndDocPort: process %s after %d second%s",
                  IsChildRunning(*record) ? "still running" : "finished", seconds, seconds == 1 ? "" : "s");
    LogMessage(0, "(%s) %s\r\n", record->portName, line);
    // The follow-up program starts once the program has ended or the port's
    // delay is over, whichever comes first.
    PortCommandFacts followUpFacts = CommandFactsOf(*record);
    followUpFacts.extraPipeHandle = kNoExtraPipe;  // the extra pipe is the program's alone
    record->followUpCommandLine = BuildCommandLine(record->config.guiAppCommand, record->config.guiAppArguments,
                                                   PortProgram::FollowUp, followUpFacts);
    if (!record->followUpCommandLine.empty() && !StartPortProcess(*record, PortProgram::FollowUp))
      LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    // A long job is a printed job: past the port's delay the monitor goes on
    // waiting while the job is not deleted, and the program's exit decides.
    if (IsChildRunning(*record)) {
      LogMessage(1, "(%s) EndDocPort: waiting on for process %u.\r\n", record->portName,
                 static_cast<unsigned>(record->processId));
      WaitForChild(*record, INFINITE);
    }

    CloseIfOpen(record->stdoutWrite);
    CloseIfOpen(record->stderrWrite);
    CloseIfOpen(record->extraWrite);
    DrainChildOutput(*record);
    ClosePipes(*record);
    // The program's result is the job's: an exit code other than 0 fails it.
    const std::string failure = ProgramFailure(*record);

    // A follow-up program that outlives this wait keeps running on its own;
    // the port goes on with the next job.
    if (IsOpen(record->followUpProcess) &&
        WaitForSingleObject(record->followUpProcess, Milliseconds(record->config.delay)) == WAIT_TIMEOUT)
      LogMessage(2, "(%s) EndDocPort: process %u still running, not waited for.\r\n", record->portName,
                 static_cast<unsigned>(record->followUpProcessId));

    DeleteJobTempFile(*record, "(%s) Could not remove file %s!\r\n");
    if (!failure.empty())
      FailJob(*record, failure);
    else if (!record->jobFailed)
      CancelSpoolerJob(*record);
  }
  CloseIfOpen(record->token);
  LogMessage(0, "(%s) EndDocPort end.\r\n\r\n", record->portName);
  CloseIfOpen(record->outputFile);
  CloseIfOpen(record->drainMutex);
  CloseIfOpen(record->process);
  CloseIfOpen(record->thread);
  CloseIfOpen(record->followUpProcess);
  CloseIfOpen(record->followUpThread);
  InitPortRecord(*record);
  return TRUE;
}
