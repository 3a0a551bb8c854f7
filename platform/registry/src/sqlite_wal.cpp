/*
 * Asks SQLite to switch the connection's database to write-ahead logging, retrying while it is
 * busy until timeoutMs has passed; `mode` receives the journal mode SQLite reports, or an empty
 * string when no row came back.
 */
#include "platform/sqlite_wal.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace platform {

int SwitchToWal(sqlite3* db, int timeoutMs, std::string& mode) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The pause doubles from 1 ms and stops growing at 20: 1, 2, 4, 8, 16, 20, 20 ms.
  for (int pause = 1;; pause = std::min(pause * 2, 20)) {
    sqlite3_stmt* stmt = nullptr;
    int result = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
    if (result == SQLITE_OK) result = sqlite3_step(stmt);
    const unsigned char* text = result == SQLITE_ROW ? sqlite3_column_text(stmt, 0) : nullptr;
    mode = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    sqlite3_finalize(stmt);
    if ((result & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
      return result == SQLITE_ROW || result == SQLITE_DONE ? SQLITE_OK : result;
    sqlite3_sleep(pause);
  }
}

}  // namespace platform
