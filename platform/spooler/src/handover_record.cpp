#include "handover_record.h"

#include <charconv>

namespace platform::print_service {

namespace {

constexpr std::string_view kHeader = "Tovik Sparlo hand-over 1";
constexpr std::size_t kMostTextBytes = 1024;

constexpr std::string_view kStages[] = {"handed-over", "completed", "failed", "created", "released", "unknown"};
constexpr int kStageCount = sizeof kStages / sizeof kStages[0];
constexpr std::size_t kUuidBytes = 9 + 36;  // "urn:uuid:" and the uuid

bool Uuid(std::string_view text) {
  if (text.size() != kUuidBytes || text.substr(0, 9) != "urn:uuid:") return false;
  for (char c : text.substr(9))
    if (!(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// One line's worth of text: no control characters, at most the bound.
std::string LineText(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (line.size() == kMostTextBytes) break;
    line += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  }
  return line;
}

template <class Integer>
bool Number(std::string_view text, Integer& out) {
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && stop == end && out > 0;
}

}  // namespace

std::string FormatHandOverRecord(const HandOverRecord& r) {
  std::string text = std::string(kHeader) + "\n";
  if (!r.printer.empty()) text += "printer " + LineText(r.printer) + "\n";
  if (r.job > 0) text += "job " + std::to_string(r.job) + "\n";
  if (Uuid(r.uuid)) text += "uuid " + r.uuid + "\n";
  if (r.created > 0) text += "created " + std::to_string(r.created) + "\n";
  text += "stage " + std::string(kStages[static_cast<int>(r.stage)]) + "\n";
  if (r.cancelled) text += "cancelled\n";
  if ((r.stage == HandOverStage::Failed || r.stage == HandOverStage::Unknown) && !r.reason.empty())
    text += "reason " + LineText(r.reason) + "\n";
  return text;
}

std::optional<HandOverRecord> ParseHandOverRecord(std::string_view text) {
  if (text.size() > kMostHandOverRecordBytes) return std::nullopt;
  HandOverRecord record;
  bool first = true, staged = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (first) {
      if (line != kHeader) return std::nullopt;
      first = false;
      continue;
    }
    const std::size_t blank = line.find(' ');
    const std::string_view name = line.substr(0, blank);
    const std::string_view value = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    if (name == "printer" && !value.empty()) {
      record.printer = value;
    } else if (name == "job") {
      if (!Number(value, record.job)) return std::nullopt;
    } else if (name == "uuid") {
      if (!Uuid(value)) return std::nullopt;
      record.uuid = value;
    } else if (name == "created") {
      if (!Number(value, record.created)) return std::nullopt;
    } else if (name == "stage") {
      bool known = false;
      for (int i = 0; i < kStageCount && !known; ++i)
        if (value == kStages[i]) record.stage = static_cast<HandOverStage>(i), known = true;
      if (!known) return std::nullopt;
      staged = true;
    } else if (name == "cancelled" && blank == std::string_view::npos) {
      record.cancelled = true;
    } else if (name == "reason") {
      record.reason = value;
    } else {
      return std::nullopt;
    }
  }
  if (first || !staged) return std::nullopt;
  return record;
}

}  // namespace platform::print_service
