// The files SQLite keeps beside a database, named after it. A database that
// every user writes (the shared statistics) lies in a folder where only its
// owner makes names, so that nothing another user makes ever stands at one
// of them; its owner's programs make its log and shared-memory index, which
// every connection keeps at its close (sqlite_open.h). Header-only, so that
// the CUPS backend, which links nothing of ours, makes them as the installer
// does.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/linux_account.h"

namespace platform {

// The log and shared-memory index, which every connection of a WAL database
// writes, and the rollback journal, which only a connection in rollback
// mode writes: a journal with anything in it is played back into the
// database when it is next opened. SQLite's only other file beside a
// database is a super-journal (SuperJournalSuffixLength), which only a
// transaction over several attached databases in rollback mode makes and
// only a journal names.
inline constexpr const char* kDatabaseSideFileSuffixes[] = {"-wal", "-shm", "-journal"};
// The log and index: what a database every user writes keeps for good.
inline constexpr const char* kLogAndIndexSuffixes[] = {"-wal", "-shm"};

// The length of the super-journal's suffix at the end of `name`: "-mj" and
// nine hexadecimal digits (eight in older versions of SQLite); 0 for any other
// name.
inline std::size_t SuperJournalSuffixLength(std::string_view name) {
  for (std::size_t digits : {9, 8}) {
    if (name.size() <= digits + 3 || name.substr(name.size() - digits - 3, 3) != "-mj") continue;
    bool hex = true;
    for (char c : name.substr(name.size() - digits)) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (hex) return digits + 3;
  }
  return 0;
}

// The database whose side file (or super-journal) `path` names, else empty.
inline std::string DatabaseOfSideFile(std::string_view path) {
  for (std::string_view suffix : kDatabaseSideFileSuffixes)
    if (path.size() > suffix.size() && path.substr(path.size() - suffix.size()) == suffix)
      return std::string(path.substr(0, path.size() - suffix.size()));
  const std::size_t superJournal = SuperJournalSuffixLength(path);
  return superJournal == 0 ? std::string() : std::string(path.substr(0, path.size() - superJournal));
}

// A user's name as a message shows it.
inline std::string AccountName(uid_t uid) {
  const auto account = LookUpAccount(uid);
  return account ? account->name : "user " + std::to_string(uid);
}

// Why what stands at the name `database` + `suffix` in `folder` (as lstat
// saw it) cannot be the database's log or index, which must be a regular
// file of its own: not the database, nor its other side file, under another
// name. Nor does its owner take over a file of another user that has other
// names (it would take that file from its user). Empty when it can be. (No
// apostrophes: the print service's log escapes them.)
inline std::string UnfitSideFile(int folder, const std::string& database, std::string_view suffix,
                                 const struct stat& db, const struct stat& side) {
  if (S_ISLNK(side.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(side.st_mode)) return "it is not a regular file";
  if (side.st_dev == db.st_dev && side.st_ino == db.st_ino)
    return "it is the database file itself under another name (a hard link)";
  for (std::string_view other : kDatabaseSideFileSuffixes) {
    struct stat st {};
    const std::string name = database + std::string(other);
    if (other != suffix && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_dev == side.st_dev && st.st_ino == side.st_ino)
      return "it is " + name + " under another name (a hard link)";
  }
  if (side.st_uid != db.st_uid && side.st_nlink != 1)
    return "it belongs to " + AccountName(side.st_uid) + " and has another name too (a hard link)";
  return {};
}

enum class SideFile {
  Made,      // it was missing and has been made
  Present,   // a regular file of its own was there: it is the owner's now, with its mode
  Replaced,  // something else stood there (`found` says what): removed, never followed, and the file made
  Failed,    // errno says why (`found` says what stands there, when that is why)
};

// Makes the log or index `suffix` of the database `database` (a regular
// file in the folder `folder`, an open descriptor) the database owner's
// file with its mode: made exclusively, never through a link nor onto
// anything that stands at its name; a regular file of its own that stands
// there is kept (with what it holds) and becomes the owner's; anything else
// (UnfitSideFile) is removed, its name never followed. Only the database's
// owner (root, in the folder of a database every user writes) calls it.
inline SideFile PlaceSideFile(int folder, const std::string& database, const char* suffix, std::string& found) {
  found.clear();
  struct stat db {};
  if (::fstatat(folder, database.c_str(), &db, AT_SYMLINK_NOFOLLOW) != 0) return SideFile::Failed;
  if (!S_ISREG(db.st_mode)) {
    errno = EINVAL;
    return SideFile::Failed;
  }
  const std::string name = database + suffix;
  const mode_t mode = db.st_mode & 0777;
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const auto own = [&](int fd, SideFile placed) {
    const bool owned = ::fchown(fd, db.st_uid, db.st_gid) == 0 && ::fchmod(fd, mode) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return owned ? placed : SideFile::Failed;
  };
  // Whatever stood there goes before the file is made; a few rounds, should
  // anything take the name in between.
  for (int round = 0; round < 3; ++round) {
    int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | flags, mode);
    if (fd >= 0) return own(fd, found.empty() ? SideFile::Made : SideFile::Replaced);
    if (errno != EEXIST) return SideFile::Failed;
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return SideFile::Failed;
    }
    const std::string why = UnfitSideFile(folder, database, suffix, db, st);
    if (why.empty()) {
      // Kept: taken through a descriptor of that very file.
      fd = ::openat(folder, name.c_str(), O_RDONLY | flags);
      struct stat opened {};
      if (fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino)
        return own(fd, SideFile::Present);
      if (fd >= 0) ::close(fd);
      continue;
    }
    found = why;
    if (::unlinkat(folder, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
      return SideFile::Failed;
  }
  errno = EAGAIN;
  return SideFile::Failed;
}

}  // namespace platform
