// The built-in monitor of folder ports: each document becomes a file in the
// port's folder, written beside its final name and moved there at the end of
// the document, so that a reader never sees half a file.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kernel_object.h"
#include "platform/machine_root.h"
#include "platform/spooler.h"
#include "spooler_error.h"
#include "spooler_monitor_host.h"
#include "spooler_pack.h"
#include "spooler_registry.h"

namespace platform::spooler {

using namespace win;

namespace {

// `fd` is at least 0 exactly while a document is open on the port.
struct FolderPort : KernelObject {
  std::string folder;  // with its trailing "/"
  std::string document;
  DWORD jobId = 0;
  int fd = -1;
  std::string partial;
  // `head` collects the first bytes written; FileName reads only its first four.
  std::string head;  // the first bytes, to tell the format
};

FolderPort* PortFrom(HANDLE port) {
  // Only handles this monitor made reach it: the spooler keeps them apart.
  return static_cast<FolderPort*>(port);
}

std::string PortsKey() { return MonitorKey(kLocalPortMonitor) + "\\Ports"; }

// Control characters, slashes and DEL become "_". The name is cut to 120 characters, and a leading
// dot gets "document" in front of it. For example, job 12 with the name ".cfg" and output starting
// "%!" becomes "12-document.cfg.ps".
std::string FileName(const FolderPort& p) {
  std::string name;
  for (unsigned char c : p.document) name += (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) ? '_' : char(c);
  if (name.size() > 120) name.resize(120);
  if (name.empty() || name.front() == '.') name.insert(0, "document");
  const char* extension = p.head.rfind("%PDF", 0) == 0 ? ".pdf" : p.head.rfind("%!", 0) == 0 ? ".ps" : ".prn";
  const std::size_t n = std::strlen(extension);
  // The extension is added only when the name does not already end in it, ignoring case:
  // "Report.PDF" with PDF output stays "Report.PDF".
  if (name.size() < n || strcasecmp(name.c_str() + name.size() - n, extension) != 0) name += extension;
  return std::to_string(p.jobId) + "-" + name;
}

BOOL EnumFolderPorts(LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  return Guard<BOOL>(FALSE, [&] {
    if (level != 1 && level != 2) Fail(ERROR_INVALID_LEVEL);
    std::vector<std::string> ports;
    // Each subkey of the Ports key is one port; when the key is missing, the list is empty.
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
  // The port name is kept as the folder path and is expected to end in "/".
  p->folder = name;
  *port = p;
  return TRUE;
}

BOOL StartFolderDoc(HANDLE port, LPSTR, DWORD jobId, DWORD level, LPBYTE docInfo) {
  FolderPort* p = PortFrom(port);
  // A port whose fd is open already has a document in progress and takes no second one.
  if (p == nullptr || p->fd >= 0 || level < 1 || level > 3) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Levels 1 to 3 begin alike: the document name comes first.
  const auto* info = reinterpret_cast<const DOC_INFO_1A*>(docInfo);
  p->document = info != nullptr && info->pDocName != nullptr ? info->pDocName : "";
  p->jobId = jobId;
  p->head.clear();
  // The trailing "/" is dropped before the folders are made.
  MakeFolders(p->folder.substr(0, p->folder.size() - 1));
  // The partial file starts with a dot and carries the process id, so the same job id in two
  // processes gets two separate files.
  p->partial = p->folder + "." + std::to_string(jobId) + "-" + std::to_string(getpid()) + ".part";
  p->fd = ::open(p->partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (p->fd < 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL WriteFolderPort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written) {
  FolderPort* p = PortFrom(port);
  if (written != nullptr) *written = 0;
  if (p == nullptr || p->fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Each call adds at most 8 bytes until `head` holds 8 or more, so `head` never grows past 15
  // bytes.
  if (p->head.size() < 8) p->head.append(reinterpret_cast<const char*>(buffer), std::min<DWORD>(size, 8));
  DWORD done = 0;
  while (done < size) {
    ssize_t n = ::write(p->fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 is reported as ENOSPC, and `written` shows how far the write got.
      SetLastErrorFromErrno(n < 0 ? errno : ENOSPC);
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
  const bool closed = ::close(p->fd) == 0;
  p->fd = -1;
  // Whether the close or the rename failed, the partial file is removed and the document is lost.
  if (!closed || std::rename(p->partial.c_str(), (p->folder + FileName(*p)).c_str()) != 0) {
    SetLastErrorFromErrno(errno);
    ::unlink(p->partial.c_str());
    return FALSE;
  }
  return TRUE;
}

BOOL CloseFolderPort(HANDLE port) {
  FolderPort* p = PortFrom(port);
  if (p == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (p->fd >= 0) {  // a document that never ended leaves nothing behind
    ::close(p->fd);
    ::unlink(p->partial.c_str());
  }
  delete p;
  return TRUE;
}

// Folder ports are write-only.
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

// Folder ports have no settings, so configuring them always succeeds.
BOOL ConfigureFolderPort(LPSTR, HWND, LPSTR) { return TRUE; }

BOOL DeleteFolderPort(LPSTR, HWND, LPSTR portName) {
  return Guard<BOOL>(FALSE, [&] {
    // The port's whole subkey tree is deleted.
    if (portName == nullptr || !Key::Exists(PortsKey() + "\\" + portName)) Fail(ERROR_UNKNOWN_PORT);
    Key::DeleteTree(PortsKey() + "\\" + portName);
    return TRUE;
  });
}

BOOL SetFolderPortTimeOuts(HANDLE, LPCOMMTIMEOUTS, DWORD) { return TRUE; }

}  // namespace

// The monitor's table is filled only with this file's functions.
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
