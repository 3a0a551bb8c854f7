// Small general routines (unit KuSysUtils): freeing, log texts, guards that
// raise the framework's exceptions, and the callback-driven quicksort and
// binary search.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework6/rtl/platform.h"

namespace fw6 {

template <class T>
void FreeObjectAndNil(T*& obj) {
  T* o = obj;
  obj = nullptr;
  Free(o);
}
// The index of item in items, -1 when absent.
int IndexOfPointer(const std::vector<const void*>& items, const void* item);

// "[@<date time>] text" with the current date and time.
std::string TimestampedText(const std::string& text);
// "[kind(code)] text", or "[kind] text" when code is 0 or -1.
std::string KindText(const std::string& kind, int code, const std::string& text);
std::string WarningText(const std::string& text);
std::string ErrorText(const std::string& text, int code);

// Raises CNullPointerException "Null pointer!" for null.
void CheckNull(const void* p);
// Raises CIndexOutOfBoundsException when index is outside low..high.
void CheckIndex(int index, int low, int high);
// Fails the assertion "Could not compare object of type '%s' to object of
// type '%s'" unless obj's class descends from cls.
void CheckClass(const TClass& cls, TObject* obj);

// Callbacks carry their data in the closure (the original passed a data
// pointer beside each method).
using TSortCompare = std::function<int(int a, int b)>;
using TSortExchange = std::function<void(int a, int b)>;
using TSearchCompare = std::function<int(int index)>;  // the element at index compared with the key

class CSorting {
 public:
  // Pivot at high; recurses into the smaller part and loops over the larger
  // one, so the depth stays logarithmic.
  static void QuickSort(int low, int high, const TSortExchange& exchange, const TSortCompare& compare);
};

class CSearching {
 public:
  // True when found; index is the match (the first of equal elements when
  // duplicates are accepted) or the insertion position.
  static bool BinarySearch(int low, int high, bool acceptDuplicates, const TSearchCompare& compare, int& index);
};

}  // namespace fw6
