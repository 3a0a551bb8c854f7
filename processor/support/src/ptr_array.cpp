/*
 * Keeps a growable array of untyped pointers that it owns. Add grows the block by one slot with
 * realloc, and the destructor passes each non-null element to m_deleter. Sort runs a recursive
 * quicksort that orders elements through Compare, which here rates every pair equal.
 */
#include "support/ptr_array.h"

#include <cstdlib>

#include "support/runtime_error.h"

int CPtrArray::Compare(const void*, const void*) const { return 0; }

CPtrArray::~CPtrArray() {
  for (int32_t i = 0; i < m_count; ++i)
    if (m_items[i] != nullptr) m_deleter(m_items[i]);
  std::free(m_items);
}

void CPtrArray::Add(void* element) {
  // Each call grows the block by exactly one slot, so n additions cost n reallocations. If realloc
  // fails, the old block stays valid and is kept.
  void** grown = static_cast<void**>(std::realloc(m_items, sizeof(void*) * (size_t(m_count) + 1)));
  if (grown == nullptr) throw CRuntimeError("Memory Allocation Failed.");
  m_items = grown;
  m_items[m_count++] = element;
}

void* CPtrArray::GetAt(int32_t index) const {
  if (index < 0 || index >= m_count) throw CRuntimeError("Invalid Array Index Value.");
  return m_items[index];
}

void CPtrArray::Sort(int order) {
  if (m_count >= 1) QuickSort(0, m_count - 1, order);
}

void CPtrArray::Swap(int32_t i, int32_t j) {
  void* t = m_items[i];
  m_items[i] = m_items[j];
  m_items[j] = t;
}

void CPtrArray::QuickSort(int32_t first, int32_t last, int order) {
  if (last - first < 1) return;
  // Moving the middle element to the end makes it the pivot, which avoids the worst case on input
  // that is already sorted.
  Swap((first + last) / 2, last);
  const void* pivot = m_items[last];
  int32_t store = first;
  for (int32_t i = first; i < last; ++i) {
    int c = Compare(m_items[i], pivot);
    // With kAscending, elements not above the pivot go to the left part; otherwise, elements not
    // below it do.
    if (order == kAscending ? c <= 0 : c >= 0) {
      if (i != store) Swap(i, store);
      ++store;
    }
  }
  Swap(last, store);
  if (first < store) QuickSort(first, store - 1, order);
  if (store < last) QuickSort(store + 1, last, order);
}
