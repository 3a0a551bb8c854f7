// A job's booking as it waits on the disk for the statistics database: what
// SaveUsageStatistics and SaveUsageDetails are to be given, then what has
// happened to it, one line each, appended as it happens:
//
//   Tovik Sparlo booking 1
//   user alice
//   printer Office%20Laser     (texts: "%", blanks and control bytes as %XX)
//   format
//   pages 3
//   savings 50
//   check 0
//   time 1797296000            (when it was kept: seconds since 1970; a
//                               booking without it is booked as written)
//   page 1 2 3 4 5 6 7 8       (one per page record, in record order)
//   end
//   unknown                    (whether the document printed cannot be
//                               known: said once in the user's log)
//   printed                    (the document printed: the booking is due)
//   job 41                     (SaveUsageStatistics gave this job number)
//   wrote 2                    (page records 1 and 2 are in the database)
//   booked                     (all of it is: files of earlier versions,
//                               which kept a written booking for a while)
//
// A booking without "printed" waits for its document (handed over to a
// printer of the print service) to print. A last line without its line end
// (the writer ended half-way) is not read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "processor/ink_saving.h"

struct BookingText {
  std::string user, printer, format;
  int32_t pages = 0, savings = 0, check = 0;
  int64_t time = 0;  // when the job printed; 0: not known
  std::vector<PageInkRecord> records;
  bool unknown = false;  // whether it printed cannot be known, and this was said
  bool printed = false;
  int32_t job = 0;        // 0 until the job row is written
  std::size_t wrote = 0;  // page records written
  bool booked = false;
};

inline constexpr std::size_t kMostBookingBytes = 64u << 20;

// The fixed part, through "end", and "printed" when the booking is due already.
std::string FormatBooking(const BookingText& booking);
// Lines that record what happened.
std::string UnknownLine();
std::string PrintedLine();
std::string JobLine(int32_t job);
std::string WroteLine(std::size_t records);
std::string BookedLine();

// nullopt for a text that is no booking (unknown format or line, a number
// out of range, a page line that is not eight numbers, events out of order,
// more than the bound).
std::optional<BookingText> ParseBooking(std::string_view text);
