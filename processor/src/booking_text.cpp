/*
 * Writes and reads a job's booking text. FormatBooking writes the header, the escaped texts, the
 * numbers and one page line per record, through "end". The *Line functions give the event lines
 * that are appended later. ParseBooking reads the text back line by line in three parts (header,
 * facts, events). It returns nullopt for a fact that is repeated or missing, for any unknown line,
 * and for events out of order.
 */
#include "booking_text.h"

#include <array>
#include <charconv>

namespace {

constexpr std::string_view kHeader = "Tovik Sparlo booking 1";
// Caps the page lines of one booking on top of the byte limit, so a huge text cannot grow the
// records without end.
constexpr std::size_t kMostRecords = 1000000;
constexpr char kHex[] = "0123456789ABCDEF";

// Each byte at or below a blank, DEL or '%' becomes '%' and two upper-case hex digits: a blank
// gives %20 and '%' gives %25. An escaped text therefore has no blank or line end, and a line
// splits at its first blank. An empty text stays empty and is written as "format " with nothing
// after it.
std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7f || c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Only upper-case digits match what Escaped writes: "%2f" makes the text no booking.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
    if (c != '%') {
      out += static_cast<char>(c);
      continue;
    }
    // A '%' needs two more characters: "ab%2" at the end of a value fails here.
    if (text.size() - i < 3) return std::nullopt;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

template <class Integer>
bool Number(std::string_view text, Integer& out) {
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, out);
  // The whole text must be one number that fits Integer. An empty text, a trailing character
  // ("5x") or an out-of-range value all fail.
  return !text.empty() && ec == std::errc() && stop == end;
}

// This order (original, then actual, for cyan, magenta, yellow and black) is the order of a page
// line's numbers, both when written and when read.
std::array<int32_t*, 8> Fields(PageInkRecord& r) {
  return {&r.OriginalCyan,   &r.ActualCyan,   &r.OriginalMagenta, &r.ActualMagenta,
          &r.OriginalYellow, &r.ActualYellow, &r.OriginalBlack,   &r.ActualBlack};
}

// Eight numbers, one blank between each.
bool Record(std::string_view text, PageInkRecord& r) {
  const auto fields = Fields(r);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t blank = text.find(' ');
    const bool last = i + 1 == fields.size();
    // Every field but the last needs a blank after it, and the last must have none. In "1 2 3 4 5
    // 6 7 8 9" the eighth still has a blank after it and fails. Two blanks in a row leave an empty
    // number, which fails.
    if ((blank == std::string_view::npos) != last || !Number(text.substr(0, blank), *fields[i])) return false;
    text.remove_prefix(last ? text.size() : blank + 1);
  }
  return true;
}

}  // namespace

std::string FormatBooking(const BookingText& b) {
  std::string text = std::string(kHeader) + "\n";
  text += "user " + Escaped(b.user) + "\nprinter " + Escaped(b.printer) + "\nformat " + Escaped(b.format) + "\n";
  text += "pages " + std::to_string(b.pages) + "\nsavings " + std::to_string(b.savings) + "\ncheck " +
          std::to_string(b.check) + "\n";
  // Only a positive time is written, matching the parser, which rejects zero or less.
  if (b.time > 0) text += "time " + std::to_string(b.time) + "\n";
  for (PageInkRecord r : b.records) {
    text += "page";
    for (int32_t* field : Fields(r)) text += " " + std::to_string(*field);
    text += "\n";
  }
  text += "end\n";
  if (b.printed) text += PrintedLine();
  return text;
}

std::string UnknownLine() { return "unknown\n"; }
std::string PrintedLine() { return "printed\n"; }
std::string JobLine(int32_t job) { return "job " + std::to_string(job) + "\n"; }
std::string WroteLine(std::size_t records) { return "wrote " + std::to_string(records) + "\n"; }
std::string BookedLine() { return "booked\n"; }

std::optional<BookingText> ParseBooking(std::string_view text) {
  if (text.size() > kMostBookingBytes) return std::nullopt;
  BookingText b;
  enum class Part { Header, Facts, Events } part = Part::Header;
  // Indices 0–2 are the texts and 3–5 the numbers, matching the loop's i and 3 + i. The time has
  // no flag: a nonzero b.time marks it as seen.
  bool seen[6] = {};  // user, printer, format, pages, savings, check
  while (true) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;  // an unfinished last line is not read
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (part == Part::Header) {
      if (line != kHeader) return std::nullopt;
      part = Part::Facts;
      continue;
    }
    const std::size_t blank = line.find(' ');
    const std::string_view name = line.substr(0, blank);
    const std::string_view value = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    // A "pages" line with no blank gives an empty value, which Number rejects.
    const bool alone = blank == std::string_view::npos;
    if (part == Part::Facts) {
      static constexpr std::string_view kTexts[] = {"user", "printer", "format"};
      static constexpr std::string_view kNumbers[] = {"pages", "savings", "check"};
      std::string* texts[] = {&b.user, &b.printer, &b.format};
      int32_t* numbers[] = {&b.pages, &b.savings, &b.check};
      bool known = false;
      for (int i = 0; i < 3 && !known; ++i) {
        if (name == kTexts[i] && !alone && !seen[i]) {
          auto unescaped = Unescaped(value);
          if (!unescaped) return std::nullopt;
          *texts[i] = *unescaped;
          seen[i] = known = true;
        } else if (name == kNumbers[i] && !seen[3 + i]) {
          if (!Number(value, *numbers[i])) return std::nullopt;
          seen[3 + i] = known = true;
        }
      }
      if (known) continue;
      if (name == "time" && b.time == 0) {
        if (!Number(value, b.time) || b.time <= 0) return std::nullopt;
        continue;
      }
      if (name == "page" && !alone) {
        PageInkRecord r{};
        if (b.records.size() == kMostRecords || !Record(value, r)) return std::nullopt;
        b.records.push_back(r);
        continue;
      }
      // A repeated or unknown fact falls through to here and fails unless the line is "end". "end"
      // also needs all six facts, and check must be 0 or 1.
      if (line != "end") return std::nullopt;
      for (bool was : seen)
        if (!was) return std::nullopt;
      if (b.check != 0 && b.check != 1) return std::nullopt;
      part = Part::Events;
      continue;
    }
    // What happened, in the order it can happen.
    int32_t number = 0;
    // "unknown" comes only before "printed". "job" needs "printed" and comes once. "wrote" needs a
    // job, comes before "booked", never goes down and never exceeds the record count, so "wrote 2"
    // may repeat. "booked" needs a job.
    if (line == "unknown" && !b.unknown && !b.printed) {
      b.unknown = true;
    } else if (line == "printed" && !b.printed) {
      b.printed = true;
    } else if (name == "job" && b.printed && b.job == 0 && Number(value, number) && number > 0) {
      b.job = number;
    } else if (name == "wrote" && b.job != 0 && !b.booked && Number(value, number) && number >= 0 &&
               static_cast<std::size_t>(number) <= b.records.size() && static_cast<std::size_t>(number) >= b.wrote) {
      b.wrote = static_cast<std::size_t>(number);
    } else if (line == "booked" && b.job != 0 && !b.booked) {
      b.booked = true;
    } else {
      return std::nullopt;
    }
  }
  // An empty text, or one that never reached "end", is no booking.
  if (part != Part::Events) return std::nullopt;
  return b;
}
