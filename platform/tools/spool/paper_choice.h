// Which of a printer's papers a document goes on: the document's own paper
// when the printer has it, else the printer's nearest.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document_paper.h"
#include "platform/gdi_device.h"

namespace spool {

// A paper of the printer's whose size matches the document's (either way up,
// within 2 mm); else, for a bounding box, the smallest paper that holds it;
// else the paper nearest in size (the first on ties). nullopt without papers.
std::optional<platform::PaperSize> ChoosePaper(const DocumentPaper& document,
                                               const std::vector<platform::PaperSize>& papers);

// The papers the printer offers (its device's capabilities); none when it
// cannot be asked.
std::vector<platform::PaperSize> PrinterPapers(const std::string& printerName);

// The start of a document, as much of it as the paper is read from (less
// when the document is shorter or cannot be read further).
std::string ReadDocumentStart(std::FILE* in);

struct PaperFromDocument {
  platform::PaperSize paper;
  bool exact = false;  // the printer has the document's own paper
};
// The paper for a document whose start is `head` on the printer; nullopt when
// the document names none (the printer's default then applies).
std::optional<PaperFromDocument> PaperForDocument(std::string_view head, const std::string& printerName);

}  // namespace spool
