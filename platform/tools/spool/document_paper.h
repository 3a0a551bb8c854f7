// The paper a PostScript document asks for, read as a printer driver's
// application would hand it over: from the document's own comments and the
// setup of its first page. The document comes from outside: only its first
// kDocumentPaperSpan bytes are read, and what is not understood is passed over.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace spool {

constexpr std::size_t kDocumentPaperSpan = 256 * 1024;

struct DocumentPaper {
  double width = 0, height = 0;  // points, as the document gives them (either way up)
  bool inkOnly = false;          // a bounding box: the page holds at least this much
};

// In this order: the medium of the first page (%%PageMedia of the defaults or
// the first page, else the first %%DocumentMedia entry); the PageSize of the
// last setpagedevice before the first page ends (prologs and resources are
// passed over); the first
// page's %%PageBoundingBox, else %%BoundingBox (ink only: from the page's
// origin to the box's upper right corner). A document without page comments
// that the print service's filters wrapped ("%%BeginDocument: nondsc") is
// read as the document it is, not as one embedded in a page. Nothing for a document that is
// not PostScript ("%!") or says none of these.
std::optional<DocumentPaper> ReadDocumentPaper(std::string_view head);

}  // namespace spool
