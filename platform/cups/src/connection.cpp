#include "connection.h"

#include <cstring>

#include "platform/errors.h"
#include "platform/print_service_outage.h"

namespace platform::cups {

using namespace win;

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
  // A scheduler that does not answer (frozen, overloaded) keeps no call
  // longer than the wait for it.
  const auto timeout = print_service::AnswerTimeout();
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                       static_cast<int>(timeout.count()), nullptr);
  if (http_ == nullptr)
    throw CupsError(ERROR_NOT_READY, "the print service at " + SchedulerAddress() +
                                         " could not be reached: no connection to it could be made (" + LastIppError() +
                                         ")");
  httpSetTimeout(http_, static_cast<double>(timeout.count()) / 1000, nullptr, nullptr);
}

Connection::~Connection() { httpClose(http_); }

Ipp Connection::Request(ipp_t* request, const char* resource, const std::string& step) const {
  Ipp response(cupsDoRequest(http_, request, resource));
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) throw Failure(step);
  return response;
}

bool Connection::Unanswered() const {
  // libcups says IPP_STATUS_ERROR_INTERNAL both for a broken connection and
  // for a scheduler's answer of that status: the connection tells them apart.
  return httpGetStatus(http_) == HTTP_STATUS_ERROR || ErrorOfStatus(cupsLastError()) == ERROR_NOT_READY;
}

CupsError Connection::Failure(const std::string& step) const {
  if (Unanswered()) {
    const int error = httpError(http_);
    return CupsError(ERROR_NOT_READY, "the print service at " + SchedulerAddress() +
                                          " could not be reached: it did not answer " + step + " (" +
                                          (error != 0 ? std::strerror(error) : LastIppError()) + ")");
  }
  return CupsError(ErrorOfStatus(cupsLastError()), "the print service answered \"" + LastIppError() + "\" to " + step);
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
    case IPP_STATUS_ERROR_NOT_FOUND: return ERROR_NOT_FOUND;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED: return ERROR_ACCESS_DENIED;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_NOT_POSSIBLE: return ERROR_INVALID_PRINTER_STATE;
    // It says that it cannot answer now, or that the request timed out on
    // the way: as if it had not answered.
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
