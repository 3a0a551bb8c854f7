// A small reader of rich text: the plain text with its bold and italic runs.
// Tables, pictures, fonts and colours are skipped; malformed input gives
// what could be read, never an error.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

struct RtfRun {
  std::string text;  // UTF-8; paragraphs end with "\n"
  bool bold = false;
  bool italic = false;
};

struct RtfText {
  std::vector<RtfRun> runs;
  std::string PlainText() const;
};

// True for a text that opens as rich text: it begins with "{\rtf1".
bool LooksLikeRtf(std::string_view data);

RtfText ReadRtf(std::string_view data);

}  // namespace vcl
