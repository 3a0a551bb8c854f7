// What the queue's backend, the keeper of its job's run and the job program
// say to each other over their channels (sockets): single letters, and lines
// (a letter, a text, a newline) for what carries a text. The job program runs
// as the job's user, so whatever comes from it is read with a bound: a line
// longer than kMostWordText is cut there, an unknown letter is dropped.
// Header-only, so that its fuzz target reads words the same way.
#pragma once
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cups_road {

namespace word {
// The job program to the keeper (passed on to the backend): its document
// waits for its port (an earlier job of its user renders), or renders.
constexpr char kWaitsForPort = 'w';
constexpr char kRenders = 'r';
// The job program's word that its job must be cancelled in the queue (its
// backend was killed alone, nothing went to the target: the scheduler would
// count the job completed), a line with why; the keeper cancels it, as
// root may whosever the job is.
constexpr char kCancelInQueue = 'k';
// The job program's end, a line: kEnded, one of the ends below, a reason.
constexpr char kEnded = 'e';
constexpr char kEndPrinted = 'P';
constexpr char kEndFailed = 'F';
constexpr char kEndCancelled = 'C';
constexpr char kEndAgain = 'A';  // to be learnt again by the job's next run
// The keeper to the job program: the queue was let go (the document renders
// apart now), or the backend is gone without letting it go.
constexpr char kQueueLetGo = 'l';
constexpr char kBackendGone = 'b';
// The backend to the keeper: a cancel came (or the scheduler stops), or it
// lets the queue go; a line kWaitTime and the seconds that the machine waits
// for a print service out of reach (PrintServiceWaitTime).
constexpr char kCancel = 'c';
constexpr char kLeave = 'l';
constexpr char kWaitTime = 't';
// The keeper to the backend: it keeps the run apart now, or the run cannot
// be left to it now; a line kExit and the code the job ends with.
constexpr char kLeft = 'L';
constexpr char kStays = 'N';
constexpr char kExit = 'x';
}  // namespace word

// The longest text a line carries; the rest of a longer line is dropped.
constexpr std::size_t kMostWordText = 1024;

struct Word {
  char letter = 0;
  std::string text;  // a line's, without its newline
  bool operator==(const Word&) const = default;
};

// Reads the words of one channel as its bytes come.
class WordReader {
 public:
  // `letters`: the single letters this side hears; `lines`: the letters
  // that begin a line.
  WordReader(std::string_view letters, std::string_view lines) : letters_(letters), lines_(lines) {}

  // The words that `bytes` completes.
  std::vector<Word> Feed(std::string_view bytes) {
    std::vector<Word> words;
    for (const char c : bytes) {
      if (inLine_) {
        if (c == '\n') {
          words.push_back(line_);
          inLine_ = false;
        } else if (line_.text.size() < kMostWordText) {
          line_.text += c;
        }
      } else if (lines_.find(c) != std::string_view::npos) {
        line_ = {c, {}};
        inLine_ = true;
      } else if (letters_.find(c) != std::string_view::npos) {
        words.push_back({c, {}});
      }
    }
    return words;
  }

 private:
  std::string letters_, lines_;
  Word line_;
  bool inLine_ = false;
};

// A line word's bytes: its text stops at the first newline and the bound.
inline std::string LineWord(char letter, std::string_view text) {
  text = text.substr(0, text.find('\n'));
  return std::string(1, letter) + std::string(text.substr(0, kMostWordText)) + "\n";
}

// Says words on a channel; a channel whose other end is gone takes nothing
// (and raises no SIGPIPE).
inline void SendWords(int channel, std::string_view bytes) {
  while (channel >= 0 && !bytes.empty()) {
    const ssize_t n = ::send(channel, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace cups_road
