/*
 * Reads the paper size a PostScript document asks for, in one pass over its lines. The header
 * phase collects %%DocumentMedia entries (with their %%+ continuations) and the first
 * %%BoundingBox. The body phase tracks nesting of prolog, resource and embedded-document sections,
 * counts %%Page: lines, and records the latest %%PageMedia, the first page's %%PageBoundingBox and
 * the last /PageSize outside skipped sections. It stops at the second page, the trailer, or a
 * showpage before any page comment. The collected pieces are then tried in a fixed order of
 * preference.
 */
#include "document_paper.h"

#include <string>
#include <vector>

namespace spool {

namespace {

// Sides must be positive and at most this many points.
constexpr double kLargestSide = 14400;  // points: 200 inches
// Caps the media list; entries beyond 64 are dropped.
constexpr std::size_t kMostMedia = 64;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// A decimal number (sign, digits, a fraction), the whole of one token.
std::optional<double> Number(std::string_view& text) {
  SkipBlanks(text);
  std::size_t at = 0;
  bool negative = false;
  // Only one sign is allowed. The position advances past it.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  double value = 0, scale = 1;
  bool digits = false, fraction = false;
  // A token longer than 24 characters ends the scan with a digit left over, so the check below
  // rejects it.
  for (; at < text.size() && at < 24; ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      digits = true;
      // scale goes 0.1, 0.01, and so on: "2.75" sums to 2 + 0.7 + 0.05.
      if (fraction) value += (c - '0') * (scale /= 10);
      else value = value * 10 + (c - '0');
    } else if (c == '.' && !fraction) {
      fraction = true;
    } else {
      break;
    }
  }
  // The number must end at a blank, ']' or the end of the text. "612 792" gives 612 and leaves "
  // 792", while "12x" fails and consumes nothing.
  if (!digits || (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != ']')) return std::nullopt;
  text.remove_prefix(at);
  return negative ? -value : value;
}

bool IsSide(double v) { return v > 0 && v <= kLargestSide; }

// A DSC text: a word, or a "(...)" string (one level, no escapes needed here).
std::string Text(std::string_view& text) {
  SkipBlanks(text);
  std::size_t end;
  if (!text.empty() && text.front() == '(') {
    end = text.find(')');
    // "(A4 paper) 595" gives "A4 paper". A "(" without a closing ")" takes the rest of the text.
    std::string value(text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return value;
  }
  end = text.find_first_of(" \t");
  std::string value(text.substr(0, end));
  text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  return value;
}

struct Medium {
  std::string name;
  double width, height;
};

// "name width height weight colour type".
std::optional<Medium> MediumEntry(std::string_view text) {
  // "Letter 612 792 0 () ()" gives Letter at 612 by 792. Anything after the height is ignored.
  Medium medium;
  medium.name = Text(text);
  auto width = Number(text), height = Number(text);
  if (medium.name.empty() || !width || !height || !IsSide(*width) || !IsSide(*height)) return std::nullopt;
  medium.width = *width;
  medium.height = *height;
  return medium;
}

// "llx lly urx ury": the ink reaches from the origin to the upper right corner.
std::optional<DocumentPaper> BoundingBox(std::string_view text) {
  auto llx = Number(text), lly = Number(text), urx = Number(text), ury = Number(text);
  if (!llx || !lly || !urx || !ury || *urx <= *llx || *ury <= *lly || !IsSide(*urx) || !IsSide(*ury))
    return std::nullopt;
  // Only the upper right corner counts: "36 36 576 756" gives 576 by 756, measured from the
  // origin.
  return DocumentPaper{*urx, *ury, true};
}

// "/PageSize [w h]" anywhere on a line.
std::optional<DocumentPaper> PageSize(std::string_view line) {
  // Each occurrence is tried in turn, so an unusable one does not hide a later valid one.
  for (std::size_t at; (at = line.find("/PageSize")) != std::string_view::npos;) {
    // 9 is the length of "/PageSize".
    line.remove_prefix(at + 9);
    std::string_view rest = line;
    SkipBlanks(rest);
    if (rest.empty() || rest.front() != '[') continue;
    rest.remove_prefix(1);
    auto width = Number(rest), height = Number(rest);
    SkipBlanks(rest);
    // "<< /PageSize [595 842] >> setpagedevice" gives 595 by 842. A missing ']' or an invalid side
    // rejects that occurrence.
    if (width && height && IsSide(*width) && IsSide(*height) && !rest.empty() && rest.front() == ']')
      return DocumentPaper{*width, *height, false};
  }
  return std::nullopt;
}

// The word must stand alone between blanks, braces, brackets or the line's ends: "myshowpage" does
// not count.
bool HasWord(std::string_view line, std::string_view word) {
  for (std::size_t at = 0; (at = line.find(word, at)) != std::string_view::npos; at += word.size()) {
    auto delimiter = [](char c) { return c == ' ' || c == '\t' || c == '{' || c == '}' || c == '[' || c == ']'; };
    const bool before = at == 0 || delimiter(line[at - 1]);
    const bool after = at + word.size() == line.size() || delimiter(line[at + word.size()]);
    if (before && after) return true;
  }
  return false;
}

}  // namespace

std::optional<DocumentPaper> ReadDocumentPaper(std::string_view head) {
  // Bytes past kDocumentPaperSpan are never looked at.
  head = head.substr(0, kDocumentPaperSpan);
  if (!StartsWith(head, "%!")) return std::nullopt;

  std::vector<Medium> media;
  std::string pageMedia;  // the defaults', then the first page's
  std::optional<DocumentPaper> pageSize, boundingBox, pageBoundingBox;
  bool inHeader = true, lastWasMedia = false, firstLine = true;
  int skipped = 0;  // depth of prolog, resource and embedded-document sections
  int pages = 0;
  bool wrapped = false;  // inside the print service's wrapper of a document without page comments

  while (!head.empty()) {
    std::size_t end = head.find_first_of("\r\n");
    std::string_view line = head.substr(0, end);
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
    // A CR ended the line, so a following LF belongs to the same CR LF ending.
    if (end != std::string_view::npos && !head.empty() && head.front() == '\n' && line.data()[line.size()] == '\r')
      head.remove_prefix(1);
    // The "%!" line itself carries nothing.
    if (firstLine) {
      firstLine = false;
      continue;
    }

    if (inHeader) {
      // A continuation line counts only while it follows %%DocumentMedia or another continuation
      // of it.
      if (StartsWith(line, "%%+") && lastWasMedia) {
        if (auto medium = MediumEntry(line.substr(3)); medium && media.size() < kMostMedia) media.push_back(*medium);
        continue;
      }
      lastWasMedia = false;
      // A line that is not a comment ends the header and falls through, so it is read as body.
      if (line == "%%EndComments" || !StartsWith(line, "%")) {
        inHeader = false;
        if (line == "%%EndComments") continue;
      } else {
        if (StartsWith(line, "%%DocumentMedia:")) {
          lastWasMedia = true;
          if (auto medium = MediumEntry(line.substr(16)); medium && media.size() < kMostMedia)
            media.push_back(*medium);
        } else if (StartsWith(line, "%%BoundingBox:") && !boundingBox) {
          boundingBox = BoundingBox(line.substr(14));
        }
        continue;
      }
    }

    // The print service's filters (pstops) make a document without page
    // comments the one page of a document of theirs: it is the document.
    if (skipped == 0 && line == "%%BeginDocument: nondsc") {
      wrapped = true;
      continue;
    }
    // The end of the wrapped document ends the reading, as its page would end it.
    if (skipped == 0 && wrapped && StartsWith(line, "%%EndDocument")) break;
    // This check comes after the nondsc test, so a nondsc wrapper at depth 0 is not counted as a
    // skipped section.
    if (StartsWith(line, "%%BeginProlog") || StartsWith(line, "%%BeginResource") ||
        StartsWith(line, "%%BeginDocument")) {
      ++skipped;
      continue;
    }
    if (StartsWith(line, "%%EndProlog") || StartsWith(line, "%%EndResource") || StartsWith(line, "%%EndDocument")) {
      // An unmatched end never makes the depth negative.
      if (skipped > 0) --skipped;
      continue;
    }
    if (skipped > 0) continue;
    if (StartsWith(line, "%%Trailer") || StartsWith(line, "%%EOF")) break;
    if (StartsWith(line, "%%Page:")) {
      // The second %%Page: means the first page is over.
      if (++pages > 1) break;
      continue;
    }
    if (StartsWith(line, "%%PageMedia:")) {
      std::string_view rest = line.substr(12);
      pageMedia = Text(rest);
      continue;
    }
    if (StartsWith(line, "%%PageBoundingBox:")) {
      // Only the first page's box counts, and only its first one.
      if (pages == 1 && !pageBoundingBox) pageBoundingBox = BoundingBox(line.substr(18));
      continue;
    }
    if (StartsWith(line, "%")) continue;
    if (auto size = PageSize(line)) pageSize = size;  // the last one before the page is drawn counts
    // A document without page comments ends its first page here.
    if ((pages == 0 || wrapped) && HasWord(line, "showpage")) break;
  }

  // Media decide first. A medium named by %%PageMedia wins, else the first listed. An empty
  // pageMedia matches none, because MediumEntry rejects empty names.
  if (!media.empty()) {
    for (const Medium& medium : media)
      if (medium.name == pageMedia) return DocumentPaper{medium.width, medium.height, false};
    return DocumentPaper{media.front().width, media.front().height, false};
  }
  // Next the last /PageSize, then the first page's box, then the header's box, which may also be
  // nullopt.
  if (pageSize) return pageSize;
  if (pageBoundingBox) return pageBoundingBox;
  return boundingBox;
}

}  // namespace spool
