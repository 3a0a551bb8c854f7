// The hand-over of an incoming job's document to a printer of the print
// service. The records live in the folder of the user the job runs for, one
// file per incoming job, replaced whole (written aside, synced, renamed);
// every read-and-change of them holds the folder's lock, so that a cancel
// and a hand-over of the same job, in different processes, come one after
// the other. The print service's calls are made outside the lock.
#include "platform/print_handover.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "handover_record.h"
#include "platform/cups/bridge.h"
#include "platform/cups/out_of_reach.h"
#include "platform/errors.h"
#include "platform/guid.h"
#include "platform/machine_root.h"
#include "platform/regular_file.h"
#include "platform/system.h"
#include "print_service.h"
#include "spooler_error.h"

namespace platform::print_service {

using namespace win;

namespace {

constexpr const char* kIncomingJobVariable = "SPARLO_PRINT_SERVICE_JOB";
constexpr const char* kRecordFolder = "/Print Service Jobs";
// Settled records are kept as long as the print service may run their job
// again (it keeps a job's files a day by default), and a good while more.
constexpr std::time_t kKeepSettledSeconds = 30L * 24 * 60 * 60;

bool IsKey(const std::string& key) {
  const std::size_t dash = key.find('-');
  if (dash == std::string::npos || dash == 0 || dash > 10 || key.size() != dash + 1 + 36) return false;
  for (std::size_t i = 0; i < dash; ++i)
    if (!std::isdigit(static_cast<unsigned char>(key[i]))) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    const char c = key[dash + 1 + i];
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The file of a run of an incoming job: "<key>.run", the lock of the run
// that works on it. ("<key>.end", the end a run left for the next, came
// before the queue's backend kept it.)
constexpr const char* kRunLockSuffix = ".run";
constexpr const char* kRunEndSuffix = ".end";

// The key of a run's file of that kind; "" when the name is no such file.
std::string RunFileKey(const std::string& name, const std::string& suffix) {
  if (name.size() <= suffix.size() || !name.ends_with(suffix)) return {};
  const std::string key = name.substr(0, name.size() - suffix.size());
  return IsKey(key) ? key : std::string();
}

bool IsRunFile(const std::string& name) {
  return !RunFileKey(name, kRunLockSuffix).empty() || !RunFileKey(name, kRunEndSuffix).empty();
}

[[noreturn]] void FailFromErrno(const std::string& what) {
  const int error = errno;
  const DWORD code = SetLastErrorFromErrno(error);
  spooler::Fail(code, what + ": " + ErrorLine(code));
}

// The folder of the current user's records, made on first use.
std::string RecordFolder() {
  char data[MAX_PATH] = {};
  if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, data) != S_OK)
    spooler::Fail(ERROR_PATH_NOT_FOUND, "the user's data folder cannot be had");
  const std::string folder = std::string(data) + kRecordFolder;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) FailFromErrno("cannot make " + folder);
  return folder;
}

// The folder's lock for one read-and-change of its records.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    if (fd_ < 0) FailFromErrno("cannot open " + folder);
    while (::flock(fd_, LOCK_EX) != 0)
      if (errno != EINTR) FailFromErrno("cannot lock " + folder);
  }
  ~FolderLock() { ::close(fd_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A job's record; nullopt when there is none. A record that cannot be read
// as one counts as none, and is said.
std::optional<HandOverRecord> ReadRecord(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    FailFromErrno("cannot read " + path);
  }
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buffer[kMostHandOverRecordBytes + 1];
    ssize_t n = 0;
    while (text.size() <= kMostHandOverRecordBytes &&
           (n = ::read(fd, buffer, sizeof buffer - text.size())) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  auto record = ParseHandOverRecord(text);
  if (!record) std::fprintf(stderr, "the record %s is no record of a hand-over and is passed over\n", path.c_str());
  return record;
}

// Replaces a file of the records whole and makes it last before returning.
void WriteWhole(const std::string& path, int folder, const std::string& text) {
  const std::string aside = path + ".new";
  const int fd = platform::OpenRegularFile(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (fd < 0) FailFromErrno("cannot write " + aside);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done != text.size() || ::fsync(fd) != 0) {
    const int error = errno != 0 ? errno : EIO;
    ::close(fd);
    ::unlink(aside.c_str());
    errno = error;
    FailFromErrno("cannot write " + aside);
  }
  ::close(fd);
  if (::rename(aside.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(aside.c_str());
    errno = error;
    FailFromErrno("cannot write " + path);
  }
  if (::fsync(folder) != 0) FailFromErrno("cannot write " + path);
}

void WriteRecord(const std::string& path, int folder, const HandOverRecord& record) {
  WriteWhole(path, folder, FormatHandOverRecord(record));
}

// The records of the current user, each read or changed under the lock.
class Records {
 public:
  explicit Records(const std::string& key) : folder_(RecordFolder()), path_(folder_ + "/" + key) {}

  template <class Change>
  HandOverRecord Update(Change&& change) {
    FolderLock lock(folder_);
    HandOverRecord record = ReadRecord(path_).value_or(HandOverRecord{});
    if (change(record)) WriteRecord(path_, lock.fd(), record);
    return record;
  }
  std::optional<HandOverRecord> Read() {
    FolderLock lock(folder_);
    return ReadRecord(path_);
  }
  // The keys of the jobs let go whose end is not known by their record.
  std::vector<std::string> Released() {
    std::vector<std::string> keys;
    ForEach([&](const std::string& key, const HandOverRecord& r) {
      if (r.stage == HandOverStage::Released || r.stage == HandOverStage::Unknown) keys.push_back(key);
    });
    return keys;
  }
  // Forgets records of hand-overs long settled.
  void ForgetOld() {
    FolderLock lock(folder_);
    DIR* dir = ::opendir(folder_.c_str());
    if (dir == nullptr) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
      const std::string path = folder_ + "/" + entry->d_name;
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0 || now - st.st_mtime < kKeepSettledSeconds) continue;
      if (IsRunFile(entry->d_name)) ::unlink(path.c_str());
      if (!IsKey(entry->d_name)) continue;
      auto record = ReadRecord(path);
      if (!record || record->job == 0 || record->stage == HandOverStage::Completed ||
          record->stage == HandOverStage::Failed)
        ::unlink(path.c_str());
    }
    ::closedir(dir);
  }

 private:
  template <class Visit>
  void ForEach(Visit&& visit) {
    FolderLock lock(folder_);
    DIR* dir = ::opendir(folder_.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir))
      if (IsKey(entry->d_name))
        if (auto record = ReadRecord(folder_ + "/" + entry->d_name)) visit(entry->d_name, *record);
    ::closedir(dir);
  }

  std::string folder_, path_;
};

const cups::Bridge& Bridge() {
  const cups::Bridge* bridge = LoadedBridge();
  if (bridge == nullptr) spooler::Fail(ERROR_MOD_NOT_FOUND, "the print service's module cannot be loaded");
  return *bridge;
}

std::string EndReason(const HandOverRecord& r, const cups::JobOutcome& outcome) {
  const std::string message = outcome.message.empty() ? "" : ": " + outcome.message;
  if (outcome.end == cups::JobEnd::Cancelled)
    return "job " + std::to_string(r.job) + " on " + r.printer + " was cancelled" + message;
  return "the printer " + r.printer + " could not print job " + std::to_string(r.job) + message;
}

HandOverStatus StatusOf(const HandOverRecord& r) {
  HandOverStatus status;
  status.job = r.job;
  status.printer = r.printer;
  switch (r.stage) {
    case HandOverStage::Created:
    case HandOverStage::HandedOver:
      status.state = HandOver::Held;
      status.whole = r.stage == HandOverStage::HandedOver;
      break;
    case HandOverStage::Released: status.state = HandOver::Printing; break;
    case HandOverStage::Completed: status.state = HandOver::Completed; break;
    case HandOverStage::Failed: status.state = HandOver::NotPrinted, status.reason = r.reason; break;
    case HandOverStage::Unknown:
      status.state = HandOver::Unknown, status.reason = r.reason, status.forgotten = true;
      break;
  }
  status.released = r.stage == HandOverStage::Released || r.stage == HandOverStage::Completed ||
                    (r.stage == HandOverStage::Unknown && r.job != 0);
  // Nothing is at the target before a job is made there (a record of a
  // job being made is settled by LookAtMaking; one the target refused says
  // why).
  if (r.job == 0 && r.stage != HandOverStage::Created && r.stage != HandOverStage::Failed)
    status.state = HandOver::None;
  return status;
}

// Keeps a change to the record of `job`, if the record still names it.
template <class Change>
HandOverStatus Keep(Records& records, int job, Change&& change) {
  return StatusOf(records.Update([&](HandOverRecord& r) {
    if (r.job != job) return false;
    change(r);
    return true;
  }));
}

// Keeps how the target's job ended.
HandOverStatus Ended(Records& records, int job, const cups::JobOutcome& outcome) {
  return Keep(records, job, [&](HandOverRecord& r) {
    r.stage = outcome.end == cups::JobEnd::Completed ? HandOverStage::Completed : HandOverStage::Failed;
    r.reason = r.stage == HandOverStage::Failed ? EndReason(r, outcome) : "";
  });
}

HandOverStatus Gone(Records& records, int job, const std::string& why) {
  return Keep(records, job, [&](HandOverRecord& r) {
    r.stage = HandOverStage::Failed;
    r.reason = why;
  });
}

// The print service no longer knows the job: whether it printed cannot be
// learnt (a scheduler that lost its job files forgets jobs, and gives
// their ids to new ones).
HandOverStatus Forgotten(Records& records, const HandOverRecord& r, const std::string& why) {
  // A job never let go printed nothing.
  if (r.stage == HandOverStage::Created || r.stage == HandOverStage::HandedOver) return Gone(records, r.job, why);
  return Keep(records, r.job, [&](HandOverRecord& kept) {
    kept.stage = HandOverStage::Unknown;
    kept.reason = why;
  });
}

// The print service could not say: why, and whether it was out of reach.
HandOverStatus Unknown(HandOverStatus status, const std::string& why, DWORD error) {
  status.state = HandOver::Unknown;
  status.reason = why;
  status.outOfReach = cups::OutOfReach(error);
  return status;
}

HandOverStatus Look(Records& records, const HandOverRecord& r);

// Cancels the target's job `job`: true once it is cancelled, or ended there
// meanwhile; else false with the status it is left in, Unknown with why.
bool CancelAtTarget(Records& records, const HandOverRecord& r, int job, HandOverStatus& left) {
  std::string why;
  if (Bridge().cancel(CurrentUser(), job, why)) return true;
  const DWORD error = GetLastError();
  if (job != r.job) {  // one the record does not name yet: known by its uuid
    left = Unknown(StatusOf(r), why, error);
    return error == ERROR_NOT_FOUND;
  }
  left = Look(records, r);
  if (left.state != HandOver::Held && left.state != HandOver::Printing) return true;
  left = Unknown(left, why, error);
  return false;
}

// A record that says a job is being made at the target, with none named
// yet: the attempt that made it ended before it learnt its id (an answer
// lost, a run that ended). The job made with the record's uuid, if the
// print service has one, is withdrawn; then nothing is at the target.
HandOverStatus LookAtMaking(Records& records, const HandOverRecord& r) {
  if (!r.uuid.empty()) {
    std::vector<cups::JobIdentity> jobs;
    std::string why;
    if (!Bridge().openJobs(CurrentUser(), r.printer, jobs, why)) return Unknown(StatusOf(r), why, GetLastError());
    for (const cups::JobIdentity& job : jobs) {
      HandOverStatus left;
      if (job.uuid == r.uuid && !CancelAtTarget(records, r, job.id, left)) return left;
    }
  }
  return StatusOf(records.Update([&](HandOverRecord& kept) {
    if (kept.job != 0 || kept.stage != HandOverStage::Created) return false;
    kept.stage = HandOverStage::Failed;
    kept.reason = "the document did not reach the printer " + kept.printer + " whole";
    return true;
  }));
}

// The status of a recorded job that has not ended by its record: asked of
// the print service, and kept once it has ended. The job that has the id
// now is ours only when it has our job's uuid; a record without one (made
// before records had them) is never taken as printed on the id alone.
HandOverStatus Look(Records& records, const HandOverRecord& r) {
  HandOverStatus status = StatusOf(r);
  if (r.job == 0 || status.state == HandOver::Completed || status.state == HandOver::NotPrinted) return status;
  cups::JobStatus now;
  std::string why;
  if (!Bridge().look(CurrentUser(), r.job, now, why)) {
    if (GetLastError() == ERROR_NOT_FOUND) return Forgotten(records, r, why);
    return Unknown(status, why, GetLastError());
  }
  const std::string forgotten =
      "the print service no longer knows job " + std::to_string(r.job) + " on " + r.printer;
  if (!r.uuid.empty() && now.uuid != r.uuid) return Forgotten(records, r, forgotten + " (another job has its id now)");
  if (r.stage == HandOverStage::Unknown) {  // known again
    status = Keep(records, r.job, [](HandOverRecord& kept) {
      kept.stage = HandOverStage::Released;
      kept.reason.clear();
    });
  }
  switch (now.stage) {
    case cups::JobStage::Held:
      status.heldThere = true;
      return status;
    case cups::JobStage::Waiting:
      // Whole and let go by another hand than ours (its user's): released.
      if (r.stage == HandOverStage::HandedOver)
        return Keep(records, r.job, [](HandOverRecord& kept) { kept.stage = HandOverStage::Released; });
      return status;
    case cups::JobStage::Ended:
      if (r.uuid.empty() && now.outcome.end == cups::JobEnd::Completed)
        return Forgotten(records, r, "job " + std::to_string(r.job) + " on " + r.printer +
                                         " completed, but whether it was ours cannot be told by its id alone");
      return Ended(records, r.job, now.outcome);
  }
  return status;
}

// Lets go the job held for the hand-over once its document is whole there,
// unless a cancel came; a job whose document is not whole is withdrawn.
HandOverStatus Release(Records& records, const HandOverRecord& r) {
  if (r.job == 0 && r.stage == HandOverStage::Created) return LookAtMaking(records, r);
  HandOverStatus status = Look(records, r);
  if (status.state != HandOver::Held) return status;
  if (!status.whole || r.cancelled) {
    HandOverStatus left;
    if (!CancelAtTarget(records, r, r.job, left)) return left;
    return Gone(records, r.job,
                r.cancelled ? "the job was cancelled"
                            : "the document did not reach the printer " + r.printer + " whole");
  }
  std::string why;
  if (!Bridge().release(CurrentUser(), r.job, why)) {
    const DWORD error = GetLastError();
    status = Look(records, r);  // a cancel may have come first
    return status.state == HandOver::Held ? Unknown(status, why, error) : status;
  }
  return Keep(records, r.job, [](HandOverRecord& kept) { kept.stage = HandOverStage::Released; });
}

// Takes `step` again while the print service is out of reach
// (out_of_reach.h); its last status.
template <class Step>
HandOverStatus WhileOutOfReach(Step&& step) {
  HandOverStatus status;
  try {
    cups::WhileOutOfReach([&] {
      status = step();
      if (status.outOfReach) throw cups::CupsError(ERROR_NOT_READY, status.reason);
    });
  } catch (const cups::CupsError&) {
  }
  return status;
}

// The step of the record as it stands: whatever it is at, it is taken on.
HandOverStatus Settle(Records& records) {
  const std::optional<HandOverRecord> r = records.Read();
  return r ? Release(records, *r) : HandOverStatus{};
}

template <class Work>
HandOverStatus Guarded(const std::string& key, Work&& work) {
  if (!IsKey(key)) return {};
  try {
    return work();
  } catch (const std::exception& e) {
    return Unknown({}, e.what(), ERROR_GEN_FAILURE);
  }
}

// A new job-uuid ("urn:uuid:…"), which names the target's job before the
// print service has given it an id.
std::string NewJobUuid() {
  GUID guid{};
  if (CoCreateGuid(&guid) != S_OK) spooler::Fail(ERROR_GEN_FAILURE, "no job-uuid can be made");
  char text[64];
  std::snprintf(text, sizeof text, "urn:uuid:%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

// One attempt at the hand-over: the job made held at the target with a new
// uuid, named in the record first by it and then by its id, its document
// sent whole and recorded so. Throws CupsError: ERROR_PRINT_CANCELLED when
// a cancel came.
void SubmitHeld(Records& records, cups::JobSettings settings, int fd) {
  settings.uuid = NewJobUuid();
  bool cancelled = false;
  records.Update([&](HandOverRecord& r) {
    cancelled = r.cancelled;
    r = HandOverRecord{settings.printer, 0, HandOverStage::Created, cancelled, {}, settings.uuid, 0};
    return !cancelled;
  });
  if (cancelled) throw cups::CupsError(ERROR_PRINT_CANCELLED, "the job was cancelled");
  std::string why;
  const auto named = [&](const cups::JobIdentity& made) {
    try {
      records.Update([&](HandOverRecord& r) {
        cancelled = r.cancelled;
        r.job = made.id;
        r.created = made.created;
        return true;
      });
    } catch (const std::exception& e) {
      why = e.what();
      return false;  // never sent: it would print unrecorded
    }
    return !cancelled;
  };
  int job = 0;
  if (!Bridge().submit(settings, fd, true, named, job, why)) {
    const DWORD error = GetLastError();
    throw cups::CupsError(cancelled ? ERROR_PRINT_CANCELLED : error, cancelled ? "the job was cancelled" : why);
  }
  records.Update([&](HandOverRecord& r) {
    if (r.job != job || r.stage != HandOverStage::Created) return false;
    r.stage = HandOverStage::HandedOver;
    return true;
  });
}

// What an attempt left at the print service (a job made there, its
// document not whole) is withdrawn before anything else goes there: a
// retry never leaves a job behind, nor makes a second beside one. Throws
// CupsError when it cannot be withdrawn now.
void WithdrawUnfinished(Records& records) {
  const std::optional<HandOverRecord> r = records.Read();
  if (!r || r->stage != HandOverStage::Created) return;
  const HandOverStatus status = Release(records, *r);  // never let go: not whole
  if (status.state == HandOver::Unknown && !status.forgotten)
    throw cups::CupsError(status.outOfReach ? ERROR_NOT_READY : ERROR_GEN_FAILURE,
                          "what reached the printer " + r->printer + " cannot be withdrawn: " + status.reason);
}

// The job is made at the target held and named in the record before its
// document goes; once the document is whole it is recorded so, then
// released unless a cancel came. A document of this incoming job that went
// before is its print instead: never a second.
bool HandOverDocument(const std::string& key, const cups::JobSettings& settings, int fd) {
  Records records(key);
  // Handed over (or printed), the document went; anything else fails it.
  auto settled = [&](const HandOverStatus& status) {
    if (status.state == HandOver::Completed || status.state == HandOver::Printing) return true;
    spooler::Fail(status.state == HandOver::NotPrinted ? ERROR_PRINT_CANCELLED : ERROR_NOT_READY, status.reason);
  };
  if (const std::optional<HandOverRecord> before = records.Read()) {
    HandOverStatus status = WhileOutOfReach([&] { return Look(records, *before); });
    if (status.state == HandOver::Held) status = WhileOutOfReach([&] { return Settle(records); });
    if (status.state != HandOver::None && status.state != HandOver::NotPrinted) return settled(status);
    if (before->cancelled) spooler::Fail(ERROR_PRINT_CANCELLED, "the job was cancelled");
  }
  // A print service that does not answer while the document goes there (a
  // restart, a frozen scheduler) costs the job nothing while it is waited
  // for: once it answers, what of the attempt reached it is withdrawn and
  // the document goes again. A refusal fails the job at once.
  try {
    cups::WhileOutOfReach([&] {
      WithdrawUnfinished(records);
      SubmitHeld(records, settings, fd);
    });
  } catch (const cups::CupsError& e) {
    // What the last attempt left there, if the print service lets it be
    // withdrawn now; else the record names it, and the job's next run
    // withdraws it.
    try {
      WithdrawUnfinished(records);
      records.Update([&](HandOverRecord& r) {
        if (r.stage != HandOverStage::Failed) return false;
        r.reason = e.what();
        return true;
      });
    } catch (const cups::CupsError&) {
    }
    spooler::Fail(e.Code(), e.what());
  }
  return settled(WhileOutOfReach([&] { return Settle(records); }));
}

}  // namespace

std::string IncomingJobKey(int id, const std::string& uuid) {
  constexpr std::string_view kPrefix = "urn:uuid:";
  if (id <= 0 || uuid.compare(0, kPrefix.size(), kPrefix) != 0) return {};
  std::string key = std::to_string(id) + "-" + uuid.substr(kPrefix.size());
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return IsKey(key) ? key : std::string();
}

bool SetIncomingJob(const std::string& key) {
  if (key.empty()) return ::unsetenv(kIncomingJobVariable) == 0;
  return IsKey(key) && ::setenv(kIncomingJobVariable, key.c_str(), 1) == 0;
}

std::string IncomingJob() {
  const char* key = std::getenv(kIncomingJobVariable);
  return key != nullptr && IsKey(key) ? key : "";
}

HandOverStatus LookAtHandOver(const std::string& key) {
  return Guarded(key, [&] {
    Records records(key);
    auto record = records.Read();
    return record ? Look(records, *record) : HandOverStatus{};
  });
}

HandOverStatus ReleaseHandOver(const std::string& key) {
  return Guarded(key, [&] {
    Records records(key);
    return WhileOutOfReach([&] { return Settle(records); });
  });
}

HandOverStatus CancelHandOver(const std::string& key) {
  return Guarded(key, [&] {
    Records records(key);
    // From here on nothing of this attempt is released.
    records.Update([](HandOverRecord& r) { return !std::exchange(r.cancelled, true); });
    // A cancel that cannot reach the print service is made once it is back.
    return WhileOutOfReach([&] {
      const HandOverRecord record = records.Read().value_or(HandOverRecord{});
      HandOverStatus status = Look(records, record);
      if (record.job == 0 || (status.state != HandOver::Held && status.state != HandOver::Printing)) return status;
      // It may have ended meanwhile: completed, it printed.
      if (!CancelAtTarget(records, record, record.job, status)) return status;
      return status.state == HandOver::Completed ? status : Gone(records, record.job, "the job was cancelled");
    });
  });
}

std::vector<std::string> ReleasedHandOvers() {
  try {
    Records records("");
    return records.Released();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return {};
  }
}

int LockHandOverFollower() {
  try {
    const std::string path = RecordFolder() + "/follower.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return -1;
  }
}

int LockIncomingJobRun(const std::string& key) {
  if (!IsKey(key)) spooler::Fail(ERROR_INVALID_PARAMETER, "\"" + key + "\" names no job");
  const std::string path = RecordFolder() + "/" + key + kRunLockSuffix;
  const int fd = platform::OpenRegularFile(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (fd < 0) FailFromErrno("cannot open " + path);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return -1;
    errno = error;
    FailFromErrno("cannot lock " + path);
  }
  return fd;
}

void BeginHandOverAttempt(const std::string& key) {
  Guarded(key, [&] {
    Records records(key);
    records.Update([](HandOverRecord& r) { return std::exchange(r.cancelled, false); });
    records.ForgetOld();
    return HandOverStatus{};
  });
}

bool HandOverPdf(const std::string& key, const cups::JobSettings& settings, int fd, std::string& why) {
  try {
    return HandOverDocument(key, settings, fd);
  } catch (const spooler::SpoolerError& e) {
    why = e.what();
    SetLastError(e.code());
  } catch (const std::bad_alloc&) {
    why = "out of memory";
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::exception& e) {
    why = e.what();
    SetLastError(ERROR_GEN_FAILURE);
  }
  std::fprintf(stderr, "%s\n", why.c_str());
  return false;
}

}  // namespace platform::print_service
