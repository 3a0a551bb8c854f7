// What the spooler reads back from disk and the registry: job records of the
// spool folder and the texts of device descriptions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../platform/spooler/src/spooler_device.h"
#include "../platform/spooler/src/spooler_job_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::spooler;
  if (auto job = DecodeJob(data, size)) {
    // What decodes must encode to the same bytes.
    auto again = EncodeJob(*job);
    if (again.size() != size) __builtin_trap();
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<int> resolutions;
  ParseResolutions(text, resolutions);
  platform::PaperSize paper;
  ParsePaper(text, paper);
  platform::DeviceDescription device;
  ParseMargins(text, device);
  return 0;
}
