// The window of the database set-up program, shown after the work only when
// the program is started with "/verbose": two lines of text, nothing more.
#pragma once
#include <QPlainTextEdit>

#include "vcl/form.h"
#include "vcl/guard.h"

namespace dbsetup {

inline constexpr int kSecondLineDelayMs = 500;

class TPelnorDBSetupMainForm : public vcl::TForm {
 public:
  TPelnorDBSetupMainForm();
  ~TPelnorDBSetupMainForm() override;

  QPlainTextEdit* Memo1;

 private:
  void WriteLines();
  vcl::TExceptionHandler previousHandler_;
  int mainWindowHook_ = 0;
};

}  // namespace dbsetup
