// The framework's message box: a multi-line text laid out by the form itself,
// with links written into the text, six button sets and the check box that
// lets the user suppress the message.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "delphi/object.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/form_components.h"
#include "vcl/form.h"

class QCheckBox;
class QLabel;

namespace fw7 {

class TMessageForm : public vcl::TForm {
 public:
  TMessageForm();
  ~TMessageForm() override;

  std::vector<std::string> Lines;
  std::uint8_t Buttons = 0;
  std::uint8_t Style = 1;
  // The image of the last showing (0..3), -1 for none.
  int IconIndex() const { return iconIndex_; }
  bool ShowAgain() const;
  CDialogComponent& Component() const { return *component_; }
  // Puts the lines, joined by line breaks, on the clipboard.
  void Copy();

  static constexpr int IconPanelWidth = 64, ButtonPanelHeight = 46, CheckPanelHeight = 33;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void LayOut();
  void LayOutLines(int lineHeight);
  void LayOutButtons();
  std::vector<vcl::TButton*> ShownButtons() const;

  TOwned<CDialogComponent> component_;
  QWidget* iconPanel_;
  QLabel* icon_;
  QWidget* messagePanel_;
  QWidget* checkPanel_;
  QCheckBox* dontShowAgain_;
  QWidget* buttonPanel_;
  std::vector<vcl::TButton*> buttons_;  // the nine, in design order
  int iconIndex_ = -1;
};

namespace kufmessage {

// The dialog class behind IMessageBox (not the front of the same name).
class CMessageBox : public CAbstractDialog, public virtual IMessageBox {
  FW7_COMPONENT_CLASS(CMessageBox, CAbstractDialog)

 public:
  explicit CMessageBox(TComponent* owner);
  ~CMessageBox() override;
  void* FindInterface(const TGUID& iid) override;
  TMessageForm& Form() const { return *form_; }

  std::string GetCaption() override;
  void SetCaption(const std::string& caption) override;
  void SetBounds(int left, int top, int width, int height) override;
  int GetStyle() override { return form_->Style; }
  void SetStyle(int style) override { form_->Style = std::uint8_t(style); }
  int GetButtons() override { return form_->Buttons; }
  void SetButtons(int buttons) override { form_->Buttons = std::uint8_t(buttons); }
  bool GetShowAgain() override { return form_->ShowAgain(); }
  int Execute(const std::string& text) override;

 private:
  std::unique_ptr<TMessageForm> form_;
};

}  // namespace kufmessage
}  // namespace fw7
