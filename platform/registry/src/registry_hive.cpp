#include "registry_hive.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/errors.h"
#include "platform/sqlite_open.h"
#include "platform/sqlite_wal.h"
#include "registry_error.h"

namespace platform::registry {

namespace {

// "SPRG" in the file header tells our hives from other SQLite files.
constexpr int kApplicationId = 0x53505247;
constexpr int kSchemaVersion = 1;
// Long enough that writers queueing behind each other never give up.
constexpr int kBusyTimeoutMs = 60000;

constexpr const char* kSchema = R"(
CREATE TABLE keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  written INTEGER NOT NULL);
CREATE UNIQUE INDEX keys_by_name ON keys(parent, fold);
CREATE TABLE vals(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE UNIQUE INDEX vals_by_name ON vals(key, fold);
CREATE INDEX vals_in_order ON vals(key, id);
)";

// Key ids are never reused (AUTOINCREMENT), so a handle to a deleted key never
// finds a later key in its place. Sub-key queries leave out the root so that a
// damaged parent column cannot make a cycle.
constexpr const char* kSubTree = R"(
WITH RECURSIVE tree(id) AS (
  SELECT id FROM keys WHERE parent = ?1 AND id <> 1
  UNION SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id WHERE keys.id <> 1))";

win::DWORD CodeOf(int sqliteResult) {
  switch (sqliteResult & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return win::ERROR_REGISTRY_CORRUPT;
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT: return win::ERROR_BADDB;
    case SQLITE_NOMEM: return win::ERROR_OUTOFMEMORY;
    case SQLITE_FULL: return win::ERROR_DISK_FULL;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return win::ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN: return win::ERROR_CANTOPEN;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return win::ERROR_BUSY;
    default: return win::ERROR_REGISTRY_IO_FAILED;
  }
}

void Check(int result) {
  if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) Fail(CodeOf(result));
}

// The same for a step on the hive in `file`: a lock another program keeps
// beyond the busy timeout is said with the file's name.
void Check(int result, const std::string& file) {
  if ((result & 0xFF) == SQLITE_BUSY || (result & 0xFF) == SQLITE_LOCKED)
    throw RegistryError{static_cast<win::LONG>(win::ERROR_BUSY),
                        file + " is held locked by another program, which did not let it go within a minute"};
  Check(result);
}

std::int64_t Now() {
  using namespace std::chrono;
  constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100 + kUnixEpochAsFileTime;
}

}  // namespace

// A prepared statement of the hive, reset when the step is done.
class HiveStatement {
 public:
  HiveStatement(Hive& hive, const char* sql) : stmt_(hive.Prepared(sql)), file_(hive.File()) {}
  ~HiveStatement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  HiveStatement(const HiveStatement&) = delete;
  HiveStatement& operator=(const HiveStatement&) = delete;

  HiveStatement& Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  HiveStatement& Bind(int index, std::string_view text) {
    Check(sqlite3_bind_text(stmt_, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  HiveStatement& BindBlob(int index, const win::BYTE* data, std::size_t size) {
    // A null pointer would bind NULL; an empty value is an empty blob.
    static const win::BYTE empty = 0;
    Check(sqlite3_bind_blob64(stmt_, index, size ? data : &empty, size, SQLITE_TRANSIENT));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    int result = sqlite3_step(stmt_);
    Check(result, file_);
    return result == SQLITE_ROW;
  }
  std::int64_t Integer(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  std::vector<win::BYTE> Blob(int column) {
    auto data = static_cast<const win::BYTE*>(sqlite3_column_blob(stmt_, column));
    if (data == nullptr) return {};
    return std::vector<win::BYTE>(data, data + sqlite3_column_bytes(stmt_, column));
  }

 private:
  sqlite3_stmt* stmt_;
  const std::string& file_;
};

// One transaction on the hive's connection: BEGIN IMMEDIATE for writes, so a
// writer waits for the lock up front instead of failing at its first write.
class HiveTransaction {
 public:
  HiveTransaction(Hive& hive, bool write) : hive_(hive), lock_(hive.mutex_), write_(write) {
    if (hive_.db_ == nullptr) Fail(win::ERROR_REGISTRY_IO_FAILED);
    if (!hive_.opening_) hive_.WaitForLocksAMinute();
    if (hive_.readsView_) hive_.FollowView();
    hive_.Execute(write ? "BEGIN IMMEDIATE" : "BEGIN");
  }
  ~HiveTransaction() {
    if (!done_) sqlite3_exec(hive_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  HiveTransaction(const HiveTransaction&) = delete;
  HiveTransaction& operator=(const HiveTransaction&) = delete;
  void Commit() {
    hive_.Execute("COMMIT");
    done_ = true;
    if (write_ && hive_.PublishesView()) hive_.Publish();
  }

 private:
  Hive& hive_;
  std::lock_guard<std::mutex> lock_;
  const bool write_;
  bool done_ = false;
};

Hive::Hive(const std::string& file, std::string_view rootName, bool shared)
    : file_(file), shared_(shared), readsView_(shared && ReadsView(file)) {
  try {
    opening_ = true;
    WaitForLocksAMinute();
    Open();
    SetUpSchema(rootName);
    opening_ = false;
  } catch (RegistryError& error) {
    CloseConnection();
    if (error.code == static_cast<win::LONG>(win::ERROR_BUSY) && error.reason.empty())
      Check(SQLITE_BUSY, file_);
    throw;
  } catch (...) {
    CloseConnection();
    throw;
  }
}

void Hive::Open() {
  if (readsView_) {
    const std::string view = ViewPath(file_);
    viewRead_ = IdentityOf(view);
    Check(platform::OpenSqliteFile(view, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, &db_, kViewVfs));
    CheckFile();
    return;
  }
  Check(platform::OpenSqliteFile(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, &db_));
  int persist = shared_ ? 1 : 0;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  if (shared_) sqlite3_exec(db_, "PRAGMA journal_size_limit=0", nullptr, nullptr, nullptr);  // kept, but small
  sqlite3_busy_handler(db_, &Hive::WaitWhileBusy, this);
  CheckFile();
}

void Hive::WaitForLocksAMinute() {
  busyUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
}

int Hive::WaitWhileBusy(void* hive, int tries) {
  const auto until = static_cast<Hive*>(hive)->busyUntil_;
  if (std::chrono::steady_clock::now() >= until) return 0;
  // Soon at first, then every tenth of a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 << std::min(tries, 7), 100)));
  return 1;
}

void Hive::FollowView() {
  if (IdentityOf(ViewPath(file_)) == viewRead_) return;
  sqlite3* const old = std::exchange(db_, nullptr);
  auto statements = std::exchange(statements_, {});
  const FileIdentity oldView = viewRead_;
  try {
    Open();
  } catch (const RegistryError&) {
    // The old view still reads whole (one that is gone, as on removal).
    CloseConnection();
    db_ = old;
    statements_ = std::move(statements);
    viewRead_ = oldView;
    return;
  }
  for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
  sqlite3_close_v2(old);
}

bool Hive::PublishesView() const {
  struct stat st {};
  return shared_ && !readsView_ && ::stat(ViewPath(file_).c_str(), &st) == 0;
}

void Hive::PublishView() {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr || readsView_) Fail(win::ERROR_ACCESS_DENIED);
  Publish();
}

void Hive::Publish() {
  const std::string view = ViewPath(file_), made = view + ".new-" + std::to_string(::getpid());
  // Another writer's change committed while this copy was made may have had
  // its view renamed into place before this one: then copy again.
  for (int tries = 0; tries < 10; ++tries) {
    std::int64_t before = 0, after = 0;
    {
      HiveStatement version(*this, "PRAGMA data_version");
      if (version.Step()) before = version.Integer(0);
    }
    ::unlink(made.c_str());
    HiveStatement(*this, "VACUUM INTO ?1").Bind(1, made).Step();
    PlaceView(made, view);
    {
      HiveStatement version(*this, "PRAGMA data_version");
      if (version.Step()) after = version.Integer(0);
    }
    if (after == before) return;
  }
}

Hive::~Hive() { CloseConnection(); }

void Hive::CloseConnection() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Hive::Close() {
  std::lock_guard lock(mutex_);
  CloseConnection();
}

sqlite3_stmt* Hive::Prepared(const char* sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
  statements_.emplace(sql, stmt);
  return stmt;
}

void Hive::Execute(const char* sql) { Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), file_); }

// Refuses a file that is not a whole SQLite database before anything is read
// from it (garbage gives SQLITE_NOTADB, a cut-off file a failed check).
void Hive::CheckFile() {
  // WAL lets readers go on while one process writes; NORMAL syncs at
  // checkpoints only: a killed process loses nothing committed, and Flush
  // syncs on demand.
  // Processes that open a new hive at the same moment wait for the one that
  // sets it up. A view is never written in place: it stays as it was copied.
  if (!readsView_) {
    std::string mode;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(busyUntil_ - std::chrono::steady_clock::now());
    Check(platform::SwitchToWal(db_, static_cast<int>(std::max<std::int64_t>(left.count(), 0)), mode), file_);
    if (mode != "wal") Fail(win::ERROR_REGISTRY_IO_FAILED);
    Execute("PRAGMA synchronous=NORMAL");
  }

  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &stmt, nullptr));
  int result = sqlite3_step(stmt);
  bool intact = result == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr &&
                std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok") == 0;
  sqlite3_finalize(stmt);
  Check(result);
  if (!intact) Fail(win::ERROR_REGISTRY_CORRUPT);
}

void Hive::SetUpSchema(std::string_view rootName) {
  auto state = [this](std::int64_t& applicationId, std::int64_t& version, std::int64_t& objects) {
    HiveStatement app(*this, "PRAGMA application_id");
    applicationId = app.Step() ? app.Integer(0) : 0;
    HiveStatement ver(*this, "PRAGMA user_version");
    version = ver.Step() ? ver.Integer(0) : 0;
    HiveStatement count(*this, "SELECT count(*) FROM sqlite_master");
    objects = count.Step() ? count.Integer(0) : 0;
  };
  std::int64_t applicationId = 0, version = 0, objects = 0;
  {
    HiveTransaction read(*this, false);
    state(applicationId, version, objects);
    read.Commit();
  }
  if (applicationId == 0 && objects == 0) {
    // A new file; another process may be setting it up at the same moment.
    HiveTransaction write(*this, true);
    state(applicationId, version, objects);
    if (applicationId == 0 && objects == 0) {
      Execute(kSchema);
      Execute(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
      Execute(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
      HiveStatement(*this, "INSERT INTO keys(id, parent, name, fold, written) VALUES(1, NULL, ?1, ?2, ?3)")
          .Bind(1, rootName)
          .Bind(2, FoldName(rootName))
          .Bind(3, Now())
          .Step();
      applicationId = kApplicationId;
      version = kSchemaVersion;
    }
    write.Commit();
  }
  if (applicationId != kApplicationId || version != kSchemaVersion) Fail(win::ERROR_BADDB);

  // Preparing the statements checks the tables; the root key must be there.
  HiveTransaction read(*this, false);
  HiveStatement root(*this, "SELECT name FROM keys WHERE id = 1 AND parent IS NULL");
  if (!root.Step()) Fail(win::ERROR_BADDB);
  rootName_ = root.Text(0);
  for (const char* sql : {"SELECT id, type, data FROM vals WHERE key = ?1 AND fold = ?2",
                          "SELECT id, written FROM keys WHERE parent = ?1 AND fold = ?2"})
    Prepared(sql);
  read.Commit();
}

void Hive::CopyTo(const std::string& file) {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr) Fail(win::ERROR_REGISTRY_IO_FAILED);
  HiveStatement(*this, "VACUUM INTO ?1").Bind(1, file).Step();
}

void Hive::RenameRoot(std::string_view name) {
  HiveTransaction write(*this, true);
  HiveStatement(*this, "UPDATE keys SET name = ?2, fold = ?3 WHERE id = ?1")
      .Bind(1, kHiveRoot)
      .Bind(2, name)
      .Bind(3, FoldName(name))
      .Step();
  write.Commit();
  rootName_ = name;
}

void Hive::RequireKey(KeyId key) {
  HiveStatement exists(*this, "SELECT 1 FROM keys WHERE id = ?1");
  if (!exists.Bind(1, key).Step()) Fail(win::ERROR_KEY_DELETED);
}

std::optional<KeyId> Hive::Child(KeyId parent, std::string_view name) {
  HiveStatement child(*this, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2 AND id <> 1");
  if (!child.Bind(1, parent).Bind(2, FoldName(name)).Step()) return std::nullopt;
  return child.Integer(0);
}

std::optional<KeyId> Hive::Walk(KeyId from, const KeyPath& path) {
  RequireKey(from);
  KeyId key = from;
  for (std::string_view name : path) {
    auto child = Child(key, name);
    if (!child) return std::nullopt;
    key = *child;
  }
  return key;
}

void Hive::Touch(KeyId key) { HiveStatement(*this, "UPDATE keys SET written = ?2 WHERE id = ?1").Bind(1, key).Bind(2, Now()).Step(); }

bool Hive::HasSubKeys(KeyId key) {
  HiveStatement child(*this, "SELECT 1 FROM keys WHERE parent = ?1 AND id <> 1 LIMIT 1");
  return child.Bind(1, key).Step();
}

void Hive::DeleteTree(KeyId key, bool keepKey) {
  static const std::string values = std::string(kSubTree) + " DELETE FROM vals WHERE key IN tree OR key = ?1";
  static const std::string keys = std::string(kSubTree) + " DELETE FROM keys WHERE id IN tree";
  HiveStatement(*this, values.c_str()).Bind(1, key).Step();
  HiveStatement(*this, keys.c_str()).Bind(1, key).Step();
  if (!keepKey) HiveStatement(*this, "DELETE FROM keys WHERE id = ?1").Bind(1, key).Step();
}

std::optional<KeyId> Hive::Find(KeyId from, const KeyPath& path) {
  HiveTransaction read(*this, false);
  auto key = Walk(from, path);
  read.Commit();
  return key;
}

std::pair<KeyId, bool> Hive::Create(KeyId from, const KeyPath& path) {
  HiveTransaction write(*this, true);
  RequireKey(from);
  KeyId key = from;
  bool created = false;
  for (std::string_view name : path) {
    if (auto child = Child(key, name)) {
      key = *child;
      created = false;
      continue;
    }
    std::int64_t now = Now();
    HiveStatement(*this, "INSERT INTO keys(parent, name, fold, written) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, key)
        .Bind(2, name)
        .Bind(3, FoldName(name))
        .Bind(4, now)
        .Step();
    Touch(key);
    key = sqlite3_last_insert_rowid(db_);
    created = true;
  }
  write.Commit();
  return {key, created};
}

void Hive::Delete(KeyId from, const KeyPath& path, bool withSubKeys) {
  HiveTransaction write(*this, true);
  auto key = Walk(from, path);
  if (!key) Fail(win::ERROR_FILE_NOT_FOUND);
  if (*key == kHiveRoot || (!withSubKeys && HasSubKeys(*key))) Fail(win::ERROR_ACCESS_DENIED);
  HiveStatement parent(*this, "SELECT parent FROM keys WHERE id = ?1");
  std::int64_t parentId = parent.Bind(1, *key).Step() ? parent.Integer(0) : 0;
  DeleteTree(*key, false);
  Touch(parentId);
  write.Commit();
}

void Hive::DeleteContents(KeyId key) {
  HiveTransaction write(*this, true);
  RequireKey(key);
  DeleteTree(key, true);
  Touch(key);
  write.Commit();
}

template <class Row, class Bind, class Read>
std::optional<Row> Hive::FirstRow(KeyId key, const char* sql, Bind bind, Read read) {
  HiveTransaction transaction(*this, false);
  RequireKey(key);
  std::optional<Row> row;
  {
    HiveStatement statement(*this, sql);
    statement.Bind(1, key);
    bind(statement);
    if (statement.Step()) row = read(statement);
  }
  transaction.Commit();
  return row;
}

namespace {
StoredValue ReadValue(HiveStatement& row) {
  return StoredValue{row.Text(0), static_cast<win::DWORD>(row.Integer(1)), row.Blob(2)};
}
}  // namespace

std::optional<StoredValue> Hive::Value(KeyId key, std::string_view name) {
  return FirstRow<StoredValue>(
      key, "SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2",
      [&](HiveStatement& query) { query.Bind(2, FoldName(name)); }, ReadValue);
}

void Hive::SetValue(KeyId key, std::string_view name, win::DWORD type, const win::BYTE* data, std::size_t size) {
  HiveTransaction write(*this, true);
  RequireKey(key);
  // Update in place: the value keeps the name it was created with and its place in the enumeration.
  HiveStatement update(*this, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND fold = ?2");
  update.Bind(1, key).Bind(2, FoldName(name)).Bind(3, std::int64_t{type}).BindBlob(4, data, size).Step();
  if (sqlite3_changes(db_) == 0)
    HiveStatement(*this, "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)")
        .Bind(1, key)
        .Bind(2, name)
        .Bind(3, FoldName(name))
        .Bind(4, std::int64_t{type})
        .BindBlob(5, data, size)
        .Step();
  Touch(key);
  write.Commit();
}

bool Hive::DeleteValue(KeyId key, std::string_view name) {
  HiveTransaction write(*this, true);
  RequireKey(key);
  HiveStatement(*this, "DELETE FROM vals WHERE key = ?1 AND fold = ?2").Bind(1, key).Bind(2, FoldName(name)).Step();
  bool deleted = sqlite3_changes(db_) > 0;
  if (deleted) Touch(key);
  write.Commit();
  return deleted;
}

std::optional<StoredSubKey> Hive::SubKeyAt(KeyId key, win::DWORD index) {
  return FirstRow<StoredSubKey>(
      key, "SELECT name, written FROM keys WHERE parent = ?1 AND id <> 1 ORDER BY fold LIMIT 1 OFFSET ?2",
      [&](HiveStatement& query) { query.Bind(2, std::int64_t{index}); },
      [](HiveStatement& row) { return StoredSubKey{row.Text(0), row.Integer(1)}; });
}

std::optional<StoredValue> Hive::ValueAt(KeyId key, win::DWORD index) {
  return FirstRow<StoredValue>(
      key, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2",
      [&](HiveStatement& query) { query.Bind(2, std::int64_t{index}); }, ReadValue);
}

KeyStatistics Hive::Statistics(KeyId key) {
  HiveTransaction read(*this, false);
  KeyStatistics stats;
  HiveStatement self(*this, "SELECT written FROM keys WHERE id = ?1");
  if (!self.Bind(1, key).Step()) Fail(win::ERROR_KEY_DELETED);
  stats.lastWrite = self.Integer(0);
  HiveStatement subs(*this,
                     "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) FROM keys "
                     "WHERE parent = ?1 AND id <> 1");
  subs.Bind(1, key).Step();
  stats.subKeys = static_cast<win::DWORD>(subs.Integer(0));
  stats.maxSubKeyLength = static_cast<win::DWORD>(subs.Integer(1));
  HiveStatement values(*this,
                       "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), "
                       "coalesce(max(length(CAST(data AS BLOB))), 0) FROM vals WHERE key = ?1");
  values.Bind(1, key).Step();
  stats.values = static_cast<win::DWORD>(values.Integer(0));
  stats.maxValueNameLength = static_cast<win::DWORD>(values.Integer(1));
  stats.maxValueLength = static_cast<win::DWORD>(values.Integer(2));
  read.Commit();
  return stats;
}

void Hive::CheckKey(KeyId key) {
  HiveTransaction read(*this, false);
  RequireKey(key);
  read.Commit();
}

void Hive::Flush() {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr) Fail(win::ERROR_REGISTRY_IO_FAILED);
  // A reader who may not write has nothing of its own to flush.
  if (sqlite3_db_readonly(db_, "main") == 1) return;
  // A full checkpoint waits (the busy timeout) until no reader holds back
  // part of the log, syncs the log, copies all of it into the hive file and
  // syncs that: everything committed so far is on the disk. Only SQLite ever
  // touches the files: closing any descriptor of the hive file in this
  // process would drop the connection's locks on it, and another process
  // would then take itself for the hive's last user and remove the log
  // this process still writes into.
  Check(sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_FULL, nullptr, nullptr));
}

}  // namespace platform::registry
