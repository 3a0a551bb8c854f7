// The job settings a CUPS job's options ask for, as the virtual printer's
// job takes them.
#pragma once
#include <string>

#include "platform/types.h"

struct CupsJobSettings {
  win::SHORT paperSize = 0;     // DMPAPER_*; 0: the document's own paper
  win::SHORT defaultPaper = 0;  // DMPAPER_* for a document that names none; 0: the virtual printer's default
  win::SHORT orientation = 0;   // DMORIENT_*; 0: portrait, the default
};

// Paper from "media" (a PWG, legacy or PPD name, the first of a list that
// names a paper) or "PageSize". Without one, or with one the virtual printer
// does not know, the job takes the paper the document names (the queue's
// filters keep each page's own size), and the queue's default paper when
// the document names none. Orientation from "orientation-requested" (4 and 5
// are landscape) or "landscape".
CupsJobSettings ReadCupsJobSettings(const std::string& options);
