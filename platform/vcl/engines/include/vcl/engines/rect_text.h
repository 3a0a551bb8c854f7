// A rectangle stored as text, "left, top, right, bottom": how both framework
// generations keep a window's positions in their settings files.
#pragma once
#include <string>

namespace vcl {

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// Default, then each of the first three comma-terminated parts (trimmed; 0
// when not a number) becomes Left, Top, Right; the parts stop at the first
// missing comma, and whatever is left, when not empty, becomes Bottom.
TRect ReadRectText(const std::string& text, const TRect& defaultRect);
// "l, t, r, b"
std::string RectText(const TRect& rect);

}  // namespace vcl
