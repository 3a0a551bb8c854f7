// Control routines both framework generations share, written against the
// widget layer's interfaces (delphi/form_host.h); each generation's CVcl
// offers them as its own.
#pragma once
#include <string>

#include "delphi/form_host.h"
#include "delphi/platform_strings.h"

namespace delphi {

class TControlRoutines {
 public:
  // Each of the four only when it is not -1, in this order.
  static void SetBounds(IControlHost& control, int left, int top, int width, int height);
  // False for null; the tab sheet first becomes the active page; exceptions give false.
  static bool FocusControl(IControlHost* control, ITabSheetHost* tabSheet = nullptr);
  // The control's cursor and, recursively, its children's.
  static void SetCursor(IControlHost& control, int cursor);
  static IButtonHost* FindButton(const IFormHost& form, int modalResult);
  static IButtonHost* FindBitBtn(const IFormHost& form, TBitBtnKind kind);
  // The bitmap resource names of the bit-button kinds ("" for none).
  static const char* GlyphName(TBitBtnKind kind);
  // Loads the glyphs of the form's bit buttons; the first failure ends it.
  static void LoadBitBtnGlyphs(const IFormHost& form);
  // Breaks each line of text into pieces no wider than maxWidth, cutting
  // after the last breakChar that fits when there is one.
  static void WrapText(const ICanvasHost& canvas, const std::string& text, char breakChar, TStrings& lines,
                       int maxWidth);
  // The first action, in the order of the form's action lists, named so (case ignored).
  static IActionHost* FindAction(const IFormHost& form, const std::string& name);
};

}  // namespace delphi
