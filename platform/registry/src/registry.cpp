// The Reg* functions: handles, access rights and Windows' buffer conventions
// over the hives. Errors inside are RegistryError exceptions; each function
// returns their code.
#include "platform/registry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>

#include "platform/errors.h"
#include "platform/last_error_reason.h"
#include "platform/machine_root.h"
#include "platform/user_profile.h"
#include "registry_error.h"
#include "registry_hives.h"
#include "session_autostart.h"

using namespace platform::registry;

// An open key: a key of one hive, or HKEY_USERS itself (no hive).
struct win::RegistryKeyObject {
  std::shared_ptr<Hive> hive;
  KeyId key = kHiveRoot;
  REGSAM access = 0;
  bool IsUsersRoot() const { return hive == nullptr; }
};

namespace win {
namespace {

using KeyRef = std::shared_ptr<RegistryKeyObject>;

constexpr REGSAM GENERIC_READ = 0x80000000;
constexpr REGSAM GENERIC_WRITE = 0x40000000;
constexpr REGSAM GENERIC_ALL = 0x10000000;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

// Open handles: a closed or made-up handle is refused instead of followed.
struct HandleTable {
  std::mutex mutex;
  std::unordered_map<HKEY, KeyRef> open;
};

HandleTable& Handles() {
  static HandleTable* table = new HandleTable;  // never destroyed: other threads may close keys at exit
  return *table;
}

bool IsPredefined(HKEY key) {
  return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS;
}

REGSAM EffectiveAccess(REGSAM access) {
  if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= KEY_ALL_ACCESS;
  if (access & GENERIC_READ) access |= KEY_READ;
  if (access & GENERIC_WRITE) access |= KEY_WRITE;
  return access;
}

KeyRef MakeKey(std::shared_ptr<Hive> hive, KeyId key, REGSAM access) {
  auto object = std::make_shared<RegistryKeyObject>();
  object->hive = std::move(hive);
  object->key = key;
  object->access = EffectiveAccess(access);
  return object;
}

KeyRef Resolve(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return MakeKey(MachineHive(), kHiveRoot, KEY_ALL_ACCESS);
  if (key == HKEY_CURRENT_USER) return MakeKey(UserHive(platform::ProfileUser(), true), kHiveRoot, KEY_ALL_ACCESS);
  if (key == HKEY_USERS) return MakeKey(nullptr, kHiveRoot, KEY_ALL_ACCESS);
  if (key == HKEY_CLASSES_ROOT) {
    auto machine = MachineHive();
    static const KeyPath classes = {"SOFTWARE", "Classes"};
    auto found = machine->Find(kHiveRoot, classes);
    return MakeKey(machine, found ? *found : machine->Create(kHiveRoot, classes).first, KEY_ALL_ACCESS);
  }
  auto& table = Handles();
  std::lock_guard lock(table.mutex);
  auto it = table.open.find(key);
  if (it == table.open.end()) Fail(ERROR_INVALID_HANDLE);
  return it->second;
}

HKEY NewHandle(KeyRef object) {
  HKEY handle = object.get();
  auto& table = Handles();
  std::lock_guard lock(table.mutex);
  table.open.emplace(handle, std::move(object));
  return handle;
}

void RequireAccess(const RegistryKeyObject& key, REGSAM right) {
  if ((key.access & right) != right) Fail(ERROR_ACCESS_DENIED);
}

// The key `path` below `base`. Below HKEY_USERS the first name picks the hive.
// With `create` missing keys (and a missing user hive) are created and
// `created` tells whether the last one was new.
KeyRef Locate(const RegistryKeyObject& base, KeyPath path, REGSAM access, bool create, bool* created = nullptr) {
  std::shared_ptr<Hive> hive = base.hive;
  KeyId from = base.key;
  bool isNew = false;
  if (base.IsUsersRoot()) {
    if (path.empty()) return MakeKey(nullptr, kHiveRoot, access);
    isNew = create && !UserHiveExists(path.front());
    hive = UserHive(path.front(), create);
    from = kHiveRoot;
    path.erase(path.begin());
  }
  KeyId key;
  if (create) {
    if (path.empty()) {
      hive->CheckKey(from);
      key = from;
    } else {
      std::tie(key, isNew) = hive->Create(from, path);
    }
  } else {
    auto found = hive->Find(from, path);
    if (!found) Fail(ERROR_FILE_NOT_FOUND);
    key = *found;
  }
  if (created) *created = isNew;
  return MakeKey(std::move(hive), key, access);
}

// The machine's Run key, whose values the desktop's session starts as well.
bool IsMachineRunKey(const RegistryKeyObject& object) {
  if (object.IsUsersRoot()) return false;
  const std::shared_ptr<Hive> machine = MachineHive();
  if (object.hive != machine) return false;
  const std::optional<KeyId> run = machine->Find(kHiveRoot, SplitKeyPath(platform::kRunKeyPath));
  return run && *run == object.key;
}

// Runs one Reg* function: its RegistryError becomes the result. A body may
// return a result of its own (ERROR_MORE_DATA).
template <class Body>
LONG Guard(Body&& body) {
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      return ERROR_SUCCESS;
    } else {
      return body();
    }
  } catch (const RegistryError& error) {
    // The reason goes with the thread's last error, for whoever says why.
    if (!error.reason.empty()) platform::SetLastErrorWithReason(static_cast<DWORD>(error.code), error.reason);
    return error.code;
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  } catch (...) {
    return ERROR_REGISTRY_IO_FAILED;  // e.g. the machine root cannot be made
  }
}

// Copies a name with its terminator into a buffer of *length characters;
// *length becomes the name's length. ERROR_MORE_DATA when it does not fit.
void CopyName(const std::string& name, LPSTR buffer, LPDWORD length) {
  if (name.size() + 1 > *length) Fail(ERROR_MORE_DATA);
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *length = static_cast<DWORD>(name.size());
}

// The two-call convention: without a buffer only the size; a buffer that is
// too small gets nothing and ERROR_MORE_DATA with the size needed.
LONG CopyData(const std::vector<BYTE>& stored, LPBYTE data, LPDWORD size) {
  DWORD needed = static_cast<DWORD>(stored.size());
  if (data != nullptr && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data != nullptr && needed != 0) std::memcpy(data, stored.data(), needed);
  if (size != nullptr) *size = needed;
  return ERROR_SUCCESS;
}

void SetFileTime(FILETIME* time, std::int64_t value) {
  if (time == nullptr) return;
  time->dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFF);
  time->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(value) >> 32);
}

void ClearClass(LPSTR className, LPDWORD classLength) {
  if (classLength == nullptr) return;
  if (className != nullptr && *classLength > 0) className[0] = '\0';
  *classLength = 0;
}

// RegQueryValueEx and RegEnumValue: the value that `fetch` finds, handed out
// with the two-call convention, and its name when a buffer is given.
template <class Fetch>
LONG HandOutValue(HKEY key, DWORD missing, Fetch fetch, LPSTR name, LPDWORD nameLength, LPDWORD type, LPBYTE data,
                  LPDWORD size) {
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  return Guard([&]() -> LONG {
    KeyRef object = Resolve(key);
    RequireAccess(*object, KEY_QUERY_VALUE);
    if (object->IsUsersRoot()) Fail(missing);
    auto value = fetch(*object);
    if (!value) Fail(missing);
    if (name != nullptr) CopyName(value->name, name, nameLength);
    if (type != nullptr) *type = value->type;
    return CopyData(value->data, data, size);
  });
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return Guard([&] {
    KeyRef base = Resolve(key);
    KeyPath path = SplitKeyPath(subKey);
    if (path.empty() && IsPredefined(key)) {
      *result = key;  // as Windows: the predefined handle itself
      return;
    }
    *result = NewHandle(Locate(*base, path, access, false));
  });
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return Guard([&] {
    KeyRef base = Resolve(key);
    KeyPath path = SplitKeyPath(subKey);
    bool created = false;
    if (path.empty() && IsPredefined(key)) {
      *result = key;
    } else {
      *result = NewHandle(Locate(*base, path, access, true, &created));
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  });
}

LONG RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  KeyRef closing;  // released after the table's lock
  auto& table = Handles();
  std::lock_guard lock(table.mutex);
  auto it = table.open.find(key);
  if (it == table.open.end()) return ERROR_INVALID_HANDLE;
  closing = std::move(it->second);
  table.open.erase(it);
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
  return Guard([&] {
    KeyRef object = Resolve(key);
    if (object->IsUsersRoot()) return;
    object->hive->CheckKey(object->key);
    object->hive->Flush();
  });
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return HandOutValue(
      key, ERROR_FILE_NOT_FOUND,
      [&](const RegistryKeyObject& object) { return object.hive->Value(object.key, ValueName(valueName)); }, nullptr,
      nullptr, type, data, size);
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  bool runKey = false;
  const LONG result = Guard([&] {
    KeyRef object = Resolve(key);
    RequireAccess(*object, KEY_SET_VALUE);
    if (object->IsUsersRoot()) Fail(ERROR_ACCESS_DENIED);
    object->hive->SetValue(object->key, ValueName(valueName), type, data, size);
    runKey = IsMachineRunKey(*object);
  });
  if (runKey) platform::MirrorRunKeyToAutostart();
  return result;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  bool runKey = false;
  const LONG result = Guard([&] {
    KeyRef object = Resolve(key);
    RequireAccess(*object, KEY_SET_VALUE);
    if (object->IsUsersRoot()) Fail(ERROR_FILE_NOT_FOUND);
    if (!object->hive->DeleteValue(object->key, ValueName(valueName))) Fail(ERROR_FILE_NOT_FOUND);
    runKey = IsMachineRunKey(*object);
  });
  if (runKey) platform::MirrorRunKeyToAutostart();
  return result;
}

namespace {

// RegDeleteKey and RegDeleteTree with a sub-key. The roots and the user
// hives themselves are not deleted.
LONG DeleteKey(HKEY key, LPCSTR subKey, bool withSubKeys) {
  if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
  return Guard([&] {
    KeyRef object = Resolve(key);
    KeyPath path = SplitKeyPath(subKey);
    if (path.empty() && IsPredefined(key)) Fail(ERROR_ACCESS_DENIED);
    std::shared_ptr<Hive> hive = object->hive;
    KeyId from = object->key;
    if (object->IsUsersRoot()) {
      if (path.size() < 2) Fail(ERROR_ACCESS_DENIED);
      hive = UserHive(path.front(), false);
      from = kHiveRoot;
      path.erase(path.begin());
    }
    hive->Delete(from, path, withSubKeys);
  });
}

}  // namespace

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) { return DeleteKey(key, subKey, false); }

LONG RegDeleteTreeA(HKEY key, LPCSTR subKey) {
  if (subKey != nullptr && *subKey != '\0') return DeleteKey(key, subKey, true);
  // Without a sub-key: everything below the key goes, the key stays.
  return Guard([&] {
    KeyRef object = Resolve(key);
    if (object->IsUsersRoot()) Fail(ERROR_ACCESS_DENIED);
    object->hive->DeleteContents(object->key);
  });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR className,
                   LPDWORD classLength, FILETIME* lastWriteTime) {
  if (name == nullptr || nameLength == nullptr) return ERROR_INVALID_PARAMETER;
  return Guard([&] {
    KeyRef object = Resolve(key);
    RequireAccess(*object, KEY_ENUMERATE_SUB_KEYS);
    StoredSubKey sub;
    if (object->IsUsersRoot()) {
      auto users = UserHiveNames();
      if (index >= users.size()) Fail(ERROR_NO_MORE_ITEMS);
      sub.name = users[index];
    } else {
      auto found = object->hive->SubKeyAt(object->key, index);
      if (!found) Fail(ERROR_NO_MORE_ITEMS);
      sub = std::move(*found);
    }
    CopyName(sub.name, name, nameLength);
    ClearClass(className, classLength);
    SetFileTime(lastWriteTime, sub.lastWrite);
  });
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataLength) {
  if (valueName == nullptr || valueNameLength == nullptr) return ERROR_INVALID_PARAMETER;
  return HandOutValue(
      key, ERROR_NO_MORE_ITEMS, [&](const RegistryKeyObject& object) { return object.hive->ValueAt(object.key, index); },
      valueName, valueNameLength, type, data, dataLength);
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptor, FILETIME* lastWriteTime) {
  return Guard([&] {
    KeyRef object = Resolve(key);
    RequireAccess(*object, KEY_QUERY_VALUE);
    KeyStatistics stats;
    if (object->IsUsersRoot()) {
      auto users = UserHiveNames();
      stats.subKeys = static_cast<DWORD>(users.size());
      for (const auto& user : users) stats.maxSubKeyLength = std::max<DWORD>(stats.maxSubKeyLength, user.size());
    } else {
      stats = object->hive->Statistics(object->key);
    }
    ClearClass(className, classLength);
    if (subKeys) *subKeys = stats.subKeys;
    if (maxSubKeyLength) *maxSubKeyLength = stats.maxSubKeyLength;
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = stats.values;
    if (maxValueNameLength) *maxValueNameLength = stats.maxValueNameLength;
    if (maxValueLength) *maxValueLength = stats.maxValueLength;
    if (securityDescriptor) *securityDescriptor = 0;
    SetFileTime(lastWriteTime, stats.lastWrite);
  });
}

}  // namespace win
