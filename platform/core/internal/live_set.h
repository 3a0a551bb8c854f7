// The set of live objects behind one kind of handle (GDI objects, DCs,
// printer handles): every call checks a handle against it, so that a stale or
// made-up handle is refused instead of followed.
#pragma once
#include <mutex>
#include <unordered_set>

namespace platform {

template <class T>
class LiveSet {
 public:
  void Add(const T* object) {
    std::lock_guard lock(mutex_);
    live_.insert(object);
  }
  // false when it was not live.
  bool Remove(const T* object) {
    std::lock_guard lock(mutex_);
    return live_.erase(object) == 1;
  }
  bool Contains(const T* object) {
    std::lock_guard lock(mutex_);
    return object != nullptr && live_.count(object) == 1;
  }

 private:
  std::mutex mutex_;
  std::unordered_set<const T*> live_;
};

}  // namespace platform
