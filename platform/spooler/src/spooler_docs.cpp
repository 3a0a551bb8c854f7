// Raw documents (StartDocPrinter .. EndDocPrinter) and the job calls.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/machine_root.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "spooler_access.h"
#include "spooler_error.h"
#include "spooler_handle.h"
#include "spooler_jobs.h"
#include "spooler_monitor_host.h"
#include "spooler_pack.h"
#include "spooler_run.h"
#include "spooler_running_jobs.h"
#include "spooler_store.h"

namespace platform::spooler {

using namespace win;

namespace {

constexpr DWORD kCancelCheckBytes = 1 << 20;

std::string MachineName() {
  char name[256] = {};
  DWORD size = sizeof(name);
  return GetComputerNameA(name, &size) ? std::string("\\\\") + name : std::string();
}

JobRecord RequireJob(const PrinterHandle& h, DWORD id) {
  auto job = ReadSettledJob(id);
  if (!job || !EqualNoCase(job->printer, h.printer))
    Fail(ERROR_INVALID_PARAMETER, "there is no job " + std::to_string(id) + " on " + h.printer);
  return *job;
}

// Positions count from 1 in the order of the printer's queue.
DWORD PositionOf(const std::vector<JobRecord>& queue, DWORD id) {
  for (std::size_t i = 0; i < queue.size(); ++i)
    if (queue[i].id == id) return static_cast<DWORD>(i + 1);
  return JOB_POSITION_UNSPECIFIED;
}

struct PlacedJob {
  JobRecord job;
  DWORD position;
};

LPSTR OptionalString(Packer& p, const std::string& s) { return s.empty() ? nullptr : p.String(s); }

// The fields both job levels have.
template <class Record>
void FillJob(Packer& p, Record& r, const PlacedJob& placed) {
  const JobRecord& j = placed.job;
  r.JobId = j.id;
  r.pPrinterName = p.String(j.printer);
  r.pMachineName = p.String(j.machine);
  r.pUserName = p.String(j.user);
  r.pDocument = p.String(j.document);
  r.pDatatype = p.String(j.datatype);
  r.pStatus = OptionalString(p, j.statusText);
  r.Status = j.status;
  r.Priority = j.priority;
  r.Position = placed.position;
  r.TotalPages = j.totalPages;
  r.PagesPrinted = j.pagesPrinted;
  r.Submitted = j.submitted;
}

BOOL PackJobs(DWORD level, const std::vector<PlacedJob>& jobs, LPBYTE buffer, DWORD size, LPDWORD needed,
              LPDWORD returned) {
  switch (level) {
    case 1: return Pack<JOB_INFO_1A>(buffer, size, needed, returned, jobs, FillJob<JOB_INFO_1A>);
    case 2:
      return Pack<JOB_INFO_2A>(buffer, size, needed, returned, jobs, [](Packer& p, JOB_INFO_2A& r, const PlacedJob& pj) {
        FillJob(p, r, pj);
        const JobRecord& j = pj.job;
        r.pNotifyName = p.String(j.notifyName);
        r.pPrintProcessor = p.String(j.processor);
        r.pParameters = p.String(j.parameters);
        r.pDriverName = p.String(j.driver);
        // The settings as a whole DEVMODE, whatever size the record kept.
        DEVMODEA full;
        r.pDevMode = ReadDevMode(j.devMode.data(), j.devMode.size(), full) ? p.DevMode(DevModeBytes(full)) : nullptr;
        r.StartTime = j.startTime;
        r.UntilTime = j.untilTime;
        r.Size = j.size;
        r.Time = j.time;
      });
    default: Fail(ERROR_INVALID_LEVEL);
  }
}

void EndDocument(PrinterHandle& h) {
  if (h.data >= 0) ::close(h.data);
  h.data = -1;
  h.job = 0;
  h.size = h.pages = h.sinceCheck = h.writtenBack = 0;
  h.writeBack = false;
}

}  // namespace
}  // namespace platform::spooler

namespace win {

using namespace platform::spooler;

DWORD StartDocPrinterA(HANDLE printer, DWORD level, LPBYTE docInfo) {
  return Guard<DWORD>(0, [&]() -> DWORD {
    PrinterHandle& h = PrinterOf(printer);
    if (level != 1) Fail(ERROR_INVALID_LEVEL);
    if (h.job != 0) Fail(ERROR_INVALID_PRINTER_STATE, "a document is already open on this handle");
    const auto* doc = reinterpret_cast<const DOC_INFO_1A*>(docInfo);
    const PrinterRecord p = RequirePrinter(h.printer);
    // The print service takes its printers' documents itself (a printer DC
    // on one submits there).
    if (p.printService) Fail(ERROR_NOT_SUPPORTED, "documents for " + p.name + " go to the system's print service");
    JobRecord job;
    job.printer = p.name;
    job.machine = MachineName();
    job.user = platform::CurrentUser();
    job.notifyName = job.user;
    job.document = doc != nullptr && doc->pDocName != nullptr ? doc->pDocName : "";
    job.outputFile = doc != nullptr && doc->pOutputFile != nullptr ? doc->pOutputFile : "";
    job.datatype = CheckedDatatype(doc != nullptr && doc->pDatatype != nullptr ? doc->pDatatype
                                   : !h.datatype.empty()                        ? h.datatype
                                                                                : p.datatype);
    job.processor = p.processor;
    job.parameters = p.parameters;
    job.driver = p.driver;
    job.devMode = !h.devMode.empty() ? h.devMode : DevModeBytes(PrinterDevice(p).devMode);
    job.status = JOB_STATUS_SPOOLING;
    job.priority = p.defaultPriority != 0 ? p.defaultPriority : 1;
    GetSystemTime(&job.submitted);
    job.owner = ThisProcess();
    SpoolLock lock;
    job.id = AllocateJobId();
    // A job's data and record are its user's alone.
    int fd = ::open(JobDataPath(job.id).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) Fail(SetLastErrorFromErrno(errno), "cannot create the spool file");
    try {
      WriteJob(job);
    } catch (...) {
      ::close(fd);
      DeleteJob(job.id);
      throw;
    }
    h.job = job.id;
    h.data = fd;
    h.writeBack = IsFolderPort(p.port);
    h.writtenBack = 0;
    return job.id;
  });
}

BOOL StartPagePrinter(HANDLE printer) {
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = PrinterOf(printer);
    if (h.job == 0) Fail(ERROR_INVALID_PRINTER_STATE);
    ++h.pages;
    return TRUE;
  });
}

BOOL EndPagePrinter(HANDLE printer) {
  return Guard<BOOL>(FALSE, [&] {
    if (PrinterOf(printer).job == 0) Fail(ERROR_INVALID_PRINTER_STATE);
    return TRUE;
  });
}

BOOL WritePrinter(HANDLE printer, LPVOID buffer, DWORD size, LPDWORD written) {
  if (written != nullptr) *written = 0;
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = PrinterOf(printer);
    if (h.job == 0) Fail(ERROR_INVALID_PRINTER_STATE, "no document is open on this handle");
    if (buffer == nullptr && size > 0) Fail(ERROR_INVALID_PARAMETER);
    h.sinceCheck += size;
    if (h.sinceCheck >= kCancelCheckBytes) {
      h.sinceCheck = 0;
      if (IsCancelled(h.job)) Fail(ERROR_PRINT_CANCELLED);
      // Only started, not waited for: the sync at the document's end then
      // finds little left to write.
      if (h.writeBack) {
        ::sync_file_range(h.data, h.writtenBack, h.size - h.writtenBack, SYNC_FILE_RANGE_WRITE);
        h.writtenBack = h.size;
      }
    }
    const BYTE* p = static_cast<const BYTE*>(buffer);
    DWORD done = 0;
    while (done < size) {
      ssize_t n = ::write(h.data, p + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail(SetLastErrorFromErrno(n < 0 ? errno : ENOSPC), "cannot write the spool file");
      done += static_cast<DWORD>(n);
    }
    h.size += size;
    if (written != nullptr) *written = size;
    return TRUE;
  });
}

BOOL EndDocPrinter(HANDLE printer) {
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = PrinterOf(printer);
    if (h.job == 0) Fail(ERROR_INVALID_PRINTER_STATE, "no document is open on this handle");
    const DWORD id = h.job;
    const DWORD size = h.size, pages = h.pages;
    EndDocument(h);
    {
      SpoolLock lock(id);
      auto job = ReadJob(id);
      if (!job || (job->status & JOB_STATUS_DELETING)) {
        DeleteJob(id);
        Fail(ERROR_PRINT_CANCELLED);
      }
      job->status &= ~JOB_STATUS_SPOOLING;
      job->size = size;
      job->totalPages = std::max(job->totalPages, pages);
      WriteJob(*job);
    }
    RunJob(id);
    return TRUE;
  });
}

BOOL AbortPrinter(HANDLE printer) {
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = PrinterOf(printer);
    if (h.job == 0) Fail(ERROR_INVALID_PRINTER_STATE);
    const DWORD id = h.job;
    EndDocument(h);
    SpoolLock lock(id);
    DeleteJob(id);
    return TRUE;
  });
}

BOOL GetJobA(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (needed != nullptr) *needed = 0;
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = PrinterOf(printer);
    if (level != 1 && level != 2) Fail(ERROR_INVALID_LEVEL);
    JobRecord job = RequireJob(h, jobId);
    RequireJobAccess(job);
    const DWORD position = PositionOf(ListJobs(h.printer), jobId);
    return PackJobs(level, {PlacedJob{job, position}}, buffer, size, needed, nullptr);
  });
}

BOOL EnumJobsA(HANDLE printer, DWORD firstJob, DWORD count, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned) {
  if (needed != nullptr) *needed = 0;
  if (returned != nullptr) *returned = 0;
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = PrinterOf(printer);
    if (level != 1 && level != 2) Fail(ERROR_INVALID_LEVEL);
    // A user who does not administer the machine sees only their own jobs.
    const bool everyone = platform::IsMachineAdministrator();
    std::vector<PlacedJob> queue;
    for (const JobRecord& job : ListJobs(h.printer))
      if (everyone || IsOwnJob(job)) queue.push_back(PlacedJob{job, static_cast<DWORD>(queue.size() + 1)});
    std::vector<PlacedJob> jobs;
    for (std::size_t i = firstJob; i < queue.size() && jobs.size() < count; ++i) jobs.push_back(queue[i]);
    return PackJobs(level, jobs, buffer, size, needed, returned);
  });
}

BOOL SetJobA(HANDLE printer, DWORD jobId, DWORD level, LPBYTE info, DWORD command) {
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = PrinterOf(printer);
    RequireJobAccess(RequireJob(h, jobId));
    if (level > 2) Fail(ERROR_INVALID_LEVEL);
    if (command > JOB_CONTROL_LAST_PAGE_EJECTED) Fail(ERROR_INVALID_PARAMETER);
    if (level != 0 || command == JOB_CONTROL_PAUSE || command == JOB_CONTROL_RESUME ||
        command == JOB_CONTROL_RESTART) {
      SpoolLock lock(jobId);
      auto job = ReadJob(jobId);
      if (!job) Fail(ERROR_INVALID_PARAMETER);
      if (level != 0 && info != nullptr) {
        // The fields both levels share, at the same places. Of the status
        // bits only the device's trouble states are the caller's (a port
        // monitor marks a failed job with JOB_STATUS_ERROR); the rest, and
        // the page counts, Windows keeps to itself.
        constexpr DWORD kSettableStatus = JOB_STATUS_ERROR | JOB_STATUS_OFFLINE | JOB_STATUS_PAPEROUT |
                                          JOB_STATUS_BLOCKED_DEVQ | JOB_STATUS_USER_INTERVENTION;
        LPSTR document, user, status;
        DWORD priority, statusBits;
        if (level == 1) {
          const auto& r = *reinterpret_cast<const JOB_INFO_1A*>(info);
          document = r.pDocument, user = r.pUserName, status = r.pStatus, priority = r.Priority, statusBits = r.Status;
        } else {
          const auto& r = *reinterpret_cast<const JOB_INFO_2A*>(info);
          document = r.pDocument, user = r.pUserName, status = r.pStatus, priority = r.Priority, statusBits = r.Status;
        }
        if (document != nullptr) job->document = document;
        // Only an administrator hands a job to another user.
        if (user != nullptr && !EqualNoCase(user, job->user) && !platform::IsMachineAdministrator())
          Fail(ERROR_ACCESS_DENIED);
        if (user != nullptr) job->user = user;
        job->statusText = status != nullptr ? status : "";
        if (priority >= 1 && priority <= 99) job->priority = priority;
        job->status = (job->status & ~kSettableStatus) | (statusBits & kSettableStatus);
        // Kept in memory first: a job this process prints keeps its
        // monitor's verdict even when the record cannot be written.
        NoteRunningJobStatus(jobId, job->status, kSettableStatus, job->statusText);
      }
      if (command == JOB_CONTROL_PAUSE) job->status |= JOB_STATUS_PAUSED;
      if (command == JOB_CONTROL_RESUME) job->status &= ~JOB_STATUS_PAUSED;
      if (command == JOB_CONTROL_RESTART) {
        job->status |= JOB_STATUS_RESTART;
        if (job->owner == 0 || !OwnerAlive(job->owner)) {
          job->status &= ~JOB_STATUS_ERROR;  // queued again
          job->statusText.clear();
          job->owner = 0;
        }
      }
      WriteJob(*job);
    }
    if (command == JOB_CONTROL_CANCEL || command == JOB_CONTROL_DELETE) CancelJob(jobId);
    return TRUE;
  });
}

}  // namespace win

namespace platform {

win::BOOL PrintQueuedJob(win::DWORD id) {
  return spooler::Guard<win::BOOL>(win::FALSE, [&] {
    spooler::RunQueuedJob(id);
    return win::TRUE;
  });
}

std::vector<win::BYTE> JobRecordOf(win::HANDLE printer, win::DWORD jobId, win::DWORD level) {
  win::DWORD needed = 0;
  win::GetJobA(printer, jobId, level, nullptr, 0, &needed);
  std::vector<win::BYTE> record;
  while (needed > record.size()) {
    record.resize(needed);
    if (win::GetJobA(printer, jobId, level, record.data(), needed, &needed)) return record;
    if (win::GetLastError() != win::ERROR_INSUFFICIENT_BUFFER) return {};
  }
  return {};
}

}  // namespace platform
