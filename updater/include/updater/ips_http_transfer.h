// The HTTP transfer of the update program (unit KuIpsFHttp) on the
// platform's HTTP client: the abstract component's settings become one
// request, the reply's headers and body come back through its operations.
#pragma once
#include "updater/web_classes.h"

namespace rumbo {

class CIpsHTTPTransfer : public CAbstractHTTPTransfer {
  DELPHI_COMPONENT_CLASS(CIpsHTTPTransfer, CAbstractHTTPTransfer)

 public:
  using CAbstractHTTPTransfer::CAbstractHTTPTransfer;

 protected:
  // One transfer. Transport failures are error notifications (code -1); a
  // reply of 400 or more is put into the response text after "HTTP Error"
  // and its status, where HasError finds it; an abort interrupts it.
  void DoExecute() override;
};

}  // namespace rumbo
