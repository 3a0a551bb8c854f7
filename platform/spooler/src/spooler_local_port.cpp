// The built-in monitor of folder ports: each document becomes a file in the
// port's folder, written beside its final name and moved there at the end of
// the document, so that a reader never sees half a file. A document whose
// writing failed leaves nothing, and no document replaces a file. In a
// folder that every user prints into, no other user can foretell a
// document's name, so nobody can put a file of theirs there first.
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "kernel_object.h"
#include "platform/machine_root.h"
#include "platform/regular_file.h"
#include "platform/spooler.h"
#include "spooler_error.h"
#include "spooler_monitor_host.h"
#include "spooler_pack.h"
#include "spooler_registry.h"

namespace platform::spooler {

using namespace win;

namespace {

struct FolderPort : KernelObject {
  std::string folder;  // with its trailing "/"
  std::string document;
  DWORD jobId = 0;
  int folderFd = -1;  // the folder as the document began in it
  int fd = -1;
  std::string partial;  // its name in that folder
  std::string head;  // the first bytes, to tell the format
  DWORD failure = ERROR_SUCCESS;  // a write that failed spoils the document
  bool linked = false;  // the document is a job's spool file, taken whole
  bool shared = false;  // the folder is one that other users may write into
};

// The document this thread placed last, by its job: the spooler's port
// thread of a job is the thread that ends its document.
thread_local DWORD placedJob = 0;
thread_local std::string placedPath;

// Names tried for a document's file while it is written.
constexpr int kMostPartialNames = 16;

FolderPort* PortFrom(HANDLE port) {
  // Only handles this monitor made reach it: the spooler keeps them apart.
  return static_cast<FolderPort*>(port);
}

std::string PortsKey() { return MonitorKey(kLocalPortMonitor) + "\\Ports"; }

// Sixteen hex digits nobody can foretell.
std::string Unforeseeable() {
  static std::random_device random;
  char digits[20];
  std::snprintf(digits, sizeof digits, "%08x%08x", random(), random());
  return digits;
}

// "<job>-<document><extension>"; from the second try on " (n)" comes before
// the extension. In a folder other users may write into, "-" and eight hex
// digits nobody can foretell come there every time.
std::string FileName(const FolderPort& p, int attempt) {
  std::string name;
  for (unsigned char c : p.document) name += (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) ? '_' : char(c);
  if (name.size() > 120) name.resize(120);
  if (name.empty() || name.front() == '.') name.insert(0, "document");
  const char* extension = p.head.rfind("%PDF", 0) == 0 ? ".pdf" : p.head.rfind("%!", 0) == 0 ? ".ps" : ".prn";
  const std::size_t n = std::strlen(extension);
  if (name.size() >= n && strcasecmp(name.c_str() + name.size() - n, extension) == 0) name.resize(name.size() - n);
  if (p.shared)
    name += "-" + Unforeseeable().substr(0, 8);
  else if (attempt > 1)
    name += " (" + std::to_string(attempt) + ")";
  return std::to_string(p.jobId) + "-" + name + extension;
}

// Whether the port's folder is still the one the document began in (it was
// not removed or renamed meanwhile).
bool FolderStillThere(const FolderPort& p) {
  struct stat now {}, then {};
  return ::stat(p.folder.c_str(), &now) == 0 && ::fstat(p.folderFd, &then) == 0 && now.st_dev == then.st_dev &&
         now.st_ino == then.st_ino;
}

// Moves the finished document to its name (`placed`) without ever
// replacing a file (another machine's job of the same number, say); errno
// on failure.
int PlaceDocument(const FolderPort& p, std::string& placed) {
  constexpr int kMostNames = 1000;
  if (!FolderStillThere(p)) return ENOENT;
  for (int attempt = 1; attempt <= kMostNames; ++attempt) {
    placed = FileName(p, attempt);
    if (::renameat2(p.folderFd, p.partial.c_str(), p.folderFd, placed.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without that rename: a new link fails on an existing name too.
    if (::linkat(p.folderFd, p.partial.c_str(), p.folderFd, placed.c_str(), 0) == 0)
      return ::unlinkat(p.folderFd, p.partial.c_str(), 0), 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Drops the document's file and lets go of its folder.
void DropDocument(FolderPort& p) {
  if (p.fd >= 0) ::close(p.fd);
  p.fd = -1;
  if (p.folderFd >= 0) {
    ::unlinkat(p.folderFd, p.partial.c_str(), 0);
    ::close(p.folderFd);
  }
  p.folderFd = -1;
}

BOOL EnumFolderPorts(LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  return Guard<BOOL>(FALSE, [&] {
    if (level != 1 && level != 2) Fail(ERROR_INVALID_LEVEL);
    std::vector<std::string> ports;
    if (auto key = Key::Open(PortsKey())) ports = key->SubKeys();
    if (level == 1)
      return Pack<PORT_INFO_1A>(buffer, size, needed, returned, ports,
                                [](Packer& p, PORT_INFO_1A& r, const std::string& port) { r.pName = p.String(port); });
    return Pack<PORT_INFO_2A>(buffer, size, needed, returned, ports,
                              [](Packer& p, PORT_INFO_2A& r, const std::string& port) {
                                r.pPortName = p.String(port);
                                r.pMonitorName = p.String(kLocalPortMonitor);
                                r.pDescription = p.String("Folder");
                                r.fPortType = PORT_TYPE_WRITE;
                              });
  });
}

BOOL OpenFolderPort(LPSTR name, HANDLE* port) {
  if (name == nullptr || port == nullptr || !IsFolderPort(name)) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return FALSE;
  }
  auto* p = new FolderPort;
  p->folder = name;
  *port = p;
  return TRUE;
}

// A name in the port's folder for the document while it is written: one
// nobody can foretell, so that no file another user made first takes it.
std::string PartialName(DWORD jobId) {
  return "." + std::to_string(jobId) + "-" + std::to_string(getpid()) + "-" + Unforeseeable() + ".part";
}

BOOL StartFolderDoc(HANDLE port, LPSTR, DWORD jobId, DWORD level, LPBYTE docInfo) {
  FolderPort* p = PortFrom(port);
  if (p == nullptr || p->fd >= 0 || level < 1 || level > 3) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Levels 1 to 3 begin alike: the document name comes first.
  const auto* info = reinterpret_cast<const DOC_INFO_1A*>(docInfo);
  p->document = info != nullptr && info->pDocName != nullptr ? info->pDocName : "";
  p->jobId = jobId;
  p->head.clear();
  p->failure = ERROR_SUCCESS;
  p->linked = false;
  MakeFolders(p->folder.substr(0, p->folder.size() - 1));
  // The document is its user's alone, also in a folder that every user
  // prints into.
  p->folderFd = ::open(p->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat folder {};
  p->shared = p->folderFd >= 0 && ::fstat(p->folderFd, &folder) == 0 && (folder.st_mode & S_IWOTH) != 0;
  for (int attempt = 0; p->folderFd >= 0 && p->fd < 0 && attempt < kMostPartialNames; ++attempt) {
    p->partial = PartialName(jobId);
    p->fd = ::openat(p->folderFd, p->partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (p->fd < 0 && errno != EEXIST) break;
  }
  if (p->fd < 0) {
    SetLastErrorFromErrno(errno);
    if (p->folderFd >= 0) ::close(p->folderFd);
    p->folderFd = -1;
    return FALSE;
  }
  return TRUE;
}

BOOL WriteFolderPort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written) {
  FolderPort* p = PortFrom(port);
  if (written != nullptr) *written = 0;
  if (p == nullptr || p->fd < 0 || p->linked) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (p->head.size() < 8) p->head.append(reinterpret_cast<const char*>(buffer), std::min<DWORD>(size, 8));
  DWORD done = 0;
  while (done < size) {
    ssize_t n = ::write(p->fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      p->failure = SetLastErrorFromErrno(n < 0 ? errno : ENOSPC);
      if (written != nullptr) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

BOOL EndFolderDoc(HANDLE port) {
  FolderPort* p = PortFrom(port);
  if (p == nullptr || p->fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The data must be on the disk before the document takes its name: a
  // full disk shows here at the latest.
  int error = ::fsync(p->fd) == 0 ? 0 : errno;
  if (::close(p->fd) != 0 && error == 0) error = errno;
  p->fd = -1;
  std::string placed;
  if (error == 0 && p->failure == ERROR_SUCCESS) error = PlaceDocument(*p, placed);
  if (error != 0 || p->failure != ERROR_SUCCESS) {
    DropDocument(*p);  // a spoiled document leaves nothing behind
    if (p->failure != ERROR_SUCCESS)
      SetLastError(p->failure);
    else if (error == ENOENT)
      SetLastError(ERROR_PATH_NOT_FOUND);  // the folder went away
    else
      SetLastErrorFromErrno(error);
    return FALSE;
  }
  ::close(p->folderFd);
  p->folderFd = -1;
  placedJob = p->jobId;
  placedPath = p->folder + placed;
  return TRUE;
}

BOOL CloseFolderPort(HANDLE port) {
  FolderPort* p = PortFrom(port);
  if (p == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DropDocument(*p);  // a document that never ended leaves nothing behind
  delete p;
  return TRUE;
}

BOOL ReadFolderPort(HANDLE, LPBYTE, DWORD, LPDWORD read) {
  if (read != nullptr) *read = 0;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

// A folder port comes with its printer (AddPrinter, `spool add-printer`).
BOOL AddFolderPort(LPSTR, HWND, LPSTR) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL ConfigureFolderPort(LPSTR, HWND, LPSTR) { return TRUE; }

BOOL DeleteFolderPort(LPSTR, HWND, LPSTR portName) {
  return Guard<BOOL>(FALSE, [&] {
    if (portName == nullptr || !Key::Exists(PortsKey() + "\\" + portName)) Fail(ERROR_UNKNOWN_PORT);
    Key::DeleteTree(PortsKey() + "\\" + portName);
    return TRUE;
  });
}

BOOL SetFolderPortTimeOuts(HANDLE, LPCOMMTIMEOUTS, DWORD) { return TRUE; }

}  // namespace

bool LinkFolderDocument(HANDLE port, const std::string& dataPath) {
  FolderPort* p = PortFrom(port);
  if (p == nullptr || p->fd < 0 || p->linked || !p->head.empty()) return false;
  const int data = OpenRegularFile(dataPath.c_str(), O_RDONLY | O_NOFOLLOW);
  if (data < 0) return false;
  // The very file opened gets the second name, whatever its path names meanwhile.
  const std::string self = "/proc/self/fd/" + std::to_string(data);
  std::string name;
  int error = EEXIST;
  for (int attempt = 0; error == EEXIST && attempt < kMostPartialNames; ++attempt) {
    name = PartialName(p->jobId);
    error = ::linkat(AT_FDCWD, self.c_str(), p->folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  }
  char head[8];
  const ssize_t headBytes = error == 0 ? ::pread(data, head, sizeof head, 0) : -1;
  if (headBytes < 0) {
    // Another file system, or one without links: the document is copied.
    if (error == 0) ::unlinkat(p->folderFd, name.c_str(), 0);
    ::close(data);
    return false;
  }
  ::close(p->fd);
  ::unlinkat(p->folderFd, p->partial.c_str(), 0);
  p->fd = data;  // the document's data, synced at its end
  p->partial = name;
  p->head.assign(head, static_cast<std::size_t>(headBytes));
  p->linked = true;
  return true;
}

std::string TakePlacedDocument(DWORD jobId) {
  if (jobId == 0 || jobId != placedJob) return {};
  placedJob = 0;
  return std::move(placedPath);
}

MONITOR LocalPortTable() {
  MONITOR m{};
  m.pfnEnumPorts = EnumFolderPorts;
  m.pfnOpenPort = OpenFolderPort;
  m.pfnStartDocPort = StartFolderDoc;
  m.pfnWritePort = WriteFolderPort;
  m.pfnReadPort = ReadFolderPort;
  m.pfnEndDocPort = EndFolderDoc;
  m.pfnClosePort = CloseFolderPort;
  m.pfnAddPort = AddFolderPort;
  m.pfnConfigurePort = ConfigureFolderPort;
  m.pfnDeletePort = DeleteFolderPort;
  m.pfnSetPortTimeOuts = SetFolderPortTimeOuts;
  return m;
}

}  // namespace platform::spooler
