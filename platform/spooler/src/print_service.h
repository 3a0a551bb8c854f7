// The system's print service (CUPS) as the spooler sees it: its printers
// beside the registry's, their devices, and documents printed on them. The
// print service's module is loaded on the first call; when it cannot be
// loaded or its scheduler cannot be reached, the print service lists no
// printers, and the process says so once on standard error.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/cups/bridge.h"
#include "platform/cups/destinations.h"
#include "platform/cups/jobs.h"

namespace platform::print_service {

using cups::Destination;

// Every printer of the print service (none when it cannot be reached).
std::vector<Destination> Printers();
// The printer of a name (case-insensitive); nullopt when there is none.
// Throws SpoolerError when the print service cannot be asked
// (ERROR_NOT_READY: out of reach; a process that prints for one of its jobs
// waits for it first, as it does for the list) or refuses the look.
std::optional<Destination> Printer(const std::string& name);
// Its device, waited for while the print service is out of reach for a
// while; throws SpoolerError when it cannot be learnt.
DeviceDescription Device(const std::string& name);
// Prints the PDF document in `fd` and follows the job to its end; false with
// the last error set (ERROR_PRINT_CANCELLED for a cancelled job) and the
// reason in `why` (and on standard error) unless it completed. A process
// that prints for an incoming job hands the document over
// (print_handover.h).
bool PrintPdf(const cups::JobSettings& settings, int fd, std::string& why);

// The print service's module; null (said once) when it cannot be loaded.
const cups::Bridge* LoadedBridge();
// The hand-over of the document for the incoming job `key`.
bool HandOverPdf(const std::string& key, const cups::JobSettings& settings, int fd, std::string& why);

}  // namespace platform::print_service
