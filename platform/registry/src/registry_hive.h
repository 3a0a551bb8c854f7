// One hive: a SQLite file that holds a tree of keys and their values. Every
// change is one transaction, so another process sees it as soon as the call
// returns and a writer that dies leaves the last committed state. Failures
// throw RegistryError with Windows' code (ERROR_KEY_DELETED for a key that is
// gone, ERROR_REGISTRY_CORRUPT or ERROR_BADDB for a damaged file).
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hive_view.h"
#include "platform/types.h"
#include "registry_names.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::registry {

using KeyId = std::int64_t;
constexpr KeyId kHiveRoot = 1;

struct StoredValue {
  std::string name;
  win::DWORD type = 0;
  std::vector<win::BYTE> data;
};

struct StoredSubKey {
  std::string name;
  std::int64_t lastWrite = 0;  // FILETIME as 100 ns since 1601
};

struct KeyStatistics {
  win::DWORD subKeys = 0, maxSubKeyLength = 0;
  win::DWORD values = 0, maxValueNameLength = 0, maxValueLength = 0;
  std::int64_t lastWrite = 0;
};

class Hive {
 public:
  // Opens the hive file, creating it (its root key named `rootName`) when it
  // does not exist yet. A machine hive (`shared`) is read by every user of
  // the machine root and written by its owner alone: it keeps its -wal and
  // -shm files, without which a reader who may not write cannot open it.
  // Where its owner keeps it private and has made a view of it
  // (hive_view.h), every other process reads the view, the newest at the
  // start of each of its reads.
  Hive(const std::string& file, std::string_view rootName, bool shared);
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  const std::string& File() const { return file_; }
  const std::string& RootName() const { return rootName_; }
  // Writes a copy of the whole hive into `file`, which must be empty.
  void CopyTo(const std::string& file);
  // Names the hive's root key anew (a copy made for another user).
  void RenameRoot(std::string_view name);

  // The key `path` below `from`; nothing when a key on the way is missing.
  std::optional<KeyId> Find(KeyId from, const KeyPath& path);
  // Creates what is missing of `path` below `from`; the key and whether it is new.
  std::pair<KeyId, bool> Create(KeyId from, const KeyPath& path);
  // Deletes the key `path` below `from` (`from` itself for an empty path).
  // Without `withSubKeys` a key that has sub-keys is refused (ERROR_ACCESS_DENIED);
  // the hive's root is never deleted.
  void Delete(KeyId from, const KeyPath& path, bool withSubKeys);
  // Deletes every sub-key and value of the key, keeping the key.
  void DeleteContents(KeyId key);

  std::optional<StoredValue> Value(KeyId key, std::string_view name);
  void SetValue(KeyId key, std::string_view name, win::DWORD type, const win::BYTE* data, std::size_t size);
  bool DeleteValue(KeyId key, std::string_view name);

  // Sub-keys in the order of their folded names, values in the order of creation.
  std::optional<StoredSubKey> SubKeyAt(KeyId key, win::DWORD index);
  std::optional<StoredValue> ValueAt(KeyId key, win::DWORD index);
  KeyStatistics Statistics(KeyId key);
  // Fails with ERROR_KEY_DELETED when the key no longer exists.
  void CheckKey(KeyId key);

  // Writes everything committed so far to the disk.
  void Flush();

  // Closes the connection at the end of the process, which folds the log into
  // the hive file; any later call fails with ERROR_REGISTRY_IO_FAILED.
  void Close();

  // Makes the hive's view anew from what is committed; from then on every
  // change renews it (by its owner: the hive is read-only to anyone else).
  void PublishView();

 private:
  friend class HiveTransaction;
  friend class HiveStatement;
  void CloseConnection();
  void Open();
  // A reader of the view turns to a newer one.
  void FollowView();
  bool PublishesView() const;
  void Publish();
  sqlite3_stmt* Prepared(const char* sql);
  void Execute(const char* sql);
  void CheckFile();
  void SetUpSchema(std::string_view rootName);
  // A lock another connection keeps is waited for until busyUntil_: a
  // minute for each transaction, and one for the whole opening of the hive.
  static int WaitWhileBusy(void* hive, int tries);
  void WaitForLocksAMinute();
  void RequireKey(KeyId key);
  std::optional<KeyId> Child(KeyId parent, std::string_view name);
  std::optional<KeyId> Walk(KeyId from, const KeyPath& path);
  void Touch(KeyId key);
  bool HasSubKeys(KeyId key);
  void DeleteTree(KeyId key, bool keepKey);
  // The first row of a query about an existing key (bound as ?1).
  template <class Row, class Bind, class Read>
  std::optional<Row> FirstRow(KeyId key, const char* sql, Bind bind, Read read);

  std::string file_;
  std::string rootName_;
  const bool shared_;
  const bool readsView_;  // this process may not open the hive: it reads the view
  FileIdentity viewRead_;  // the view it reads
  sqlite3* db_ = nullptr;
  std::mutex mutex_;  // one transaction at a time on this connection
  std::chrono::steady_clock::time_point busyUntil_;
  bool opening_ = false;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace platform::registry
