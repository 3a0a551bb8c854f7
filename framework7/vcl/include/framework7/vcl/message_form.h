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
#include "vcl/message_form.h"

namespace fw7 {

class TMessageForm : public vcl::TForm {
  vcl::TMessageView view_;  // first: the members below refer into it

 public:
  TMessageForm();
  ~TMessageForm() override;

  vcl::TMessageView& View() { return view_; }
  std::vector<std::string>& Lines;
  std::uint8_t& Buttons;
  std::uint8_t& Style;
  // The image of the last showing (0..3), -1 for none.
  int IconIndex() const { return view_.IconIndex(); }
  bool ShowAgain() const { return view_.ShowAgain(); }
  CDialogComponent& Component() const { return *component_; }
  // Puts the lines, joined by line breaks, on the clipboard.
  void Copy() { view_.Copy(); }

  static constexpr int IconPanelWidth = vcl::TMessageView::IconPanelWidth;

 private:
  TOwned<CDialogComponent> component_;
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
