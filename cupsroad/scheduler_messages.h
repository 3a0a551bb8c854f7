// What the backend, its keeper and the job program tell the scheduler: a
// line on standard error with its level, which CUPS shows as the job's
// message and logs. Printable text only, since a reason may quote the job's
// own bytes (its title, a file name).
#pragma once
#include <cstdio>
#include <string>

#include "cups_road.h"
#include "platform/printable_text.h"

namespace cups_road {

// `level`: "ERROR", "WARNING" or "INFO".
inline void Say(const char* level, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", level, platform::PrintableText(message, platform::kMostMessageBytes).c_str());
}

// The job fails with this reason.
inline int Fail(const std::string& message) {
  Say("ERROR", message);
  return kBackendFailed;
}

}  // namespace cups_road
