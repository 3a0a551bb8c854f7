// The print spooler with Windows' semantics: printers, drivers, monitors and
// ports live in the registry under HKLM\SYSTEM\CurrentControlSet\Control\Print
// as on Windows; jobs (record and data) live in the spool folder below the
// machine root, so every process sees them. A job runs in the process that
// ends its document (EndDocPrinter, or EndDoc on a printer DC): that process
// loads the monitor of the printer's port and drives the port operations;
// jobs on one port run one at a time.
//
// Calls that hand out records follow the two-call convention: with a buffer
// that is null or too small they fail with ERROR_INSUFFICIENT_BUFFER and set
// `needed`; records lie at the buffer's start, their strings at its end.
// The server name (`name`) of the calls must be null or empty: this machine.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"  // every call reports through the last error
#include "platform/gdi_device.h"
#include "platform/msgbox.h"  // IDOK, DocumentProperties' answer
#include "platform/winspool.h"

namespace win {

// Printers. A printer handle is closed with ClosePrinter.
BOOL OpenPrinterA(LPSTR printerName, HANDLE* printer, PRINTER_DEFAULTSA* defaults);
BOOL ClosePrinter(HANDLE printer);
// Levels 1, 2, 4 and 5.
BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 0 with a PRINTER_CONTROL_* command, level 2 (port, driver, comment,
// location, settings, attributes, priorities, data type, print processor,
// parameters), level 5 (port, attributes).
BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned);
// Level 2: a printer on an existing port (or a folder port, "…/") with an
// installed driver; returns an open handle.
HANDLE AddPrinterA(LPSTR name, DWORD level, LPBYTE info);
// Removes the printer and cancels its jobs.
BOOL DeletePrinter(HANDLE printer);

// The default printer of the current user.
BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size);
BOOL SetDefaultPrinterA(LPCSTR printerName);

// Settings. Mode 0 gives the size of the driver's DEVMODE. DM_OUT_BUFFER
// writes the printer's current settings to `output`; with DM_IN_BUFFER the
// fields that `input` names in its dmFields (and the driver knows) are merged
// first. DM_IN_PROMPT shows nothing and counts as accepted. The printer's
// stored settings never change here. IDOK, or a negative value on failure.
LONG DocumentPropertiesA(HWND window, HANDLE printer, LPSTR deviceName, PDEVMODEA output, PDEVMODEA input,
                         DWORD mode);

// Jobs.
BOOL GetJobA(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 0: only the command. Levels 1 and 2 also set the document and user
// names, the status text and the priority (as Windows, the status bits and
// page counts are the spooler's). JOB_CONTROL_CANCEL and JOB_CONTROL_DELETE
// remove the job; a job that is printing stops before its next block and its
// data leaves the spool folder at once (unless the port's own monitor ends
// it). JOB_CONTROL_RESTART on a job in error makes it queued again (see
// platform::PrintQueuedJob).
BOOL SetJobA(HANDLE printer, DWORD jobId, DWORD level, LPBYTE info, DWORD command);
BOOL EnumJobsA(HANDLE printer, DWORD firstJob, DWORD count, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned);

// Documents sent as raw data: StartDocPrinter makes the job, WritePrinter
// spools its bytes, EndDocPrinter prints it (in this process, waiting for
// the port), AbortPrinter drops it. A job that fails (the port's error, a
// document the port could not end, JOB_STATUS_ERROR set by the port's
// monitor, a job that ran past the job-time limit, "MaxJobTime" of
// HKLM\SOFTWARE\Tovik\Platform in seconds, 3 hours by default, 0 for none,
// or a job a process of which, started by its port, needed more memory than
// the job-memory limit, "MaxJobMemory" beside it in megabytes, 768 by
// default, 0 for none) stays
// queued with status JOB_STATUS_ERROR, its data and the reason as its status
// text (pStatus). A job whose printing process died stays so too, once its
// data was complete; the monitor's verdict on a job reaches the end of the
// job even when its record cannot be written (a full disk).
DWORD StartDocPrinterA(HANDLE printer, DWORD level, LPBYTE docInfo);
BOOL StartPagePrinter(HANDLE printer);
BOOL EndPagePrinter(HANDLE printer);
BOOL WritePrinter(HANDLE printer, LPVOID buffer, DWORD size, LPDWORD written);
BOOL EndDocPrinter(HANDLE printer);
BOOL AbortPrinter(HANDLE printer);

// Drivers. environment null is this machine's, "Windows NT x86"; "Windows
// 4.0" and "Windows x86" are known too.
BOOL AddPrinterDriverA(LPSTR name, DWORD level, LPBYTE info);
BOOL AddPrinterDriverExA(LPSTR name, DWORD level, LPBYTE info, DWORD copyFlags);
BOOL DeletePrinterDriverA(LPSTR name, LPSTR environment, LPSTR driverName);
BOOL DeletePrinterDriverExA(LPSTR name, LPSTR environment, LPSTR driverName, DWORD deleteFlags, DWORD versionFlag);
BOOL EnumPrinterDriversA(LPSTR name, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                         LPDWORD returned);
BOOL GetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL GetPrinterDriverDirectoryA(LPSTR name, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                LPDWORD needed);

// Monitors: level 2 names the monitor's library ("X.dll" is libX.so).
BOOL AddMonitorA(LPSTR name, DWORD level, LPBYTE info);
BOOL DeleteMonitorA(LPSTR name, LPSTR environment, LPSTR monitorName);
BOOL EnumMonitorsA(LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned);

// Ports: every monitor's ports. AddPort, ConfigurePort and DeletePort go to
// the monitor.
// The capabilities of a printer's device, as an application asks for them
// before it lays out a document. DC_PAPERS: the paper codes (WORD each);
// DC_PAPERSIZE: their sizes (POINT each, tenths of a millimetre, portrait);
// DC_PAPERNAMES: their names (64 characters each, zero-padded). With a null
// output the count is returned; -1 (and the last error) for an unknown
// printer or capability. The port and the device mode are not needed here.
constexpr WORD DC_PAPERS = 2;
constexpr WORD DC_PAPERSIZE = 3;
constexpr WORD DC_PAPERNAMES = 16;
int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR output, const DEVMODEA* devMode);

BOOL EnumPortsA(LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned);
BOOL AddPortA(LPSTR name, HWND window, LPSTR monitorName);
BOOL ConfigurePortA(LPSTR name, HWND window, LPSTR portName);
BOOL DeletePortA(LPSTR name, HWND window, LPSTR portName);

}  // namespace win

namespace platform {

// Printer names the spooler takes, as Windows does: 1 to 220 characters, not
// only blanks, with no "\", "," or control character (a newline would break
// every listing of printers).
bool IsPrinterName(std::string_view name);

// Names a port monitor keeps its ports under, each a key of its "Ports" key
// that it lists into 64-byte buffers: 1 to 63 characters, with no "\" (a
// key below another), no "/" and no control character.
constexpr std::size_t kMaxMonitorPortName = 63;
bool IsMonitorPortName(std::string_view name);

// The built-in monitor of folder ports: a port whose name is a folder path
// ending in "/" writes each document into that folder as
// "<job id>-<document>.<pdf|ps|prn>", and into a folder other users may write
// into as "<job id>-<document>-<eight hex digits nobody can foretell>.<...>".
constexpr const char* kLocalPortMonitor = "Local Port";
// The driver of target printers, describing a device as gdi_device.h does.
constexpr const char* kGenericPdfDriver = "Sparlo Generic PDF";

// Installs the generic PDF driver (when missing) and adds a printer on the
// folder port `folder` (created when missing) whose device has `dpi` dots per
// inch and offers `papers` (the first is the default; none: the generic
// driver's four). Throws std::runtime_error with the reason.
void AddTargetPrinter(const std::string& name, const std::string& folder, int dpi = 600,
                      const std::vector<PaperSize>& papers = {});

// A job's record at `level` as GetJobA hands it out, asked for again while
// it grows between the size query and the read (its status text changes
// while it prints); empty when the job cannot be read, with the last error
// saying why (ERROR_INVALID_PARAMETER: there is no such job).
std::vector<win::BYTE> JobRecordOf(win::HANDLE printer, win::DWORD jobId, win::DWORD level);

// The device description stored with a driver (the generic PDF device when
// the driver stores none); false when there is no such driver.
bool ReadDriverDevice(const std::string& driverName, DeviceDescription& device);
// Stores a device description with an installed driver.
void WriteDriverDevice(const std::string& driverName, const DeviceDescription& device);

// Prints a queued job that no process is printing (one restarted with
// JOB_CONTROL_RESTART) in this process, as EndDocPrinter does: TRUE when it
// printed; otherwise FALSE and the last error. A job that fails stays
// queued with JOB_STATUS_ERROR and the reason as its status text (pStatus).
// ERROR_INVALID_PRINTER_STATE when another living process prints it.
win::BOOL PrintQueuedJob(win::DWORD id);

// Whether `printerName` is the system print service's queue that feeds
// this machine's virtual printer (its device is the virtual printer's own
// backend): no printer to print on, and none of the printer list.
bool FeedsVirtualPrinter(const std::string& printerName);

// The spool folder of this process's jobs: <root>/Windows/System32/spool/PRINTERS,
// or in the installation for every user "spool" in the user's profile folder
// (platform/user_profile.h).
std::string SpoolFolder();

}  // namespace platform
