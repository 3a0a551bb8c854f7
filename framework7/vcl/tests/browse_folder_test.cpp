/*
 * Drives the folder browse dialog through its form while it runs modally. The fixture reaches the
 * browser form by casting to the concrete dialog. The tests check the starting folder, that Cancel
 * keeps the folder set beforehand, and that with validation on, a typed path that is not a folder
 * brings up a message while the browser stays open for a valid path.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialog_test_support.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/vcl/browse_folder.h"
#include "vcl/folder_browser.h"
#include "vcl/testing/screenshot.h"

namespace fw7 {
namespace {

using test::WhenModal;
using vcl::TFolderBrowserForm;

struct BrowseFolder : test::Registered {
  IPtr<IBrowseFolderDialog> dialog = Create<IBrowseFolderDialog>();
  // The cast assumes the factory returned the concrete browse dialog; the form is compared with
  // the modal one to prove it is the same object.
  vcl::TFolderBrowserForm* Browser() { return dynamic_cast<CBrowseFolderDialog*>(dialog.Get())->Browser(); }
};

TEST_F(BrowseFolder, StartsAtTheCurrentFolderAndCancelKeepsIt) {
  EXPECT_EQ(dialog->GetFolder(), vcl::FromQt(QDir::currentPath()));
  // This dialog does not support bounds and throws instead.
  EXPECT_THROW(dialog->SetBounds(1, 2, 3, 4), CNotImplementedException);
  dialog->SetFolder(root.Path());
  dialog->SetCaption("Pick one");
  dialog->SetPrompt("Where do the files go?");
  WhenModal<TFolderBrowserForm>([&](TFolderBrowserForm& form) {
    TFolderBrowserForm* b = &form;
    ASSERT_EQ(b, Browser());
    EXPECT_EQ(b->Caption(), "Pick one");
    EXPECT_EQ(b->SelectedPath(), root.Path());
    // The status line follows the selection.
    EXPECT_EQ(vcl::FromQt(b->findChild<QLabel*>("lblStatus")->text()), root.Path());
    vcl::testing::Screenshot(*b, "IBrowseFolderDialog_Driven");
    b->findChild<QPushButton*>("btnCancel")->click();
  });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(dialog->GetFolder(), root.Path());
}

TEST_F(BrowseFolder, ATypedPathThatIsNoFolderIsRefusedAndTheBrowserStays) {
  // This option bit must appear as the form's BIF_VALIDATE flag, as checked below.
  dialog->SetOptions(1 << 6);
  const std::string target = root / "out";
  // Writing a file creates the out folder, so target is an existing folder.
  testing_support::WriteFile(target + "/x.txt", "x");
  std::string shown;
  WhenModal<TFolderBrowserForm>([&](TFolderBrowserForm& form) {
    TFolderBrowserForm* b = &form;
    ASSERT_EQ(b, Browser());
    EXPECT_TRUE(b->Flags() & vcl::BIF_VALIDATE);
    b->findChild<QLineEdit*>("edtPath")->setText("/no/such/folder");
    // Registered before the OK click so that it answers the refusal message. The nested WhenModal
    // then finds the same browser still modal and confirms the valid path.
    test::AnswerMessage([&](std::string text) {
      shown = text;
      WhenModal<TFolderBrowserForm>([&](TFolderBrowserForm& still) {
        ASSERT_EQ(&still, Browser());
        EXPECT_TRUE(still.isVisible());
        still.findChild<QLineEdit*>("edtPath")->setText(vcl::ToQt(target));
        still.findChild<QPushButton*>("btnOK")->click();
      });
    });
    b->findChild<QPushButton*>("btnOK")->click();
  });
  // The second OK, with the real folder, ends the run with true, and the typed path becomes the
  // folder.
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(shown, "Invalid path: '/no/such/folder'");
  EXPECT_EQ(dialog->GetFolder(), target);
}

}  // namespace
}  // namespace fw7
