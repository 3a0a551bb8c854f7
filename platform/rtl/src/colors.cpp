/*
 * Maps colour values to and from names through one fixed table. ColorToString returns the name of
 * the first entry whose value matches, and otherwise "$" plus eight uppercase hex digits.
 * TryStringToColor matches a name with SameText, and otherwise parses the text as a 32-bit integer
 * in decimal or "$" hex. A value written by the fallback therefore reads back unchanged: 0x123456
 * becomes "$00123456" and parses back to 0x123456.
 */
#include "delphi/colors.h"

#include <iterator>

#include "delphi/conversions.h"
#include "delphi/text_utils.h"

namespace delphi {

namespace {
struct ColorName {
  TColor color;
  const char* name;
};
// Order matters because both lookups stop at the first match. If two entries share a value, only
// the earlier name is produced; if two share a name, only the earlier value is returned.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"},     {clMaroon, "clMaroon"},   {clGreen, "clGreen"},
    {clOlive, "clOlive"},     {clNavy, "clNavy"},       {clPurple, "clPurple"},
    {clTeal, "clTeal"},       {clGray, "clGray"},       {clSilver, "clSilver"},
    {clRed, "clRed"},         {clLime, "clLime"},       {clYellow, "clYellow"},
    {clBlue, "clBlue"},       {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"},
    {clWhite, "clWhite"},     {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},    {0xA4A0A0, "clMedGray"},
    {static_cast<TColor>(0xFF000000u), "clScrollBar"},
    {static_cast<TColor>(0xFF000001u), "clBackground"},
    {static_cast<TColor>(0xFF000002u), "clActiveCaption"},
    {static_cast<TColor>(0xFF000003u), "clInactiveCaption"},
    {static_cast<TColor>(0xFF000004u), "clMenu"},
    {clWindow, "clWindow"},
    {static_cast<TColor>(0xFF000006u), "clWindowFrame"},
    {static_cast<TColor>(0xFF000007u), "clMenuText"},
    {clWindowText, "clWindowText"},
    {static_cast<TColor>(0xFF000009u), "clCaptionText"},
    {static_cast<TColor>(0xFF00000Au), "clActiveBorder"},
    {static_cast<TColor>(0xFF00000Bu), "clInactiveBorder"},
    {static_cast<TColor>(0xFF00000Cu), "clAppWorkSpace"},
    {static_cast<TColor>(0xFF00000Du), "clHighlight"},
    {static_cast<TColor>(0xFF00000Eu), "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {static_cast<TColor>(0xFF000010u), "clBtnShadow"},
    {static_cast<TColor>(0xFF000011u), "clGrayText"},
    {static_cast<TColor>(0xFF000012u), "clBtnText"},
    {static_cast<TColor>(0xFF000013u), "clInactiveCaptionText"},
    {static_cast<TColor>(0xFF000014u), "clBtnHighlight"},
    {static_cast<TColor>(0xFF000018u), "clInfoBk"},
    {static_cast<TColor>(0xFF000017u), "clInfoText"},
    {clNone, "clNone"},       {clDefault, "clDefault"},
};
}  // namespace

std::string ColorToString(TColor color) {
  for (const auto& c : kColorNames)
    if (c.color == color) return c.name;
  return "$" + IntToHex(static_cast<std::uint32_t>(color), 8);
}

bool TryStringToColor(const std::string& text, TColor& color) {
  for (const auto& c : kColorNames)
    if (SameText(c.name, text)) {
      color = c.color;
      return true;
    }
  // TryStrToInt writes color only when the whole text parses, so on a false return color keeps its
  // prior value.
  return TryStrToInt(text, color);
}

}  // namespace delphi
