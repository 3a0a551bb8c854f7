// A connection to the scheduler that libcups chooses, and the IPP requests
// the module sends on it.
#pragma once
#include <cups/cups.h>

#include <memory>
#include <string>

#include "platform/cups/cups_error.h"
#include "platform/cups/scheduler.h"

namespace platform::cups {

struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

class Connection {
 public:
  // Throws CupsError(ERROR_NOT_READY) when the scheduler cannot be reached.
  // A request on it waits for the answer for a while
  // (print_service_outage.h), then counts as unanswered.
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  http_t* get() const { return http_; }
  operator http_t*() const { return http_; }

  // Sends a request (its ownership passes) and returns the response; throws
  // Failure(`step`) when it fails.
  Ipp Request(ipp_t* request, const char* resource, const std::string& step) const;

  // Why the last request on this connection failed, by its kind
  // (out_of_reach.h): the scheduler did not answer (ERROR_NOT_READY), or it
  // answered no to `step` ("sending the document of job 7"), in its own
  // words; NOT_FOUND answers are ERROR_NOT_FOUND.
  CupsError Failure(const std::string& step) const;
  // Whether the last request on it went unanswered.
  bool Unanswered() const;

 private:
  http_t* http_ = nullptr;
};

// libcups names the requesting user per thread; a job's user names it for
// the life of this object (empty: the process's user).
class RequestingUser {
 public:
  explicit RequestingUser(const std::string& user) : previous_(cupsUser()) {
    if (!user.empty()) cupsSetUser(user.c_str());
  }
  ~RequestingUser() { cupsSetUser(previous_.c_str()); }
  RequestingUser(const RequestingUser&) = delete;
  RequestingUser& operator=(const RequestingUser&) = delete;

 private:
  std::string previous_;
};

// The scheduler's URI of a queue or a job ("ipp://localhost/printers/NAME").
std::string QueueUri(const std::string& name);
std::string JobUri(int id);

// A request about a queue or one of its jobs, by `user` (empty: the
// thread's requesting user).
ipp_t* QueueRequest(ipp_op_t operation, const std::string& queue, const std::string& user = {});
ipp_t* JobRequest(ipp_op_t operation, int id, const std::string& user = {});

// The Windows error code nearest to the IPP status of an answer.
win::DWORD ErrorOfStatus(ipp_status_t status);

// The text of the last IPP error of this thread.
std::string LastIppError();

}  // namespace platform::cups
