#include "announced_pages.h"

#include <optional>

namespace spool {

namespace {

constexpr unsigned kMostPages = 1000000;
constexpr std::string_view kPagesComment = "%%Pages:";

// The lines of `text`, ended by CR, LF or CR LF, in order.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    if (!visit(text.substr(0, end))) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
    if (text.size() > 0 && text.front() == '\n' && text.data()[-1] == '\r') text.remove_prefix(1);
  }
}

// A line the header comments may hold: "%" and a printable character that
// is no blank.
bool IsHeaderComment(std::string_view line) {
  return line.size() >= 2 && line[0] == '%' && line[1] > ' ' && line[1] < 0x7F;
}

// What follows "%%Pages:": a count, "(atend)" (nullopt), or nothing usable (0).
std::optional<unsigned> PagesValue(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  if (value.substr(0, 7) == "(atend)") return std::nullopt;
  unsigned pages = 0;
  std::size_t digits = 0;
  for (; digits < value.size() && value[digits] >= '0' && value[digits] <= '9'; ++digits) {
    pages = pages * 10 + static_cast<unsigned>(value[digits] - '0');
    if (pages > kMostPages) return 0u;
  }
  if (digits == 0 || (digits < value.size() && value[digits] != ' ' && value[digits] != '\t')) return 0u;
  return pages;
}

}  // namespace

unsigned AnnouncedPages(std::string_view head, std::string_view tail) {
  head = head.substr(0, kAnnouncementSpan);
  if (tail.size() > kAnnouncementSpan) tail.remove_prefix(tail.size() - kAnnouncementSpan);
  if (head.substr(0, 4) != "%!PS") return 0;

  // The header comments: from the second line to "%%EndComments" or the
  // first line that is no comment. A comment of a program's own ("%" and a
  // printable character, as the print service's filters write
  // "%RBINumCopies: 1" among them) does not end them.
  std::optional<unsigned> announced = 0u;
  bool firstLine = true;
  ForEachLine(head, [&](std::string_view line) {
    if (firstLine) {
      firstLine = false;
      return true;
    }
    if (!IsHeaderComment(line) || line == "%%EndComments") return false;
    if (line.substr(0, kPagesComment.size()) != kPagesComment) return true;
    announced = PagesValue(line.substr(kPagesComment.size()));
    return false;
  });
  if (announced) return *announced;

  // "(atend)": the trailer's comment, the last in the document.
  unsigned pages = 0;
  ForEachLine(tail, [&](std::string_view line) {
    if (line.substr(0, kPagesComment.size()) == kPagesComment)
      pages = PagesValue(line.substr(kPagesComment.size())).value_or(0u);
    return true;
  });
  return pages;
}

}  // namespace spool
