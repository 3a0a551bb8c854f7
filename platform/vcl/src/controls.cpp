/*
 * Wraps Qt widgets with form-aware behaviour. A TButton click first sets the button's modal result
 * on the enclosing TForm, then calls its click handler. A triggered TAction calls its execute
 * handler. Both handlers run inside Guard. TCanvas measures text width.
 */
#include "vcl/controls.h"

#include <QStyle>

#include "vcl/form.h"
#include "vcl/guard.h"
#include "vcl/text.h"

namespace vcl {

TButton::TButton(QWidget* parent, const std::string& name, const std::string& caption, int modalResult,
                 delphi::TBitBtnKind kind, bool bitButton)
    : TControlOf<QPushButton>(ToQt(caption), parent), modalResult_(modalResult), kind_(kind), bitButton_(bitButton) {
  setObjectName(ToQt(name));
  // autoDefault is off, so a button does not become the default just by taking the focus.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, [this] { Clicked(); });
}

void TButton::Clicked() {
  Guard([this] {
    // A modal result of 0 leaves the form alone, and a button whose window is not a TForm sets no
    // result.
    if (modalResult_ != 0)
      if (auto* form = dynamic_cast<TForm*>(window())) form->SetModalResult(modalResult_);
    // The handler runs after the modal result is set, and inside the same Guard.
    if (click_) click_();
  });
}

// Maps a fixed set of resource names to the style's standard dialog icons; any other name leaves
// the icon unchanged and returns false.
bool TButton::LoadGlyph(const std::string& resourceName) {
  static const struct {
    const char* name;
    QStyle::StandardPixmap pixmap;
  } glyphs[] = {{"KUBTNOK", QStyle::SP_DialogOkButton},       {"KUBTNCANCEL", QStyle::SP_DialogCancelButton},
                {"KUBTNHELP", QStyle::SP_DialogHelpButton},   {"KUBTNYES", QStyle::SP_DialogYesButton},
                {"KUBTNNO", QStyle::SP_DialogNoButton},       {"KUBTNCLOSE", QStyle::SP_DialogCloseButton},
                {"KUBTNABORT", QStyle::SP_DialogAbortButton}, {"KUBTNRETRY", QStyle::SP_DialogRetryButton},
                {"KUBTNIGNORE", QStyle::SP_DialogIgnoreButton}, {"KUBTNALL", QStyle::SP_DialogYesToAllButton}};
  for (const auto& g : glyphs)
    if (resourceName == g.name) {
      setIcon(style()->standardIcon(g.pixmap, nullptr, this));
      return true;
    }
  return false;
}

TAction::TAction(QObject* parent, const std::string& name, const std::string& caption)
    : QAction(ToQt(caption), parent) {
  setObjectName(ToQt(name));
  connect(this, &QAction::triggered, [this] { Execute(); });
}

std::string TAction::Name() const { return FromQt(objectName()); }

void TAction::Execute() {
  Guard([this] {
    if (execute_) execute_();
  });
}

// Width in pixels that the text advances in metrics_'s font.
int TCanvas::TextWidth(const std::string& text) const { return metrics_.horizontalAdvance(ToQt(text)); }

}  // namespace vcl
