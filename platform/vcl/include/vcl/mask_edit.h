// The masked edit: a Delphi edit mask on a Qt input mask, a switch for its
// validation and the text without the mask's literals; and the small handler
// that reads and writes such an edit's text.
#pragma once
#include <string>

#include <QLineEdit>

#include "vcl/engines/edit_mask.h"

namespace vcl {

class KuMaskEdit : public QLineEdit {
 public:
  explicit KuMaskEdit(QWidget* parent);

  const std::string& EditMask() const { return delphiMask_; }
  void SetEditMask(const std::string& mask);
  bool ValidateEnabled = true;
  // The typed characters without the literals (computed from the display text).
  std::string PlainText() const;
  void SetPlainText(const std::string& text);
  // The display text, literals and blanks included.
  std::string MaskedText() const;
  // A mask with places left unfilled raises the platform's mask error.
  void ValidateEdit();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::string delphiMask_;
  QtEditMask mask_;
  bool checkingExit_ = false;
};

class CMaskEditHandler {
 public:
  void SetEdit(KuMaskEdit* edit) { edit_ = edit; }
  KuMaskEdit* Edit() const { return edit_; }
  // Empty, and nothing written, without an edit.
  std::string GetText() const { return edit_ ? edit_->MaskedText() : std::string(); }
  void SetText(const std::string& text);

 private:
  KuMaskEdit* edit_ = nullptr;
};

}  // namespace vcl
