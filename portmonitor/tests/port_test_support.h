// Helpers of the port monitor's tests: the monitor installed in the spooler of
// the test's machine root, its ports' values, a printer on a port, and what
// the fake port program recorded.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/types.h"
#include "platform/winspool.h"
#include "testing/machine_root_fixture.h"

namespace port_test {

constexpr const char* kMonitorName = "Hesk Port";
constexpr const char* kMonitorRoot = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Hesk Port";

// The fake port program (tests/helpers/fake_processor.cpp).
std::string FakeProcessorPath();

void SetPortString(const std::string& port, const char* name, const std::string& value, win::DWORD type = win::REG_SZ);
void SetPortNumber(const std::string& port, const char* name, win::DWORD value);
// The port's key with the fake program as its Command, the arguments and a
// short Delay.
void AddFakePort(const std::string& port, const std::string& arguments);

// The monitor's table as the library hands it out, on the test's registry
// root; its log goes to the monitor's data folder.
win::MONITOR InitializeMonitorTable();
std::string MonitorLog();

// libHeskPort.so as the spooler's monitor "Hesk Port".
void InstallMonitor();
// A printer with a test driver on the port; attributes as given.
void AddPrinterOn(const std::string& printer, const std::string& port, win::DWORD attributes = 0);

// One run of the fake program.
struct FakeRun {
  int pid = 0;
  std::vector<std::string> arguments;  // without the program name
  std::string input;
};
std::vector<FakeRun> FakeRuns();        // in the order they started
std::vector<std::string> FakeEvents();  // "start <pid>" and "end <pid>" lines

// Files of the monitor's temporary folders that are left ("$*.tmp", "_hesk_tmp_*").
std::vector<std::string> MonitorTempFiles();

std::string ReadValueString(win::HKEY root, const std::string& key, const char* name);
win::DWORD ReadValueNumber(win::HKEY root, const std::string& key, const char* name);

}  // namespace port_test
