// A private print service (a CUPS scheduler of its own) for one test, with
// capture queues whose device writes every job it receives into a folder.
//
//   testing_support::CupsScheduler cups;       // started; clients of this process use it
//   cups.AddCaptureQueue("Capture");           // the generic device: Letter, Legal, A4, B5 at 600 dpi
//   ... print on "Capture" (libcups, the platform's printers, lp -h cups.Server()) ...
//   auto jobs = cups.CapturedJobs("Capture");  // what its device received, by job id
//
// The scheduler listens on a loopback port of its own (the socket is made here
// and handed over, so it takes requests at once) and on a local socket, where
// it knows a client's user by the socket's credentials (Socket(): `lp -h`
// there sends the jobs of a queue whose policy is "authenticated"; over the
// port they are refused), and keeps everything in a temporary folder:
// configuration, spool, logs, and the backends under test (BackendFolder();
// its other folders are the system's filters and drivers). Its policies are
// the stock ones of a computer's scheduler ("default" and "authenticated"):
// a job's private values and operations are its owner's and the
// administrators', whom it knows on the local socket (as the fixture's
// changes of queues are made) or, in a new process, by the certificate
// CUPS_STATEDIR names.
// While the object lives, CUPS_SERVER and CUPS_STATEDIR name it and HOME is a private folder
// (a user's lpoptions would change what clients see); both are put back
// afterwards and the scheduler is stopped. It works as root (filters run as
// "lp", backends installed as root's own run as root) and as a plain user
// (everything runs as that user). SPARLO_KEEP_CUPS=1 keeps the folder.
// Link sparlo_testing_cups.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gdi_device.h"

namespace testing_support {

struct CapturedJob {
  int id = 0;
  std::string user;
  std::string title;
  int copies = 0;
  std::string options;                             // as the backend got them
  std::map<std::string, std::string> environment;  // DEVICE_URI, PRINTER, PPD, FINAL_CONTENT_TYPE, uid, ...
  std::string document;                            // what the device received
};

struct CaptureQueueOptions {
  platform::DeviceDescription device = platform::GenericPdfDevice();  // papers, printable areas, resolutions, colour
  std::string info;                                                   // the description; empty: the name
  bool enabled = true;                                                // false: stopped, refusing jobs
  bool isDefault = false;                                             // the scheduler's default destination
};

class CupsScheduler {
 public:
  // Starts the scheduler; throws std::runtime_error (with its log) when it
  // does not come up. `apart`: in a process group of its own, which the
  // terminal's interrupt does not reach, so that a program that runs it
  // can end its jobs first; it ends when that program's thread does.
  explicit CupsScheduler(bool apart = false);
  ~CupsScheduler();
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  const std::string& Folder() const { return folder_; }
  std::string Server() const;  // "127.0.0.1:PORT", as in CUPS_SERVER
  std::string Socket() const;  // the local socket's path, as in `lp -h`
  pid_t Pid() const { return pid_; }
  std::string BackendFolder() const;
  std::string ErrorLog() const;
  // Its log's lines about its jobs: how they went, for a test that failed.
  std::string JobLog() const;

  // Stops the scheduler as its service would (SIGTERM) and starts it again
  // on the same folder and port: it runs the jobs it was running again.
  void Restart();
  // Restarts it refusing requests larger than `size` (cupsd.conf's
  // MaxRequestSize: "64k", say) as too large.
  void LimitRequests(const std::string& size);
  // The same in two steps: stopped, it is out of its clients' reach until
  // it is started again.
  void Shutdown();
  void StartAgain();

  // Kills the scheduler (SIGKILL), as a power cut would, and starts it again
  // on its folder: its job files are as they were when it started (it
  // writes them at moments of its own, which a test cannot know, and a
  // power cut loses what the disk had not got), so the jobs it took since
  // are lost, and it gives their ids to new jobs. With `devices`, the
  // backends it ran die with it; else they go on alone.
  void Crash(bool devices);

  // Stops a queue (it keeps its jobs, and takes new ones) with a reason,
  // and starts it again, as `cupsdisable -r` and `cupsenable` do.
  void StopQueue(const std::string& queue, const std::string& reason) const;
  void StartQueue(const std::string& queue) const;
  // Makes a queue refuse new jobs with a reason, as `cupsreject -r` does.
  void RejectJobs(const std::string& queue, const std::string& reason) const;
  // Removes a queue, as `lpadmin -x` does.
  void DeleteQueue(const std::string& queue) const;

  // Puts a backend program into the scheduler's backend folder as `scheme`:
  // mode 0700 when `asRoot` and the scheduler runs as root (it then runs
  // the backend as root), else 0755.
  void InstallBackend(const std::string& program, const std::string& scheme, bool asRoot) const;

  // Adds a queue with a PostScript printer description of the device whose
  // jobs the capture backend writes into CaptureFolder(name).
  void AddCaptureQueue(const std::string& name, const CaptureQueueOptions& options = {}) const;
  std::string CaptureFolder(const std::string& queue) const;
  // Adds a raw queue whose device is `deviceUri` (e.g. "tovik-sparlo:/"): a
  // queue that only has to be there. Its scheme's backend is the capture
  // backend unless the backend folder has one.
  void AddRawQueue(const std::string& name, const std::string& deviceUri) const;
  std::map<int, CapturedJob> CapturedJobs(const std::string& queue) const;

  // Makes the queue's jobs fail at the device with that exit code and
  // message (see the capture backend), or (code 0) succeed again.
  void FailCaptures(const std::string& queue, int exitCode, const std::string& message) const;
  // Makes the queue's device wait in each job: HeldJob() returns the id of
  // the job that waits (within the patience, else throws), Release() lets it go on.
  void HoldCaptures(const std::string& queue) const;
  int HeldJob(const std::string& queue) const;
  void Release(const std::string& queue) const;
  // A root scheduler sees the machine's mounts as they were when it started
  // (see Launch): a file system mounted since at `mountPoint` is shown to it
  // and to its jobs too.
  void ShowMount(const std::string& mountPoint) const;

 private:
  void MakeFolder();
  void Launch();
  void EndScheduler();
  void Stop();
  std::map<std::string, std::string> JobFiles() const;


  std::string folder_;
  bool apart_ = false;
  int port_ = 0;
  int reserve_ = -1;  // holds port_ between the scheduler's runs
  pid_t pid_ = -1;
  std::map<std::string, std::string> jobFilesAtLaunch_;  // by path: what it started with
  std::map<std::string, std::string> savedEnvironment_;
  bool environmentSet_ = false;
};

}  // namespace testing_support
