/*
 * Turns a CUPS job's option text into CupsJobSettings. The first name in media, and then in
 * PageSize, that matches a known paper becomes paperSize. Only when none matches does the queue's
 * default media fill defaultPaper. Orientation comes from orientation-requested, or else from
 * landscape.
 */
#include "cups_job_settings.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "cups_road.h"
#include "platform/cups/cups_error.h"
#include "platform/cups/job_options.h"
#include "platform/devmode.h"
#include "platform/gdi_device.h"

namespace {

// Gives 0 for a size that matches no known paper, which callers read as no choice.
win::SHORT KnownPaperCode(const platform::cups::MediaSize& size) {
  const auto paper = platform::cups::KnownPaperOfSize(size);
  return paper ? paper->code : 0;
}

win::SHORT NamedPaper(const std::string& names) {
  for (std::size_t start = 0; start < names.size();) {
    // For "x,y", "x" is tried first (start 0, comma 1), then "y" from start 2; a name with no
    // comma after it runs to the end.
    const std::size_t comma = std::min(names.find(',', start), names.size());
    if (auto size = platform::cups::MediaNamed(names.substr(start, comma - start)))
      if (win::SHORT code = KnownPaperCode(*size)) return code;
    start = comma + 1;
  }
  return 0;
}

win::SHORT QueueDefaultPaper() {
  const char* queue = std::getenv("PRINTER");
  try {
    if (auto size = platform::cups::QueueDefaultMedia(queue != nullptr && *queue ? queue : cups_road::kQueueName))
      return KnownPaperCode(*size);
  } catch (const platform::cups::CupsError&) {
    // Without the scheduler the virtual printer's default paper stays.
  }
  return 0;
}

}  // namespace

CupsJobSettings ReadCupsJobSettings(const std::string& text) {
  const auto options = platform::cups::ParseJobOptions(text);
  auto option = [&options](const char* name) -> std::optional<std::string> {
    auto found = options.find(name);
    return found == options.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  CupsJobSettings settings;
  // PageSize is tried only while media has left paperSize at 0.
  for (const char* name : {"media", "PageSize"})
    if (auto value = option(name); value && settings.paperSize == 0) settings.paperSize = NamedPaper(*value);
  if (settings.paperSize == 0) settings.defaultPaper = QueueDefaultPaper();
  // Only the values 4 and 5 give landscape; any other value means portrait, and landscape is then
  // not read.
  if (auto value = option("orientation-requested"))
    settings.orientation = *value == "4" || *value == "5" ? win::DMORIENT_LANDSCAPE : win::DMORIENT_PORTRAIT;
  else if (auto value = option("landscape"); value && *value != "false")
    settings.orientation = win::DMORIENT_LANDSCAPE;
  return settings;
}
