/*
 * Tests for the About box and its product information window. The fixture fills the application
 * context with a product name, title and versions. Shown() runs the dialog through its interface
 * and records the texts of visible named labels and buttons. It also records the caption, two link
 * positions and the support link's URL, then closes with OK. The first test changes the context
 * between runs to check which rows appear. The second checks the product information rows and what
 * Copy puts on the clipboard.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <map>

#include "framework6/vcl/about_dialog.h"
#include "framework6/vcl/app_system.h"
#include "framework6/vcl/inet_links.h"
#include "fw6_vcl_test_support.h"
#include "vcl/testing/screenshot.h"
#include "vcl/text.h"

using namespace fw6;
using fw6_testing::FormsTest;

namespace {

struct AboutTest : FormsTest {
  CAppContext* context = nullptr;
  void SetUp() override {
    FormsTest::SetUp();
    // The context is shared application state, so each test sets the fields it relies on before
    // showing the box.
    context = CAppSystem::AppContext();
    context->ProductName = "Rumbo";
    context->SetTitle("Rumbo Update");
    context->ProductVersion()->SetText("2.1.0.0");
    context->FileVersion()->SetText("2.1.0.7");
  }
  // Shows the box once; the visible labels' and buttons' texts by name.
  std::map<std::string, std::string> Shown(const char* screenshot = nullptr) {
    auto* dialog = New<CAboutDialog>(nullptr);
    // Execute is reached through the IAboutDialog interface, as a program would call it, while the
    // concrete dialog gives access to its form.
    IPtr<IAboutDialog> about = QueryAs<IAboutDialog>(static_cast<IInterface*>(static_cast<IDialog*>(dialog)));
    TAboutForm& form = dialog->Form();
    std::map<std::string, std::string> visible;
    // The body runs while the form is up and ends by clicking OK, so Execute below returns with
    // mrOk.
    fw6_testing::Active(form, [&] {
      for (QWidget* w : form.findChildren<QWidget*>())
        if (w->isVisible() && !w->objectName().isEmpty()) {
          auto* label = qobject_cast<QLabel*>(w);
          auto* button = qobject_cast<QAbstractButton*>(w);
          // Widgets that are neither labels nor buttons are recorded with an empty text.
          visible[w->objectName().toStdString()] = vcl::FromQt(label ? label->text() : button ? button->text() : "");
        }
      visible["caption"] = form.Caption();
      // These x positions let a test check that the support link lines up with the home page link.
      visible["x.IL_HomePage"] = std::to_string(form.findChild<QLabel*>("IL_HomePage")->x());
      visible["x.lnkTechSupport"] = std::to_string(form.findChild<QLabel*>("lnkTechSupport")->x());
      visible["url.lnkTechSupport"] = form.findChild<KuInternetLink*>("lnkTechSupport")->URL;
      if (screenshot) vcl::testing::Screenshot(form, screenshot);
      form.findChild<QAbstractButton*>("BB_Ok")->click();
    });
    about->Execute();
    EXPECT_EQ(dialog->ModalResult(), vcl::mrOk);
    return visible;
  }
};

TEST_F(AboutTest, ShowsTheContextsFactsAndOnlyTheContactsThereAre) {
  context->VersionNote = "beta";
  context->Copyright = "(c) 2026 Ulmer";
  context->Email = "help@ulmer.test";
  auto shown = Shown();
  EXPECT_EQ(shown["caption"], "About Rumbo");
  EXPECT_EQ(shown["L_ProductName"], "Rumbo Update");
  EXPECT_EQ(shown["L_Version"], "Version 2.1 (File version 2.1.0.7) [beta]");
  EXPECT_EQ(shown["L_Copyright"], "Copyright (c) 2026 Ulmer");
  EXPECT_EQ(shown["L_Rights"], "All rights reserved.");
  EXPECT_EQ(shown["EL_Email"], "help@ulmer.test");
  EXPECT_EQ(shown["IL_HomePage"], "");
  for (const char* hidden : {"L_HomePage", "lnkTechSupport", "btnOrbalt", "btnProductInfo"})
    EXPECT_EQ(shown.count(hidden), 0u) << hidden;

  context->VersionNote = "";
  context->Copyright = "Copyright 2026 Ulmer";
  context->HomePage = "www.ulmer.test";
  context->SupportUrl = "www.ulmer.test/support";
  context->ProductInfo()->Add("Kelt=Version 3.0.1");
  shown = Shown("fw6-IAboutDialog-Driven");
  EXPECT_EQ(shown["L_Version"], "Version 2.1 (File version 2.1.0.7)");
  EXPECT_EQ(shown["L_Copyright"], "Copyright 2026 Ulmer");
  EXPECT_EQ(shown["L_HomePage"], "Home page:");
  EXPECT_EQ(shown["IL_HomePage"], "www.ulmer.test");
  EXPECT_EQ(shown["lnkTechSupport"], "Technical Support");
  EXPECT_EQ(shown["x.lnkTechSupport"], shown["x.IL_HomePage"]);
  EXPECT_EQ(shown["url.lnkTechSupport"], "www.ulmer.test/support");
  EXPECT_EQ(shown.count("EL_Email"), 0u);
  EXPECT_EQ(shown.count("L_Email"), 0u);
  EXPECT_EQ(shown["btnProductInfo"], "&Product Info...");

  // A notice that reserves the rights itself is not followed by a second one.
  context->Copyright = "Copyright 2026 Ulmer. All rights reserved.";
  shown = Shown();
  EXPECT_EQ(shown["L_Copyright"], "Copyright 2026 Ulmer. All rights reserved.");
  EXPECT_EQ(shown.count("L_Rights"), 0u);
}

// Row 0 is the application title with the file version. The other rows come from the "name=value"
// entries, with a leading word "Version" dropped. Copy writes each row as name, "Version: value"
// and a blank line, all with CRLF endings.
TEST_F(AboutTest, ProductInformationDropsTheWordVersionAndCopiesEveryRow) {
  context->ProductInfo()->Add("Kelt=Version 3.0.1");
  context->ProductInfo()->Add("Engine=4.2");
  auto* about = New<TAboutForm>(nullptr);
  fw6_testing::Active(*about, [&] {
    // The information window is owned here and released when the body ends, before the About form
    // is closed.
    TOwned<TProductInfoForm> info(about->NewProductInfo());
    ASSERT_EQ(info->RowCount(), 3);
    EXPECT_EQ(info->RowText(0, 0), "Rumbo Update");
    EXPECT_EQ(info->RowText(0, 1), "2.1.0.7");
    EXPECT_EQ(info->RowText(1, 1), "3.0.1");
    EXPECT_EQ(info->RowText(2, 1), "4.2");
    vcl::testing::Screenshot(*info, "fw6-TProductInfoForm");
    info->findChild<QAbstractButton*>("btnCopy")->click();
    EXPECT_EQ(vcl::FromQt(QApplication::clipboard()->text()),
              "Rumbo Update\r\nVersion: 2.1.0.7\r\n\r\nKelt\r\nVersion: 3.0.1\r\n\r\nEngine\r\nVersion: 4.2\r\n\r\n");
    // Setting the result from inside the active form is what lets ShowModal return; the form is
    // then freed by hand.
    about->SetModalResult(vcl::mrOk);
  });
  about->ShowModal();
  Free(about);
}

}  // namespace
