// An owning, sortable array of element pointers. The array frees its
// elements with the deleter it was made with (objects through their
// destructor, plain records through the heap release).
#pragma once
#include <cstddef>
#include <cstdint>

class CPtrArray {
 public:
  using Deleter = void (*)(void*);
  explicit CPtrArray(Deleter deleter) : m_deleter(deleter) {}
  CPtrArray(const CPtrArray&) = delete;
  CPtrArray& operator=(const CPtrArray&) = delete;

  // Ordering of two elements; the base finds all elements equal.
  virtual int Compare(const void* a, const void* b) const;
  virtual void QuickSort(int32_t first, int32_t last, int order);
  virtual ~CPtrArray();
  virtual void Add(void* element);
  void* GetAt(int32_t index) const;
  virtual void Sort(int order);
  virtual int32_t GetCount() const { return m_count; }
  virtual void EmptyHook() {}

  static constexpr int kAscending = 0;
  static constexpr int kDescending = 1;

 private:
  void Swap(int32_t i, int32_t j);

  void** m_items = nullptr;
  int32_t m_count = 0;
  Deleter m_deleter;
};

// The array of one element type, deleted through its destructor.
template <class T>
class CTypedPtrArray : public CPtrArray {
 public:
  CTypedPtrArray() : CPtrArray([](void* p) { delete static_cast<T*>(p); }) {}
  void Add(T* element) { CPtrArray::Add(element); }
  void Add(std::nullptr_t) { CPtrArray::Add(nullptr); }
  T* GetAt(int32_t index) const { return static_cast<T*>(CPtrArray::GetAt(index)); }

 private:
  // Elements of another type never go in.
  using CPtrArray::Add;
};
