/*
 * Opens, configures and closes the SQLite handle behind TADOConnection, and runs its transactions
 * and schema queries. Open parses the connection string and makes the data source absolute. It
 * opens the file without the create flag and applies Configure's settings. CheckAccess then
 * refuses the file unless it carries our application id and an access row that verifies the
 * password, and only after that is a writable handle switched to WAL. transactionLevel_ counts
 * BeginTrans nesting: level 1 is a BEGIN, deeper levels are savepoints named levelN.
 */
#include "platform/database/connection.h"

#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "access_row.h"
#include "interrupt_check.h"
#include "platform/database/connection_string.h"
#include "platform/database/database_file.h"
#include "platform/database/errors.h"
#include "platform/errors.h"
#include "platform/last_error_reason.h"
#include "platform/regular_file.h"
#include "platform/sqlite_open.h"
#include "platform/sqlite_wal.h"
#include "statement.h"

namespace ado {
namespace {

bool EqualNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Resolves against the current directory and drops "." and ".." lexically, without following
// links; a path that cannot be made absolute is reported as a missing file.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) throw EDatabaseError("Could not find file '" + path + "'.");
  return absolute.lexically_normal().string();
}

// Runs on each new handle before any statement reads the file. A progress handler calls
// detail::InterruptCheck every kInterruptCheckSteps virtual-machine steps; each flag's resulting
// state goes to a throwaway int.
void Configure(sqlite3* db, int busyTimeoutMs) {
  int ignored = 0;
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &ignored);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, &ignored);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, &ignored);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &ignored);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &ignored);
  detail::SetBusyWait(db, busyTimeoutMs);
  sqlite3_progress_handler(db, detail::kInterruptCheckSteps, &detail::InterruptCheck, nullptr);
}

// SQLite gives its -wal and -shm files the database file's mode when it
// makes them, so a connection that met the file read-only (a file mode, a
// read-only mount) may leave them read-only; SQLite then opens them
// read-only for good and refuses every write. Once the file is writable
// again, its owner gives them the file's mode back.
void RestoreSideFileModes(const std::string& path) {
  struct stat file {};
  // The database file must be writable and its stat must succeed to serve as the source of the
  // mode; otherwise nothing is touched.
  if (::access(path.c_str(), W_OK) != 0 || ::stat(path.c_str(), &file) != 0) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path + suffix;
    struct stat info {};
    // lstat skips a side file that is missing, a link or another non-regular file, or owned by
    // another user, so a link cannot redirect the chmod.
    if (::lstat(side.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    // Only permission bits are copied, e.g. a file of mode 0100640 gives 0640; side files already
    // writable keep their mode.
    if (::access(side.c_str(), W_OK) != 0) ::chmod(side.c_str(), file.st_mode & 0777);
  }
}

// The file must be ours and the password right before anything is written.
void CheckAccess(sqlite3* db, const std::string& path, const std::string& password) {
  // A check that raises with ERROR_FILE_CORRUPT set counts as not ours; any other last error is
  // rethrown as it stands.
  bool ours = false;
  try {
    ours = detail::HasOurApplicationId(db);
  } catch (const EDatabaseError&) {
    // A file that is no database is refused below; one that cannot be read
    // now (a full disk, a lock) fails with its own reason.
    if (win::GetLastError() != win::ERROR_FILE_CORRUPT) throw;
  }
  if (!ours) {
    win::SetLastError(win::ERROR_FILE_CORRUPT);
    throw EDatabaseError("Unrecognized database format '" + path + "'.");
  }
  // ERROR_ACCESS_DENIED lets callers tell a wrong password from a foreign file.
  if (!detail::PasswordMatches(db, password)) {
    win::SetLastError(win::ERROR_ACCESS_DENIED);
    throw EDatabaseError("Not a valid password.");
  }
}

}  // namespace

TADOConnection::TADOConnection() = default;

// Closing rolls back any transaction still open.
TADOConnection::~TADOConnection() { Close(); }

void TADOConnection::SetConnectionString(const std::string& text) {
  if (db_) throw EDatabaseError("Operation is not allowed when the object is open.");
  connectionString_ = text;
}

void TADOConnection::SetMode(TConnectMode mode) {
  if (db_) throw EDatabaseError("Operation is not allowed when the object is open.");
  mode_ = mode;
}

void TADOConnection::SetBusyTimeout(int milliseconds) {
  // Negative values become 0; an open connection gets the new wait at once, a closed one at the
  // next Open.
  busyTimeoutMs_ = std::max(milliseconds, 0);
  if (db_) detail::SetBusyWait(db_, busyTimeoutMs_);
}

bool TADOConnection::Connected() const { return db_ != nullptr; }

void TADOConnection::SetConnected(bool value) { value ? Open() : Close(); }

// Each operation that needs the database goes through here, so on a closed connection it raises
// instead of using a null handle.
sqlite3* TADOConnection::Handle() const {
  if (!db_) throw EDatabaseError("Operation is not allowed when the object is closed.");
  return db_;
}

// Asks the handle, so it is also true when SQLite opened a read-write request read-only.
bool TADOConnection::ReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

void TADOConnection::Open() {
  // A second Open does nothing and does not read the connection string again.
  if (db_) return;
  TConnectionString settings = TConnectionString::Parse(connectionString_);
  // A missing Provider key is accepted; one naming another provider is refused.
  if (settings.Has(kProviderKey) && !EqualNoCase(settings.Value(kProviderKey), kJetProvider))
    throw EDatabaseError("Provider cannot be found. It may not be properly installed.");
  std::string source = settings.Value(kDataSourceKey);
  if (source.empty()) throw EDatabaseError("Could not find file ''.");
  // An absolute path begins with "/", so SQLite never reads it as a "file:" URI.
  std::string path = AbsolutePath(source);

  // Any other Mode value, e.g. "ReadWrite", opens the file writable.
  bool readOnly = mode_ == TConnectMode::cmRead || EqualNoCase(settings.Value(kModeKey), "Read");
  // Repaired before the open, because SQLite decides how to open the side files when it first
  // touches them.
  if (!readOnly) RestoreSideFileModes(path);
  // NOMUTEX drops the handle's own mutex, so one connection must not be used from several threads
  // at once.
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  // Never a FIFO, device or folder: opening one could wait for ever.
  int result = platform::OpenSqliteFile(path, flags, &db);
  // From here each failure closes the handle, including one whose open failed, since SQLite may
  // hand back a handle with an error.
  try {
    if (result != SQLITE_OK) {
      struct stat st {};
      // A non-regular path and a missing file get their own last error; every failure raises the
      // same message.
      if (sqlite3_system_errno(db) == platform::kNotRegularFile)
        win::SetLastError(win::ERROR_FILE_NOT_FOUND);
      else if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        platform::SetLastErrorWithReason(win::ERROR_FILE_NOT_FOUND, platform::MissingFileReason(path));
      throw EDatabaseError("Could not find file '" + path + "'.");
    }
    Configure(db, busyTimeoutMs_);
    CheckAccess(db, path, settings.Value(kPasswordKey));
    // WAL lets readers go on while one process writes.
    if (sqlite3_db_readonly(db, "main") == 0) {
      std::string mode;
      detail::Check(db, platform::SwitchToWal(db, busyTimeoutMs_, mode));
      // In WAL mode NORMAL syncs at checkpoints rather than at each commit.
      detail::ExecuteAll(db, "PRAGMA synchronous=NORMAL");
    }
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  // db_ is set only once every step has passed, so a failed Open leaves the connection closed.
  db_ = db;
  transactionLevel_ = 0;
}

void TADOConnection::Close() {
  if (!db_) return;
  // Rolls back only while SQLite still holds a transaction open.
  if (transactionLevel_ > 0 && !sqlite3_get_autocommit(db_))
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  transactionLevel_ = 0;
  // close_v2 defers the real close until statements still prepared on the handle are finalized.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

int TADOConnection::BeginTrans() {
  sqlite3* db = Handle();
  // A read-only handle uses a plain BEGIN, since it cannot take the write lock IMMEDIATE asks for.
  if (transactionLevel_ == 0)
    detail::ExecuteAll(db, ReadOnly() ? "BEGIN" : "BEGIN IMMEDIATE");
  else
    detail::ExecuteAll(db, "SAVEPOINT level" + std::to_string(transactionLevel_ + 1));
  // Rises only after the statement succeeded, so a failed BEGIN leaves the count as it was.
  return ++transactionLevel_;
}

void TADOConnection::CommitTrans() {
  sqlite3* db = Handle();
  if (transactionLevel_ == 0) throw EDatabaseError("No transaction is active.");
  // The second BeginTrans made "level2", so committing at level 2 releases "level2".
  if (transactionLevel_ == 1)
    detail::ExecuteAll(db, "COMMIT");
  else
    detail::ExecuteAll(db, "RELEASE level" + std::to_string(transactionLevel_));
  // Drops only after COMMIT or RELEASE succeeded; a COMMIT that fails leaves the level so it can
  // be retried or rolled back.
  --transactionLevel_;
}

void TADOConnection::RollbackTrans() {
  sqlite3* db = Handle();
  if (transactionLevel_ == 0) throw EDatabaseError("No transaction is active.");
  // level keeps the level being undone, while transactionLevel_ already names the one that
  // remains.
  int level = transactionLevel_--;
  // SQLite may have rolled the whole transaction back already (a full disk).
  if (sqlite3_get_autocommit(db)) {
    transactionLevel_ = 0;
    return;
  }
  // ROLLBACK TO undoes the savepoint's changes but keeps it open, so RELEASE follows and the outer
  // transaction goes on.
  if (level == 1)
    detail::ExecuteAll(db, "ROLLBACK");
  else
    detail::ExecuteAll(db, "ROLLBACK TO level" + std::to_string(level) + "; RELEASE level" + std::to_string(level));
}

void TADOConnection::GetTableNames(std::vector<std::string>& list, bool systemTables) {
  list.clear();
  // Ordering by the schema's rowid gives the order of creation.
  detail::Statement statement(Handle(), "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY rowid");
  while (statement.Step()) {
    std::string name = statement.Column(0, TFieldType::ftString).AsString();
    // Names beginning with "sqlite_" in any case, and the access table, count as system tables.
    bool system = strncasecmp(name.c_str(), "sqlite_", 7) == 0 || EqualNoCase(name, kAccessTableName);
    if (systemTables || !system) list.push_back(name);
  }
}

void TADOConnection::GetFieldNames(const std::string& tableName, std::vector<std::string>& list) {
  list.clear();
  detail::Statement statement(Handle(), "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
  statement.Bind(1, Variant(tableName));
  while (statement.Step()) list.push_back(statement.Column(0, TFieldType::ftString).AsString());
  if (list.empty()) throw EDatabaseError("no such table: " + tableName);
}

void TADOConnection::GetIndexDefs(const std::string& tableName, TIndexDefs& list) {
  sqlite3* db = Handle();
  list.clear();
  detail::Statement indexes(db, "SELECT name, \"unique\", origin FROM pragma_index_list(?1) ORDER BY seq DESC");
  indexes.Bind(1, Variant(tableName));
  bool hasPrimary = false;
  while (indexes.Step()) {
    TIndexDef def;
    def.Name = indexes.Column(0, TFieldType::ftString).AsString();
    if (indexes.Column(1, TFieldType::ftInteger).AsInteger()) def.Options |= ixUnique;
    // Origin "pk" marks the index SQLite made for a PRIMARY KEY constraint.
    if (indexes.Column(2, TFieldType::ftString).AsString() == "pk") def.Options |= ixPrimary;
    hasPrimary = hasPrimary || (def.Options & ixPrimary);
    // WHERE key leaves out the row id entry that index_xinfo lists after the key columns.
    detail::Statement columns(db, "SELECT name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key ORDER BY seqno");
    columns.Bind(1, Variant(def.Name));
    bool descending = true;
    while (columns.Step()) {
      if (!def.Fields.empty()) def.Fields += ';';
      def.Fields += columns.Column(0, TFieldType::ftString).AsString();
      descending = descending && columns.Column(1, TFieldType::ftInteger).AsInteger();
    }
    // Descending only when every key column is, e.g. (a DESC, b) is not.
    if (!def.Fields.empty() && descending) def.Options |= ixDescending;
    list.push_back(std::move(def));
  }
  if (hasPrimary) return;
  // An INTEGER PRIMARY KEY is the row id itself and has no index of its own.
  std::string keyFields;
  detail::Statement key(db, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
  key.Bind(1, Variant(tableName));
  while (key.Step()) keyFields += (keyFields.empty() ? "" : ";") + key.Column(0, TFieldType::ftString).AsString();
  // Ordering by pk keeps the key's column order; e.g. "id INTEGER PRIMARY KEY" yields "PrimaryKey"
  // with Fields "id", inserted first.
  if (!keyFields.empty()) list.insert(list.begin(), TIndexDef{"PrimaryKey", keyFields, ixPrimary | ixUnique});
}

int TADOConnection::Execute(const std::string& sql) {
  sqlite3* db = Handle();
  detail::ExecuteAll(db, sql);
  // Counts only the last INSERT, UPDATE or DELETE run; a trailing statement of another kind leaves
  // the earlier count.
  return sqlite3_changes(db);
}

// Each quote is doubled, e.g. a"b becomes "a""b".
std::string QuoteIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += c;
  }
  return quoted + "\"";
}

}  // namespace ado
