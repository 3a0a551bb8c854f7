// The record of a print service job's hand-over: which job of which target
// printer carries the document that a job of the virtual printer's queue
// printed, how far it went, and whether a cancel came. One small text file
// per incoming job, each line "name value":
//
//   Tovik Sparlo hand-over 1
//   printer Office
//   job 17
//   uuid urn:uuid:2b1f…        (the target job's job-uuid, which it is made
//                               with: known before its id)
//   created 1797290972         (its time-at-creation)
//   stage created|handed-over|released|completed|failed|unknown
//   cancelled
//   reason the printer Office could not print job 17: out of paper
//
// The first line is the format's; "job" is missing until a job was made at
// the target; "cancelled" stands alone; "reason" only with "failed" and
// "unknown". Records written before "uuid" existed have none: their job is
// known by its id alone.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/print_handover.h"

namespace platform::print_service {

// Created: the job exists at the target, held, its document on its way
// (not whole until the next stage). Handed over: held with its whole
// document, not yet released by us. Released: let go by us (a hold on it
// now is its user's), its end not yet known here. Unknown: the print
// service no longer knows the job (another job may have its id now).
enum class HandOverStage { HandedOver, Completed, Failed, Created, Released, Unknown };

struct HandOverRecord {
  std::string printer;  // the target printer (a queue of the print service)
  int job = 0;          // its job; 0 while nothing is handed over
  HandOverStage stage = HandOverStage::HandedOver;
  bool cancelled = false;  // the attempt at work was cancelled
  std::string reason;      // why the handed-over job did not print, or why its end is unknown
  std::string uuid;        // the job's job-uuid; empty in records of before
  long long created = 0;   // its time-at-creation; 0 when not known
};

inline constexpr std::size_t kMostHandOverRecordBytes = 4096;

// The record's text; names and reasons lose control characters and are cut
// so that the whole fits the bound.
std::string FormatHandOverRecord(const HandOverRecord& record);

// nullopt for a text that is not such a record (unknown format, line or
// stage, a number out of range, more than the bound).
std::optional<HandOverRecord> ParseHandOverRecord(std::string_view text);

}  // namespace platform::print_service
