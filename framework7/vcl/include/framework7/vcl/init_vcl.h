// Binds the dialog interfaces to the widget layer's dialog classes (unit
// KuInitVcl): every framework-7 desktop program calls it once at start-up.
#pragma once
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

class CInitVcl {
 public:
  // First hands the application to CDialogBox.SetApplication, then registers
  // the table's rows in order; runs once however often it is called.
  static void Initialize(TComponent* application);
  // Counts down; the rows stay.
  static void Finalize();
};

}  // namespace fw7
