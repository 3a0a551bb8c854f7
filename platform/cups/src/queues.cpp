// Queues are added and removed over IPP, as an administrator of the
// scheduler would with its own tools.
#include "platform/cups/queues.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cctype>

#include "connection.h"
#include "platform/errors.h"

namespace platform::cups {

using namespace win;

namespace {

// A request about one queue, by the scheduler's administrator.
ipp_t* AdministratorRequest(ipp_op_t operation, const std::string& name) {
  // The name is checked before any request is built, so an invalid name throws
  // ERROR_INVALID_PRINTER_NAME before anything is sent.
  if (!ValidQueueName(name)) throw CupsError(ERROR_INVALID_PRINTER_NAME, "\"" + name + "\" cannot be a queue name");
  return QueueRequest(operation, name);
}

}  // namespace

// Accepts 1 to 127 characters, each a letter, digit, '_', '-' or '.'; anything else, including '/'
// or a blank, rejects the name.
bool ValidQueueName(const std::string& name) {
  if (name.empty() || name.size() > 127) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

// Creates the queue, or modifies an existing one of that name. Every attribute of the spec is sent
// each time, so a repeated call brings the queue back in line with the spec.
void AddQueue(const QueueSpec& queue) {
  Connection connection;
  ipp_t* request = AdministratorRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, queue.name);
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, queue.deviceUri.c_str());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, queue.info.c_str());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr, queue.location.c_str());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-error-policy", nullptr, queue.errorPolicy.c_str());
  // An empty operation policy is not sent, and QueueIsAsSpecified skips comparing it in the same
  // case.
  if (!queue.operationPolicy.empty())
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-op-policy", nullptr, queue.operationPolicy.c_str());
  // Each job default goes as "<name>-default", e.g. media with na_letter_8.5x11in becomes
  // media-default.
  for (const auto& [name, value] : queue.jobDefaults)
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, (name + "-default").c_str(), nullptr, value.c_str());
  // Enabled sets both accepting-jobs and the idle state. A disabled queue rejects jobs and is
  // stopped.
  ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-shared", queue.shared ? 1 : 0);
  ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", queue.enabled ? 1 : 0);
  ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                queue.enabled ? IPP_PSTATE_IDLE : IPP_PSTATE_STOPPED);
  // With no printer description, the queue is made raw and no document travels with the request.
  if (queue.ppd.empty()) {
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "ppd-name", nullptr, "raw");
    connection.Request(request, "/admin/", "cannot add the queue " + queue.name);
    return;
  }
  // The printer description travels as the request's document.
  const int ppd = ::memfd_create("queue.ppd", MFD_CLOEXEC);
  // The whole description must be written at once, and the seek back to the start lets the
  // scheduler read it from the first byte. On any failure the descriptor is closed and the request
  // deleted before throwing, since the request has not yet been handed to libcups.
  if (ppd < 0 || ::write(ppd, queue.ppd.data(), queue.ppd.size()) != static_cast<ssize_t>(queue.ppd.size()) ||
      ::lseek(ppd, 0, SEEK_SET) != 0) {
    if (ppd >= 0) ::close(ppd);
    ippDelete(request);
    throw CupsError(ERROR_NOT_ENOUGH_MEMORY, "cannot hold the printer description of " + queue.name);
  }
  // libcups sends the request with the descriptor's contents as its document and frees the
  // request. The -1 means there is no file to receive a reply document.
  Ipp response(cupsDoIORequest(connection, request, "/admin/", ppd, -1));
  ::close(ppd);
  // Statuses above IPP_STATUS_OK_EVENTS_COMPLETE are the failures, since all the successful codes
  // lie at or below it.
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
    throw connection.Failure("adding the queue " + queue.name);
}

// A queue that does not exist is reported as different rather than as an error. The attributes are
// compared first, and the stored description is fetched only when they all match.
bool QueueIsAsSpecified(const QueueSpec& queue) {
  Connection connection;
  ipp_t* request = AdministratorRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue.name);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  Ipp response(cupsDoRequest(connection, request, "/"));
  const ipp_status_t status = cupsLastError();
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return false;
  if (response == nullptr || status > IPP_STATUS_OK_EVENTS_COMPLETE)
    throw CupsError(ErrorOfStatus(status), "cannot ask about the queue " + queue.name + ": " + LastIppError());
  // A missing attribute reads as "", so it matches an empty field of the spec.
  const auto text = [&](const std::string& name) {
    ipp_attribute_t* a = ippFindAttribute(response.get(), name.c_str(), IPP_TAG_ZERO);
    const char* value = a != nullptr ? ippGetString(a, 0, nullptr) : nullptr;
    return std::string(value != nullptr ? value : "");
  };
  // A missing boolean reads as false.
  const auto boolean = [&](const char* name) {
    ipp_attribute_t* a = ippFindAttribute(response.get(), name, IPP_TAG_BOOLEAN);
    return a != nullptr && ippGetBoolean(a, 0) != 0;
  };
  const int state = ippGetInteger(ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM), 0);
  // Only stopped versus not stopped is compared, so an idle or a processing queue both match an
  // enabled spec.
  bool same = text("device-uri") == queue.deviceUri && text("printer-info") == queue.info &&
              text("printer-location") == queue.location && text("printer-error-policy") == queue.errorPolicy &&
              (queue.operationPolicy.empty() || text("printer-op-policy") == queue.operationPolicy) &&
              boolean("printer-is-shared") == queue.shared && boolean("printer-is-accepting-jobs") == queue.enabled &&
              (state == IPP_PSTATE_STOPPED) == !queue.enabled;
  // Only the defaults the spec names are checked, so extra defaults on the scheduler do not count
  // as a difference.
  for (const auto& [name, value] : queue.jobDefaults) same = same && text(name + "-default") == value;
  if (!same) return false;
  // The printer description the scheduler keeps, byte for byte.
  const int kept = ::memfd_create("kept.ppd", MFD_CLOEXEC);
  if (kept < 0) throw CupsError(ERROR_NOT_ENOUGH_MEMORY, "cannot hold the printer description of " + queue.name);
  const http_status_t got = cupsGetFd(connection, ("/printers/" + queue.name + ".ppd").c_str(), kept);
  std::string description;
  if (got == HTTP_STATUS_OK && ::lseek(kept, 0, SEEK_SET) == 0) {
    char block[4096];
    for (ssize_t n; (n = ::read(kept, block, sizeof block)) > 0;) description.append(block, static_cast<std::size_t>(n));
  }
  ::close(kept);
  // A raw queue has no description to fetch, so a not-found answer matches only a spec with an
  // empty description. Any other failed fetch counts as different.
  if (got != HTTP_STATUS_OK) return queue.ppd.empty() && got == HTTP_STATUS_NOT_FOUND;
  return description == queue.ppd;
}

// Only sharing and the operation policy are requested. An unknown queue gives nullopt, and an
// attribute the reply lacks leaves that field of QueueAccess at its default.
std::optional<QueueAccess> QueueAccessOf(const std::string& name) {
  Connection connection;
  ipp_t* request = AdministratorRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
  static const char* const kAttributes[] = {"printer-is-shared", "printer-op-policy"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kAttributes);
  Ipp response(cupsDoRequest(connection, request, "/"));
  const ipp_status_t status = cupsLastError();
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return std::nullopt;
  if (response == nullptr || status > IPP_STATUS_OK_EVENTS_COMPLETE) throw connection.Failure("a look at the queue " + name);
  QueueAccess access;
  if (ipp_attribute_t* shared = ippFindAttribute(response.get(), "printer-is-shared", IPP_TAG_BOOLEAN))
    access.shared = ippGetBoolean(shared, 0) != 0;
  if (ipp_attribute_t* policy = ippFindAttribute(response.get(), "printer-op-policy", IPP_TAG_ZERO))
    if (const char* text = ippGetString(policy, 0, nullptr)) access.operationPolicy = text;
  return access;
}

// Removing a queue that is already gone counts as done, so repeated calls do not throw.
void DeleteQueue(const std::string& name) {
  Connection connection;
  ipp_t* request = AdministratorRequest(IPP_OP_CUPS_DELETE_PRINTER, name);
  Ipp response(cupsDoRequest(connection, request, "/admin/"));
  const ipp_status_t status = cupsLastError();
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return;
  if (response == nullptr || status > IPP_STATUS_OK_EVENTS_COMPLETE) throw connection.Failure("removing the queue " + name);
}

void SetDefaultQueue(const std::string& name) {
  Connection connection;
  ipp_t* request = AdministratorRequest(IPP_OP_CUPS_SET_DEFAULT, name);
  connection.Request(request, "/admin/", "making " + name + " the default printer");
}

}  // namespace platform::cups
