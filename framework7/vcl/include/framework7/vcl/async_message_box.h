// The asynchronous message box (unit KuFAsyncMessage) behind IAsyncMessageBox.
#pragma once
#include <string>

#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/async_message_form.h"

namespace fw7 {

// Dialog component for IAsyncMessageBox. Show, Close and the form are all forwarded to box_, which
// is held by value, so the box lives exactly as long as this component.
class CASyncMessageBox : public CAbstractVclDialog, public virtual IAsyncMessageBox {
  FW7_COMPONENT_CLASS(CASyncMessageBox, CAbstractVclDialog)

 public:
  explicit CASyncMessageBox(TComponent* owner);
  ~CASyncMessageBox() override;
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return box_.Form(); }
  vcl::TAsyncMessageBox& Box() { return box_; }

  void Show(const std::string& text) override { box_.Show(text); }
  void Close() override { box_.Close(); }

 private:
  vcl::TAsyncMessageBox box_;
};

}  // namespace fw7
