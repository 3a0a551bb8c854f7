// IPrintDialog over the platform's print dialog (unit KuVclDialogs): pages
// are counted from 0 here and from 1 in the platform dialog; the option
// bits turn on the platform's options and never turn one off.
#pragma once
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/platform_rtl.h"
#include "vcl/print_dialog.h"

namespace fw7 {

class CPrintDialog : public vcl::TPrintDialogOf<CAbstractDialog, IPrintDialog> {
  FW7_COMPONENT_CLASS(CPrintDialog, CAbstractDialog)

 public:
  using TPrintDialogOf::TPrintDialogOf;
};

}  // namespace fw7
