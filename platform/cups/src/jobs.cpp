// A printed document goes to the scheduler as one PDF job with the settings
// that keep its pixels where they were drawn, and is followed to its end.
#include "platform/cups/jobs.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "destination.h"
#include "platform/cups/out_of_reach.h"
#include "platform/errors.h"
#include "platform/printable_text.h"

namespace platform::cups {

using namespace win;

namespace {

// How often a job's state is asked for: soon after it is sent, then every
// tenth of a second (a small request on a kept connection), so that the
// document's end is known soon after the print service's.
constexpr auto kFirstLook = std::chrono::milliseconds(20);
constexpr auto kLongestWait = std::chrono::milliseconds(100);

class Options {
 public:
  ~Options() { cupsFreeOptions(count_, options_); }
  void Add(const char* name, const std::string& value) { count_ = cupsAddOption(name, value.c_str(), count_, &options_); }
  int count() const { return count_; }
  cups_option_t* get() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

// The media of the paper asked for as the destination names it, else the
// size's own name.
std::string MediaFor(const Connection& connection, NamedDestination& dest, int width, int length) {
  cups_size_t size{};
  if (cupsGetDestMediaBySize(connection, dest.get(), dest.Info(), width * 10, length * 10, CUPS_MEDIA_FLAGS_DEFAULT,
                             &size))
    return size.media;
  char name[128];
  if (pwg_media_t* known = pwgMediaForSize(width * 10, length * 10)) return known->pwg;
  pwgFormatSizeName(name, sizeof name, "custom", nullptr, width * 10, length * 10, nullptr);
  return name;
}

// A job that failed (or was not sent whole) leaves nothing to be printed
// again from the print service's history: whoever printed it still has
// what it printed from.
void PurgeQuietly(const Connection& connection, int id) {
  ipp_t* request = JobRequest(IPP_OP_CANCEL_JOB, id);
  ippAddBoolean(request, IPP_TAG_OPERATION, "purge-job", 1);
  ippDelete(cupsDoRequest(connection, request, "/jobs/"));
}

std::string Text(ipp_t* response, const char* name) {
  ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
  const char* text = a != nullptr ? ippGetString(a, 0, nullptr) : nullptr;
  return text != nullptr ? text : "";
}

bool HasReason(ipp_t* response, const char* reason) {
  ipp_attribute_t* reasons = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD);
  return reasons != nullptr && ippContainsString(reasons, reason);
}

// How the job ended, or nullopt while it has not.
std::optional<JobOutcome> EndOf(int id, ipp_t* response) {
  JobOutcome outcome;
  outcome.id = id;
  outcome.message = Text(response, "job-printer-state-message");
  if (outcome.message.empty()) outcome.message = Text(response, "job-state-message");
  if (outcome.message.empty()) outcome.message = Text(response, "job-state-reasons");
  switch (static_cast<ipp_jstate_t>(ippGetInteger(ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0))) {
    case IPP_JSTATE_COMPLETED: outcome.end = JobEnd::Completed; return outcome;
    case IPP_JSTATE_CANCELED: outcome.end = JobEnd::Cancelled; return outcome;
    case IPP_JSTATE_ABORTED: outcome.end = JobEnd::Aborted; return outcome;
    case IPP_JSTATE_STOPPED:
      // A failed filter leaves the job stopped for good with this reason;
      // any other stop (a printer out of paper) passes.
      if (!HasReason(response, "job-completed-with-errors")) return std::nullopt;
      outcome.end = JobEnd::Aborted;
      return outcome;
    default: return std::nullopt;
  }
}

// The job's state attributes; throws CupsError (ERROR_NOT_FOUND for a job
// the scheduler does not know).
Ipp JobAttributes(const Connection& connection, int id) {
  ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, id);
  static const char* const wanted[] = {"job-state",       "job-state-message",        "job-state-reasons",
                                       "job-printer-state-message", "job-uuid", "time-at-creation"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 6, nullptr, wanted);
  try {
    return connection.Request(request, "/", "a look at job " + std::to_string(id));
  } catch (const CupsError& e) {
    if (e.Code() == ERROR_NOT_FOUND)
      throw CupsError(ERROR_NOT_FOUND, "the print service does not know job " + std::to_string(id));
    throw;
  }
}

// The printer's state; throws CupsError.
PrinterStatus PrinterAttributes(const Connection& connection, const std::string& name) {
  ipp_t* request = QueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
  static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
  Ipp response = connection.Request(request, "/", "a look at the printer " + name);
  PrinterStatus status;
  status.stopped = ippGetInteger(ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM), 0) ==
                   IPP_PSTATE_STOPPED;
  if (ipp_attribute_t* accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
    status.accepting = ippGetBoolean(accepting, 0) != 0;
  status.message = PrintableText(Text(response.get(), "printer-state-message"), kMostMessageBytes);
  return status;
}

// Why a printer did not take `step` of a job: one gone meanwhile is not
// found, one that refuses jobs says so itself.
CupsError Refused(const Connection& connection, const std::string& printer, const std::string& step) {
  if (connection.Unanswered()) return connection.Failure(step);
  if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
    return CupsError(ERROR_INVALID_PRINTER_NAME, "the print service has no printer " + printer);
  if (cupsLastError() != IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) return connection.Failure(step);
  std::string message;
  try {
    message = PrinterAttributes(connection, printer).message;
  } catch (const CupsError&) {
  }
  return CupsError(ERROR_INVALID_PRINTER_STATE,
                   "the printer " + printer + " does not accept jobs" + (message.empty() ? "" : ": " + message));
}

// Why a printer did not take the document of its job `id`: a job deleted
// there meanwhile (purged, or with its queue) is no refusal.
CupsError DocumentRefused(const Connection& connection, const std::string& printer, int id) {
  if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND && !connection.Unanswered())
    return CupsError(ERROR_NOT_FOUND, "job " + std::to_string(id) + " on " + printer +
                                          " was deleted before its document was whole there");
  return Refused(connection, printer, "the document of job " + std::to_string(id) + " on " + printer);
}

}  // namespace

int SubmitPdf(const JobSettings& s, int fd, bool held, const JobCreated& created) {
  RequestingUser user(s.user);
  // A name the print service would refuse it replaces by "Untitled".
  const std::string title = PrintableText(s.title, kMostJobNameBytes);
  Connection connection;
  NamedDestination dest(connection, s.printer);
  Options options;
  options.Add("copies", std::to_string(s.copies > 0 ? s.copies : 1));
  options.Add("orientation-requested", s.landscape ? "4" : "3");
  // The pages are the paper's own size: nothing is to be fitted or moved.
  options.Add("print-scaling", "none");
  if (held) options.Add("job-hold-until", "indefinite");
  if (!s.uuid.empty()) options.Add("job-uuid", s.uuid);
  if (s.paperWidth > 0 && s.paperLength > 0)
    options.Add("media", MediaFor(connection, dest, s.paperWidth, s.paperLength));
  if (s.dpi > 0) {
    const std::string resolution = std::to_string(s.dpi) + "dpi";
    if (cupsCheckDestSupported(connection, dest.get(), dest.Info(), "printer-resolution", resolution.c_str()))
      options.Add("printer-resolution", resolution);
  }
  int id = 0;
  const ipp_status_t status =
      cupsCreateDestJob(connection, dest.get(), dest.Info(), &id, title.c_str(), options.count(), options.get());
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE || id <= 0) throw Refused(connection, s.printer, "a new job on " + s.printer);
  try {
    if (created) {
      Ipp response = JobAttributes(connection, id);
      JobIdentity identity{id, Text(response.get(), "job-uuid"),
                           ippGetInteger(ippFindAttribute(response.get(), "time-at-creation", IPP_TAG_INTEGER), 0)};
      if (!created(identity)) throw CupsError(ERROR_PRINT_CANCELLED, "job " + std::to_string(id) + " was withdrawn");
    }
    if (cupsStartDestDocument(connection, dest.get(), dest.Info(), id, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1) !=
        HTTP_STATUS_CONTINUE)
      throw DocumentRefused(connection, s.printer, id);
    std::vector<char> block(256 * 1024);
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd, block.data(), block.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const DWORD error = SetLastErrorFromErrno(errno);
        cupsFinishDestDocument(connection, dest.get(), dest.Info());
        throw CupsError(error, "cannot read the printed document: " + std::string(std::strerror(errno)));
      }
      if (n == 0) break;
      if (cupsWriteRequestData(connection, block.data(), static_cast<std::size_t>(n)) != HTTP_STATUS_CONTINUE) {
        // Its answer, if it gave one before it stopped taking the document,
        // says why.
        cupsFinishDestDocument(connection, dest.get(), dest.Info());
        throw DocumentRefused(connection, s.printer, id);
      }
      at += n;
    }
    const ipp_status_t finished = cupsFinishDestDocument(connection, dest.get(), dest.Info());
    if (finished > IPP_STATUS_OK_EVENTS_COMPLETE) throw DocumentRefused(connection, s.printer, id);
  } catch (...) {
    PurgeQuietly(connection, id);
    throw;
  }
  return id;
}

JobOutcome FollowJob(int id) {
  auto wait = kFirstLook;
  std::unique_ptr<Connection> connection;  // kept from one look to the next
  for (;;) {
    // A scheduler out of reach, or one that broke the connection (it
    // restarted), is asked again on a new one.
    Ipp response = WhileOutOfReach([&] {
      try {
        if (!connection) connection = std::make_unique<Connection>();
        return JobAttributes(*connection, id);
      } catch (const CupsError&) {
        connection.reset();
        throw;
      }
    });
    if (auto outcome = EndOf(id, response.get())) {
      if (outcome->end == JobEnd::Aborted) PurgeQuietly(*connection, id);
      return *outcome;
    }
    std::this_thread::sleep_for(wait);
    wait = std::min<std::chrono::milliseconds>(wait * 2, kLongestWait);
  }
}

JobStatus LookAtJob(int id) {
  Connection connection;
  Ipp response = JobAttributes(connection, id);
  JobStatus status;
  status.uuid = Text(response.get(), "job-uuid");
  status.message = Text(response.get(), "job-printer-state-message");
  if (auto outcome = EndOf(id, response.get())) {
    status.stage = JobStage::Ended;
    status.outcome = *outcome;
  } else {
    const int state = ippGetInteger(ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM), 0);
    if (state == IPP_JSTATE_HELD) status.stage = JobStage::Held;
    status.printing = state == IPP_JSTATE_PROCESSING || state == IPP_JSTATE_STOPPED;
  }
  return status;
}

void ReleaseJob(int id, const std::string& user) {
  Connection connection;
  connection.Request(JobRequest(IPP_OP_RELEASE_JOB, id, user), "/jobs/", "the release of job " + std::to_string(id));
}


void CancelJob(int id, const std::string& user) {
  Connection connection;
  connection.Request(JobRequest(IPP_OP_CANCEL_JOB, id, user), "/jobs/", "the cancel of job " + std::to_string(id));
}


std::vector<JobIdentity> OpenJobsAt(const std::string& printer) {
  Connection connection;
  ipp_t* request = QueueRequest(IPP_OP_GET_JOBS, printer);
  ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  static const char* const wanted[] = {"job-id", "job-uuid", "time-at-creation"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
  Ipp response = connection.Request(request, "/", "a list of the jobs at " + printer);
  std::vector<JobIdentity> jobs;
  JobIdentity job;
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a != nullptr; a = ippNextAttribute(response.get())) {
    const char* name = ippGetName(a);
    if (name == nullptr) {  // between two jobs
      if (job.id > 0) jobs.push_back(job);
      job = {};
    } else if (std::strcmp(name, "job-id") == 0) {
      job.id = ippGetInteger(a, 0);
    } else if (std::strcmp(name, "job-uuid") == 0) {
      const char* uuid = ippGetString(a, 0, nullptr);
      job.uuid = uuid != nullptr ? uuid : "";
    } else if (std::strcmp(name, "time-at-creation") == 0) {
      job.created = ippGetInteger(a, 0);
    }
  }
  if (job.id > 0) jobs.push_back(job);
  return jobs;
}


PrinterStatus LookAtPrinter(const std::string& name) {
  Connection connection;
  return PrinterAttributes(connection, name);
}

}  // namespace platform::cups
