// Shared set-up of the dialog tests: the registration table in force with an
// application object as owner, and steps run inside the modal loop that follows.
#pragma once
#include <QApplication>
#include <QTimer>
#include <functional>
#include <string>

#include "framework7/rtl/component_factory.h"
#include "framework7/vcl/init_vcl.h"
#include "framework7/vcl/message_form.h"
#include "testing/machine_root_fixture.h"
#include "vcl/testing/modal_steps.h"
#include "vcl/text.h"

namespace fw7::test {

using vcl::testing::Active;
using vcl::testing::Later;

struct Registered : testing_support::MachineRootTest {
  CComponent* application = New<CComponent>(nullptr);
  Registered() { CInitVcl::Initialize(application); }
  ~Registered() override {
    CInitVcl::Finalize();
    CDialogBox::SetApplication(nullptr);
    Free(application);
  }
  template <class I>
  IPtr<I> Create() {
    return CComponentFactory::Create<I>(application);
  }
};

// The message form showing now (a nested box of the front), or null.
inline TMessageForm* ShownMessage() { return dynamic_cast<TMessageForm*>(QApplication::activeModalWidget()); }

// Answers the nested message box with its first button and hands back its text.
inline std::string AnswerMessage() {
  TMessageForm* box = ShownMessage();
  if (!box) return "<no box>";
  std::string text;
  for (size_t i = 0; i < box->Lines.size(); ++i) text += (i ? "\n" : "") + box->Lines[i];
  box->SetModalResult(mrOk);
  return text;
}

}  // namespace fw7::test
