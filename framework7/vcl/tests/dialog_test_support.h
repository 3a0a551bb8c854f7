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
using vcl::testing::WhenModal;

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

// Once the click that follows has opened a message box: answers it with its
// first button and hands its text to `then`.
inline void AnswerMessage(std::function<void(std::string)> then) {
  vcl::testing::WhenModal<TMessageForm>([then = std::move(then)](TMessageForm& box) {
    std::string text;
    for (size_t i = 0; i < box.Lines.size(); ++i) text += (i ? "\n" : "") + box.Lines[i];
    box.SetModalResult(mrOk);
    then(text);
  });
}

}  // namespace fw7::test
