// TADOConnection: one connection to a desktop database file.
//
// Opening never creates a file and never reads the path as a URI: the path is
// made absolute first. A file opens only when it carries the application id
// of our databases and an access row that the password verifies; anything
// else is refused before the file is changed. Every connection runs with a
// busy timeout (60 s unless set), double-quoted strings off, untrusted schema
// and the defensive flag; a writable one switches the file to WAL with
// synchronous=NORMAL. Transactions on a writable connection begin IMMEDIATE,
// so that writers that read first and write later never interleave; inner
// levels are savepoints.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/database/data_set.h"

struct sqlite3;

namespace ado {

inline constexpr int kDefaultBusyTimeoutMs = 60 * 1000;

enum class TConnectMode { cmUnknown, cmRead, cmWrite, cmReadWrite, cmShareDenyRead, cmShareDenyWrite,
                          cmShareExclusive, cmShareDenyNone };

class TADOConnection {
 public:
  TADOConnection();
  ~TADOConnection();
  TADOConnection(const TADOConnection&) = delete;
  TADOConnection& operator=(const TADOConnection&) = delete;

  // Setting the connection string of an open connection raises EDatabaseError.
  const std::string& ConnectionString() const { return connectionString_; }
  void SetConnectionString(const std::string& text);
  // cmRead opens the file read-only; a "Mode" key of the connection string
  // ("Read") does the same.
  TConnectMode Mode() const { return mode_; }
  void SetMode(TConnectMode mode);
  // Kept for the callers that set them; no dialog is ever shown.
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool value) { loginPrompt_ = value; }
  int ConnectionTimeout() const { return connectionTimeout_; }
  void SetConnectionTimeout(int seconds) { connectionTimeout_ = seconds; }
  // How long a statement waits while another connection holds the lock it
  // needs, in milliseconds; then it fails with "database is locked".
  int BusyTimeout() const { return busyTimeoutMs_; }
  void SetBusyTimeout(int milliseconds);

  bool Connected() const;
  void SetConnected(bool value);
  void Open();
  void Close();
  bool ReadOnly() const;

  // The level reached (1 for the outermost).
  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return transactionLevel_ > 0; }

  // User tables in the order of creation; with systemTables also SQLite's own
  // tables and the access table.
  void GetTableNames(std::vector<std::string>& list, bool systemTables = false);
  void GetFieldNames(const std::string& tableName, std::vector<std::string>& list);
  // The table's indexes, the primary key first; the key of a table whose
  // INTEGER PRIMARY KEY is the row id is listed too, as "PrimaryKey".
  void GetIndexDefs(const std::string& tableName, TIndexDefs& list);
  // Runs statements without parameters; the rows changed by the last one.
  int Execute(const std::string& sql);

  // For the data sets of this module only.
  sqlite3* Handle() const;

 private:
  sqlite3* db_ = nullptr;
  std::string connectionString_;
  TConnectMode mode_ = TConnectMode::cmUnknown;
  bool loginPrompt_ = true;
  int connectionTimeout_ = 15;
  int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
  int transactionLevel_ = 0;
};

// The name of a table or column in SQLite's quotes ("..." with " doubled).
std::string QuoteIdentifier(const std::string& name);

}  // namespace ado
