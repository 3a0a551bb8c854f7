// The framework's dialogs (the About box, the updater's question) come from
// the component factory: the program binds them to the widget layer once,
// with an application component as their owner, while its window lives.
#pragma once
#include "framework7/rtl/classes.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/vcl/init_vcl.h"

namespace sparlo_config {

class TFrameworkDialogs {
 public:
  TFrameworkDialogs() { fw7::CInitVcl::Initialize(owner_); }
  ~TFrameworkDialogs() {
    fw7::CInitVcl::Finalize();
    fw7::CDialogBox::SetApplication(nullptr);
    fw7::Free(owner_);
  }
  TFrameworkDialogs(const TFrameworkDialogs&) = delete;
  TFrameworkDialogs& operator=(const TFrameworkDialogs&) = delete;

 private:
  fw7::CComponent* owner_ = fw7::New<fw7::CComponent>(nullptr);
};

}  // namespace sparlo_config
