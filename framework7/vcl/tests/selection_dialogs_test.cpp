/*
 * Covers the selection dialogs, the password dialog with its secret helpers, and the about box.
 * Each dialog is created through its interface, its Qt form is reached by dynamic_cast, and a step
 * given to Active runs inside Execute. Where the dialog answers a wrong entry with a message,
 * AnswerMessage records the text and schedules the next attempt, so each nesting level is one more
 * try at OK. The About fixture edits the shared application info and puts every field it touches
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <map>

#include "dialog_test_support.h"
#include "framework7/rtl/vcl_environment.h"
#include "framework7/vcl/about_dialog.h"
#include "framework7/vcl/hyper_links.h"
#include "framework7/vcl/password_dialog.h"
#include "framework7/vcl/select_dialogs.h"
#include "vcl/secrets.h"
#include "vcl/testing/screenshot.h"

namespace fw7 {
namespace {

using test::Active;

struct Selection : test::Registered {};

vcl::TButton* Button(QWidget& form, const char* name) { return form.findChild<vcl::TButton*>(name); }

TEST_F(Selection, RadioSelectReturnsTheClickedItemWithButtonsCentred) {
  auto dialog = Create<IRadioSelectDialog>();
  dialog->SetPrompt("Paper");
  for (const char* item : {"Letter", "Legal", "A4"}) dialog->GetItems()->Add(item);
  dialog->SetItemIndex(0);
  TRadioSelectForm& form = dynamic_cast<CRadioSelectDialog*>(dialog.Get())->Form();
  Active(form, [&] {
    const auto radios = form.findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    // SetItemIndex(0) checks the first radio before the form opens.
    EXPECT_TRUE(radios[0]->isChecked());
    radios[2]->click();
    QWidget* ok = Button(form, "btnOK");
    QWidget* cancel = Button(form, "btnCancel");
    // OK and Cancel are 16 pixels apart, and the pair is centred: the space left of OK and the
    // space right of Cancel differ by at most one pixel.
    EXPECT_EQ(cancel->x() - (ok->x() + ok->width()), 16);
    EXPECT_LE(std::abs(ok->x() - (form.width() - (cancel->x() + cancel->width()))), 1);
    vcl::testing::Screenshot(form, "IRadioSelectDialog_Driven");
    Button(form, "btnOK")->click();
  });
  EXPECT_TRUE(dialog->Execute());
  // The clicked third radio is index 2.
  EXPECT_EQ(dialog->GetItemIndex(), 2);
}

TEST_F(Selection, ListSelectRefusesNoSelectionAndHandsBackTheSelectedTexts) {
  auto dialog = Create<IListSelectDialog>();
  for (const char* item : {"red", "green", "blue"}) dialog->GetItems()->Add(item);
  dialog->SetMultiSelect(true);
  TListSelectForm& form = dynamic_cast<CListSelectDialog*>(dialog.Get())->Form();
  std::string warning;
  Active(form, [&] {
    test::AnswerMessage([&](std::string text) {
      warning = text;
      Active(form, [&] {
        EXPECT_TRUE(form.isVisible());
        form.List().item(2)->setSelected(true);
        // The Select flag adds row 0 to the selection instead of replacing the selection with it.
        form.List().setCurrentRow(0, QItemSelectionModel::Select);
        vcl::testing::Screenshot(form, "IListSelectDialog_Driven");
        emit form.List().itemDoubleClicked(form.List().item(0));  // a double-click accepts
      });
    });
    // OK with nothing selected warns and keeps the form open.
    Button(form, "btnOK")->click();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(warning, "Please select an item.");
  // Selected texts come back in list order, not in the order they were selected.
  EXPECT_EQ(dialog->GetSelectedItems()->ToVector(), (std::vector<std::string>{"red", "blue"}));
}

// A forget-password handler that counts its calls; FindInterface answers IForgetPassword itself
// and hands every other interface to the base.
struct ForgetCounter : CInterfacedObject, IForgetPassword {
  int calls = 0;
  void ForgetPassword() override { ++calls; }
  void* FindInterface(const TGUID& iid) override {
    if (iid == IForgetPassword::IID) return static_cast<IForgetPassword*>(this);
    return CInterfacedObject::FindInterface(iid);
  }
};

TEST_F(Selection, PasswordChecksTheNameWithoutCaseAndThePasswordWithIt) {
  auto dialog = Create<IPasswordDialog>();
  dialog->SetOptions(2);
  dialog->SetUserName("Admin");
  dialog->SetPassword("Secret");
  TPasswordForm& form = dynamic_cast<CPasswordDialog*>(dialog.Get())->Form();
  auto* user = form.findChild<QLineEdit*>("edtUserID");
  auto* password = form.findChild<QLineEdit*>("edtPassword");
  std::vector<std::string> shown;
  Active(form, [&] {
    // The focus starts on the password because a user name was set beforehand.
    EXPECT_TRUE(password->hasFocus());  // the name is there already
    EXPECT_FALSE(form.findChild<QWidget*>("pnlOptionList")->isVisible());
    EXPECT_FALSE(Button(form, "btnForgot")->isVisible());
    // The name matches without regard to case but the password's case is wrong, so the first
    // warning is the password message.
    user->setText("admin");
    password->setText("secret");
    test::AnswerMessage([&](std::string text) {
      shown.push_back(text);
      Active(form, [&] {
        // A correct password with an unknown name gives the user name message.
        user->setText("guest");
        password->setText("Secret");
        test::AnswerMessage([&](std::string text) {
          shown.push_back(text);
          Active(form, [&] {
            // Surrounding spaces are trimmed, so " admin " is accepted and read back as "admin".
            user->setText(" admin ");
            vcl::testing::Screenshot(form, "IPasswordDialog_Driven");
            Button(form, "btnOK")->click();
          });
        });
        Button(form, "btnOK")->click();
      });
    });
    Button(form, "btnOK")->click();
  });
  EXPECT_TRUE(dialog->Execute());
  ASSERT_EQ(shown.size(), 2u);
  // Three lines: the message box breaks its text at carriage returns too.
  EXPECT_EQ(shown[0],
            "The password you entered was incorrect. Please try again.\nLetters in passwords must be typed using the "
            "correct case.\nMake sure that Caps Lock is not accidentally on.");
  EXPECT_EQ(shown[1], "Invalid user name");
  EXPECT_EQ(dialog->GetUserName(), "admin");
}

TEST_F(Selection, PasswordWithoutTheNamePanelChecksOnlyThePasswordAndOffersForgot) {
  auto dialog = Create<IPasswordDialog>();
  dialog->SetOptions(3);
  dialog->SetPassword("pw");
  auto* forget = New<ForgetCounter>();
  dialog->SetForgetPassword(QueryAs<IForgetPassword>(static_cast<IInterface*>(forget)));
  TPasswordForm& form = dynamic_cast<CPasswordDialog*>(dialog.Get())->Form();
  // Before the form is shown its height includes the option panel; once shown, it has no user
  // panel and is as tall as the password and button panels.
  EXPECT_EQ(form.height(), TPasswordForm::PasswordPanelHeight + TPasswordForm::OptionPanelHeight +
                               TPasswordForm::ButtonPanelHeight);
  Active(form, [&] {
    EXPECT_FALSE(form.findChild<QWidget*>("pnlUserID")->isVisible());
    EXPECT_EQ(form.height(), TPasswordForm::PasswordPanelHeight + TPasswordForm::ButtonPanelHeight);
    // The Forgot button calls the handler once, and the form stays open for the password.
    Button(form, "btnForgot")->click();
    form.findChild<QLineEdit*>("edtPassword")->setText("pw");
    Button(form, "btnOK")->click();
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(forget->calls, 1);
}

TEST(Secrets, CompareWholeTextsAndWipe) {
  EXPECT_TRUE(vcl::SecretsEqual("abc", "abc"));
  // The comparison is case-sensitive and covers the whole text: a prefix, a longer text and an
  // empty text are all unequal.
  for (const char* typed : {"abC", "ab", "abcd", ""}) EXPECT_FALSE(vcl::SecretsEqual(typed, "abc")) << typed;
  std::string secret = "a long secret that lives on the heap";
  const char* bytes = secret.data();
  const size_t size = secret.size();
  vcl::WipeSecret(secret);
  EXPECT_TRUE(secret.empty());
  // After the wipe the string is empty and its former buffer holds only zero bytes.
  EXPECT_EQ(std::string(bytes, size), std::string(size, '\0'));
}

struct About : test::Registered {
  // A reference to the shared application info, so a test's changes would reach later tests unless
  // they are undone.
  CApplicationInfo& info = CVclEnvironment::GetApplicationInfo();
  // Member pointers to every field a test may change, used to save them in the constructor and
  // restore them in the destructor in the same order.
  static constexpr std::string CApplicationInfo::*kFields[] = {
      &CApplicationInfo::ProductName,    &CApplicationInfo::ProductVersion, &CApplicationInfo::ProductVersionExt,
      &CApplicationInfo::FileVersion,    &CApplicationInfo::Copyright,      &CApplicationInfo::ContactEmail,
      &CApplicationInfo::HomePageCaption, &CApplicationInfo::HomePage,      &CApplicationInfo::TechSupportUrl,
      &CApplicationInfo::TechSupportPhone};
  std::vector<std::string> saved;
  About() {
    for (auto field : kFields) saved.push_back(info.*field);
  }
  ~About() override {
    for (size_t i = 0; i < saved.size(); ++i) info.*kFields[i] = saved[i];
  }
  // Shows the box once and hands back what is visible.
  std::map<std::string, std::string> Shown(const char* screenshot = nullptr) {
    auto dialog = Create<IAboutDialog>();
    TAboutForm& form = dynamic_cast<CAboutDialog*>(dialog.Get())->Form();
    std::map<std::string, std::string> visible;
    Active(form, [&] {
      // Only visible labels with an object name are recorded, so a hidden contact line is absent
      // from the map.
      for (QLabel* l : form.findChildren<QLabel*>())
        if (l->isVisible() && !l->objectName().isEmpty())
          visible[l->objectName().toStdString()] = vcl::FromQt(l->text());
      visible["caption"] = form.Caption();
      if (screenshot) vcl::testing::Screenshot(form, screenshot);
      Button(form, "btnOk")->click();
    });
    EXPECT_EQ(dialog->Execute(), mrOk);
    return visible;
  }
};

TEST_F(About, ShowsVersionCopyrightAndOnlyTheContactsThereAre) {
  info.ProductName = "Tovik Sparlo";
  info.ProductVersion = "5.1";
  info.FileVersion = "5.1.0.7";
  info.ProductVersionExt = "beta";
  info.Copyright = "(c) 2026 Tovik";
  // With every contact field empty, none of the contact labels or links may be visible.
  info.ContactEmail = info.TechSupportUrl = info.TechSupportPhone = info.HomePageCaption = info.HomePage = "";
  auto shown = Shown();
  EXPECT_EQ(shown["caption"], "About Tovik Sparlo");
  EXPECT_EQ(shown["lblVersion"], "Version 5.1 (File version 5.1.0.7) [beta]");
  EXPECT_EQ(shown["lblCopyright"], "Copyright (c) 2026 Tovik");
  EXPECT_EQ(shown["lblRights"], "All rights reserved.");
  for (const char* hidden : {"lblContact", "lnkEmail", "lnkTechSupport", "lblTechSupportPhone", "lnkHomePage"})
    EXPECT_EQ(shown.count(hidden), 0u) << hidden;

  // A notice that already begins with the word in lower case is kept as it is.
  info.Copyright = "copyright 2026 Tovik";
  info.TechSupportUrl = "www.x.test/support";
  info.TechSupportPhone = "555-0100";
  info.HomePageCaption = "Our site";
  info.HomePage = "www.x.test";
  shown = Shown("IAboutDialog_Driven");
  EXPECT_EQ(shown["lblCopyright"], "copyright 2026 Tovik");
  EXPECT_EQ(shown["lnkTechSupport"], "Technical Support");
  EXPECT_EQ(shown["lblTechSupportPhone"], "555-0100");
  EXPECT_EQ(shown["lnkHomePage"], "Our site");
  // With a caption set, the home page shows as a link with that caption instead of as a plain
  // label.
  EXPECT_EQ(shown.count("lblHomePage"), 0u);
  // The e-mail address stays empty, so its link stays hidden.
  EXPECT_EQ(shown.count("lnkEmail"), 0u);

  // A notice that reserves the rights itself is not followed by a second one.
  info.Copyright = "Copyright #169 Ulmer. All Rights Reserved.";
  shown = Shown("IAboutDialog_RightsOnce");
  EXPECT_EQ(shown["lblCopyright"], "Copyright #169 Ulmer. All Rights Reserved.");
  EXPECT_EQ(shown.count("lblRights"), 0u);
}

}  // namespace
}  // namespace fw7
