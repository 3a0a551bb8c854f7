// A port monitor for the spooler tests (libSpoolerTestMonitor.so). It lists
// the ports under its registry root, writes each job's bytes to
// "<root>/testmonitor-<job>.out", logs every call to "<root>/testmonitor.log",
// reads its job back from the spooler and cancels it at the end, as a real
// monitor does. For job 1 on the port "BLOCK:" its first WritePort writes a
// byte into the FIFO "<root>/testmonitor.writing" and waits for one from
// "<root>/testmonitor.go" before it returns.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/registry.h"
#include "platform/spooler.h"

using namespace win;

namespace {

std::string registryRoot;

void Log(const std::string& line) {
  const std::string path = platform::MachineRoot() + "/testmonitor.log";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

// A byte through a FIFO that the test made: each end waits for the other.
void Tell(const std::string& fifo) {
  int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd >= 0) (void)!::write(fd, "x", 1), ::close(fd);
}

void Await(const std::string& fifo) {
  int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  char c;
  if (fd >= 0) (void)!::read(fd, &c, 1), ::close(fd);
}

// The port handle the spooler keeps; only this monitor looks inside.
struct Port {
  std::string name;
  std::string printer;
  DWORD job = 0;
  int out = -1;
  int writes = 0;
};

std::vector<std::string> PortNames() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (registryRoot + "\\Ports").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD length = sizeof(name);
    if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(key);
  return names;
}

BOOL EnumPorts(LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  *needed = 0;
  *returned = 0;
  if (level != 1) {  // level 1 only: the spooler must manage with it
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const auto names = PortNames();
  DWORD need = 0;
  for (const auto& n : names) need += sizeof(PORT_INFO_1A) + static_cast<DWORD>(n.size() + 1);
  *needed = need;
  if (buffer == nullptr || size < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* records = reinterpret_cast<PORT_INFO_1A*>(buffer);
  LPBYTE end = buffer + size;
  for (std::size_t i = 0; i < names.size(); ++i) {
    end -= names[i].size() + 1;
    std::memcpy(end, names[i].c_str(), names[i].size() + 1);
    records[i].pName = reinterpret_cast<LPSTR>(end);
  }
  *returned = static_cast<DWORD>(names.size());
  return TRUE;
}

BOOL OpenPort(LPSTR name, HANDLE* handle) {
  auto* port = new Port;
  port->name = name;
  *handle = reinterpret_cast<HANDLE>(port);
  Log("OpenPort " + port->name);
  return TRUE;
}

BOOL StartDocPort(HANDLE handle, LPSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  auto* port = reinterpret_cast<Port*>(handle);
  port->printer = printerName;
  port->job = jobId;
  const auto* doc = reinterpret_cast<const DOC_INFO_1A*>(docInfo);
  // What the job looks like from inside the port thread.
  HANDLE printer = nullptr;
  std::string facts = "no job";
  if (OpenPrinterA(printerName, &printer, nullptr)) {
    DWORD needed = 0;
    GetJobA(printer, jobId, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed > 0 && GetJobA(printer, jobId, 2, buffer.data(), needed, &needed)) {
      const auto* job = reinterpret_cast<const JOB_INFO_2A*>(buffer.data());
      facts = std::string("user=") + job->pUserName + " document=" + job->pDocument +
              " orientation=" + (job->pDevMode ? std::to_string(job->pDevMode->dmOrientation) : "none");
    }
    ClosePrinter(printer);
  }
  Log("StartDocPort " + std::string(printerName) + " " + std::to_string(jobId) + " level=" + std::to_string(level) +
      " doc=" + (doc && doc->pDocName ? doc->pDocName : "") + " " + facts);
  const std::string out = platform::MachineRoot() + "/testmonitor-" + std::to_string(jobId) + ".out";
  port->out = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return port->out >= 0;
}

BOOL WritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written) {
  auto* port = reinterpret_cast<Port*>(handle);
  *written = static_cast<DWORD>(::write(port->out, buffer, size));
  Log("WritePort " + std::to_string(size));
  if (port->name == "BLOCK:" && port->job == 1 && port->writes++ == 0) {
    Tell(platform::MachineRoot() + "/testmonitor.writing");
    Await(platform::MachineRoot() + "/testmonitor.go");
  }
  return TRUE;
}

BOOL EndDocPort(HANDLE handle) {
  auto* port = reinterpret_cast<Port*>(handle);
  ::close(port->out);
  port->out = -1;
  // As the product's monitor does: the job leaves the queue from here.
  HANDLE printer = nullptr;
  if (OpenPrinterA(port->printer.data(), &printer, nullptr)) {
    SetJobA(printer, port->job, 0, nullptr, JOB_CONTROL_CANCEL);
    ClosePrinter(printer);
  }
  Log("EndDocPort " + std::to_string(port->job));
  return TRUE;
}

BOOL ClosePort(HANDLE handle) {
  auto* port = reinterpret_cast<Port*>(handle);
  Log("ClosePort " + port->name);
  delete port;
  return TRUE;
}

BOOL AddPort(LPSTR, HWND, LPSTR monitorName) {
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, (registryRoot + "\\Ports\\TEST1:").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  RegCloseKey(key);
  Log(std::string("AddPort ") + monitorName);
  return TRUE;
}

BOOL ConfigurePort(LPSTR, HWND, LPSTR portName) {
  Log(std::string("ConfigurePort ") + portName);
  return TRUE;
}

BOOL DeletePort(LPSTR, HWND, LPSTR portName) {
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, (registryRoot + "\\Ports\\" + portName).c_str());
  Log(std::string("DeletePort ") + portName);
  return TRUE;
}

}  // namespace

extern "C" BOOL InitializeMonitorEx(LPSTR root, LPMONITOR monitor) {
  if (root == nullptr || std::strlen(root) >= MAX_PATH) return FALSE;
  registryRoot = root;
  Log("InitializeMonitorEx " + registryRoot);
  *monitor = MONITOR{};
  monitor->pfnEnumPorts = EnumPorts;
  monitor->pfnOpenPort = OpenPort;
  monitor->pfnStartDocPort = StartDocPort;
  monitor->pfnWritePort = WritePort;
  monitor->pfnEndDocPort = EndDocPort;
  monitor->pfnClosePort = ClosePort;
  monitor->pfnAddPort = AddPort;
  monitor->pfnConfigurePort = ConfigurePort;
  monitor->pfnDeletePort = DeletePort;
  return TRUE;
}
