/*
 * Fits a document's paper to one the printer offers. Sizes in points become tenths of a millimetre
 * and are turned portrait before comparison. ChoosePaper tries an exact match within 2 mm, then
 * for an ink-only size the smallest paper that holds it, then the paper nearest in size.
 * PaperForDocument chains ReadDocumentPaper, PrinterPapers and ChoosePaper, and marks whether the
 * chosen paper is the document's own.
 */
#include "paper_choice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/spooler.h"

namespace spool {

namespace {

// 20 tenths of a millimetre: 2 mm.
constexpr int kSameSize = 20;  // tenths of a millimetre: the rounding of sizes in points

// 1 point is 254/72 tenths of a millimetre. A4's 595 by 842 points gives 2099 by 2970.
int PointsToTenthsOfMillimetre(double points) { return static_cast<int>(points * 254.0 / 72.0 + 0.5); }

// Both sides must be within 2 mm, inclusive.
bool Matches(int width, int length, const platform::PaperSize& paper) {
  return std::abs(width - paper.width) <= kSameSize && std::abs(length - paper.length) <= kSameSize;
}

}  // namespace

std::optional<platform::PaperSize> ChoosePaper(const DocumentPaper& document,
                                               const std::vector<platform::PaperSize>& papers) {
  if (papers.empty()) return std::nullopt;
  const int a = PointsToTenthsOfMillimetre(document.width), b = PointsToTenthsOfMillimetre(document.height);
  const int width = std::min(a, b), length = std::max(a, b);  // portrait, as papers are listed
  // The first match in the printer's order wins.
  for (const auto& paper : papers)
    if (Matches(width, length, paper)) return paper;
  if (document.inkOnly) {
    const platform::PaperSize* smallest = nullptr;
    // Each side may exceed the paper by up to 2 mm. Areas are compared in double.
    for (const auto& paper : papers)
      if (width <= paper.width + kSameSize && length <= paper.length + kSameSize &&
          (smallest == nullptr || double(paper.width) * paper.length < double(smallest->width) * smallest->length))
        smallest = &paper;
    if (smallest != nullptr) return *smallest;
  }
  // The strict comparison keeps the earlier paper on ties.
  const platform::PaperSize* nearest = &papers.front();
  auto distance = [&](const platform::PaperSize& p) {
    // Squared distance between the two sides, in tenths of a millimetre.
    const double dw = p.width - width, dl = p.length - length;
    return dw * dw + dl * dl;
  };
  for (const auto& paper : papers)
    if (distance(paper) < distance(*nearest)) nearest = &paper;
  return *nearest;
}

std::string ReadDocumentStart(std::FILE* in) {
  std::string start(kDocumentPaperSpan, '\0');
  std::size_t got = 0;
  // Keeps reading until the buffer is full or fread returns nothing, at end of file or on an
  // error.
  for (std::size_t n; got < start.size() && (n = std::fread(start.data() + got, 1, start.size() - got, in)) > 0;)
    got += n;
  start.resize(got);
  return start;
}

std::vector<platform::PaperSize> PrinterPapers(const std::string& printerName) {
  // Without an output buffer, the call returns the number of papers. A count of 0, a failure or
  // more than 1000 gives no papers.
  const int count = win::DeviceCapabilitiesA(printerName.c_str(), nullptr, win::DC_PAPERS, nullptr, nullptr);
  if (count <= 0 || count > 1000) return {};
  std::vector<win::WORD> codes(count);
  std::vector<win::POINT> sizes(count);
  // DC_PAPERNAMES fills 64 characters per name.
  std::vector<char> names(size_t(count) * 64);
  // All three lists must report the same count, or none is used.
  if (win::DeviceCapabilitiesA(printerName.c_str(), nullptr, win::DC_PAPERS, reinterpret_cast<char*>(codes.data()),
                               nullptr) != count ||
      win::DeviceCapabilitiesA(printerName.c_str(), nullptr, win::DC_PAPERSIZE, reinterpret_cast<char*>(sizes.data()),
                               nullptr) != count ||
      win::DeviceCapabilitiesA(printerName.c_str(), nullptr, win::DC_PAPERNAMES, names.data(), nullptr) != count)
    return {};
  std::vector<platform::PaperSize> papers;
  for (int i = 0; i < count; ++i)
    papers.push_back({static_cast<win::SHORT>(codes[i]), std::string(names.data() + i * 64, strnlen(names.data() + i * 64, 64)),
                      sizes[i].x, sizes[i].y});
  return papers;
}

std::optional<PaperFromDocument> PaperForDocument(std::string_view head, const std::string& printerName) {
  const std::optional<DocumentPaper> document = ReadDocumentPaper(head);
  if (!document) return std::nullopt;
  const std::optional<platform::PaperSize> paper = ChoosePaper(*document, PrinterPapers(printerName));
  if (!paper) return std::nullopt;
  const int a = PointsToTenthsOfMillimetre(document->width), b = PointsToTenthsOfMillimetre(document->height);
  // Recomputed with Matches. This is true only when ChoosePaper's first, exact pass found the
  // paper, because the later passes run only when no paper matched.
  return PaperFromDocument{*paper, Matches(std::min(a, b), std::max(a, b), *paper)};
}

}  // namespace spool
