// The non-modal wait message box (unit KuFAsyncMessage): a short text shown
// while the caller goes on working; the program's other windows take no input
// until Hide. The form and the window shutting are the platform's.
#pragma once
#include <string>

#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/async_message_form.h"

namespace fw6 {

class CASyncMessageBox : public CAbstractVclDialog, public virtual IAsyncMessageBox {
  DELPHI_COMPONENT_CLASS(CASyncMessageBox, CAbstractVclDialog)

 public:
  explicit CASyncMessageBox(TComponent* owner);
  // Hides first, so the other windows are always let in again.
  ~CASyncMessageBox() override;
  void* FindInterface(const TGUID& iid) override;
  vcl::TAsyncMessageBox& Box() { return box_; }

  void Show(const std::string& text) override { box_.Show(text); }
  void Hide() override { box_.Close(); }

 protected:
  vcl::TForm* CreateControl() override { return form_; }

 private:
  vcl::TAsyncMessageForm* form_;  // freed by the base, after box_ has let the windows in
  vcl::TAsyncMessageBox box_;
};

}  // namespace fw6
