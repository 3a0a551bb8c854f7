#include "platform/cups/machine_paper.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "connection.h"  // libcups, with its PWG media names

namespace platform::cups {

namespace {

constexpr MediaSize kLetter{2159, 2794};

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The start of a paper file; "" when there is none to read.
std::string ReadPaperFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  std::string text(kMostPaperFileBytes, '\0');
  std::size_t size = 0;
  for (ssize_t n; size < text.size() && (n = ::read(fd, text.data() + size, text.size() - size)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(size);
  return text;
}

// A paper's size by its name: the print service's names, and the paper
// library's own lower-case ones ("a4" and "b5" are ISO sizes, "letter" and
// "legal" North American).
std::optional<MediaSize> PaperOfName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (const std::string& candidate : {name, "iso-" + name, "na-" + name})
    if (auto size = MediaNamed(candidate)) return size;
  return std::nullopt;
}

// The paper of the locale that sets LC_PAPER, when it is not C or POSIX
// (whose paper is nobody's choice).
std::optional<MediaSize> LocalePaper() {
  std::string name = Variable("LC_ALL");
  if (name.empty()) name = Variable("LC_PAPER");
  if (name.empty()) name = Variable("LANG");
  if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return std::nullopt;
  const locale_t locale = ::newlocale(LC_PAPER_MASK, name.c_str(), nullptr);
  if (locale == nullptr) return std::nullopt;
  // glibc hands these two numbers (millimetres) over in the pointer itself.
  const auto millimetres = [&](nl_item item) {
    union {
      const char* string;
      unsigned int number;
    } value{::nl_langinfo_l(item, locale)};
    return static_cast<int>(value.number);
  };
  const int width = millimetres(_NL_PAPER_WIDTH), height = millimetres(_NL_PAPER_HEIGHT);
  ::freelocale(locale);
  if (width <= 0 || height <= 0 || width > 10000 || height > 10000) return std::nullopt;
  // In whole millimetres: Letter is 216 × 279.
  if (const pwg_media_t* standard = pwgMediaForSize(width * 100, height * 100)) return MediaNamed(standard->pwg);
  return MediaSize{width * 10, height * 10};
}

}  // namespace

std::string PaperFileName(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\f\v";
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    const std::string_view word = line.substr(0, line.find_first_of(kBlanks));
    if (word[0] != '#') return std::string(word);
  }
  return {};
}

MediaSize MachinePaper() {
  if (auto size = PaperOfName(Variable("PAPERSIZE"))) return *size;
  const std::string file = Variable("PAPERCONF");
  if (auto size = PaperOfName(PaperFileName(ReadPaperFile(file.empty() ? kSystemPaperFile : file)))) return *size;
  if (auto size = LocalePaper()) return *size;
  return kLetter;
}

}  // namespace platform::cups
