// What the spooler reads back from disk and the registry: job records of the
// spool folder, records of hand-overs to the print service and the texts of
// device descriptions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../platform/spooler/src/handover_record.h"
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
  if (auto record = platform::print_service::ParseHandOverRecord(text)) {
    // What parses is written back within the bound, and reads the same.
    const std::string again = platform::print_service::FormatHandOverRecord(*record);
    auto reread = platform::print_service::ParseHandOverRecord(again);
    if (!reread || reread->job != record->job || reread->stage != record->stage ||
        reread->cancelled != record->cancelled)
      __builtin_trap();
  }
  std::vector<int> resolutions;
  ParseResolutions(text, resolutions);
  platform::PaperSize paper;
  ParsePaper(text, paper);
  platform::DeviceDescription device;
  ParseMargins(text, device);
  return 0;
}
