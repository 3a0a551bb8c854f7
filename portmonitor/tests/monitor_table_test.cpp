// The monitor's entry, table, port list, port handles and port keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "add_port_dialog.h"
#include "hesk_port_config.h"
#include "hesk_port_module.h"
#include "hesk_port_monitor.h"
#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/msgbox.h"
#include "port_test_support.h"

using namespace win;
using namespace port_test;

namespace {

class MonitorTableTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override { table = InitializeMonitorTable(); }
  static std::string Boxes() { return testing_support::ReadFile(platform::MachineRoot() + "/msgbox/boxes.log"); }
  static bool PortKeyExists(const std::string& port) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kMonitorRoot) + "\\Ports\\" + port).c_str(), 0, KEY_READ,
                      &key) != 0)
      return false;
    RegCloseKey(key);
    return true;
  }
  MONITOR table{};
};

TEST_F(MonitorTableTest, TheRegistryRootMustBeShorterThan260Characters) {
  MONITOR filled{};
  std::string longest(259, 'k'), tooLong(260, 'k');
  EXPECT_TRUE(InitializeHeskPortMonitor(longest.data(), &filled));
  EXPECT_STREQ(GetRegistryRoot(), longest.c_str());
  EXPECT_FALSE(InitializeHeskPortMonitor(tooLong.data(), &filled));
  EXPECT_FALSE(InitializeHeskPortMonitor(nullptr, &filled));
  EXPECT_STREQ(GetRegistryRoot(), longest.c_str());
  EXPECT_NE(MonitorLog().find("Registry root string is not initialized or too long!\r\n"), std::string::npos);

  // The spooler's slots: OpenPortEx and GetPrinterDataFromPort stay empty.
  EXPECT_EQ(table.pfnOpenPortEx, nullptr);
  EXPECT_EQ(table.pfnGetPrinterDataFromPort, nullptr);
  for (const void* slot :
       {(const void*)table.pfnEnumPorts, (const void*)table.pfnOpenPort, (const void*)table.pfnStartDocPort,
        (const void*)table.pfnWritePort, (const void*)table.pfnReadPort, (const void*)table.pfnEndDocPort,
        (const void*)table.pfnClosePort, (const void*)table.pfnAddPort, (const void*)table.pfnConfigurePort,
        (const void*)table.pfnDeletePort, (const void*)table.pfnSetPortTimeOuts})
    EXPECT_NE(slot, nullptr);
}

TEST_F(MonitorTableTest, EnumPortsLaysOutRecordsFromTheStartAndStringsFromTheEnd) {
  SetPortString("PPT1:", "Description", "Virtual printer port");
  SetPortString("LPTX:", "Command", "x");                       // no description
  SetPortString("WIDE:", "Description", std::string(70, 'w'));  // longer than read: empty
  struct Level {
    DWORD level;
    DWORD recordSize;
  };
  for (const Level& l : {Level{1, sizeof(PORT_INFO_1A)}, Level{2, sizeof(PORT_INFO_2A)}}) {
    SCOPED_TRACE(l.level);
    DWORD needed = 123, returned = 123;
    SetLastError(0);
    EXPECT_FALSE(table.pfnEnumPorts(nullptr, l.level, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(returned, 0u);
    // Names 5 + 1 each; at level 2 also "Hesk Port Monitor" + 1 and the description + 1.
    const DWORD expected = l.level == 1 ? 3 * (l.recordSize + 6) : 3 * (l.recordSize + 6 + 18) + (20 + 1) + 1 + 1;
    ASSERT_EQ(needed, expected);
    std::vector<BYTE> tooSmall(needed - 1);
    EXPECT_FALSE(table.pfnEnumPorts(nullptr, l.level, tooSmall.data(), needed - 1, &needed, &returned));

    std::vector<BYTE> buffer(needed, 0xEE);
    ASSERT_TRUE(table.pfnEnumPorts(nullptr, l.level, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 3u);
    // Each string lies just below the one before it, the first ends at the
    // buffer's end and the last begins right after the records.
    const char* above = reinterpret_cast<const char*>(buffer.data() + buffer.size());
    std::vector<std::string> names;
    auto expectBelow = [&](const char* text) {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text + std::strlen(text) + 1, above);
      above = text;
    };
    for (DWORD i = 0; i < returned; ++i) {
      if (l.level == 1) {
        const auto& info = reinterpret_cast<const PORT_INFO_1A*>(buffer.data())[i];
        expectBelow(info.pName);
        names.push_back(info.pName);
      } else {
        const auto& info = reinterpret_cast<const PORT_INFO_2A*>(buffer.data())[i];
        expectBelow(info.pPortName);
        expectBelow(info.pMonitorName);
        expectBelow(info.pDescription);
        names.push_back(info.pPortName);
        EXPECT_STREQ(info.pMonitorName, "Hesk Port Monitor");
        EXPECT_STREQ(info.pDescription, names.back() == "PPT1:" ? "Virtual printer port" : "");
        EXPECT_EQ(info.fPortType, PORT_TYPE_WRITE);
        EXPECT_EQ(info.Reserved, 0u);
      }
    }
    EXPECT_EQ(reinterpret_cast<const BYTE*>(above), buffer.data() + returned * l.recordSize);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LPTX:", "PPT1:", "WIDE:"}));
  }
}

TEST_F(MonitorTableTest, EnumPortsWithoutPortsListsNothingAndRefusesOtherLevels) {
  DWORD needed = 1, returned = 1;
  EXPECT_TRUE(table.pfnEnumPorts(nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);
  EXPECT_FALSE(table.pfnEnumPorts(nullptr, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  EXPECT_NE(MonitorLog().find("Invalid Port Info Level (3)!\r\n"), std::string::npos);
}

TEST_F(MonitorTableTest, NumbersStoredAsTextReadAsTheirDefaults) {
  SetPortString("PPT1:", "Command", "/opt/PelnorRun");
  SetPortString("PPT1:", "Arguments", "-std", REG_EXPAND_SZ);
  SetPortString("PPT1:", "Delay", "300");
  SetPortString("PPT1:", "Show", "0", REG_EXPAND_SZ);
  SetPortString("PPT1:", "TempFileUse", "0", REG_EXPAND_SZ);
  SetPortNumber("PPT1:", "Output", 3);
  SetPortNumber("PPT1:", "Command", 5);                      // a number where a text belongs reads as empty
  SetPortString("PPT1:", "Printer", std::string(256, 'p'));  // too long with its terminator
  HeskPortConfig config;
  ASSERT_TRUE(ReadPortConfig("PPT1:", config));
  EXPECT_STREQ(config.portName, "PPT1:");
  EXPECT_STREQ(config.command, "");
  EXPECT_STREQ(config.arguments, "-std");
  EXPECT_STREQ(config.printer, "");
  EXPECT_STREQ(config.description, "");  // missing: empty
  EXPECT_EQ(config.delay, 300u);
  EXPECT_EQ(config.show, 2u);
  EXPECT_EQ(config.tempFileUse, 1u);
  EXPECT_EQ(config.runAsUser, 1u);
  EXPECT_EQ(config.output, 3u);
  EXPECT_FALSE(ReadPortConfig("NONE:", config));
}

TEST_F(MonitorTableTest, WritePortConfigWritesAllFifteenValuesAndChecksTheRecordSize) {
  HeskPortConfig config;
  InitPortConfig(config);
  std::strcpy(config.portName, "PPT7:");
  std::strcpy(config.command, "/opt/PelnorRun");
  config.delay = 5;
  ASSERT_TRUE(WritePortConfig(config));
  const std::string key = std::string(kMonitorRoot) + "\\Ports\\PPT7:";
  EXPECT_EQ(ReadValueString(HKEY_LOCAL_MACHINE, key, "Description"), "Hesk Port Monitor");
  EXPECT_EQ(ReadValueString(HKEY_LOCAL_MACHINE, key, "GUIAppArguments"), "");
  EXPECT_EQ(ReadValueNumber(HKEY_LOCAL_MACHINE, key, "Delay"), 5u);
  EXPECT_EQ(ReadValueNumber(HKEY_LOCAL_MACHINE, key, "PrintError"), 0u);
  HeskPortConfig back;
  ASSERT_TRUE(ReadPortConfig("PPT7:", back));
  EXPECT_EQ(std::memcmp(&back, &config, sizeof config), 0);

  config.size = 12;
  std::strcpy(config.portName, "PPT8:");
  EXPECT_FALSE(WritePortConfig(config));
  EXPECT_FALSE(PortKeyExists("PPT8:"));
}

TEST_F(MonitorTableTest, PortHandlesAreCheckedByEveryOperation) {
  std::string name = "PPT1:";
  HANDLE port = nullptr;
  ASSERT_TRUE(table.pfnOpenPort(name.data(), &port));
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(table.pfnSetPortTimeOuts(port, nullptr, 0));
  BYTE byte = 0;
  DWORD count = 9;
  EXPECT_FALSE(table.pfnWritePort(port, &byte, 1, &count));  // no job started
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(table.pfnClosePort(port));

  for (HANDLE bad : {static_cast<HANDLE>(nullptr), port}) {
    SetLastError(0);
    EXPECT_FALSE(table.pfnClosePort(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(table.pfnSetPortTimeOuts(bad, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(table.pfnReadPort(bad, &byte, 1, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(table.pfnEndDocPort(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

// Registry failures are no failure of DeletePort; names that are no port never
// reach the registry.
TEST_F(MonitorTableTest, DeletePortRemovesTheKeyAndIgnoresRegistryFailures) {
  SetPortString("PPT1:", "Command", "x");
  SetPortString("PPT2:\\Inner", "Command", "x");  // a key that cannot be deleted alone
  std::string ppt1 = "PPT1:", ppt2 = "PPT2:", missing = "NONE:", server = "\\\\elsewhere";
  EXPECT_FALSE(table.pfnDeletePort(server.data(), nullptr, ppt1.data()));
  EXPECT_TRUE(PortKeyExists("PPT1:"));
  EXPECT_TRUE(table.pfnDeletePort(nullptr, nullptr, ppt1.data()));
  EXPECT_FALSE(PortKeyExists("PPT1:"));
  EXPECT_TRUE(table.pfnDeletePort(nullptr, nullptr, missing.data()));
  EXPECT_TRUE(table.pfnDeletePort(nullptr, nullptr, ppt2.data()));
  EXPECT_TRUE(PortKeyExists("PPT2:"));
  for (std::string name : {std::string(""), std::string("PPT2:\\Inner"), std::string("../PPT2:"), std::string(64, 'P')}) {
    SetLastError(0);
    EXPECT_FALSE(table.pfnDeletePort(nullptr, nullptr, name.data())) << name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << name;
  }
  EXPECT_TRUE(PortKeyExists("PPT2:\\Inner"));
}

TEST_F(MonitorTableTest, ConfigurePortOnlyReadsAndSaysSo) {
  SetPortString("PPT1:", "Command", "x");
  std::string ppt1 = "PPT1:", missing = "NONE:", server = "\\\\elsewhere";
  EXPECT_FALSE(table.pfnConfigurePort(server.data(), nullptr, ppt1.data()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(table.pfnConfigurePort(nullptr, nullptr, ppt1.data()));
  EXPECT_FALSE(table.pfnConfigurePort(nullptr, nullptr, missing.data()));
  EXPECT_NE(Boxes().find("[Hesk Port Configuration] There is nothing to be configured now!"), std::string::npos);
}

class AddPortTest : public MonitorTableTest {
 protected:
  void SetUp() override {
    MonitorTableTest::SetUp();
    InstallMonitor();  // the names in use come from the spooler
    SetPortString("PPT1:", "Command", "x");
  }
  // The answers of the boxes to come, one a line.
  void Answer(const std::string& lines) {
    testing_support::WriteFile(platform::MachineRoot() + "/msgbox/answers", lines);
  }
  std::string monitor = kMonitorName;
};

// The dialog's input form proposes the first free name; the name typed gets a
// colon and the default configuration.
TEST_F(AddPortTest, TheEnteredNameGetsAColonAndTheDefaultConfiguration) {
  std::string server = "\\\\elsewhere";
  EXPECT_FALSE(table.pfnAddPort(server.data(), nullptr, monitor.data()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  Answer("IDOK LPTX\n");
  ASSERT_TRUE(table.pfnAddPort(nullptr, nullptr, monitor.data()));
  EXPECT_NE(Boxes().find("[Add Hesk Port] Port Name [PPT2:] -> 1 \"LPTX\""), std::string::npos) << Boxes();
  const std::string key = std::string(kMonitorRoot) + "\\Ports\\LPTX:";
  EXPECT_EQ(ReadValueString(HKEY_LOCAL_MACHINE, key, "Description"), "Hesk Port Monitor");
  EXPECT_EQ(ReadValueString(HKEY_LOCAL_MACHINE, key, "Command"), "");
  EXPECT_EQ(ReadValueNumber(HKEY_LOCAL_MACHINE, key, "Delay"), 300u);
  EXPECT_EQ(ReadValueNumber(HKEY_LOCAL_MACHINE, key, "Show"), 2u);
  EXPECT_EQ(ReadValueNumber(HKEY_LOCAL_MACHINE, key, "TempFileUse"), 1u);

  // A name in use: the box says so, OK asks again with a free name, Cancel ends.
  Answer("IDOK ppt1\nIDOK\nIDCANCEL\n");
  EXPECT_FALSE(table.pfnAddPort(nullptr, nullptr, monitor.data()));
  EXPECT_NE(Boxes().find("[Add Hesk Port] Port \"ppt1:\" is already used.  Please select a unique port name"),
            std::string::npos);
  EXPECT_NE(Boxes().find("[Add Hesk Port] Port Name [PPT2:] -> 2"), std::string::npos);
}

TEST_F(AddPortTest, NamesThatAreNoPortAreRefusedAndWriteNothing) {
  for (const std::string& name :
       std::vector<std::string>{"A\\B", "..\\..\\Evil", "a/b", "tab\tname"}) {
    Answer("IDOK " + name + "\n");
    SetLastError(0);
    EXPECT_FALSE(table.pfnAddPort(nullptr, nullptr, monitor.data())) << name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << name;
  }
  std::vector<std::string> ports;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kMonitorRoot) + "\\Ports").c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
  char name[256];
  for (DWORD i = 0, size = sizeof name;
       RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i, size = sizeof name)
    ports.push_back(name);
  RegCloseKey(key);
  EXPECT_EQ(ports, std::vector<std::string>{"PPT1:"});
}

TEST_F(AddPortTest, WithoutAUserTheProposedNameIsTaken) {
  ASSERT_TRUE(table.pfnAddPort(nullptr, nullptr, monitor.data()));
  EXPECT_TRUE(PortKeyExists("PPT2:"));
  EXPECT_NE(Boxes().find("[Add Hesk Port] Port Name [PPT2:] -> 1 \"PPT2:\""), std::string::npos);
  Answer("IDCANCEL\n");
  EXPECT_FALSE(table.pfnAddPort(nullptr, nullptr, monitor.data()));
  EXPECT_FALSE(PortKeyExists("PPT3:"));
}

}  // namespace
