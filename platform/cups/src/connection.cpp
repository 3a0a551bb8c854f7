#include "connection.h"

#include "platform/errors.h"

namespace platform::cups {

using namespace win;

namespace {

constexpr int kConnectMilliseconds = 10000;
// A request the scheduler leaves unanswered this long fails.
constexpr double kRequestSeconds = 60.0;

}  // namespace

std::string SchedulerAddress() {
  const char* server = cupsServer();
  if (server == nullptr || *server == '\0') return "localhost:631";
  if (*server == '/') return server;
  return std::string(server) + ":" + std::to_string(ippPort());
}

Connection::Connection() {
  // libcups keeps the scheduler it chose for the thread's life; the
  // environment and the client configuration may name another since.
  cupsSetServer(nullptr);
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMilliseconds,
                       nullptr);
  if (http_ == nullptr) throw CupsError(ERROR_NOT_READY, "the print service at " + SchedulerAddress() + " cannot be reached");
  httpSetTimeout(http_, kRequestSeconds, nullptr, nullptr);
}

Connection::~Connection() { httpClose(http_); }

Ipp Connection::Request(ipp_t* request, const char* resource, const std::string& what) const {
  Ipp response(cupsDoRequest(http_, request, resource));
  const ipp_status_t status = cupsLastError();
  if (response == nullptr || status > IPP_STATUS_OK_EVENTS_COMPLETE)
    throw CupsError(ErrorOfStatus(status), what + ": " + LastIppError());
  return response;
}

std::string QueueUri(const std::string& name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   name.c_str());
  return uri;
}

std::string JobUri(int id) { return "ipp://localhost/jobs/" + std::to_string(id); }

namespace {

ipp_t* Request(ipp_op_t operation, const char* target, const std::string& uri, const std::string& user) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, target, nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               user.empty() ? cupsUser() : user.c_str());
  return request;
}

}  // namespace

ipp_t* QueueRequest(ipp_op_t operation, const std::string& queue, const std::string& user) {
  return Request(operation, "printer-uri", QueueUri(queue), user);
}

ipp_t* JobRequest(ipp_op_t operation, int id, const std::string& user) {
  return Request(operation, "job-uri", JobUri(id), user);
}

DWORD ErrorOfStatus(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND: return ERROR_INVALID_PRINTER_NAME;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED: return ERROR_ACCESS_DENIED;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_NOT_POSSIBLE: return ERROR_INVALID_PRINTER_STATE;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_TIMEOUT: return ERROR_NOT_READY;
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES:
    case IPP_STATUS_ERROR_BAD_REQUEST: return ERROR_NOT_SUPPORTED;
    case IPP_STATUS_ERROR_REQUEST_ENTITY: return ERROR_PRINTQ_FULL;
    default: return ERROR_GEN_FAILURE;
  }
}

std::string LastIppError() {
  const char* text = cupsLastErrorString();
  return text != nullptr && *text != '\0' ? text : ippErrorString(cupsLastError());
}

}  // namespace platform::cups
