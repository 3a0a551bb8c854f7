// The papers a job's options name (job_option_text.h reads the options), and
// the paper a queue uses when a job names none.
#pragma once
#include <optional>
#include <string>

#include "platform/cups/job_option_text.h"
#include "platform/gdi_device.h"

namespace platform::cups {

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
