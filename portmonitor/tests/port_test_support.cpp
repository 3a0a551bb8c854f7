/*
 * Implements the test helpers. Port values are written under the monitor's Ports key in
 * HKEY_LOCAL_MACHINE, and the monitor, a driver and a printer are registered through the spooler
 * API. The fake port program's records are read back from the fake-processor folder of the machine
 * root. FakeRuns joins the events log with the per-process .args and .in files, so it relies on
 * the fake program having written both for each start line. MonitorTempFiles and the two value
 * readers only inspect state.
 */
#include "port_test_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hesk_port_module.h"
#include "hesk_port_monitor.h"
#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/spooler.h"

using namespace win;
namespace fs = std::filesystem;

namespace port_test {

namespace {

// Creates or opens the port's key below kMonitorRoot\Ports. A failure is reported as a non-fatal
// expectation and returns a null key, which the setters still pass to the registry calls.
HKEY CreatePortKey(const std::string& port) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kMonitorRoot) + "\\Ports\\" + port).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  return key;
}

// Splits text at newlines. A last line without a newline is kept, and a trailing newline adds no
// empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::string FakeProcessorPath() {
  return (fs::path(testing_support::BinFolder()).parent_path() / "tests" / "heskport_fake_processor").string();
}

// The size passed counts the terminating NUL, as string registry data carries it. The type
// parameter lets tests store other string kinds.
void SetPortString(const std::string& port, const char* name, const std::string& value, DWORD type) {
  HKEY key = CreatePortKey(port);
  RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  RegCloseKey(key);
}

void SetPortNumber(const std::string& port, const char* name, DWORD value) {
  HKEY key = CreatePortKey(port);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void AddFakePort(const std::string& port, const std::string& arguments) {
  SetPortString(port, "Command", FakeProcessorPath());
  SetPortString(port, "Arguments", arguments);
  // The header calls this Delay short; tests that need another value overwrite it afterwards with
  // SetPortNumber.
  SetPortNumber(port, "Delay", 15);
}

MONITOR InitializeMonitorTable() {
  // The library entry runs before the initialiser. The root is copied into a std::string so a
  // writable char pointer can be handed over.
  HeskPortLibraryEntry();
  std::string rootText = kMonitorRoot;
  MONITOR table{};
  EXPECT_TRUE(InitializeHeskPortMonitor(rootText.data(), &table));
  return table;
}

std::string MonitorLog() {
  return testing_support::ReadFile(platform::MachineRoot() + "/Users/Public/Documents/Ulmer/HeskPort/HeskPort.log");
}

void InstallMonitor() {
  std::string name = kMonitorName, library = testing_support::BinPath("libHeskPort.so");
  // Level-2 monitor info holds the name, no environment and the library path. The strings are
  // locals that outlive the call.
  MONITOR_INFO_2A info{name.data(), nullptr, library.data()};
  ASSERT_TRUE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
}

void AddPrinterOn(const std::string& printer, const std::string& port, DWORD attributes) {
  std::string driver = "Test Driver", file = "drv.dll", data = "drv.dat", ui = "drvui.dll";
  DRIVER_INFO_3A driverInfo{3,         driver.data(), nullptr, file.data(), data.data(),
                            ui.data(), nullptr,       nullptr, nullptr,     nullptr};
  // The driver must exist before a printer can name it, so it is added first at level 3.
  ASSERT_TRUE(AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&driverInfo))) << GetLastError();
  std::string name = printer, portName = port;
  PRINTER_INFO_2A info{};
  info.pPrinterName = name.data();
  info.pPortName = portName.data();
  info.pDriverName = driver.data();
  info.Attributes = attributes;
  // A null handle fails the test and reports the last error. Otherwise the handle is closed at
  // once, and the printer stays registered.
  HANDLE handle = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(handle, nullptr) << GetLastError();
  ClosePrinter(handle);
}

std::vector<std::string> FakeEvents() {
  return Lines(testing_support::ReadFile(platform::MachineRoot() + "/fake-processor/events.log"));
}

std::vector<FakeRun> FakeRuns() {
  std::vector<FakeRun> runs;
  const std::string folder = platform::MachineRoot() + "/fake-processor/";
  for (const auto& line : FakeEvents()) {
    // Only "start <pid>" lines make a run, so runs keep start order. The pid follows the
    // six-character prefix.
    if (line.rfind("start ", 0) != 0) continue;
    FakeRun run;
    run.pid = std::stoi(line.substr(6));
    const std::string args = testing_support::ReadFile(folder + std::to_string(run.pid) + ".args");
    // The .args file holds the arguments separated by NUL characters, and they are pushed in file
    // order.
    for (std::size_t at = 0; at < args.size();) {
      const std::size_t end = args.find('\0', at);
      run.arguments.push_back(args.substr(at, end - at));
      at = end + 1;
    }
    run.input = testing_support::ReadFile(folder + std::to_string(run.pid) + ".in");
    runs.push_back(run);
  }
  return runs;
}

std::vector<std::string> MonitorTempFiles() {
  std::vector<std::string> left;
  const std::string root = platform::MachineRoot();
  std::error_code ec;
  // Passing an error code keeps a missing root from throwing; iteration then simply yields
  // nothing.
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    // Matches the monitor's temporary names, such as "$1A2B.tmp" or anything starting with
    // _hesk_tmp_, anywhere below the root.
    if ((name.rfind("$", 0) == 0 && name.size() > 4 && name.ends_with(".tmp")) || name.rfind("_hesk_tmp_", 0) == 0)
      left.push_back(it->path().string());
  }
  return left;
}

std::string ReadValueString(HKEY root, const std::string& key, const char* name) {
  HKEY opened = nullptr;
  // The two marker texts tell a missing key, "<no key>", apart from a missing or unreadable value,
  // "<missing>".
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != 0) return "<no key>";
  char buffer[1024] = "";
  DWORD type = 0, size = sizeof buffer;
  LONG rc = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(opened);
  return rc == 0 ? std::string(buffer) : "<missing>";
}

DWORD ReadValueNumber(HKEY root, const std::string& key, const char* name) {
  HKEY opened = nullptr;
  // 0xDEADBEEF marks a missing key, a missing value or a value that is not REG_DWORD, so tests can
  // compare the result directly against expected numbers.
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != 0) return 0xDEADBEEF;
  DWORD value = 0xDEADBEEF, type = 0, size = sizeof value;
  RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(opened);
  return type == REG_DWORD ? value : 0xDEADBEEF;
}

}  // namespace port_test
