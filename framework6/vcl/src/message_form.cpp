/*
 * Message box facade over a message form. The form's view gets the widget names, the button size,
 * and a factory that makes e-mail or internet link labels.
 */
#include "framework6/vcl/message_form.h"

#include "framework6/vcl/inet_links.h"

namespace fw6 {
namespace {

vcl::TMessageSettings Settings() {
  return {{"P_Image",
           "PaintBox1",
           "P_Message",
           "P_DontShowAgain",
           "CB_DontShowAgain",
           "P_Button",
           "Copy1",
           {"BB_Ok", "BB_Cancel", "BB_Yes", "BB_No", "BB_YesToAll", "BB_NoToAll", "BB_Retry", "BB_Ignore",
            "BB_IgnoreAll"}},
          QSize(TMessageForm::ButtonWidth, TMessageForm::ButtonHeight),
          [](QWidget* parent, bool email) -> vcl::TCustomLinkLabel* {
            // The flag selects an e-mail link; otherwise an internet link is made.
            if (email) return new KuEmailLink(parent);
            return new KuInternetLink(parent);
          }};
}

}  // namespace

// No caption of its own: the dialog gives it the facade's title.
TMessageForm::TMessageForm(TComponent* owner) : CDialog(owner, "TMessageForm"), view_(*this, Settings()) {}

// The form is created with this box as its owner.
CMessageBox::CMessageBox(TComponent* owner) : CAbstractVclDialog(owner), form_(New<TMessageForm>(this)) {}

void* CMessageBox::FindInterface(const TGUID& iid) {
  if (iid == IMessageBox::IID) return static_cast<IMessageBox*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

int CMessageBox::Show(const std::string& text) {
  form_->View().SetText(text);
  // Returns the form's modal result.
  return form_->ShowModal();
}

}  // namespace fw6
