/*
 * Builds the message box form from named icon, message, "don't show again" and button widgets,
 * with a factory for e-mail and web link labels. kufmessage::CMessageBox owns one such form,
 * forwards caption and bounds to it, and shows the text modally.
 */
#include "framework7/vcl/message_form.h"

#include "framework7/vcl/hyper_links.h"
#include "vcl/text.h"

namespace fw7 {
namespace {

// The first group names the widgets and the button list. The empty QSize and the factory follow;
// the factory gives an e-mail link or a hyperlink by the flag.
vcl::TMessageSettings Settings() {
  return {{"pnlIcon",
           "imgIcon",
           "pnlMessage",
           "pnlDontShowAgain",
           "cbxDontShowAgain",
           "pnlButtons",
           "miCopy",
           {"btnOK", "btnCancel", "btnYes", "btnNo", "btnYesToAll", "btnNoToAll", "btnRetry", "btnIgnore",
            "btnIgnoreAll"}},
          QSize(),
          [](QWidget* parent, bool email) -> vcl::TCustomLinkLabel* {
            if (email) return new KuEmailLink(parent);
            return new KuHyperLink(parent);
          }};
}

}  // namespace

TMessageForm::TMessageForm()
    : vcl::TForm("TMessageForm", "Information"),
      view_(*this, Settings()),
      Lines(view_.Lines),
      Buttons(view_.Buttons),
      Style(view_.Options) {
  // Starts with the dialog boxes' default caption instead of the class caption "Information".
  setWindowTitle(vcl::ToQt(CDialogBox::GetDefaultCaption()));
  // The component has no owner and is held by component_, so it lives exactly as long as the form.
  component_.reset(New<CDialogComponent>(nullptr, *this));
}

TMessageForm::~TMessageForm() = default;

namespace kufmessage {

CMessageBox::CMessageBox(TComponent* owner) : CAbstractDialog(owner), form_(std::make_unique<TMessageForm>()) {}
CMessageBox::~CMessageBox() = default;

void* CMessageBox::FindInterface(const TGUID& iid) {
  if (iid == IMessageBox::IID) return static_cast<IMessageBox*>(this);
  return CAbstractDialog::FindInterface(iid);
}

std::string CMessageBox::GetCaption() { return form_->Caption(); }
void CMessageBox::SetCaption(const std::string& caption) { form_->SetCaption(caption); }

void CMessageBox::SetBounds(int left, int top, int width, int height) {
  // A value of -1 leaves that side as it is. For example, SetBounds(-1, -1, 400, -1) changes only
  // the width.
  if (left != -1) form_->SetLeft(left);
  if (top != -1) form_->SetTop(top);
  if (width != -1) form_->SetWidth(width);
  if (height != -1) form_->SetHeight(height);
}

int CMessageBox::Execute(const std::string& text) {
  form_->View().SetText(text);
  // Returns the form's modal result.
  return form_->ShowModal();
}

}  // namespace kufmessage
}  // namespace fw7
