// The record of a print service job's hand-over: which job of which target
// printer carries the document that a job of the virtual printer's queue
// printed, how far it went, and whether a cancel came. One small text file
// per incoming job, each line "name value":
//
//   Tovik Sparlo hand-over 1
//   printer Office
//   job 17
//   stage handed-over|completed|failed
//   cancelled
//   reason the printer Office could not print job 17: out of paper
//
// The first line is the format's; "job" is missing until a document was
// handed over; "cancelled" stands alone; "reason" only with "failed".
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::print_service {

// Handed over: the job exists at the target (held until released), its end
// not yet known here.
enum class HandOverStage { HandedOver, Completed, Failed };

struct HandOverRecord {
  std::string printer;  // the target printer (a queue of the print service)
  int job = 0;          // its job; 0 while nothing is handed over
  HandOverStage stage = HandOverStage::HandedOver;
  bool cancelled = false;  // the attempt at work was cancelled
  std::string reason;      // why the handed-over job did not print
};

inline constexpr std::size_t kMostHandOverRecordBytes = 4096;

// The record's text; names and reasons lose control characters and are cut
// so that the whole fits the bound.
std::string FormatHandOverRecord(const HandOverRecord& record);

// nullopt for a text that is not such a record (unknown format, line or
// stage, a number out of range, more than the bound).
std::optional<HandOverRecord> ParseHandOverRecord(std::string_view text);

}  // namespace platform::print_service
