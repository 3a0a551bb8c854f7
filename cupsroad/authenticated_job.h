// A CUPS job whose user the scheduler authenticated, as the queue's backend
// remembers it for the job's later runs (authenticated_jobs.h), and the text
// of its record: five lines, "job ID", "uuid JOB-UUID", "created
// TIME-AT-CREATION", "user NAME" and "uid UID" (empty: the user had no
// account). Header-only, so that its fuzz target reads records the same way.
#pragma once
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "record_value.h"

namespace cups_road {

struct AuthenticatedJob {
  int id = 0;
  std::string uuid;     // job-uuid: a client may choose it, so it never stands alone
  std::string created;  // time-at-creation, which the scheduler sets
  std::string user;     // the name the scheduler authenticated
  std::string uid;      // the uid of the user's account then; empty when there was none
  bool operator==(const AuthenticatedJob&) const = default;
};

// The longest record read; a longer file is no record.
constexpr std::size_t kMostAuthenticatedJobBytes = 2048;

namespace authenticated_job_detail {

constexpr const char* kKeys[] = {"job", "uuid", "created", "user", "uid"};

// A number as it is written: digits, without a leading zero.
inline bool Digits(std::string_view text) {
  return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos &&
         (text[0] != '0' || text.size() == 1);
}

}  // namespace authenticated_job_detail

// Whether a job can be recorded: a job id, a uuid, a creation time and a
// user, each a plain value, and a uid of digits or none.
inline bool Recordable(const AuthenticatedJob& job) {
  using namespace authenticated_job_detail;
  return job.id > 0 && !job.uuid.empty() && Digits(job.created) && !job.user.empty() && PlainRecordValue(job.uuid) &&
         PlainRecordValue(job.user) && (job.uid.empty() || Digits(job.uid)) &&
         job.uuid.size() + job.user.size() + 64 < kMostAuthenticatedJobBytes;
}

// The record's text of a recordable job.
inline std::string AuthenticatedJobText(const AuthenticatedJob& job) {
  return "job " + std::to_string(job.id) + "\nuuid " + job.uuid + "\ncreated " + job.created + "\nuser " + job.user +
         "\nuid " + job.uid + "\n";
}

// The job a record's text names; nullopt for anything that is not exactly a
// recordable job's text.
inline std::optional<AuthenticatedJob> ParseAuthenticatedJob(std::string_view text) {
  using namespace authenticated_job_detail;
  if (text.size() > kMostAuthenticatedJobBytes) return std::nullopt;
  std::string_view values[5];
  for (int i = 0; i < 5; ++i) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const std::string_view key = kKeys[i];
    if (line.substr(0, key.size()) != key || line.size() <= key.size() || line[key.size()] != ' ') return std::nullopt;
    values[i] = line.substr(key.size() + 1);
  }
  if (!text.empty() || !Digits(values[0])) return std::nullopt;
  AuthenticatedJob job;
  long id = 0;
  std::from_chars(values[0].data(), values[0].data() + values[0].size(), id);
  if (id > 0x7FFFFFFF) return std::nullopt;
  job.id = static_cast<int>(id);
  job.uuid = values[1];
  job.created = values[2];
  job.user = values[3];
  job.uid = values[4];
  if (!Recordable(job)) return std::nullopt;
  return job;
}

}  // namespace cups_road
