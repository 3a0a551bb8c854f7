#include "spooler_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/machine_root.h"
#include "platform/regular_file.h"
#include "platform/spooler.h"
#include "port_turn.h"
#include "shared_file.h"
#include "spooler_error.h"
#include "spooler_folders.h"
#include "spooler_jobs.h"
#include "spooler_monitor_host.h"
#include "spooler_running_jobs.h"
#include "spooler_store.h"

namespace platform::spooler {

using namespace win;

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr int kMaxIdleWrites = 1000;  // WritePort taking nothing this often is a dead port

// A file of a port in the spool folder: "<FNV-1a of its name>.<extension>",
// the name case folded as ports compare.
std::string PortFile(const std::string& port, const char* extension) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : port) hash = (hash ^ static_cast<unsigned char>(std::tolower(c))) * 1099511628211ull;
  char name[40];
  std::snprintf(name, sizeof(name), "%016llx.%s", static_cast<unsigned long long>(hash), extension);
  const std::string folder = SpoolFolder() + "/ports";
  MakeFolders(folder);
  return folder + "/" + name;
}

// Held while a job uses its port; the kernel lets go if the process dies.
// The jobs waiting for it take it in their order (port_turn.h).
class PortLock {
 public:
  PortLock(const std::string& port, DWORD id) : turn_(PortFile(port, "queue"), id, [id] { return IsCancelled(id); }) {
    if (turn_.Withdrawn()) return;
    const std::string path = PortFile(port, "lock");
    // Read access is enough for flock, so every user of a shared spool folder may lock it.
    fd_ = OpenSharedFile(path, O_RDONLY, SpoolFileMode(0644));
    if (fd_ < 0) Fail(SetLastErrorFromErrno(errno), "cannot open " + path);
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        Fail(SetLastErrorFromErrno(errno), "cannot lock " + path);
      }
    }
  }
  ~PortLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;

 private:
  PortTurn turn_;
  int fd_ = -1;
};

class DataFile {
 public:
  explicit DataFile(DWORD id) : fd_(OpenRegularFile(JobDataPath(id).c_str(), O_RDONLY | O_NOFOLLOW)) {}
  ~DataFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }
  // Bytes read; 0 at the end; -1 on failure.
  ssize_t Read(BYTE* buffer, std::size_t size) {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

 private:
  int fd_;
};

DWORD ErrorOr(DWORD fallback) {
  DWORD e = GetLastError();
  return e != ERROR_SUCCESS ? e : fallback;
}

// A job meant for a file rather than its port.
void CopyToFile(DWORD id, const std::string& path) {
  DataFile data(id);
  int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (!data.IsOpen() || out < 0) {
    if (out >= 0) ::close(out);
    Fail(SetLastErrorFromErrno(errno), "cannot write " + path);
  }
  std::vector<BYTE> block(kBlock);
  for (ssize_t n; (n = data.Read(block.data(), block.size())) > 0;) {
    if (::write(out, block.data(), static_cast<std::size_t>(n)) != n) {
      ::close(out);
      Fail(SetLastErrorFromErrno(errno), "cannot write " + path);
    }
  }
  ::close(out);
}

// Sends the data through an open port; the error that stopped it, or 0.
// `cancelled` tells whether a cancel stopped it before the end.
DWORD SendData(const MONITOR& monitor, HANDLE port, DWORD id, DataFile& data, bool& cancelled) {
  std::vector<BYTE> block(kBlock);
  for (;;) {
    ssize_t n = data.Read(block.data(), block.size());
    if (n < 0) return SetLastErrorFromErrno(errno);
    if (n == 0) return ERROR_SUCCESS;
    DWORD done = 0;
    int idle = 0;
    while (done < static_cast<DWORD>(n)) {
      if (IsCancelled(id)) {
        cancelled = true;
        return ERROR_SUCCESS;
      }
      DWORD written = 0;
      SetLastError(ERROR_SUCCESS);
      if (!CallMonitor([&] { return monitor.pfnWritePort(port, block.data() + done, static_cast<DWORD>(n) - done, &written); }))
        return ErrorOr(ERROR_WRITE_FAULT);
      done += std::min(written, static_cast<DWORD>(n) - done);
      idle = written == 0 ? idle + 1 : 0;
      if (idle > kMaxIdleWrites) return ERROR_WRITE_FAULT;
    }
  }
}

// What a job makes (its logs, its output, the processor's and Ghostscript's
// files) is its user's alone, whatever the umask of the program that prints;
// a print service runs its jobs so (CUPS with umask 077).
class PrivateFiles {
 public:
  PrivateFiles() : previous_(::umask(077)) {}
  ~PrivateFiles() { ::umask(previous_); }
  PrivateFiles(const PrivateFiles&) = delete;
  PrivateFiles& operator=(const PrivateFiles&) = delete;

 private:
  mode_t previous_;
};

}  // namespace

void RunJob(DWORD id) {
  const PrivateFiles privateFiles;
  auto queued = ReadJob(id);
  if (!queued) Fail(ERROR_PRINT_CANCELLED);
  const PrinterRecord printer = RequirePrinter(queued->printer);
  if (!queued->outputFile.empty()) {
    CopyToFile(id, queued->outputFile);
    SpoolLock lock(id);
    DeleteJob(id);
    return;
  }
  const HostedMonitor& monitor = HostMonitor(MonitorOfPort(printer.port));
  PortLock portLock(printer.port, id);  // a job withdrawn meanwhile goes below

  JobRecord job;
  {
    SpoolLock lock(id);
    auto current = ReadJob(id);
    if (!current || (current->status & JOB_STATUS_DELETING)) {
      DeleteJob(id);
      Fail(ERROR_PRINT_CANCELLED);
    }
    job = *current;
    // A restarted job begins anew.
    job.status = (job.status & ~(JOB_STATUS_SPOOLING | JOB_STATUS_ERROR | JOB_STATUS_RESTART)) | JOB_STATUS_PRINTING;
    job.statusText.clear();
    job.owner = ThisProcess();
    WriteJob(job);
  }
  // The job's time on its port counts against the limit, and the memory of
  // the processes its port starts against the other.
  RunningJob running(id, MaxJobTime(), MaxJobMemory());

  DWORD error = ERROR_SUCCESS;
  bool cancelled = false;
  DataFile data(id);
  std::string portName = printer.port, printerName = printer.name, document = job.document, datatype = job.datatype;
  HANDLE port = nullptr;
  if (!data.IsOpen()) {
    cancelled = true;  // a cancel took the data away meanwhile
  } else if (!CallMonitor([&] { return monitor.table.pfnOpenPort(portName.data(), &port); })) {
    error = ErrorOr(ERROR_UNKNOWN_PORT);
  } else {
    DOC_INFO_1A doc{document.data(), nullptr, datatype.data()};
    if (!CallMonitor([&] {
          return monitor.table.pfnStartDocPort(port, printerName.data(), id, 1, reinterpret_cast<LPBYTE>(&doc));
        })) {
      error = ErrorOr(ERROR_GEN_FAILURE);
    } else {
      // The built-in monitor's folder takes the spool file as it is, where it can.
      const bool linked = monitor.module == nullptr && !IsCancelled(id) && LinkFolderDocument(port, JobDataPath(id));
      if (!linked) error = SendData(monitor.table, port, id, data, cancelled);
      // A document the port could not finish (its file could not take its
      // name, say) is not printed.
      SetLastError(ERROR_SUCCESS);
      if (!CallMonitor([&] { return monitor.table.pfnEndDocPort(port); }) && error == ERROR_SUCCESS && !cancelled)
        error = ErrorOr(ERROR_GEN_FAILURE);
    }
    CallMonitor([&] { return monitor.table.pfnClosePort(port); });
  }

  SpoolLock lock(id);
  const std::optional<LimitReached> limit = running.Limit();
  if (IsWithdrawn(id) && !limit) {
    DeleteJob(id);
    Fail(ERROR_PRINT_CANCELLED);
  }
  auto done = ReadJob(id);
  if (!done) Fail(ERROR_PRINT_CANCELLED);
  if (limit) {
    error = limit->error;
    done->statusText = limit->reason;
  }
  if (error != ERROR_SUCCESS || (done->status & JOB_STATUS_ERROR)) {
    // A failed job stays in the queue with its data and the reason, until it
    // is restarted or cancelled.
    if (done->statusText.empty()) done->statusText = ErrorLine(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE);
    while (!done->statusText.empty() && (done->statusText.back() == '\n' || done->statusText.back() == '\r'))
      done->statusText.pop_back();
    done->status = JOB_STATUS_ERROR;
    done->owner = 0;
    try {
      WriteJob(*done);
    } catch (const SpoolerError&) {
      // A full disk: this process goes on reporting the failure; once it has
      // ended, the record is settled as a failed job when next read.
      NoteRunningJobStatus(id, JOB_STATUS_ERROR, JOB_STATUS_ERROR, done->statusText);
      running.Keep();
    }
    Fail(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE, done->statusText);
  }
  if (cancelled) {
    DeleteJob(id);
    Fail(ERROR_PRINT_CANCELLED);
  }
  if (!(done->status & JOB_STATUS_DELETING) && (printer.attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS)) {
    done->status = JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;
    done->pagesPrinted = done->totalPages;
    done->owner = 0;
    WriteJob(*done);
  } else {
    DeleteJob(id);  // printed, or ended by the monitor once all its data went out
  }
}

void RunQueuedJob(DWORD id) {
  {
    if (!ReadSettledJob(id)) Fail(ERROR_INVALID_PARAMETER, "there is no job " + std::to_string(id));
    // Taken under the lock, so that of two restarts at once one prints.
    SpoolLock lock(id);
    auto job = ReadJob(id);
    if (!job) Fail(ERROR_INVALID_PARAMETER, "there is no job " + std::to_string(id));
    if (job->owner != 0 && OwnerAlive(job->owner))
      Fail(ERROR_INVALID_PRINTER_STATE, "Job " + std::to_string(id) + " is already printing.");
    job->owner = ThisProcess();
    WriteJob(*job);
  }
  RunJob(id);
}

}  // namespace platform::spooler
