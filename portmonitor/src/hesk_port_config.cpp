/*
 * Reads and writes a port's configuration as registry values under PortKeyPath of its name in
 * HKEY_LOCAL_MACHINE. The two tables pair each value name with a pointer to its member, so reading
 * and writing walk the same names in the same order. InitPortConfig sets the defaults that reading
 * starts from. Any registry error, thrown as CRuntimeError, turns into false.
 */
#include "hesk_port_config.h"

#include <cstdio>
#include <cstring>

#include "hesk_port_module.h"
#include "platform/registry.h"
#include "support/registry_key.h"
#include "support/runtime_error.h"

using namespace win;

namespace {

// The values in the order they are written.
struct TextValue {
  const char* name;
  // A pointer to a 256-char array member, so sizeof on config.*field gives 256 as the bound for
  // the query.
  char (HeskPortConfig::*field)[256];
};
constexpr TextValue kTexts[] = {
    {"Description", &HeskPortConfig::description},
    {"Command", &HeskPortConfig::command},
    {"Arguments", &HeskPortConfig::arguments},
    {"GUIAppCommand", &HeskPortConfig::guiAppCommand},
    {"GUIAppArguments", &HeskPortConfig::guiAppArguments},
    {"Printer", &HeskPortConfig::printer},
    {"LogFileName", &HeskPortConfig::logFileName},
};

struct NumberValue {
  const char* name;
  DWORD HeskPortConfig::*field;
};
constexpr NumberValue kNumbers[] = {
    {"Output", &HeskPortConfig::output},
    {"Show", &HeskPortConfig::show},
    {"RunAsUser", &HeskPortConfig::runAsUser},
    {"Delay", &HeskPortConfig::delay},
    {"TempFileUse", &HeskPortConfig::tempFileUse},
    {"LogFileUse", &HeskPortConfig::logFileUse},
    {"LogFileDebug", &HeskPortConfig::logFileDebug},
    {"PrintError", &HeskPortConfig::printError},
};

}  // namespace

void InitPortConfig(HeskPortConfig& config) {
  // Zeroing first leaves every field not set below at zero or empty, including the remaining flags
  // and every text but the description.
  std::memset(&config, 0, sizeof config);
  // WritePortConfig refuses a config whose size differs from this value.
  config.size = sizeof config;
  config.output = 0;
  config.show = 2;
  config.runAsUser = 1;
  config.delay = 300;
  config.tempFileUse = 1;
  std::snprintf(config.description, sizeof config.description, "%s", LoadHeskPortString(IDS_MONITOR_NAME, 255).c_str());
}

bool ReadPortConfig(const char* portName, HeskPortConfig& config) {
  InitPortConfig(config);
  // A null name is kept as an empty port name.
  std::snprintf(config.portName, sizeof config.portName, "%s", portName ? portName : "");
  try {
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    key.OpenKeyReadOnly(PortKeyPath(portName).c_str());
    // A missing, mistyped or too long text reads as empty; a number not
    // stored as REG_DWORD keeps its default.
    for (const auto& text : kTexts) key.QueryString(text.name, config.*text.field, sizeof(config.*text.field));
    // Each number's current default is passed to QueryDWORD as the value to keep.
    for (const auto& number : kNumbers) config.*number.field = key.QueryDWORD(number.name, config.*number.field);
    return true;
  } catch (const CRuntimeError&) {
    return false;
  }
}

bool WritePortConfig(const HeskPortConfig& config) {
  if (config.size != sizeof config) return false;
  try {
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    key.CreateKey(PortKeyPath(config.portName).c_str());
    for (const auto& text : kTexts) key.SetString(text.name, config.*text.field);
    for (const auto& number : kNumbers) key.SetDWORD(number.name, config.*number.field);
    key.Flush();
    return true;
  } catch (const CRuntimeError&) {
    return false;
  }
}
