/*
 * Helper routines that reach controls, forms and canvases only through host interfaces. They set
 * bounds and cursors, move focus, find buttons and actions on a form, load bit-button glyphs by
 * kind and wrap text to a pixel width. Every lookup walks the form's list in order and returns the
 * first match or nullptr.
 */
#include "delphi/control_routines.h"

#include "delphi/text_utils.h"

namespace delphi {

// A value of -1 means keep the current one, so each setter runs only for arguments other than -1;
// a real coordinate of -1 cannot be set this way.
void TControlRoutines::SetBounds(IControlHost& control, int left, int top, int width, int height) {
  if (left != -1) control.SetLeft(left);
  if (top != -1) control.SetTop(top);
  if (width != -1) control.SetWidth(width);
  if (height != -1) control.SetHeight(height);
}

// Activates the owning tab sheet first so that a control on a hidden page can become showing, then
// returns whether focus actually landed. Any exception thrown by the hosts yields false.
bool TControlRoutines::FocusControl(IControlHost* control, ITabSheetHost* tabSheet) {
  if (!control) return false;
  try {
    if (tabSheet) tabSheet->Activate();
    if (control->Showing() && control->CanFocus()) {
      control->SetFocus();
      return control->Focused();
    }
  } catch (...) {
    return false;
  }
  return false;
}

// Applies the cursor to the control, then depth-first to every descendant.
void TControlRoutines::SetCursor(IControlHost& control, int cursor) {
  control.SetCursor(cursor);
  for (IControlHost* child : control.Children()) SetCursor(*child, cursor);
}

// A bit button is a push button too (TBitBtn descends from TButton).
IButtonHost* TControlRoutines::FindButton(const IFormHost& form, int modalResult) {
  for (IButtonHost* b : form.Buttons())
    if (b->ModalResult() == modalResult) return b;
  return nullptr;
}

IButtonHost* TControlRoutines::FindBitBtn(const IFormHost& form, TBitBtnKind kind) {
  for (IButtonHost* b : form.Buttons())
    if (b->IsBitButton() && b->Kind() == kind) return b;
  return nullptr;
}

// Indexed directly by the enum value with no range check, so kind must lie within the eleven
// names.
const char* TControlRoutines::GlyphName(TBitBtnKind kind) {
  static const char* const names[] = {"",          "KUBTNOK",    "KUBTNCANCEL", "KUBTNHELP",
                                      "KUBTNYES",  "KUBTNNO",    "KUBTNCLOSE",  "KUBTNABORT",
                                      "KUBTNRETRY", "KUBTNIGNORE", "KUBTNALL"};
  return names[int(kind)];
}

void TControlRoutines::LoadBitBtnGlyphs(const IFormHost& form) {
  for (int k = int(TBitBtnKind::bkCustom); k <= int(TBitBtnKind::bkAll); ++k) {
    const auto kind = TBitBtnKind(k);
    const std::string name = GlyphName(kind);
    IButtonHost* button = FindBitBtn(form, kind);
    // Skips kinds whose glyph name is empty and kinds with no bit button on the form; only the
    // first button of each kind is loaded.
    if (name.empty() || !button) continue;
    // A failed load ends the whole pass, leaving later kinds without glyphs.
    if (!button->LoadGlyph(name)) return;
  }
}

// Splits text into its lines, then cuts each line that measures wider than maxWidth. Each piece is
// the longest prefix that fits, shortened to end just after the last breakChar in it when there is
// one.
void TControlRoutines::WrapText(const ICanvasHost& canvas, const std::string& text, char breakChar, TStrings& lines,
                    int maxWidth) {
  TStringList source;
  source.SetText(text);
  for (int i = 0; i < source.Count(); ++i) {
    std::string line = source.Get(i);
    while (!line.empty() && canvas.TextWidth(line) > maxWidth) {
      std::size_t fits = 0;  // the longest prefix that fits
      while (fits < line.size() && canvas.TextWidth(line.substr(0, fits + 1)) <= maxWidth) ++fits;
      if (fits == 0) break;  // not even one character: stop cutting
      // Example: if ten characters of "hello world foo" fit, the prefix is "hello worl" and its
      // last space is at 5, so "hello " is added and "world foo" is measured again.
      const std::size_t at = line.substr(0, fits).find_last_of(breakChar);
      const std::size_t piece = at == std::string::npos ? fits : at + 1;
      lines.Add(line.substr(0, piece));
      line.erase(0, piece);
    }
    // The remainder here either fits, is empty, or is kept whole because not even one character
    // fits.
    lines.Add(line);
  }
}

IActionHost* TControlRoutines::FindAction(const IFormHost& form, const std::string& name) {
  for (IActionHost* a : form.Actions())
    if (SameText(a->Name(), name)) return a;
  return nullptr;
}

}  // namespace delphi
