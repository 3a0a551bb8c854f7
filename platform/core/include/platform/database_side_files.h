// The files SQLite keeps beside a database, named after it, when the
// database lies in a folder every user writes into (sticky, as /tmp): only
// the database owner's own files there are used (sqlite_open.h), and the
// owner's programs make them, so that no other user owns them and may
// remove or replace them. Header-only, so that the CUPS backend, which links
// nothing of ours, makes them as the installer does.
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
// writes, and the rollback journal, which a WAL database never writes but
// which every connection that opens it looks at: a journal with anything in
// it would be played back into the database. SQLite's only other file
// beside a database is a super-journal (SuperJournalSuffixLength), which only a
// transaction over several attached databases in rollback mode makes and
// only a journal names.
inline constexpr const char* kDatabaseSideFileSuffixes[] = {"-wal", "-shm", "-journal"};

// Whether SQLite writes the side file `suffix` while it uses the database:
// the journal of a WAL database stays empty, and nobody but its owner may
// write it (its mode is the database's without the write bits of the
// others).
inline bool WrittenSideFile(std::string_view suffix) { return suffix != "-journal"; }

inline mode_t SideFileMode(std::string_view suffix, mode_t databaseMode) {
  const mode_t mode = databaseMode & 0777;
  return WrittenSideFile(suffix) ? mode : mode & ~mode_t{022};
}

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

// Why the file `side` (as lstat or fstat saw it) is not the database's own
// side file beside the database `db`: only a regular file of the database's
// owner, by no other name, that is not the database itself is. Empty when it
// is. (No apostrophes: the print service's log escapes them.)
inline std::string ForeignSideFile(const struct stat& db, const struct stat& side) {
  if (S_ISLNK(side.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(side.st_mode)) return "it is not a regular file";
  if (side.st_dev == db.st_dev && side.st_ino == db.st_ino)
    return "it is the database file itself under another name (a hard link)";
  if (side.st_nlink != 1) return "it has another name too (a hard link)";
  if (side.st_uid != db.st_uid)
    return "it belongs to " + AccountName(side.st_uid) + ", not to " + AccountName(db.st_uid) +
           ", who owns the database";
  return {};
}

// Whether what stands at a side file's name may still be in use: the
// owner's own log or index, to which someone gave another name. A connection
// that opened it before may still write it (and the log may hold rows not
// yet in the database), so nobody removes it; every new connection refuses
// it until an administrator removes its other name.
inline bool MayBeInUse(const struct stat& db, const struct stat& side, std::string_view suffix) {
  return S_ISREG(side.st_mode) && side.st_uid == db.st_uid && WrittenSideFile(suffix) &&
         !(side.st_dev == db.st_dev && side.st_ino == db.st_ino);
}

enum class SideFile {
  Made,      // it was missing and has been made
  Present,   // the database owner's own file was there (its mode is set)
  Replaced,  // something else stood there (`found` says what): removed, and the file made
  Foreign,   // something else stands there (`found` says what) that may not be removed: left alone
  Failed,    // errno says why
};

// Makes the side file `suffix` of the database `database` (a regular file in
// the folder `folder`, an open descriptor) when it is not the owner's own: a
// regular file with the database's owner and group and its SideFileMode,
// created exclusively, never through a link nor onto anything that stands at
// its name. What stood there is removed (its name, never followed) unless it
// is a folder with something in it or MayBeInUse; `found` says what it was.
// Only the database's owner (root, for a folder every user writes into)
// may remove what another user made there.
inline SideFile PlaceSideFile(int folder, const std::string& database, const char* suffix, std::string& found) {
  found.clear();
  struct stat db {};
  if (::fstatat(folder, database.c_str(), &db, AT_SYMLINK_NOFOLLOW) != 0) return SideFile::Failed;
  if (!S_ISREG(db.st_mode)) {
    errno = EINVAL;
    return SideFile::Failed;
  }
  const std::string name = database + suffix;
  const mode_t mode = SideFileMode(suffix, db.st_mode);
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // Another user may take the name again between a removal and the making:
  // a few rounds, then what stands there is left alone.
  for (int round = 0; round < 3; ++round) {
    int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | flags, mode);
    if (fd >= 0) {
      const bool placed = ::fchown(fd, db.st_uid, db.st_gid) == 0 && ::fchmod(fd, mode) == 0;
      const int error = errno;
      ::close(fd);
      errno = error;
      if (!placed) return SideFile::Failed;
      return found.empty() ? SideFile::Made : SideFile::Replaced;
    }
    if (errno != EEXIST) return SideFile::Failed;
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return SideFile::Failed;
    }
    const std::string why = ForeignSideFile(db, st);
    if (why.empty()) {
      // The owner's own: its mode is set through a descriptor of that very file.
      fd = ::openat(folder, name.c_str(), O_RDONLY | flags);
      struct stat opened {};
      if (fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino) {
        const bool placed = ::fchmod(fd, mode) == 0;
        const int error = errno;
        ::close(fd);
        errno = error;
        return placed ? SideFile::Present : SideFile::Failed;
      }
      if (fd >= 0) ::close(fd);
      continue;
    }
    found = why;
    if (MayBeInUse(db, st, suffix)) return SideFile::Foreign;
    if (::unlinkat(folder, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
      return errno == ENOTEMPTY || errno == EEXIST ? SideFile::Foreign : SideFile::Failed;
  }
  return SideFile::Foreign;
}

}  // namespace platform
