// The paper this computer prints on when nothing else says, read as the
// print service's own queues read it: by the rules of the paper library
// (libpaper) that its filters and programs share.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/cups/job_options.h"

namespace platform::cups {

// The computer's own paper file.
inline constexpr char kSystemPaperFile[] = "/etc/papersize";
// The most of a paper file that is read: a name is on its first lines.
constexpr std::size_t kMostPaperFileBytes = 4096;

// In this order: the paper PAPERSIZE names; the first word of the file that
// PAPERCONF names, else of kSystemPaperFile (a line whose first word starts
// with "#" is a comment); the paper of the locale's LC_PAPER (as LC_ALL,
// LC_PAPER or LANG set it), unless that locale is C or POSIX; else Letter.
// A name is a paper's name as these files and printer descriptions write
// it ("a4", "letter", "Legal"); one that says no size counts as none.
MediaSize MachinePaper();

// The paper a paper file's text names, or "" when it names none.
std::string PaperFileName(std::string_view text);

}  // namespace platform::cups
