// How a run of a queue job that rendered apart from the queue ended, as its
// keeper records it for the job's next run, which ends the job so, and the
// text of that record: "uuid JOB-UUID", then "printed", "cancelled" or
// "failed REASON", each on a line. Header-only, so that its fuzz target reads records the same
// way.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "record_value.h"

namespace cups_road {

struct RunEnd {
  std::string uuid;  // the job's job-uuid: its id may be another job's later
  bool printed = false;
  std::string reason;  // why not
  bool cancelled = false;  // not printed, and no reason: the run was cancelled
  bool operator==(const RunEnd&) const = default;
};

// The longest record read; a longer file is no record.
constexpr std::size_t kMostRunEndBytes = 2048;

// Whether an end can be recorded: a uuid, and a reason only when it failed,
// each a plain value that fits.
inline bool Recordable(const RunEnd& end) {
  return !end.uuid.empty() && PlainRecordValue(end.uuid) && PlainRecordValue(end.reason) &&
         end.printed + end.cancelled + !end.reason.empty() == 1 &&
         end.uuid.size() + end.reason.size() + 32 < kMostRunEndBytes;
}

// A reason as a record keeps it: on one line of printable ASCII (anything
// else becomes "?"), without blanks at either end, within the bound.
inline std::string RecordableReason(std::string_view reason) {
  std::string kept;
  for (const char c : reason.substr(0, kMostRunEndBytes / 2))
    kept += c == '\n' || c == '\t' ? ' ' : (c < 0x20 || c > 0x7E) ? '?' : c;
  const std::size_t first = kept.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return kept.substr(first, kept.find_last_not_of(' ') - first + 1);
}

inline std::string RunEndText(const RunEnd& end) {
  const std::string how = end.printed ? "printed" : end.cancelled ? "cancelled" : "failed " + end.reason;
  return "uuid " + end.uuid + "\n" + how + "\n";
}

// The end a record's text names; nullopt for anything that is not exactly a
// recordable end's text.
inline std::optional<RunEnd> ParseRunEnd(std::string_view text) {
  if (text.size() > kMostRunEndBytes || !text.starts_with("uuid ") || !text.ends_with("\n")) return std::nullopt;
  const std::size_t first = text.find('\n');
  RunEnd end;
  end.uuid = text.substr(5, first - 5);
  const std::string_view second = text.substr(first + 1, text.size() - first - 2);
  if (second.find('\n') != std::string_view::npos) return std::nullopt;
  if (second == "printed") {
    end.printed = true;
  } else if (second == "cancelled") {
    end.cancelled = true;
  } else if (second.starts_with("failed ")) {
    end.reason = second.substr(7);
  } else {
    return std::nullopt;
  }
  if (!Recordable(end)) return std::nullopt;
  return end;
}

}  // namespace cups_road
