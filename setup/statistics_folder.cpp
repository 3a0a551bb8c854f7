#include "statistics_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "install_steps.h"
#include "installed_programs.h"
#include "names_at.h"
#include "platform/database_side_files.h"
#include "platform/machine_root.h"

namespace setup {

namespace {

constexpr const char* kDatabase = "Sparlo.sdf";

[[noreturn]] void FailWithErrno(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// A descriptor that closes itself.
struct Closing {
  const int fd;
  ~Closing() {
    if (fd >= 0) ::close(fd);
  }
};

// What a name stands for, as a message says it.
std::string What(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISREG(st.st_mode)) return "a file";
  return "neither a file nor a folder";
}

// The statistics folder, entered from the machine root without following a
// link, each folder on the way root's and written into by nobody else; the
// last is made when `make` and missing. -1 when it (or one on the way) is
// missing. Throws when one is not such a folder.
int OpenStatisticsFolder(bool make) {
  const std::string root = platform::MachineRoot(), statistics = StatisticsFolder();
  if (statistics.compare(0, root.size() + 1, root + "/") != 0)
    throw std::runtime_error(statistics + " is not in the machine root " + root);
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return -1;
  if (fd < 0) FailWithErrno("cannot open " + root);
  std::string here = root;
  for (std::string_view rest = std::string_view(statistics).substr(root.size() + 1); !rest.empty();) {
    const std::size_t slash = rest.find('/');
    const std::string name(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    here += "/" + name;
    if (make && rest.empty()) ::mkdirat(fd, name.c_str(), 0755);
    const int below = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(fd);
    if (below < 0 && error == ENOENT) return -1;
    fd = below;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != 0 || (!rest.empty() && (st.st_mode & 022) != 0)) {
      if (fd >= 0) ::close(fd);
      throw std::runtime_error(here + " is not a folder of root's: remove it, then install again");
    }
  }
  // Only root makes names in it from now on.
  if (::fchown(fd, 0, 0) != 0 || ::fchmod(fd, 0755) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    FailWithErrno("cannot set up " + statistics);
  }
  return fd;
}

// The process whose database set-up left `name` behind (dbsetup: a folder
// ".Sparlo.sdf.<pid>.building"; before, files that began so, and their
// copies' ".<name>.<pid>.tmp"); 0 for every other name.
pid_t SetUpOf(std::string_view name) {
  for (std::string_view start : {"..", "."}) {
    const std::string prefix = std::string(start) + kDatabase + ".";
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    name.remove_prefix(prefix.size());
    std::size_t digits = 0;
    while (digits < name.size() && digits < 9 && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0 || name.substr(digits, 9) != ".building") return 0;
    return static_cast<pid_t>(std::atol(std::string(name.substr(0, digits)).c_str()));
  }
  return 0;
}

bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes what set-ups that ended left behind (their processes are gone).
void RemoveSetUpLeftovers(int folder) {
  for (const std::string& name : NamesIn(folder))
    if (const pid_t pid = SetUpOf(name); pid > 0 && !Running(pid)) RemoveAt(folder, name);
}

// Takes the regular file `name` of one name in `folder` for root, with
// `mode`, through a descriptor of that very file; false when it is no
// longer the one `seen` saw.
bool TakeOver(int folder, const std::string& name, const struct stat& seen, mode_t mode) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  const bool same = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == seen.st_dev && st.st_ino == seen.st_ino &&
                    S_ISREG(st.st_mode) && st.st_nlink == 1;
  const bool taken = same && ::fchown(fd, 0, 0) == 0 && ::fchmod(fd, mode) == 0;
  if (fd >= 0) ::close(fd);
  return taken;
}

// Puts a copy of the file `source` at `name` in `folder`, root's with
// `mode`: written under a name of its own, made exclusively, then renamed
// into place, so that whatever stood at the name is replaced, never written
// through.
void PlaceCopy(int folder, const std::string& name, const std::string& source, mode_t mode) {
  const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) FailWithErrno("cannot read " + source);
  const std::string partial = "." + name + "." + std::to_string(::getpid()) + ".new";
  RemoveAt(folder, partial);
  const int to = ::openat(folder, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  bool copied = to >= 0;
  char buffer[65536];
  for (ssize_t n; copied && (n = ::read(from, buffer, sizeof buffer)) != 0;)
    copied = n > 0 && ::write(to, buffer, static_cast<std::size_t>(n)) == n;
  copied = copied && ::fchown(to, 0, 0) == 0 && ::fchmod(to, mode) == 0;
  const int error = errno;
  ::close(from);
  if (to >= 0) ::close(to);
  struct stat st {};
  if (copied && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
    RemoveAt(folder, name);
  if (!copied || ::renameat(folder, partial.c_str(), folder, name.c_str()) != 0) {
    const int failure = copied ? errno : error;
    RemoveAt(folder, partial);
    errno = failure;
    FailWithErrno("cannot write " + StatisticsFolder() + "/" + name);
  }
}

// Makes `name` in `folder` a file of root's with `mode`, keeping what it
// holds: made when missing, never through a link.
void PlaceRootsFileAt(int folder, const std::string& name, mode_t mode) {
  const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  struct stat st {};
  const bool placed = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchown(fd, 0, 0) == 0 &&
                      ::fchmod(fd, mode) == 0;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  errno = error;
  if (!placed) FailWithErrno("cannot set up " + StatisticsFolder() + "/" + name);
}

}  // namespace

std::string ClaimStatisticsFolder() {
  const Closing folder{OpenStatisticsFolder(false)};
  if (folder.fd < 0) return {};
  const std::string path = StatisticsFolder() + "/";
  std::string said;
  // What users made is said, name by name for the first few.
  constexpr int kMostNamed = 10;
  int usersNames = 0;
  const auto remove = [&](const std::string& name, const struct stat& st) {
    if (!RemoveAt(folder.fd, name)) FailWithErrno("cannot remove " + path + name);
    if (st.st_uid != 0 && ++usersNames <= kMostNamed)
      said += path + name + " (" + What(st) + " that " + platform::AccountName(st.st_uid) +
              " made) was removed, not followed: only root makes names beside the statistics database\n";
  };
  // The database first: its side files follow what became of it. One that
  // a user's set-up made (an installation made before let it) holds every
  // user's rows: it stays, root's now, with its log and index.
  struct stat db {};
  uid_t madeBy = 0;
  bool database = ::fstatat(folder.fd, kDatabase, &db, AT_SYMLINK_NOFOLLOW) == 0;
  if (database && S_ISREG(db.st_mode) && db.st_uid != 0 && db.st_nlink == 1 &&
      TakeOver(folder.fd, kDatabase, db, 0666)) {
    madeBy = db.st_uid;
    said += path + kDatabase + " (made by " + platform::AccountName(madeBy) + ") is root's now, with every row\n";
  } else if (database && !(S_ISREG(db.st_mode) && db.st_uid == 0)) {
    remove(kDatabase, db);
    database = false;
  }
  for (const std::string& name : NamesIn(folder.fd)) {
    if (name == kDatabase) continue;
    struct stat st {};
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool logOrIndex = name == std::string(kDatabase) + "-wal" || name == std::string(kDatabase) + "-shm";
    if (logOrIndex && database && S_ISREG(st.st_mode) && (st.st_uid == 0 || st.st_uid == madeBy)) {
      // Its own log or index is kept by what it holds (PlaceSideFile).
      std::string found;
      const char* suffix = name.c_str() + std::strlen(kDatabase);
      switch (platform::PlaceSideFile(folder.fd, kDatabase, suffix, found)) {
        case platform::SideFile::Replaced:
          said += path + name + " was removed, not followed (" + found + "), and made again\n";
          break;
        case platform::SideFile::Failed: FailWithErrno("cannot set up " + path + name);
        default: break;
      }
    } else if (name == std::string(kDatabase) + "-journal" && database && S_ISREG(st.st_mode) && st.st_uid == 0 &&
               st.st_nlink == 1 && st.st_size > 0) {
      // Root's own sqlite3 left a transaction half done: it is played back.
    } else if (logOrIndex || name == std::string(kDatabase) + "-journal") {
      // The side files of a database that is gone, the empty journal that
      // installations made before kept, or what a user made there.
      remove(name, st);
    } else if (st.st_uid != 0 || (SetUpOf(name) > 0 && !Running(SetUpOf(name)))) {
      remove(name, st);
    }
  }
  if (usersNames > kMostNamed)
    said += std::to_string(usersNames - kMostNamed) + " more names that users made in " + StatisticsFolder() +
            " were removed, not followed\n";
  return said;
}

std::string SetUpStatisticsFolder(bool setupStopped) {
  const Closing folder{OpenStatisticsFolder(true)};
  const std::string statistics = StatisticsFolder(), database = statistics + "/" + kDatabase;
  if (folder.fd < 0) FailWithErrno("cannot create " + statistics);
  RemoveSetUpLeftovers(folder.fd);
  struct stat db {};
  if (::fstatat(folder.fd, kDatabase, &db, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(db.st_mode) || db.st_uid != 0)
    throw std::runtime_error("the usage statistics database " + database + " could not be set up" +
                             (setupStopped ? ": its set-up was stopped after " +
                                                 std::to_string(kLongestProgramRun.count()) +
                                                 " seconds, held up by another program; install again"
                                           : "; install again"));
  // Every user's jobs write their rows into it.
  const int fd = ::openat(folder.fd, kDatabase, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const bool shared = fd >= 0 && ::fchmod(fd, 0666) == 0;
  if (fd >= 0) ::close(fd);
  if (!shared) FailWithErrno("cannot set up " + database);
  std::string said;
  for (const char* suffix : platform::kLogAndIndexSuffixes) {
    std::string found;
    switch (platform::PlaceSideFile(folder.fd, kDatabase, suffix, found)) {
      case platform::SideFile::Replaced:
        said += database + suffix + " was removed, not followed (" + found + "), and made again\n";
        break;
      case platform::SideFile::Failed: FailWithErrno("cannot set up " + database + suffix + (found.empty() ? "" : " (" + found + ")"));
      default: break;
    }
  }
  // So are the branding file and the product log beside it.
  if (const std::string branding = InstallFolder() + "Sparlo.ssf"; ::access(branding.c_str(), F_OK) == 0)
    PlaceCopy(folder.fd, "Sparlo.ssf", branding, 0644);
  PlaceRootsFileAt(folder.fd, "Sparlo.log", 0600);  // what root's programs log is root's to read
  return said;
}

}  // namespace setup
