// Helpers of the spooler tests: the test monitor, printers on its ports, and
// files of the spool folder.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../gdi/tests/gdi_test_support.h"
#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "testing/machine_root_fixture.h"
#include "testing/patience.h"

namespace spooler_test {

constexpr const char* kTestMonitor = "Test Monitor";
constexpr const char* kMonitorKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Test Monitor";

inline win::BOOL AddTestMonitor() {
  std::string name = kTestMonitor, library = testing_support::BinPath("libSpoolerTestMonitor.so");
  win::MONITOR_INFO_2A info{name.data(), nullptr, library.data()};
  return win::AddMonitorA(nullptr, 2, reinterpret_cast<win::LPBYTE>(&info));
}

// A port of the test monitor, as its own keys list it.
inline void AddTestPort(const std::string& port) {
  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, (std::string(kMonitorKey) + "\\Ports\\" + port).c_str(), 0,
                                 nullptr, 0, win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  win::RegCloseKey(key);
}

inline win::BOOL AddDriver(const std::string& driver) {
  std::string name = driver, file = "drv.dll", data = "drv.dat", ui = "drvui.dll";
  win::DRIVER_INFO_3A info{3, name.data(), nullptr, file.data(), data.data(), ui.data(), nullptr, nullptr, nullptr,
                           nullptr};
  return win::AddPrinterDriverA(nullptr, 3, reinterpret_cast<win::LPBYTE>(&info));
}

// A printer on a port with a driver of its own; null on failure.
inline win::HANDLE AddPrinterOn(const std::string& printer, const std::string& port, win::DWORD attributes = 0) {
  if (!AddDriver("Test Driver")) return nullptr;
  std::string name = printer, portName = port, driver = "Test Driver";
  win::PRINTER_INFO_2A info{};
  info.pPrinterName = name.data();
  info.pPortName = portName.data();
  info.pDriverName = driver.data();
  info.Attributes = attributes;
  return win::AddPrinterA(nullptr, 2, reinterpret_cast<win::LPBYTE>(&info));
}

// The test monitor, one of its ports and a printer on it.
inline void AddMonitoredPrinter(const std::string& printer, const std::string& port) {
  ASSERT_TRUE(AddTestMonitor()) << win::GetLastError();
  AddTestPort(port);
  win::HANDLE added = AddPrinterOn(printer, port);
  ASSERT_NE(added, nullptr) << win::GetLastError();
  win::ClosePrinter(added);
}

inline std::string MonitorLog() {
  return testing_support::ReadFile(platform::MachineRoot() + "/testmonitor.log");
}

inline int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Job files left in the spool folder.
inline std::vector<std::string> SpoolFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(platform::SpoolFolder())) {
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && (name.ends_with(".SHD") || name.ends_with(".SPL"))) files.push_back(name);
  }
  return files;
}

inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

// A FIFO between the test and a program it starts (the program writes or
// reads one byte with blocking calls); the test's side never waits forever.
class Fifo {
 public:
  explicit Fifo(std::string path) : path_(std::move(path)) { ::mkfifo(path_.c_str(), 0600); }
  ~Fifo() {
    for (int fd : {reader_, writer_})
      if (fd >= 0) ::close(fd);
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  const std::string& Path() const { return path_; }
  // Opens the reading end first, so that the program's write never waits.
  void Listen() { reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
  // A byte from the program, within the patience (a safety net).
  bool Heard() {
    pollfd p{reader_, POLLIN, 0};
    char c;
    return ::poll(&p, 1, testing_support::kPatienceMilliseconds) == 1 && ::read(reader_, &c, 1) == 1;
  }
  // `count` bytes for readers that come now or later (the test keeps a
  // writing end open, so that their opening never waits).
  void Say(int count = 1) {
    if (writer_ < 0) writer_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    for (int i = 0; i < count; ++i) (void)!::write(writer_, "x", 1);
  }

 private:
  std::string path_;
  int reader_ = -1;
  int writer_ = -1;
};

}  // namespace spooler_test
