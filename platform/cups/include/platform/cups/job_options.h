// The options of a job as the scheduler hands them to a backend
// ("media=A4 landscape title='a b'"), the papers they name, and the paper a
// queue uses when a job names none.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "platform/gdi_device.h"

namespace platform::cups {

// The options by name, as libcups reads them: a name alone is "true", "noNAME"
// is NAME "false"; a later value of a name replaces an earlier one.
std::map<std::string, std::string> ParseJobOptions(const std::string& text);

struct MediaSize {
  int width = 0;   // tenths of a millimetre, portrait
  int length = 0;
  bool operator==(const MediaSize&) const = default;
};

// The size a media name stands for: a PWG self-describing name
// ("iso_a4_210x297mm"), a legacy name ("A4", "na-letter") or a PPD name
// ("Letter"); nullopt for a name that says no size.
std::optional<MediaSize> MediaNamed(const std::string& name);

// The platform's known paper (platform::KnownPapers) of a size, within the
// rounding of sizes given in points; nullopt for another size.
std::optional<PaperSize> KnownPaperOfSize(const MediaSize& size);

// The default media of a queue of the scheduler libcups chooses ("media-default");
// nullopt when the queue states none or does not exist. Throws CupsError when
// the scheduler cannot be reached.
std::optional<MediaSize> QueueDefaultMedia(const std::string& queue);

}  // namespace platform::cups
