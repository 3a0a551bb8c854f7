// The reader of the CUPS backend's records of authenticated jobs: whatever it
// accepts is a job it would record, written back to the very same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "authenticated_job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto job = cups_road::ParseAuthenticatedJob(text)) {
    if (!cups_road::Recordable(*job) || cups_road::AuthenticatedJobText(*job) != text) std::abort();
  }
  return 0;
}
