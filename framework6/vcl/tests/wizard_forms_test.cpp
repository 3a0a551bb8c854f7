/*
 * Tests for two wizard forms. MakeWizard builds a wizard with one tab sheet per flag, and each
 * sheet holds a named panel with an edit. Each test registers a lambda with fw6_testing::Active,
 * then calls Execute or ShowModal. The lambda's checks run while the form is shown, and they close
 * it by clicking Finish or by setting mrCancel. Execute returns true only after a finish. The same
 * wizard is shown a second time to check that its steps and caption start over.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "framework6/vcl/custom_wizard_form.h"
#include "framework6/vcl/wizard_form.h"
#include "fw6_vcl_test_support.h"
#include "vcl/testing/screenshot.h"

using namespace fw6;
using fw6_testing::FormsTest;

namespace {

// Adds one sheet per entry (false: its tab hidden), each with a panel
// holding an edit.
template <class Wizard>
Wizard* MakeWizard(std::initializer_list<bool> tabsVisible) {
  auto* wizard = New<Wizard>(nullptr);
  int n = 0;
  for (bool visible : tabsVisible) {
    // The counter starts at 1, so {true, false, true} makes TabSheet1, a hidden TabSheet2 and
    // TabSheet3. The tests find Panel2, Edit2 and the others by these matching names.
    QWidget* sheet = wizard->AddTabSheet("TabSheet" + std::to_string(++n), visible);
    auto* panel = new QWidget(sheet);
    panel->setObjectName(QString("Panel%1").arg(n));
    auto* edit = new QLineEdit(QString("field %1").arg(n), panel);
    edit->setObjectName(QString("Edit%1").arg(n));
    edit->setGeometry(10, 10, 200, 22);
  }
  return wizard;
}

// findChild yields null when no button has that name, and the callers dereference the result
// directly.
vcl::TButton* Button(QWidget& form, const char* name) { return form.findChild<vcl::TButton*>(name); }

TEST_F(FormsTest, CustomWizardStepsOverVisibleTabsAndFinishesOnTheLastActiveStep) {
  auto* wizard = MakeWizard<TCustomWizardForm>({true, false, true});
  wizard->SetTitle("Setup");
  int changed = 0, finished = 0;
  wizard->OnPageChanged = [&](TCustomWizardForm*) { ++changed; };
  wizard->OnFinish = [&](TCustomWizardForm*) { ++finished; };
  fw6_testing::Active(*wizard, [&] {
    // The hidden second sheet gives no step here, so three sheets make two steps. TWizardForm, in
    // the third test, keeps a step for a hidden sheet.
    EXPECT_EQ(wizard->Steps().Count(), 2);
    EXPECT_EQ(wizard->Caption(), "Setup: Step 1 of 2");
    EXPECT_FALSE(Button(*wizard, "btnBack")->isEnabled());
    EXPECT_FALSE(Button(*wizard, "btnFinish")->isEnabled());
    EXPECT_TRUE(wizard->findChild<QLineEdit*>("Edit1")->hasFocus());
    vcl::testing::Screenshot(*wizard, "fw6-TCustomWizardForm");
    Button(*wizard, "btnNext")->click();
    EXPECT_EQ(wizard->Caption(), "Setup: Step 2 of 2");
    EXPECT_EQ(wizard->findChild<QWidget*>("Panel3")->isVisible(), true);
    EXPECT_TRUE(Button(*wizard, "btnBack")->isEnabled());
    EXPECT_FALSE(Button(*wizard, "btnNext")->isEnabled());
    Button(*wizard, "btnBack")->click();
    // Back has returned to page 0. With the second step disabled, page 0 is the only active step.
    wizard->View(1)->SetEnabled(false);  // the first step is the last now
    EXPECT_TRUE(Button(*wizard, "btnFinish")->isEnabled());
    EXPECT_FALSE(Button(*wizard, "btnNext")->isEnabled());
    EXPECT_EQ(wizard->Caption(), "Setup");  // fewer than two active steps
    Button(*wizard, "btnFinish")->click();
  });
  EXPECT_TRUE(wizard->Execute());
  EXPECT_EQ(finished, 1);
  // This counts page changes during the first showing only, since it is checked before the second
  // showing starts.
  EXPECT_EQ(changed, 3);

  // The step is enabled again before the next showing, which must again report two steps.
  wizard->View(1)->SetEnabled(true);
  fw6_testing::Active(*wizard, [&] {
    EXPECT_EQ(wizard->Steps().Count(), 2);  // a second showing builds no more steps
    EXPECT_EQ(wizard->Caption(), "Setup: Step 1 of 2");
    wizard->SetModalResult(vcl::mrCancel);
  });
  EXPECT_FALSE(wizard->Execute());
  Free(wizard);
}

TEST_F(FormsTest, CustomWizardKeepsToTheCurrentStepWhenLeavingIsRefused) {
  auto* wizard = MakeWizard<TCustomWizardForm>({true, true});
  bool allow = false;
  // Each call expects page 0, because a refused leave keeps the wizard on the first step.
  wizard->OnCanLeavePage = [&](TCustomWizardForm*, int page, bool& a) {
    EXPECT_EQ(page, 0);
    a = allow;
  };
  fw6_testing::Active(*wizard, [&] {
    Button(*wizard, "btnNext")->click();
    EXPECT_EQ(wizard->PageIndex(), 0);
    Button(*wizard, "btnFinish")->click();  // not on the last step: stays disabled
    allow = true;
    Button(*wizard, "btnNext")->click();
    EXPECT_EQ(wizard->PageIndex(), 1);
    wizard->SetModalResult(vcl::mrCancel);
  });
  EXPECT_FALSE(wizard->Execute());
  Free(wizard);
}

TEST_F(FormsTest, WizardDialogWithHistoryReturnsToTheStepItCameFrom) {
  auto* wizard = MakeWizard<TWizardForm>({true, true, false});
  // With woStepHistory, Back returns to the step recorded in StepHistory and skips the steps in
  // between.
  wizard->Options = TWizardForm::woStepHistory;
  int stored = 0, finished = 0;
  wizard->OnStoreData = [&](CDialog*) { ++stored; };
  wizard->OnFinish = [&](TWizardForm*) { ++finished; };
  fw6_testing::Active(*wizard, [&] {
    EXPECT_EQ(wizard->Steps().Count(), 3);  // a hidden tab still gives a step
    EXPECT_EQ(wizard->Caption(), "Wizard: Step 1 of 3");
    // Step 1 is disabled, so Next moves from step 0 straight to step 2. Step 2 is the last step,
    // so Next is captioned &Finish, and StepHistory records {0}.
    wizard->View(1)->SetEnabled(false);
    QWidget* panel = wizard->findChild<QWidget*>("Panel1");
    EXPECT_EQ(panel->geometry(), QRect(146, 10, 326, 274));
    EXPECT_EQ(Button(*wizard, "BB_Next")->text(), "&Next >");
    Button(*wizard, "BB_Next")->click();
    EXPECT_EQ(wizard->Step(), 2);
    EXPECT_EQ(wizard->StepHistory(), std::vector<int>{0});
    EXPECT_EQ(Button(*wizard, "BB_Next")->text(), "&Finish");
    vcl::testing::Screenshot(*wizard, "fw6-TWizardForm");
    Button(*wizard, "BB_Back")->click();
    EXPECT_EQ(wizard->Step(), 0);
    EXPECT_TRUE(wizard->StepHistory().empty());
    EXPECT_FALSE(Button(*wizard, "BB_Back")->isEnabled());
    Button(*wizard, "BB_Next")->click();
    // The first click reaches step 2 again, and the second click acts as Finish.
    Button(*wizard, "BB_Next")->click();  // finishes
  });
  EXPECT_TRUE(wizard->Execute());
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(wizard->Caption(), "Wizard");  // the designed caption once hidden

  fw6_testing::Active(*wizard, [&] {
    EXPECT_EQ(wizard->Steps().Count(), 3);
    // A new showing starts at step 0 even though the last showing ended on step 2.
    EXPECT_EQ(wizard->Step(), 0);
    wizard->SetModalResult(vcl::mrCancel);
  });
  EXPECT_FALSE(wizard->Execute());
  Free(wizard);
}

TEST_F(FormsTest, OneStepWizardsCaptionTheirTitleDifferently) {
  auto* custom = MakeWizard<TCustomWizardForm>({true});
  custom->SetTitle("Import");
  auto* dialog = MakeWizard<TWizardForm>({true});
  for (vcl::TForm* form : {static_cast<vcl::TForm*>(custom), static_cast<vcl::TForm*>(dialog)}) {
    std::string caption;
    fw6_testing::Active(*form, [&] {
      caption = form->Caption();
      form->SetModalResult(vcl::mrCancel);
    });
    form->ShowModal();
    // With one step, the custom wizard shows only its title. TWizardForm still shows "Step 1 of 1"
    // after its default caption "Wizard".
    EXPECT_EQ(caption, form == custom ? "Import" : "Wizard: Step 1 of 1");
  }
  Free(custom);
  Free(dialog);
}

}  // namespace
