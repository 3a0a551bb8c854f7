#include "platform/cups/queue_requests.h"

#include <cups/cups.h>

#include <cstring>
#include <memory>

#include "platform/errors.h"
#include "platform/printable_text.h"

namespace platform::cups {

namespace {

struct IppRelease {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Answer = std::unique_ptr<ipp_t, IppRelease>;

class QueueConnection {
 public:
  explicit QueueConnection(std::chrono::milliseconds patience) {
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         static_cast<int>(patience.count()), nullptr);
    if (http_ == nullptr) throw CupsError(win::ERROR_NOT_READY, "the print service cannot be reached");
    httpSetTimeout(http_, static_cast<double>(patience.count()) / 1000, nullptr, nullptr);
  }
  ~QueueConnection() { httpClose(http_); }
  QueueConnection(const QueueConnection&) = delete;
  QueueConnection& operator=(const QueueConnection&) = delete;

  // The answer to `request` (its ownership passes); nullptr for a job or
  // queue it does not know. Throws when it cannot be asked or refuses.
  Answer Ask(ipp_t* request, const char* resource, const std::string& what) {
    Answer response(cupsDoRequest(http_, request, resource));
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) return nullptr;
    if (response == nullptr || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
      const char* said = cupsLastErrorString();
      const std::string why = what + ": " + (said != nullptr && *said != '\0' ? said : ippErrorString(status));
      // No answer at all (a broken or timed-out connection) is no refusal.
      const bool unanswered = response == nullptr && (status == IPP_STATUS_ERROR_INTERNAL ||
                                                      status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
      const bool busy = status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_BUSY ||
                        status == IPP_STATUS_ERROR_TIMEOUT;
      throw CupsError(unanswered || busy ? win::ERROR_NOT_READY : win::ERROR_ACCESS_DENIED, why);
    }
    return response;
  }

 private:
  http_t* http_ = nullptr;
};

ipp_t* QueueJobRequest(ipp_op_t operation, int id) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
               ("ipp://localhost/jobs/" + std::to_string(id)).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return request;
}

constexpr const char* kWanted[] = {"job-id", "job-state", "job-uuid", "job-originating-user-name",
                                   "job-printer-state-message"};

QueueJobState StateOf(int state) {
  switch (state) {
    case IPP_JSTATE_PENDING: return QueueJobState::Waiting;
    case IPP_JSTATE_HELD: return QueueJobState::Held;
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED: return QueueJobState::Printing;
    default: return QueueJobState::Ended;
  }
}

// Fills the job's field that the attribute `a` names.
void Take(QueueJob& job, ipp_attribute_t* a) {
  const char* name = ippGetName(a);
  const auto text = [&] {
    const char* value = ippGetString(a, 0, nullptr);
    return platform::PrintableText(value != nullptr ? value : "", platform::kMostMessageBytes);
  };
  if (std::strcmp(name, "job-id") == 0) job.id = ippGetInteger(a, 0);
  else if (std::strcmp(name, "job-state") == 0) job.state = StateOf(ippGetInteger(a, 0));
  else if (std::strcmp(name, "job-uuid") == 0) job.uuid = text();
  else if (std::strcmp(name, "job-originating-user-name") == 0) job.user = text();
  else if (std::strcmp(name, "job-printer-state-message") == 0) job.message = text();
}

}  // namespace

std::vector<QueueJob> OpenJobsOfQueue(const char* queue, std::chrono::milliseconds patience) {
  QueueConnection connection(patience);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", queue);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, kWanted);
  Answer response = connection.Ask(request, "/", std::string("cannot list the jobs of ") + queue);
  std::vector<QueueJob> jobs;
  if (response == nullptr) return jobs;
  QueueJob job;
  // Each job's attributes end at a separator (no name) or at the end.
  for (ipp_attribute_t* a = ippFirstAttribute(response.get());; a = ippNextAttribute(response.get())) {
    if (a == nullptr || ippGetName(a) == nullptr) {
      if (job.id > 0) jobs.push_back(job);
      if (a == nullptr) return jobs;
      job = {};
      continue;
    }
    Take(job, a);
  }
}

std::optional<QueueJob> LookAtQueueJob(int id, std::chrono::milliseconds patience) {
  QueueConnection connection(patience);
  ipp_t* request = QueueJobRequest(IPP_OP_GET_JOB_ATTRIBUTES, id);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, kWanted);
  Answer response = connection.Ask(request, "/", "cannot look at job " + std::to_string(id));
  if (response == nullptr) return std::nullopt;
  QueueJob job;
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a != nullptr; a = ippNextAttribute(response.get()))
    if (ippGetGroupTag(a) == IPP_TAG_JOB && ippGetName(a) != nullptr) Take(job, a);
  job.id = id;
  return job;
}

void ReleaseQueueJob(int id, std::chrono::milliseconds patience) {
  QueueConnection connection(patience);
  connection.Ask(QueueJobRequest(IPP_OP_RELEASE_JOB, id), "/jobs/", "cannot release job " + std::to_string(id));
}

void CancelQueueJob(int id, const std::string& message, std::chrono::milliseconds patience) {
  QueueConnection connection(patience);
  ipp_t* say = QueueJobRequest(IPP_OP_SET_JOB_ATTRIBUTES, id);
  ippAddString(say, IPP_TAG_JOB, IPP_TAG_TEXT, "job-printer-state-message", nullptr,
               platform::PrintableText(message, platform::kMostMessageBytes).c_str());
  if (connection.Ask(say, "/jobs/", "cannot change the word on job " + std::to_string(id)) == nullptr) return;
  connection.Ask(QueueJobRequest(IPP_OP_CANCEL_JOB, id), "/jobs/", "cannot cancel job " + std::to_string(id));
}

}  // namespace platform::cups
