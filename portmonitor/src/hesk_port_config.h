// One port's configuration (PortConfigurationValues): the key
// HKEY_LOCAL_MACHINE\<registry root>\Ports\<port name> and its in-memory form.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct HeskPortConfig {
  std::uint32_t size;  // the record's own size; WritePortConfig refuses any other
  char portName[64];
  char description[256];
  char command[256];
  char arguments[256];
  char guiAppCommand[256];
  char guiAppArguments[256];
  char printer[256];
  char logFileName[256];
  win::DWORD output;  // 2 stdout not kept, 3 numbered temporary file, 4 extra pipe, else nothing extra
  win::DWORD show;
  win::DWORD runAsUser;
  win::DWORD delay;  // seconds
  win::DWORD tempFileUse;
  win::DWORD logFileUse;
  win::DWORD logFileDebug;
  win::DWORD printError;
};

constexpr win::DWORD kPortOutputNoStdout = 2;
constexpr win::DWORD kPortOutputNumberedTempFile = 3;
constexpr win::DWORD kPortOutputExtraPipe = 4;
constexpr win::DWORD kPortMinimumDelay = 15;

void InitPortConfig(HeskPortConfig& config);
// Defaults first, then whatever the port's key holds in the expected types;
// false when the key cannot be read.
bool ReadPortConfig(const char* portName, HeskPortConfig& config);
// Creates the key when missing and writes all fifteen values; false on any failure.
bool WritePortConfig(const HeskPortConfig& config);
