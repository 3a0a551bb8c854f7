// The job settings a CUPS job's options ask for, as the virtual printer's
// job takes them.
#pragma once
#include <string>

#include "platform/types.h"

struct CupsJobSettings {
  win::SHORT paperSize = 0;    // DMPAPER_*; 0: the virtual printer's default
  win::SHORT orientation = 0;  // DMORIENT_*; 0: portrait, the default
};

// Paper from "media" (a PWG, legacy or PPD name, the first of a list that
// names a paper) or "PageSize"; without one, or with one the virtual printer
// does not know, the queue's default paper, which the queue's filters laid
// the pages out on. Orientation from "orientation-requested" (4 and 5 are
// landscape) or "landscape".
CupsJobSettings ReadCupsJobSettings(const std::string& options);
