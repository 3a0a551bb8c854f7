// The print service's destinations (its queues) as printers of this machine:
// what they are called, where they print, and the device each describes.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi_device.h"

namespace platform::cups {

// The scheme of the virtual printer's own backend: the queue that feeds the
// virtual printer is never a destination to print on.
inline constexpr char kVirtualPrinterScheme[] = "tovik-sparlo";

struct Destination {
  std::string name;          // the queue name
  std::string info;          // its description
  std::string location;
  std::string makeAndModel;  // the queue's driver
  std::string deviceUri;     // where the queue sends its jobs, without any user name or password
  bool isDefault = false;
  bool acceptingJobs = true;
  bool stopped = false;
  // Its device is the virtual printer's own backend: the queue that feeds
  // the virtual printer, no printer to print on.
  bool feedsVirtualPrinter = false;
};

// Every destination of the scheduler that libcups chooses (CUPS_SERVER, the
// client configuration, the local socket), in its order, except the virtual
// printer's queue. Throws CupsError when the scheduler cannot be reached.
std::vector<Destination> ListDestinations();

// The destination of a name (case-insensitive), the virtual printer's queue
// too (marked), or nullopt. Throws CupsError when the scheduler cannot be
// reached.
std::optional<Destination> FindDestination(const std::string& name);

// The device a destination describes: its papers (each with its printable
// area), resolutions and colour, the defaults first; a queue that describes
// none of these prints as the generic PDF device does. devMode holds the
// destination's defaults. Throws CupsError (ERROR_INVALID_PRINTER_NAME when
// there is no such destination).
DeviceDescription DestinationDevice(const std::string& name);

}  // namespace platform::cups
