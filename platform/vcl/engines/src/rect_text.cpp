/*
 * Converts a rectangle to and from the text "Left, Top, Right, Bottom".
 */
#include "vcl/engines/rect_text.h"

#include "delphi/conversions.h"
#include "delphi/format.h"
#include "delphi/text_utils.h"

namespace vcl {

// Parts missing from the text keep the default, and parts that can't be parsed become 0. For
// example, "1, 2" sets Left 1 and Bottom 2, and leaves Top and Right unchanged.
TRect ReadRectText(const std::string& text, const TRect& defaultRect) {
  TRect rect = defaultRect;
  std::string_view rest = text;
  int* members[] = {&rect.Left, &rect.Top, &rect.Right};
  for (int* member : members) {
    const auto comma = rest.find(',');
    if (comma == std::string_view::npos) break;
    *member = delphi::StrToIntDef(delphi::Trim(rest.substr(0, comma)), 0);
    rest.remove_prefix(comma + 1);
  }
  const std::string last = delphi::Trim(rest);
  if (!last.empty()) rect.Bottom = delphi::StrToIntDef(last, 0);
  return rect;
}

std::string RectText(const TRect& rect) {
  return delphi::Format("%d, %d, %d, %d", rect.Left, rect.Top, rect.Right, rect.Bottom);
}

}  // namespace vcl
