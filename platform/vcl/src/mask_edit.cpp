/*
 * A QLineEdit that takes a Delphi-style edit mask, translated into a Qt input mask. It converts
 * between plain and masked text through the translated mask's places. While the mask is set and
 * the input is incomplete, it keeps the focus.
 */
#include "vcl/mask_edit.h"

#include <QFocusEvent>

#include "delphi/format_settings.h"
#include "delphi/platform_exceptions.h"
#include "vcl/guard.h"
#include "vcl/text.h"

namespace vcl {

KuMaskEdit::KuMaskEdit(QWidget* parent) : QLineEdit(parent) {}

void KuMaskEdit::SetEditMask(const std::string& mask) {
  // The text is read under the old mask and written back under the new one, so changing the mask
  // keeps what was typed.
  const std::string plain = PlainText();
  delphiMask_ = mask;
  const delphi::TFormatSettings& s = delphi::FormatSettings();
  mask_ = TranslateEditMask(mask, s.DateSeparator, s.TimeSeparator);
  setInputMask(ToQt(mask_.qtMask));
  SetPlainText(plain);
}

std::string KuMaskEdit::MaskedText() const { return FromQt(displayText()); }

std::string KuMaskEdit::PlainText() const {
  // Qt drops the text when the mask is cleared, so it is read from the display.
  if (mask_.places.empty()) return FromQt(text());
  return MaskPlainText(mask_, MaskedText());
}

void KuMaskEdit::SetPlainText(const std::string& text) {
  setText(ToQt(mask_.places.empty() ? text : MaskDisplayText(mask_, text)));
}

void KuMaskEdit::ValidateEdit() {
  // There is nothing to check when validation is off, no mask is set, or Qt already accepts the
  // input.
  if (!ValidateEnabled || mask_.places.empty() || hasAcceptableInput()) return;
  setFocus();
  throw delphi::Exception("Invalid input value.  Use escape key to abandon changes");
}

void KuMaskEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // checkingExit_ blocks re-entry while a check runs, so focus moves caused by the check itself
  // are ignored.
  if (checkingExit_ || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  checkingExit_ = true;
  // When ValidateEdit throws, Guard reports failure and the edit takes the focus back.
  if (!Guard([this] { ValidateEdit(); })) setFocus(Qt::OtherFocusReason);
  checkingExit_ = false;
}

void CMaskEditHandler::SetText(const std::string& text) {
  if (edit_) edit_->setText(ToQt(text));
}

}  // namespace vcl
