#include "install_cups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "authenticated_jobs.h"
#include "job_keeper.h"
#include "renderings.h"
#include "cups_road.h"
#include "install_steps.h"
#include "platform/cups/machine_paper.h"
#include "platform/cups/ppd.h"
#include "platform/cups/queues.h"
#include "platform/cups/scheduler.h"
#include "running_scheduler.h"

namespace fs = std::filesystem;

namespace setup {

namespace {

// How long the runs of the removed queue's jobs may take to end: a job that
// takes no cancel is ended within the keeper's while, and so is the run
// that settles it.
constexpr auto kRunsEndWait = std::chrono::seconds(cups_road::kEndGraceSeconds * 2 + 5);

std::string BackendPath(const std::string& folder) { return folder + "/" + cups_road::kBackendName; }
std::string RecordPath(const std::string& folder) { return BackendPath(folder) + cups_road::kRootRecordSuffix; }

// Puts `contents` at `path` with `mode` in one step: a reader finds the old
// file or the whole new one, never a part.
void PlaceFile(const std::string& path, const std::string& contents, mode_t mode) {
  std::string temporary = fs::path(path).parent_path() / ".tovik-sparlo.XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw std::runtime_error("cannot write into " + fs::path(path).parent_path().string() + ": " + std::strerror(errno));
  bool written = ::fchmod(fd, mode) == 0;
  for (std::size_t done = 0; written && done < contents.size();) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  written = ::fsync(fd) == 0 && written;
  const int error = errno;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(written ? errno : error);
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot write " + path + ": " + reason);
  }
}

// The virtual printer's device as the queue describes it: the computer's
// own paper first, the queue's default, as the print service's own queues
// take it (Letter when the computer's paper is none the virtual printer has).
platform::DeviceDescription QueueDevice() {
  platform::DeviceDescription device = VirtualPrinterDevice();
  if (const auto machine = platform::cups::KnownPaperOfSize(platform::cups::MachinePaper())) {
    auto& papers = device.papers;
    const auto at = std::find_if(papers.begin(), papers.end(), [&](const auto& p) { return p.code == machine->code; });
    if (at != papers.end()) std::rotate(papers.begin(), at, at + 1);
  }
  return device;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The machine root a record names, without its line end; empty when none.
std::string RecordedRoot(const std::string& backendFolder) {
  std::error_code error;
  if (!fs::is_regular_file(RecordPath(backendFolder), error)) return {};
  std::string root = ReadWhole(RecordPath(backendFolder));
  if (!root.empty() && root.back() == '\n') root.pop_back();
  return root;
}

// Whether two paths name one folder (the same path, or the same folder by
// another way there).
bool SameFolder(const std::string& a, const std::string& b) {
  const auto normal = [](const std::string& path) {
    fs::path normal = fs::path(path).lexically_normal();
    return normal.has_filename() || normal == normal.root_path() ? normal : normal.parent_path();
  };
  std::error_code error;
  return normal(a) == normal(b) || fs::equivalent(a, b, error);
}

}  // namespace

std::optional<platform::cups::QueueAccess> ExistingQueue() { return platform::cups::QueueAccessOf(cups_road::kQueueName); }

std::string InstallCups(const std::string& sourceFolder, const std::string& backendFolder,
                        const std::string& machineRoot, const std::optional<platform::cups::QueueAccess>& existing) {
  if (machineRoot.empty() || machineRoot[0] != '/' || machineRoot.find('\n') != std::string::npos)
    throw std::runtime_error("the machine root " + machineRoot + " is no absolute path");
  const fs::path programs = fs::path(machineRoot + "/" + cups_road::kJobProgram).parent_path();
  for (const std::string& name : {fs::path(cups_road::kJobProgram).filename().string(), std::string("libSparloCups.so")})
    if (!fs::is_regular_file(programs / name)) throw std::runtime_error("missing " + (programs / name).string());
  if (!fs::is_directory(backendFolder))
    throw std::runtime_error("there is no backend folder " + backendFolder + " (is CUPS installed?)");
  // The record first: a backend never runs without knowing its root.
  PlaceFile(RecordPath(backendFolder), machineRoot + "\n", 0600);
  PlaceFile(BackendPath(backendFolder), ReadWhole(sourceFolder + cups_road::kBackendName), 0700);

  platform::cups::QueueSpec queue;
  queue.name = cups_road::kQueueName;
  queue.info = cups_road::kQueueInfo;
  queue.deviceUri = cups_road::kDeviceUri;
  // Each page stays on its document's paper: the job takes that paper unless
  // it asks for one. The virtual printer makes no copies of its own: the
  // filters lay them out in the document, collated as the job asks (a
  // NumCopies request would have Ghostscript repeat each page instead).
  queue.ppd = platform::cups::PostScriptPpd(cups_road::kQueueInfo, QueueDevice(), platform::cups::PagePaper::Document) +
              "*cupsManualCopies: True\n";
  queue.jobDefaults = {platform::cups::kDocumentPaperJobDefault};
  queue.errorPolicy = "abort-job";
  queue.operationPolicy = cups_road::kQueuePolicy;
  // Who may print to it is the administrator's to say: sharing and policy
  // stay as they were.
  std::string kept;
  if (existing) {
    queue.shared = existing->shared;
    if (!existing->operationPolicy.empty()) queue.operationPolicy = existing->operationPolicy;
    if (queue.shared) kept = "shared with other computers";
    if (queue.operationPolicy != cups_road::kQueuePolicy)
      kept += (kept.empty() ? "" : ", ") + std::string("the operation policy \"") + queue.operationPolicy + "\"";
  }
  // A queue just as it should be is left alone: a change of it would stop
  // the job it prints, to run it again.
  if (!existing || !platform::cups::QueueIsAsSpecified(queue)) platform::cups::AddQueue(queue);
  return kept;
}

BackendFiles::BackendFiles(const std::string& backendFolder)
    : backend_{BackendPath(backendFolder), std::nullopt, 0700}, record_{RecordPath(backendFolder), std::nullopt, 0600} {
  for (File* file : {&backend_, &record_}) {
    std::error_code error;
    if (fs::is_regular_file(file->path, error)) file->contents = ReadWhole(file->path);
  }
}

void BackendFiles::Restore() const {
  for (const File* file : {&record_, &backend_}) {
    std::error_code error;
    if (file->contents)
      PlaceFile(file->path, *file->contents, file->mode);
    else
      fs::remove(file->path, error);
  }
}

SchedulerFolders QueueScheduler(const std::string& backendFolder) {
  const std::string address = platform::cups::SchedulerAddress();
  const SchedulerFolders folders = RunningSchedulerFolders(address);
  if (!SameFolder(folders.Backends(), backendFolder))
    throw std::runtime_error("the backend folder " + backendFolder + " is not the one of the print service at " +
                             address + ", whose backends are in " + folders.Backends());
  return folders;
}

std::optional<CupsRemoval> PlanCupsRemoval(const std::string& backendFolder,
                                           const std::optional<std::string>& cacheFolder,
                                           const std::string& machineRoot) {
  const std::string recorded = RecordedRoot(backendFolder);
  if (recorded.empty() || !SameFolder(recorded, machineRoot)) return std::nullopt;
  ExistingQueue();  // the print service is reached, or this throws saying so
  const SchedulerFolders folders = QueueScheduler(backendFolder);
  if (cacheFolder && !SameFolder(*cacheFolder, folders.cache))
    throw std::runtime_error(*cacheFolder + " is not the cache folder of the print service at " +
                             platform::cups::SchedulerAddress() + ", which is " + folders.cache);
  return CupsRemoval{backendFolder, folders.cache};
}

void RemoveCups(const CupsRemoval& removal) {
  platform::cups::DeleteQueue(cups_road::kQueueName);
  // The queue's jobs end with it: their runs end (each user's log says so)
  // before anything of the installation goes.
  try {
    cups_road::Renderings(removal.cacheFolder).WaitForRunsToEnd(kRunsEndWait);
  } catch (const std::exception&) {
  }
  std::error_code error;
  fs::remove(BackendPath(removal.backendFolder), error);
  fs::remove(RecordPath(removal.backendFolder), error);
  // Root's folders of small files (no links are followed).
  for (const char* folder : {cups_road::kAuthenticatedJobsFolder, cups_road::kRenderingsFolder})
    fs::remove_all(fs::path(removal.cacheFolder) / folder, error);
}

}  // namespace setup
