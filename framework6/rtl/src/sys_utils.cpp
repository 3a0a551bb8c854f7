/*
 * Offers small shared helpers: a pointer lookup in a vector, message formatting with a timestamp
 * or a kind label, and guards that throw or assert on a null pointer, an index out of range or an
 * object of the wrong class. CSorting and CSearching work only on integer positions and leave
 * element access to the caller's callbacks, so one algorithm serves any indexed container.
 */
#include "framework6/rtl/sys_utils.h"

#include <algorithm>

#include "delphi/date_time.h"
#include "delphi/format.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/object.h"
#include "framework6/rtl/resources.h"

namespace fw6 {

// Linear scan that compares addresses only and returns the first matching position, or -1 when the
// item is absent or the vector is empty.
int IndexOfPointer(const std::vector<const void*>& items, const void* item) {
  auto it = std::find(items.begin(), items.end(), item);
  return it == items.end() ? -1 : int(it - items.begin());
}

std::string TimestampedText(const std::string& text) {
  return delphi::Format("[@%s] %s", delphi::DateTimeToStr(delphi::Now()), text);
}

// Codes 0 and -1 both mean "no code", so KindText("E", 5, "x") gives "[E(5)] x" while a code of 0
// gives "[E] x".
std::string KindText(const std::string& kind, int code, const std::string& text) {
  if (code != 0 && code != -1) return delphi::Format("[%s(%d)] %s", kind, code, text);
  return delphi::Format("[%s] %s", kind, text);
}

std::string WarningText(const std::string& text) { return KindText(res::SWarning, 0, text); }

std::string ErrorText(const std::string& text, int code) { return KindText(res::SError, code, text); }

void CheckNull(const void* p) {
  if (!p) throw CNullPointerException(res::SNullPointer);
}

void CheckIndex(int index, int low, int high) {
  if (index < low || index > high) throw CIndexOutOfBoundsException(index, low, high);
}

// Reports through delphi::AssertionFailed rather than throwing directly, and names the object's
// class, or "null", in the message.
void CheckClass(const TClass& cls, TObject* obj) {
  if (!obj || !obj->InheritsFrom(cls))
    delphi::AssertionFailed(delphi::Format(res::SCannotCompare, std::string(cls.Name()),
                                           obj ? std::string(obj->ClassName()) : std::string("null")),
                            "KuSysUtils");
}

// The element at high is the pivot throughout: compare(i, high) weighs position i against it, and
// after partitioning it is swapped into place at i.
void CSorting::QuickSort(int low, int high, const TSortExchange& exchange, const TSortCompare& compare) {
  while (low < high) {
    int i = low - 1;
    int j = high;
    for (;;) {
      do ++i;
      while (i < high && compare(i, high) <= 0);
      do --j;
      while (j > 0 && compare(j, high) >= 0);
      if (i < j)
        exchange(i, j);
      else
        break;
    }
    // Position i now splits the range: nothing left of it sorts after the pivot and nothing right
    // of it sorts before.
    exchange(i, high);
    // The smaller part by recursion, the larger by the loop.
    if (i - low < high - i) {
      QuickSort(low, i - 1, exchange, compare);
      low = i + 1;
    } else {
      QuickSort(i + 1, high, exchange, compare);
      high = i - 1;
    }
  }
}

// compare(middle) must return below zero when the element at middle sorts before the sought key,
// zero when it matches and above zero when it sorts after.
bool CSearching::BinarySearch(int low, int high, bool acceptDuplicates, const TSearchCompare& compare, int& index) {
  bool found = false;
  while (low <= high) {
    // Adding as unsigned keeps the sum from overflowing for large indices before the halving.
    const int middle = int((unsigned(low) + unsigned(high)) >> 1);
    const int c = compare(middle);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) {
        found = true;
        // Setting low to middle makes low exceed high, so the loop ends at this first match. With
        // duplicates accepted the search keeps narrowing leftward to the lowest match.
        if (!acceptDuplicates) low = middle;
      }
    }
  }
  // On [1,3,3,5] seeking 3 with duplicates accepted, middle 1 matches, middle 0 is less, and index
  // ends at 1. Seeking 4, index ends at 3, the insertion point, and the result is false.
  index = low;
  return found;
}

}  // namespace fw6
