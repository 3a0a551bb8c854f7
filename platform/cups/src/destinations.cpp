#include "platform/cups/destinations.h"

#include <strings.h>

#include "destination.h"
#include "platform/errors.h"

namespace platform::cups {

using namespace win;

namespace {

std::string Option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

// "socket://user:secret@host:9100" gives "socket://host:9100": a device URI
// may carry a password, and printer lists are for everyone's eyes.
std::string WithoutUserInfo(const std::string& uri) {
  const std::size_t authority = uri.find("://");
  if (authority == std::string::npos) return uri;
  const std::size_t start = authority + 3;
  const std::size_t end = std::min(uri.find('/', start), uri.size());
  const std::size_t at = uri.rfind('@', end - 1);
  if (at == std::string::npos || at < start || end == start) return uri;
  return uri.substr(0, start) + uri.substr(at + 1);
}

// Whether the last request of this thread failed (not merely found nothing).
bool LastRequestFailed() {
  const ipp_status_t status = cupsLastError();
  return status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND;
}

// Whether the scheduler has a printer of that name: asked plainly first,
// since cupsGetNamedDest answers null both when it has none and when it
// did not answer (and then looks for the name on the network, on a
// connection of its own that waits minutes for a scheduler that does not
// answer).
bool HasPrinter(const Connection& connection, const std::string& name) {
  ipp_t* request = QueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  Ipp response(cupsDoRequest(connection, request, "/"));
  const ipp_status_t status = cupsLastError();
  if (response != nullptr && status <= IPP_STATUS_OK_EVENTS_COMPLETE) return true;
  if (status == IPP_STATUS_ERROR_NOT_FOUND && !connection.Unanswered()) return false;
  throw connection.Failure("a look at the printer " + name);
}

// The scheduler's printer of that name; null when it has none.
cups_dest_t* NamedDest(const Connection& connection, const std::string& name) {
  if (!HasPrinter(connection, name)) return nullptr;
  cups_dest_t* dest = cupsGetNamedDest(connection, name.c_str(), nullptr);
  if (dest == nullptr && (connection.Unanswered() || LastRequestFailed()))
    throw connection.Failure("a look at the printer " + name);
  return dest;
}

bool IsVirtualPrinterDevice(const std::string& uri) {
  const std::size_t colon = uri.find(':');
  return colon != std::string::npos && uri.compare(0, colon, kVirtualPrinterScheme) == 0 &&
         colon == sizeof(kVirtualPrinterScheme) - 1;
}

}  // namespace

std::optional<Destination> DestinationOf(const cups_dest_t& dest) {
  // Instances are a user's option sets for a queue, not printers; entries of
  // lpoptions alone name nothing the scheduler has.
  if (dest.instance != nullptr || Option(dest, "printer-uri-supported").empty()) return std::nullopt;
  const std::string device = Option(dest, "device-uri");
  Destination d;
  d.feedsVirtualPrinter = IsVirtualPrinterDevice(device);
  d.name = dest.name;
  d.info = Option(dest, "printer-info");
  d.location = Option(dest, "printer-location");
  d.makeAndModel = Option(dest, "printer-make-and-model");
  d.deviceUri = WithoutUserInfo(device);
  d.isDefault = dest.is_default != 0;
  d.acceptingJobs = Option(dest, "printer-is-accepting-jobs") != "false";
  d.stopped = Option(dest, "printer-state") == "5";
  return d;
}

NamedDestination::NamedDestination(const Connection& connection, const std::string& name)
    : connection_(connection) {
  dest_ = NamedDest(connection, name);
  const std::optional<Destination> destination = dest_ != nullptr ? DestinationOf(*dest_) : std::nullopt;
  if (!destination || destination->feedsVirtualPrinter) {
    if (dest_ != nullptr) cupsFreeDests(1, dest_);
    dest_ = nullptr;
    throw CupsError(ERROR_INVALID_PRINTER_NAME, "the print service has no printer " + name);
  }
}

NamedDestination::~NamedDestination() {
  if (info_ != nullptr) cupsFreeDestInfo(info_);
  cupsFreeDests(1, dest_);
}

cups_dinfo_t* NamedDestination::Info() {
  if (info_ == nullptr) info_ = cupsCopyDestInfo(connection_, dest_);
  if (info_ == nullptr) throw connection_.Failure(std::string("a look at what the printer ") + dest_->name + " supports");
  return info_;
}

std::vector<Destination> ListDestinations() {
  Connection connection;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(connection, &dests);
  if (count == 0 && (connection.Unanswered() || LastRequestFailed())) throw connection.Failure("a list of its printers");
  std::vector<Destination> out;
  for (int i = 0; i < count; ++i)
    if (auto d = DestinationOf(dests[i]); d && !d->feedsVirtualPrinter) out.push_back(*d);
  cupsFreeDests(count, dests);
  return out;
}

std::optional<Destination> FindDestination(const std::string& name) {
  Connection connection;
  cups_dest_t* dest = NamedDest(connection, name);
  if (dest == nullptr) return std::nullopt;
  std::optional<Destination> d = DestinationOf(*dest);
  cupsFreeDests(1, dest);
  return d;
}

}  // namespace platform::cups
