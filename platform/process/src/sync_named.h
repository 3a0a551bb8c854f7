// Named kernel objects: within a process, one object per name and machine
// root, shared by every handle opened on that name.
#pragma once
#include <mutex>
#include <string>
#include <unordered_map>

#include "kernel_object.h"
#include "platform/errors.h"
#include "platform/handle.h"

namespace win {

// The path that stands for a named object: "<root>/sync/global/<name>" for a
// "Global\" name, else "<root>/sync/user/<user>/<name>" (named objects are per
// user; "sync/<name>" in the user's profile folder where users have one), with the names made into safe file names (letters, digits, "-", "_" and "." stay; every
// other byte becomes %XX; a long name is cut and given a hash of the whole).
// Its folder exists afterwards. Throws when the machine root cannot be made.
std::string NamedObjectPath(const std::string& name);

// Sets the last error for an exception caught at an API boundary: memory,
// or a machine root whose "sync" folder cannot be made.
void SetLastErrorOfNamedObjectFailure();

struct NamedObjectTable {
  std::mutex mutex;
  std::unordered_map<std::string, KernelObject*> objects;
};
NamedObjectTable& NamedObjects();

// A named object's destructor takes its entry out of the table.
void ForgetNamedObject(const std::string& path, const KernelObject* object);

// The object of type T with that name, with a new reference (`created`
// false), or a new one made by make(path) (`created` true). Null with the
// last error set when the name is too long, belongs to an object of another
// type, or make fails. Creation happens under the table's mutex, so that two
// threads never make the same name twice.
template <class T, class Make>
T* FindOrCreateNamed(const std::string& name, bool& created, Make make) {
  if (name.size() > MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const std::string path = NamedObjectPath(name);
  KernelObject* existing = nullptr;
  {
    auto& table = NamedObjects();
    std::lock_guard lock(table.mutex);
    if (auto it = table.objects.find(path); it != table.objects.end()) {
      // An object whose last handle is being closed is no longer found.
      int references = it->second->references.load();
      while (references > 0 && !it->second->references.compare_exchange_weak(references, references + 1)) {
      }
      if (references > 0) existing = it->second;
    }
    if (existing == nullptr) {
      T* made = make(path);
      if (made != nullptr) table.objects[path] = made;
      created = true;
      return made;
    }
  }
  created = false;
  if (auto* typed = dynamic_cast<T*>(existing)) return typed;
  CloseHandle(existing);
  SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to another kind of object
  return nullptr;
}

struct MutexObject;
// The named mutex, created when no process of the machine root has it open.
MutexObject* CreateNamedMutex(const std::string& name, bool& created);
// The named mutex if some process has it open; else null, ERROR_FILE_NOT_FOUND.
MutexObject* OpenNamedMutex(const std::string& name);

}  // namespace win
