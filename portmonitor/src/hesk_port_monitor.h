// The monitor's table of port operations, in the spooler's slot order. The
// entry points are C++ functions; the library exports InitializeMonitorEx,
// which hands them to the spooler.
#pragma once
#include "platform/winspool.h"

// InitializeMonitorEx: keeps the registry root (refused when null or 260
// characters or longer) and fills the table.
win::BOOL InitializeHeskPortMonitor(win::LPSTR registryRoot, win::LPMONITOR monitor);

// Entry, table and ports.
win::BOOL EnumPorts(win::LPSTR server, win::DWORD level, win::LPBYTE ports, win::DWORD size, win::LPDWORD needed,
                    win::LPDWORD returned);
win::BOOL OpenPort(win::LPSTR portName, win::HANDLE* port);
win::BOOL ClosePort(win::HANDLE port);
win::BOOL AddPort(win::LPSTR server, win::HWND window, win::LPSTR monitorName);
win::BOOL ConfigurePort(win::LPSTR server, win::HWND window, win::LPSTR portName);
win::BOOL DeletePort(win::LPSTR server, win::HWND window, win::LPSTR portName);
win::BOOL SetPortTimeOuts(win::HANDLE port, win::LPCOMMTIMEOUTS timeouts, win::DWORD reserved);
win::BOOL ReadPort(win::HANDLE port, win::LPBYTE buffer, win::DWORD size, win::LPDWORD read);

// Job capture.
win::BOOL StartDocPort(win::HANDLE port, win::LPSTR printerName, win::DWORD jobId, win::DWORD level,
                       win::LPBYTE docInfo);
win::BOOL WritePort(win::HANDLE port, win::LPBYTE buffer, win::DWORD size, win::LPDWORD written);
win::BOOL EndDocPort(win::HANDLE port);
