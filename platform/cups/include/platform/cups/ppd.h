// The printer description (PPD) of a generic PostScript printer: the papers,
// printable areas, resolutions and colour of a device description, so that
// the print service's filters hand the queue's device PostScript pages.
#pragma once
#include <string>
#include <utility>

#include "platform/gdi_device.h"

namespace platform::cups {

// Whose paper the pages that a queue's filters hand on lie on.
enum class PagePaper {
  // The job's media, else the queue's default paper: the filters lay every
  // page out on it (a PDF page of another size is scaled to fit).
  Queue,
  // Each page's own, as the document gives it: the queue's papers put no
  // page size into the PostScript, and PDF goes to PostScript page by page
  // at its own size (with kDocumentPaperJobDefault), the document's paper in
  // its comments. Whoever takes the queue's jobs chooses the paper: the
  // job's media, else the document's own.
  Document,
};

// The default of the queue's jobs that a PagePaper::Document description
// needs: PDF goes to PostScript by Poppler's renderer, which names each
// page's size ("%%DocumentMedia:"); Ghostscript's names none.
inline const std::pair<std::string, std::string> kDocumentPaperJobDefault{"pdftops-renderer", "pdftops"};

// modelName: printable ASCII without quotes (what print dialogs show as the
// driver). The device's first paper and first resolution are the defaults;
// each paper's keyword is its name up to a note in brackets, without blanks.
// Throws std::invalid_argument for a model name or a device it cannot describe.
std::string PostScriptPpd(const std::string& modelName, const DeviceDescription& device,
                          PagePaper pages = PagePaper::Queue);

}  // namespace platform::cups
