// libKobbel.so, the printer setup library: installs and removes print
// monitors, ports, printer drivers and printers through the spooler, reads
// and writes the values of a monitor's port keys, and reports the error of
// its last call. Every export but the three error exports sets the last
// error code to 0 when it starts and to the Windows error of the call that
// failed; a BOOL export answers 1 or 0.
#pragma once
#include "platform/types.h"

#define KOBBEL_API __attribute__((visibility("default")))

extern "C" {

KOBBEL_API win::DWORD GetLastErrorCode();
// The system's text for the code, without trailing blanks or line breaks, in
// a buffer of the library's that the next call overwrites.
KOBBEL_API const char* GetErrorMessage(win::DWORD errorCode);
KOBBEL_API win::DWORD GetLastWinErrorCode();

KOBBEL_API win::BOOL IsPrinterMonitorInstalled(const char* monitorName);
// useEnvironment: register the monitor for "Windows 4.0".
KOBBEL_API win::BOOL InstallPrinterMonitor(const char* monitorName, const char* libraryFileName,
                                           win::BOOL useEnvironment);
KOBBEL_API win::BOOL UninstallPrinterMonitor(const char* monitorName);

KOBBEL_API win::BOOL PrinterPortExists(const char* portName);
// The first "<prefix><n>:" (n from 1 to highestNumber) that is shorter than
// the buffer and not a port yet.
KOBBEL_API win::BOOL GetAvailablePrinterPortName(const char* prefix, char* buffer, win::DWORD bufferSize,
                                                 win::DWORD highestNumber);
// Creates the port's key below the monitor's key (no spooler call).
KOBBEL_API win::BOOL InstallPrinterPort(const char* portName, const char* monitorName);
KOBBEL_API win::BOOL UninstallPrinterPort(const char* portName);
KOBBEL_API win::BOOL GetPrinterPortValue(const char* monitorName, const char* portName, const char* valueName,
                                         char* buffer, win::DWORD bufferSize);
// Always a REG_EXPAND_SZ value: the monitor reads numbers written this way as
// absent and keeps its defaults.
KOBBEL_API win::BOOL SetPrinterPortValue(const char* monitorName, const char* portName, const char* valueName,
                                         const char* text);

KOBBEL_API win::BOOL IsPrinterDriverInstalled(const char* driverName);
KOBBEL_API win::BOOL GetPrinterDriverInstallDirectory(char* buffer, win::DWORD bufferSize);
KOBBEL_API win::BOOL InstallPrinterDriver(win::DWORD version, const char* driverName, const char* driverFile,
                                          const char* dataFile, const char* configFile);
// dependentFiles: names separated by ";" (at most 4093 characters).
KOBBEL_API win::BOOL InstallPrinterDriver3(const char* driverName, const char* driverFile, const char* dataFile,
                                           const char* configFile, const char* dependentFiles, const char* helpFile,
                                           win::DWORD version);
KOBBEL_API win::BOOL UninstallPrinterDriver(const char* driverName);
KOBBEL_API win::BOOL InstallPrinterDriver3Ex(const char* driverName, const char* driverFile, const char* dataFile,
                                             const char* configFile, const char* dependentFiles, const char* helpFile,
                                             win::DWORD version, const char* environment, win::BOOL copyNewFiles);
KOBBEL_API win::BOOL UninstallPrinterDriverEx(const char* driverName, win::DWORD version, const char* environment,
                                              win::BOOL deleteFiles);

KOBBEL_API win::BOOL IsKobbeled(const char* printerName);
// A local printer on the port with the driver ("winprint", "RAW", no
// bidirectional support); false with error 0 when the port does not exist.
KOBBEL_API win::BOOL InstallPrinter(const char* printerName, const char* portName, const char* driverName);
KOBBEL_API win::BOOL InteractiveInstallPrinter(const char* printerName, const char* portName, const char* driverName,
                                               win::HWND owner);
KOBBEL_API win::BOOL UninstallPrinter(const char* printerName);

}  // extern "C"
