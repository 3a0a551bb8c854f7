/*
 * Presents a QPlainTextEdit's text as a Delphi-style string list. The text is split on '\n', and
 * every change except appending rebuilds the whole text through SetLines. An empty text cannot
 * show the difference between no lines and one empty line, so oneEmptyLine_ records the second
 * case. SetLines sets that flag; Clear and any later text change clear it.
 */
#include "vcl/memo_lines.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "delphi/format.h"
#include "delphi/platform_exceptions.h"
#include "delphi/resources.h"
#include "vcl/text.h"

namespace vcl {

TMemoLines::TMemoLines(QPlainTextEdit& memo) : memo_(memo) {
  // A person's typing makes the text what it shows.
  QObject::connect(&memo_, &QPlainTextEdit::textChanged, &memo_, [this] { oneEmptyLine_ = false; });
}

std::vector<std::string> TMemoLines::Lines() const {
  const QString text = memo_.toPlainText();
  std::vector<std::string> lines;
  if (text.isEmpty()) {
    // An empty text counts as one line only when the flag says so.
    if (oneEmptyLine_) lines.emplace_back();
    return lines;
  }
  for (const QString& line : text.split(QChar('\n'))) lines.push_back(FromQt(line));
  return lines;
}

void TMemoLines::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  memo_.setPlainText(ToQt(text));
  // This is set after setPlainText, because the textChanged signal that call emits clears the
  // flag.
  oneEmptyLine_ = lines.size() == 1 && lines[0].empty();
}

void TMemoLines::CheckIndex(int index, bool allowEnd) const {
  const int count = Count();
  // allowEnd lets the index equal Count, for inserting at the end. With 3 lines, Insert(3) passes
  // but Get(3) throws.
  if (index < 0 || index > count || (index == count && !allowEnd))
    throw delphi::EListError(delphi::Format(delphi::res::SListIndexError, index));
}

int TMemoLines::Count() const {
  const QString text = memo_.toPlainText();
  if (text.isEmpty()) return oneEmptyLine_ ? 1 : 0;
  // The text "a\nb" holds one newline and so counts as 2 lines.
  return int(text.count(QChar('\n'))) + 1;
}

std::string TMemoLines::Get(int index) const {
  CheckIndex(index, false);
  return FromQt(memo_.document()->findBlockByNumber(index).text());
}

void TMemoLines::Put(int index, const std::string& s) {
  std::vector<std::string> lines = Lines();
  CheckIndex(index, false);
  lines[index] = s;
  SetLines(lines);
}

void TMemoLines::Insert(int index, const std::string& s) {
  CheckIndex(index, true);
  if (index == Count()) {
    Add(s);
    return;
  }
  std::vector<std::string> lines = Lines();
  lines.insert(lines.begin() + index, s);
  SetLines(lines);
}

// Appending is what output windows do line by line: no rebuild of the text,
// and the view follows the new line.
int TMemoLines::Add(const std::string& s) {
  const int index = Count();
  // Appending to an empty memo would lose a lone empty line, or an empty s would stay uncounted.
  // These cases rebuild the text, e.g. {"", s} when one empty line is flagged.
  if (index == 0 || (index == 1 && oneEmptyLine_))
    SetLines(index == 0 ? std::vector<std::string>{s} : std::vector<std::string>{std::string(), s});
  else
    memo_.appendPlainText(ToQt(s));
  // The view scrolls to the bottom so the new line is visible.
  memo_.verticalScrollBar()->setValue(memo_.verticalScrollBar()->maximum());
  return index;
}

void TMemoLines::Delete(int index) {
  std::vector<std::string> lines = Lines();
  CheckIndex(index, false);
  lines.erase(lines.begin() + index);
  SetLines(lines);
}

void TMemoLines::Clear() {
  memo_.clear();
  oneEmptyLine_ = false;
}

std::string TMemoLines::GetTextStr() const {
  std::string text;
  // Every line, including the last, ends in CRLF, so {"a","b"} gives "a\r\nb\r\n".
  for (const std::string& line : Lines()) text += line + "\r\n";
  return text;
}

void TMemoLines::SetTextStr(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line += text[i];
      continue;
    }
    // CRLF, a lone CR and a lone LF each end a line. A final terminator adds no empty line, so
    // "a\n\n" gives {"a", ""}.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) lines.push_back(std::move(line));
  SetLines(lines);
}

}  // namespace vcl
