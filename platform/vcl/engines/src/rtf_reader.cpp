#include "vcl/engines/rtf_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/ansi_text.h"

namespace vcl {
namespace {

// Deeper groups share the state of the deepest one kept: the stack stays bounded.
constexpr size_t kMaxDepth = 256;
// Longer control words are cut to their first 32 letters; the rest of the letters are consumed and
// ignored.
constexpr size_t kMaxWord = 32;
// Digits past the tenth are consumed but ignored, so the parameter always fits in long long.
constexpr int kMaxParamDigits = 10;

// Destinations whose text is not part of the document.
constexpr const char* kSkippedDestinations[] = {
    "fonttbl",  "colortbl", "stylesheet", "info",    "pict",       "header",    "footer",   "headerl",
    "headerr",  "headerf",  "footerl",    "footerr", "footerf",    "object",    "themedata", "colorschememapping",
    "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator", "fldinst",
    "filetbl",  "revtbl",   "pntext",     "pntxta",  "pntxtb",     "bkmkstart", "bkmkend",  "nonshppict",
    "footnote", "annotation", "atnid",    "atnauthor", "comment",  "objdata",   "template",  "userprops"};

// Copied onto the stack at each '{', so a group inherits its parent's state and its own changes
// end at its '}'.
struct State {
  bool bold = false;
  bool italic = false;
  bool skip = false;
  int unicodeSkip = 1;  // characters that stand in for each \u
};

class Reader {
 public:
  explicit Reader(std::string_view data) : d_(data) {}

  // The root state is never popped, because CloseGroup ignores braces at depth 0.
  RtfText Run() {
    stack_.push_back(State{});
    while (p_ < d_.size()) {
      const char c = d_[p_++];
      switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\': Control(); break;
        // Line breaks in the source are not text; only \par-like words and an escaped line break
        // emit '\n'.
        case '\r':
        case '\n': break;
        default: Byte(static_cast<unsigned char>(c));
      }
    }
    // Drops the newline that a final \par leaves behind.
    if (!out_.runs.empty() && !out_.runs.back().text.empty() && out_.runs.back().text.back() == '\n')
      out_.runs.back().text.pop_back();
    std::erase_if(out_.runs, [](const RtfRun& r) { return r.text.empty(); });
    return std::move(out_);
  }

 private:
  State& Top() { return stack_.back(); }

  // Past kMaxDepth only depth_ grows, so deeper groups share the top state.
  void OpenGroup() {
    ++depth_;
    if (stack_.size() < kMaxDepth) stack_.push_back(Top());
  }
  void CloseGroup() {
    if (depth_ == 0) return;  // a stray brace
    // Pops only when the matching OpenGroup pushed, which keeps stack_ the size of depth_ + 1
    // below the cap.
    if (depth_ < kMaxDepth) stack_.pop_back();
    --depth_;
  }

  void Emit(char32_t u) {
    if (Top().skip) return;
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (out_.runs.empty() || out_.runs.back().bold != Top().bold || out_.runs.back().italic != Top().italic)
      out_.runs.push_back(RtfRun{{}, Top().bold, Top().italic});
    platform::AppendUtf8(out_.runs.back().text, u);
  }
  void Byte(unsigned char c) { Emit(platform::AnsiCodePoint(c)); }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  void Control() {
    if (p_ >= d_.size()) return;
    const char c = d_[p_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++p_;
      switch (c) {
        case '\\':
        case '{':
        case '}': Byte(static_cast<unsigned char>(c)); break;
        case '\'': {
          // \' needs two hex digits; otherwise nothing is emitted and the following characters are
          // read as ordinary text.
          const int hi = p_ < d_.size() ? HexDigit(d_[p_]) : -1;
          const int lo = p_ + 1 < d_.size() ? HexDigit(d_[p_ + 1]) : -1;
          if (hi >= 0 && lo >= 0) {
            p_ += 2;
            Byte(static_cast<unsigned char>(hi * 16 + lo));
          }
          break;
        }
        case '*': Top().skip = true; break;
        case '~': Emit(0xA0); break;
        case '_': Emit('-'); break;
        case '\r':
        case '\n': Emit('\n'); break;
        default: break;
      }
      return;
    }
    std::string word;
    while (p_ < d_.size() && std::isalpha(static_cast<unsigned char>(d_[p_])) && word.size() < kMaxWord) word += d_[p_++];
    while (p_ < d_.size() && std::isalpha(static_cast<unsigned char>(d_[p_]))) ++p_;  // overlong: cut
    bool hasParam = false, negative = false;
    long long param = 0;
    if (p_ < d_.size() && d_[p_] == '-') negative = true, ++p_;
    int digits = 0;
    while (p_ < d_.size() && std::isdigit(static_cast<unsigned char>(d_[p_]))) {
      if (digits++ < kMaxParamDigits) param = param * 10 + (d_[p_] - '0');
      hasParam = true;
      ++p_;
    }
    if (negative) param = -param;
    // One space after a control word is its delimiter and is consumed.
    if (p_ < d_.size() && d_[p_] == ' ') ++p_;
    Word(word, hasParam, param);
  }

  void Word(const std::string& w, bool hasParam, long long param) {
    // A missing or nonzero parameter switches on: "\b" and "\b1" set bold, while "\b0" clears it.
    const bool on = !hasParam || param != 0;
    if (w == "b") Top().bold = on;
    else if (w == "i") Top().italic = on;
    else if (w == "plain") Top().bold = Top().italic = false;
    else if (w == "par" || w == "line" || w == "sect" || w == "page") Emit('\n');
    else if (w == "tab") Emit('\t');
    else if (w == "emdash") Emit(0x2014);
    else if (w == "endash") Emit(0x2013);
    else if (w == "bullet") Emit(0x2022);
    else if (w == "lquote") Emit(0x2018);
    else if (w == "rquote") Emit(0x2019);
    else if (w == "ldblquote") Emit(0x201C);
    else if (w == "rdblquote") Emit(0x201D);
    else if (w == "uc") Top().unicodeSkip = int(std::clamp<long long>(param, 0, 10));
    else if (w == "u") {
      long long u = param;
      if (u < 0) u += 65536;
      if (u <= 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
      pendingSkip_ = 0;
      Emit(char32_t(u));
      pendingSkip_ = Top().unicodeSkip;
    } else if (w == "bin") {
      // Skips n raw bytes, but never past the end of the data.
      const size_t n = size_t(std::max<long long>(param, 0));
      p_ += std::min(n, d_.size() - p_);
    } else {
      // Unknown words are ignored unless they name a skipped destination.
      for (const char* dest : kSkippedDestinations)
        if (w == dest) Top().skip = true;
    }
  }

  // The view does not own the data, so the data must outlive Run; ReadRtf keeps it alive for the
  // whole call.
  std::string_view d_;
  size_t p_ = 0;
  // Counts all open groups, including those past kMaxDepth.
  size_t depth_ = 0;
  int pendingSkip_ = 0;
  std::vector<State> stack_;
  RtfText out_;
};

}  // namespace

std::string RtfText::PlainText() const {
  std::string text;
  for (const RtfRun& r : runs) text += r.text;
  return text;
}

// Only the first six bytes are compared, so shorter data is never taken for RTF.
bool LooksLikeRtf(std::string_view data) { return data.substr(0, 6) == "{\\rtf1"; }

RtfText ReadRtf(std::string_view data) { return Reader(data).Run(); }

}  // namespace vcl
