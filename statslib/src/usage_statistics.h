// The work behind PelnorLib's exports; errors are exceptions here.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace statslib {

// How long a statistics call waits for another process that holds the
// database (a long transaction, an upgrade) before it gives up: the job goes
// on without its row rather than wait. The other programs wait 60 s.
inline constexpr int kStatisticsBusyTimeoutMs = 5000;

struct UsageJob {
  std::string UserName;
  std::string PrinterName;
  std::string PrintOutFormat;
  std::int32_t NumOfPages = 0;
  std::int32_t SparSetting = 0;
  std::int32_t IsCheckDocument = 0;
  // When the job printed, as the database writes its own time (local
  // "YYYY-MM-DD HH:MM:SS"); empty: now, the database's default.
  std::string PrintTime;
  // The name of a booking kept until it is written: the database notes it
  // with the row, so that it is never written twice; empty: none.
  std::string BookingKey;
};

// The new job number, or 0 when nothing was written. The whole job (its
// number, the look-ups, the row and its booking's key) is one transaction:
// two processes never get the same number, and a failure leaves no row
// behind. A booking whose key the database holds already is not written
// again: the answer is the number its row got then.
std::int32_t SaveUsageStatistics(const std::string& connectionString, const UsageJob& job);

// The page's eight ink figures in argument order.
using PageInk = std::array<std::int32_t, 8>;
// 0 when the row was inserted, -1 when the insert failed (a second row for
// the same page among them).
std::int32_t SaveUsageDetails(const std::string& connectionString, std::int32_t jobId, std::int32_t pageNo,
                              const PageInk& ink);

}  // namespace statslib
