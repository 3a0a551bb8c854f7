// The page count a PostScript document announces, as a printer driver knows
// it: the spooler counts a raw job's pages only from page calls, and the
// processor books a PDF or image job with the pages the spooler was told of.
#pragma once
#include <string_view>

namespace spool {

// Bytes of the document's start and end that are searched.
constexpr std::size_t kAnnouncementSpan = 64 * 1024;

// The count of a "%%Pages: N" header comment of a "%!PS" document (or of its
// trailer when the header says "(atend)"); 0 when it announces none. `head`
// is the document's start, `tail` its end (at most kAnnouncementSpan bytes of
// each are read); counts above 1000000 are no count.
unsigned AnnouncedPages(std::string_view head, std::string_view tail);

}  // namespace spool
