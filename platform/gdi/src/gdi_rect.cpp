/*
 * Rectangle helpers and a scaled multiply, following the Windows conventions. A rectangle whose
 * right is not past its left, or whose bottom is not past its top, counts as empty. Each call that
 * takes a pointer treats null as failure, except IsRectEmpty, which reports it as empty.
 */
#include <algorithm>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/gdi_types.h"

namespace win {

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL IsRectEmpty(LPCRECT rect) { return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL IntersectRect(LPRECT result, LPCRECT a, LPCRECT b) {
  if (result == nullptr || a == nullptr || b == nullptr) return FALSE;
  // The result is built in a local before anything is written, so `result` may be the same
  // rectangle as a or b, as DrawTextIntoBitmap relies on.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(result);
    return FALSE;
  }
  *result = r;
  return TRUE;
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
  return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long product = static_cast<long long>(number) * numerator;
  bool negative = (product < 0) != (denominator < 0);
  long long a = std::llabs(product), d = std::llabs(static_cast<long long>(denominator));
  // For MulDiv(-5, 3, 2): product is -15, a is 15, d is 2, so (15 + 1) / 2 = 8, which is negated
  // to -8.
  long long result = (a + d / 2) / d;  // half away from zero, as Windows rounds
  // A result past INT_MAX gives -1, the same value a zero denominator gives.
  if (result > 0x7FFFFFFF) return -1;
  return static_cast<int>(negative ? -result : result);
}

}  // namespace win
