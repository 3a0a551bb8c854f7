/*
 * Drives the selection-type dialogs: radio and list selection, the password dialog with its option
 * list and forget-password hooks, and the typing confirmation box. Each test builds the
 * implementation with New, queries its interface and reaches the concrete form. It queues clicks
 * and edits through Active, then calls Execute. Each checks Execute's answer, the values read
 * back, and the texts the recording box collected through Shown(). Choices is a local object that
 * serves both IOptionList and IForgetPassword to the password dialog and counts forget requests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "framework6/vcl/password_dialog.h"
#include "framework6/vcl/select_dialogs.h"
#include "framework6/vcl/typing_confirm.h"
#include "fw6_vcl_test_support.h"
#include "vcl/testing/screenshot.h"

using namespace fw6;
using fw6_testing::FormsTest;
using fw6_testing::Active;

namespace {

vcl::TButton* Button(QWidget& form, const char* name) { return form.findChild<vcl::TButton*>(name); }

template <class I, class C>
IPtr<I> Make() {
  return QueryAs<I>(static_cast<IInterface*>(static_cast<I*>(New<C>(nullptr))));
}

TEST_F(FormsTest, RadioSelectHandsBackTheClickedItem) {
  auto dialog = Make<IRadioSelectDialog, CRadioSelectDialog>();
  dialog->SetPrompt("Paper");
  for (const char* item : {"Letter", "Legal", "A4"}) dialog->GetItems()->Add(item);
  dialog->SetItemIndex(1);
  auto& form = dynamic_cast<CRadioSelectDialog*>(dialog.Get())->Form();
  Active(form, [&] {
    const auto radios = form.findChildren<QRadioButton*>();
    // One radio button per item; SetItemIndex(1) checks the second before showing.
    ASSERT_EQ(radios.size(), 3);
    EXPECT_TRUE(radios[1]->isChecked());
    radios[2]->click();
    vcl::testing::Screenshot(form, "fw6-IRadioSelectDialog-Driven");
    Button(form, "BB_Ok")->click();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetItemIndex(), 2);
  EXPECT_EQ(dialog->GetPrompt(), "Paper");
}

TEST_F(FormsTest, ListSelectRefusesNoSelectionAndADoubleClickAccepts) {
  auto dialog = Make<IListSelectDialog, CListSelectDialog>();
  for (const char* item : {"red", "green", "blue"}) dialog->GetItems()->Add(item);
  dialog->SetMultiSelect(true);
  auto& form = dynamic_cast<CListSelectDialog*>(dialog.Get())->Form();
  Active(form, [&] {
    Button(form, "BB_Ok")->click();
    // OK with nothing selected keeps the form open (mrNone) and shows one message.
    EXPECT_EQ(form.ModalResult(), vcl::mrNone);
    ASSERT_EQ(Shown(), std::vector<std::string>{"Please select an item."});
    form.List().item(2)->setSelected(true);
    // With MultiSelect on, items 2 and 0 end up selected; the double-click on item 0 accepts, and
    // the selection reads back in list order as red, blue.
    form.List().setCurrentRow(0, QItemSelectionModel::Select);
    vcl::testing::Screenshot(form, "fw6-IListSelectDialog-Driven");
    emit form.List().itemDoubleClicked(form.List().item(0));
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetSelectedItems()->ToVector(), (std::vector<std::string>{"red", "blue"}));
  EXPECT_EQ(Shown().size(), 1u);
}

// Stands in for the option list and the forget-password hook; index receives the chosen option and
// forgotten counts clicks on BB_Forget.
struct Choices : CAbstractDialog, IOptionList, IForgetPassword {
  TOwned<TStringList> items = MakeOwned<TStringList>();
  int index = 0;
  int forgotten = 0;
  using CAbstractDialog::CAbstractDialog;
  // Hands out each interface's own subobject pointer and leaves every other IID to the base.
  void* FindInterface(const TGUID& iid) override {
    if (iid == IOptionList::IID) return static_cast<IOptionList*>(this);
    if (iid == IForgetPassword::IID) return static_cast<IForgetPassword*>(this);
    return CAbstractDialog::FindInterface(iid);
  }
  std::string GetCaption() override { return "&Database"; }
  void SetCaption(const std::string&) override {}
  TStrings* GetItems() override { return items.get(); }
  int GetItemIndex() override { return index; }
  void SetItemIndex(int i) override { index = i; }
  void ForgetPassword() override { ++forgotten; }
};

// Compared whole against what the recording box shows after a wrong password.
const char* const kWrongPassword =
    "The password you entered was incorrect. Please try again.\rLetters in passwords must be typed using the "
    "correct case.\rMake sure that Caps Lock is not accidentally on.";

TEST_F(FormsTest, PasswordChecksTheNameWithoutCaseAndThePasswordWithIt) {
  auto dialog = Make<IPasswordDialog, CPasswordDialog>();
  // With options 2, the option list panel is shown.
  dialog->SetOptions(2);
  dialog->SetUserName("Admin");
  dialog->SetPassword("Secret");
  auto* choices = New<Choices>(nullptr);
  IPtr<IOptionList> list = QueryAs<IOptionList>(static_cast<IInterface*>(static_cast<IOptionList*>(choices)));
  choices->items->Add("main");
  choices->items->Add("archive");
  dialog->SetOptionList(list);
  // Both hooks are the same Choices object, seen through two interfaces.
  dialog->SetForgetPassword(QueryAs<IForgetPassword>(static_cast<IInterface*>(static_cast<IOptionList*>(choices))));
  auto& form = dynamic_cast<CPasswordDialog*>(dialog.Get())->Form();
  EXPECT_EQ(form.Caption(), CDialogs::GetTitle());
  auto* user = form.findChild<QLineEdit*>("E_UserID");
  auto* password = form.findChild<QLineEdit*>("E_Password");
  Active(form, [&] {
    EXPECT_TRUE(password->hasFocus());  // the name is there already
    EXPECT_TRUE(form.findChild<QWidget*>("P_OptionList")->isVisible());
    Button(form, "BB_Forget")->click();
    user->setText("admin");
    password->setText("secret");  // the password's case counts
    Button(form, "BB_Ok")->click();
    // A password in the wrong case keeps the form open, with focus back on the password.
    EXPECT_EQ(form.ModalResult(), vcl::mrNone);
    EXPECT_TRUE(password->hasFocus());
    user->setText("guest");
    password->setText("Secret");
    Button(form, "BB_Ok")->click();
    // An unknown name moves focus to the name field.
    EXPECT_TRUE(user->hasFocus());
    user->setText(" ADMIN ");  // the name's does not
    form.findChild<QComboBox*>("CB_Options")->setCurrentIndex(1);
    vcl::testing::Screenshot(form, "fw6-IPasswordDialog-Driven");
    Button(form, "BB_Ok")->click();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(Shown(), (std::vector<std::string>{kWrongPassword, "Invalid user name"}));
  // The name is stored trimmed, in the case it was typed.
  EXPECT_EQ(dialog->GetUserName(), "ADMIN");
  // Picking index 1 in the combo is written back through SetItemIndex.
  EXPECT_EQ(choices->index, 1);
  EXPECT_EQ(choices->forgotten, 1);
}

TEST_F(FormsTest, PasswordWithOptionsZeroTakesAnythingAndHidesWhatItLacks) {
  auto dialog = Make<IPasswordDialog, CPasswordDialog>();
  // With options 0, the stored password is not checked: any text closes the form with OK.
  dialog->SetPassword("pw");
  auto& form = dynamic_cast<CPasswordDialog*>(dialog.Get())->Form();
  Active(form, [&] {
    EXPECT_TRUE(form.findChild<QLineEdit*>("E_UserID")->hasFocus());  // no name yet
    EXPECT_FALSE(form.findChild<QWidget*>("P_OptionList")->isVisible());
    EXPECT_FALSE(Button(form, "BB_Forget")->isVisible());
    // The form's height is the sum of the three panels.
    EXPECT_EQ(form.height(), vcl::TPasswordBody::UserPanelHeight + vcl::TPasswordBody::PasswordPanelHeight +
                                 vcl::TPasswordBody::ButtonPanelHeight);
    form.findChild<QLineEdit*>("E_Password")->setText("anything");
    Button(form, "BB_Ok")->click();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->GetPassword(), "anything");
  EXPECT_TRUE(Shown().empty());

  dialog->SetOptions(1);  // without the name panel (the option panel went at the showing)
  EXPECT_FALSE(form.findChild<QWidget*>("P_UserID")->isVisibleTo(&form));
  EXPECT_EQ(form.height(), vcl::TPasswordBody::PasswordPanelHeight + vcl::TPasswordBody::ButtonPanelHeight);
}

TEST_F(FormsTest, TypingConfirmTakesTheWordInAnyCaseAndWarnsOtherwise) {
  auto box = Make<ITypingConfirmBox, CTypingConfirmBox>();
  auto& form = dynamic_cast<CTypingConfirmBox*>(box.Get())->Form();
  Active(form, [&] {
    // The label is built from the word that is passed to Execute.
    EXPECT_EQ(form.findChild<QLabel*>("lblConfirm")->text().toStdString(), "&Type \"DELETE\" to confirm");
    form.Body().Edit().setText("remove");
    // A wrong word keeps the form open with focus in the edit and shows one warning.
    Button(form, "btnOK")->click();
    EXPECT_EQ(form.ModalResult(), vcl::mrNone);
    EXPECT_TRUE(form.Body().Edit().hasFocus());
    vcl::testing::Screenshot(form, "fw6-ITypingConfirmBox-Driven");
    form.Body().Edit().setText("delete");
    Button(form, "btnOK")->click();
  });
  // Typed "delete" matches "DELETE" whatever its case, so Execute answers true.
  EXPECT_TRUE(box->Execute("All records will be removed.", "DELETE"));
  EXPECT_EQ(Shown(), std::vector<std::string>{"Please type 'DELETE' or click Cancel."});
}

}  // namespace
