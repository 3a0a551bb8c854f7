/*
 * Drives the statistics main window against a small usage database that each test seeds itself,
 * and checks what the window shows: the summary page, the history page, the user and printer
 * filters, the failure boxes, the smallest layout and the saved position. The fixture stores
 * users, printers and jobs, and HistoryForm opens the window at a fixed day and switches to the
 * history page through its details button. Tests then switch views with SelectView or the combo
 * boxes and read back series values, axis labels and filter strings. SetAdministrators is always
 * called before the form is built, and the results show it decides whether every user's rows are
 * counted.
 */
#include "main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <QChartView>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QDateEdit>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>

#include "platform/errors.h"
#include "platform/registry.h"
#include "usage_fixture.h"
#include "vcl/chart.h"
#include "vcl/message_box.h"
#include "vcl/testing/scene_texts.h"
#include "vcl/testing/screenshot.h"

using namespace statsviewer;
using statsviewer_test::At;
using statsviewer_test::SetAdministrators;
using statsviewer_test::Values;

namespace {

// Copies the combo box texts in display order, so a whole list, including any "All" entry, is
// compared in one assertion.
std::vector<std::string> Items(QComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  return items;
}

// Series 0 of the history chart holds the printed pages; it has one value per bin of the current
// view, for example seven in Daily.
std::vector<double> Printed(TPelnorStatMainForm& form) {
  return Values(form.chartPageCounterGroupByPrintOutFormat->Series(0));
}

// Puts the database, its default password and the position file inside the given root, so each
// test reads only the database it seeded.
TStatProgram ProgramIn(const testing_support::TempMachineRoot& root) {
  TStatProgram program;
  program.DatabaseFile = root / "Sparlo.sdf";
  program.DatabasePassword = dbsetup::kDefaultDatabasePassword;
  program.PositionFile = root / "PelnorStat.ini";
  return program;
}

// Two users (the running user "tester" stored as DOMAIN\tester), three
// printers and jobs from 2024 to the picked Wednesday, 18 March 2026.
class MainFormTest : public testing_support::MachineRootTest {
 protected:
  // Job fields are user, printer, format, pages, savings, check flag and time; the summary shows
  // that format 1 counts as printed, 2 as PDF and 3 as images.
  MainFormTest() {
    db.AddUser(1, "jane");
    db.AddUser(2, "DOMAIN\\tester");
    db.AddPrinter(2, "Laser");
    // The name holds markup, so the tests can check that it comes back literally in the printer
    // list.
    db.AddPrinter(3, "Ink <b>Jet</b>");
    db.AddJob({2, 2, 1, 4, 50, 0, At(2026, 3, 16, 9)});
    db.AddJob({2, 2, 1, 3, 40, 1, At(2026, 3, 18, 8)});
    db.AddJob({2, 1, 2, 5, 25, 0, At(2026, 3, 17, 12)});
    db.AddJob({1, 3, 1, 6, 25, 0, At(2026, 2, 20, 15)});
    db.AddJob({1, 1, 3, 2, 25, 0, At(2025, 7, 1, 10)});
    db.AddJob({1, 3, 1, 2, 75, 0, At(2024, 5, 5, 7, 30)});
  }
  // The window on its history page with the picked day and time.
  std::unique_ptr<TPelnorStatMainForm> HistoryForm() {
    auto form = std::make_unique<TPelnorStatMainForm>(program);
    form->resize(900, 620);
    form->DateTimePicker2->setTime(QTime(10, 0));
    // The day is set before show, so the first load of either page already uses 18 March 2026 as
    // the picked day.
    form->DateTimePicker1->setDate(QDate(2026, 3, 18));
    form->show();
    form->BitBtnMoreDetails->click();
    return form;
  }

  // Declared before program, so the database is made from the template before any form can open
  // it.
  statsviewer_test::UsageDatabase db{root / "Sparlo.sdf"};
  TStatProgram program = ProgramIn(root);
};

TEST_F(MainFormTest, AnAdministratorsSummaryCountsEveryUser) {
  SetAdministrators("tester");
  TPelnorStatMainForm form(program);
  form.resize(760, 560);
  form.show();
  EXPECT_EQ(form.windowTitle().toStdString(), "Tovik Sparlo Usage Statistics");
  EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetSummary);
  // The summary button is hidden while the summary page is already showing.
  EXPECT_FALSE(form.BitBtnSummary->isVisible());
  // Format 1 jobs give 4+3+6+2 = 15 printed pages, of which the 3-page job is a check; formats 2
  // and 3 give 5 PDF pages and 2 image pages.
  EXPECT_EQ(Values(form.chartUsageSummary->Series(0)), (std::vector<double>{15, 3, 5, 2}));
  EXPECT_EQ(form.chartUsageSummary->Labels(), (std::vector<std::string>{"Total Printed Pages", "Total Printed Check Pages",
                                                                         "Total PDF Pages", "Total Generated Images"}));
  // The average is weighted by pages over the printed jobs: (4·50 + 3·40 + 6·25 + 2·75) / 15 = 620
  // / 15 = 41.33.
  EXPECT_EQ(form.LabelAverageInkSavings->text().toStdString(), "Total Average Ink Savings: 41.33 %");
  // The middle foot line spans the earliest and latest job of all users: jane's 2024 job and the
  // 18 March 2026 job.
  EXPECT_EQ(form.chartUsageSummary->Foot(),
            (std::vector<std::string>{"",
                                      "First Print Time: " + delphi::DateTimeToStr(At(2024, 5, 5, 7, 30)) +
                                          ", Last Print Time: " + delphi::DateTimeToStr(At(2026, 3, 18, 8)),
                                      ""}));
  vcl::testing::Screenshot(form, "statsviewer_summary");
}

TEST_F(MainFormTest, OtherUsersSeeTheirOwnRowsButEveryonesPrintTimes) {
  TPelnorStatMainForm form(program);
  form.show();
  // Without administrator rights only UserID 2's jobs count: 4+3 = 7 printed pages, 3 check pages,
  // 5 PDF pages and no images.
  EXPECT_EQ(Values(form.chartUsageSummary->Series(0)), (std::vector<double>{7, 3, 5, 0}));
  // (4·50 + 3·40) / 7 = 320 / 7 = 45.71.
  EXPECT_EQ(form.LabelAverageInkSavings->text().toStdString(), "Total Average Ink Savings: 45.71 %");
  // The first time still comes from jane's 2024 job, so the time range is taken across all users.
  EXPECT_NE(form.chartUsageSummary->Foot().at(1).find(delphi::DateTimeToStr(At(2024, 5, 5, 7, 30))),
            std::string::npos);

  auto history = HistoryForm();
  // DOMAIN\tester is the running user tester; jane is not offered.
  EXPECT_EQ(Items(history->cbUsers), (std::vector<std::string>{"DOMAIN\\tester"}));
  EXPECT_EQ(Items(history->cbPrinters), (std::vector<std::string>{"All", "Ink <b>Jet</b>", "Laser", "PDF & Images"}));
  // The filter keeps UserID 2, the id stored for DOMAIN\tester, and has no printer clause.
  EXPECT_EQ(history->HistoryChart().ExtraFilter, " and  (UserID = 2) ");
  history->SelectView("Monthly");
  EXPECT_EQ(Printed(*history), (std::vector<double>{0, 0, 0, 0, 0, 7}));  // jane's February job is not hers
}

// Any user can write the statistics file, page counts beyond 32 bits too:
// the charts show them whole, in bars, marks and axes alike.
TEST_F(MainFormTest, PageCountsBeyond32BitsShowWholeInEveryChart) {
  SetAdministrators("tester");
  // 5 000 000 000 pages do not fit in 32 bits; the second job adds 21 000 123 PDF pages on the
  // same day.
  db.AddJob({2, 2, 1, 5000000000, 10, 0, At(2026, 3, 17, 9)});
  db.AddJob({2, 1, 2, 21000123, 0, 0, At(2026, 3, 17, 10)});
  auto form = HistoryForm();
  const std::vector<double> printed = Printed(*form);
  // Index 5 is 17 March in the daily window from 12 to 18 March; 16 March keeps 4 pages and 18
  // March keeps 3.
  EXPECT_EQ(printed, (std::vector<double>{0, 0, 0, 0, 4, 5000000000, 3}));
  EXPECT_EQ(Values(form->chartPageCounterGroupByPrintOutFormat->Series(2)),
            (std::vector<double>{0, 0, 0, 0, 0, 21000128, 0}));
  // Collects every text item drawn in the chart's scene: titles, marks and axis labels.
  const auto texts = [](vcl::TChart& chart) {
    std::vector<std::string> all;
    for (const auto& t : vcl::testing::SceneTexts(*chart.findChild<QChartView*>())) all.push_back(t.text);
    return all;
  };
  const auto shows = [&](vcl::TChart& chart, const std::string& text) {
    const std::vector<std::string> all = texts(chart);
    return std::find(all.begin(), all.end(), text) != all.end();
  };
  // The printed series carries the marks.
  EXPECT_TRUE(shows(*form->chartPageCounterGroupByPrintOutFormat, "5000000000"));
  vcl::testing::Screenshot(*form, "statsviewer_history_huge_counts");

  form->BitBtnSummary->click();
  vcl::TChart& summary = *form->chartUsageSummary;
  // 15 + 5 000 000 000 = 5 000 000 015 printed pages, and the PDF total is 21 000 128 as in the
  // history chart.
  EXPECT_EQ(Values(summary.Series(0)), (std::vector<double>{5000000015, 3, 21000128, 2}));
  for (const char* mark : {"5000000015", "21000128"}) EXPECT_TRUE(shows(summary, mark)) << mark;
  const std::vector<std::string> axis = vcl::testing::LeftAxisLabels(*summary.findChild<QChartView*>());
  ASSERT_GE(axis.size(), 2u);
  // The highest left-axis label must reach at least the largest bar.
  EXPECT_GE(std::stod(axis.back()), 5000000015.0);
  vcl::testing::Screenshot(*form, "statsviewer_summary_huge_counts");
}

// At the window's first size the short average chart is read whole: its
// title, its axis title and whole-number labels, and no legend of the zero
// series it carries besides its own.
TEST_F(MainFormTest, TheAverageChartAtTheFirstSizeShowsItsTextsWhole) {
  SetAdministrators("tester");
  // There is no resize here, so the window keeps the size it was created with.
  auto form = std::make_unique<TPelnorStatMainForm>(program);
  form->DateTimePicker1->setDate(QDate(2026, 3, 18));
  form->show();
  form->BitBtnMoreDetails->click();
  auto* view = form->chartAverageInkSavings->findChild<QChartView*>();
  ASSERT_NE(view, nullptr);
  std::vector<std::string> texts, numbers;
  const std::vector<vcl::testing::SceneText> drawn = vcl::testing::SceneTexts(*view);
  // Texts lying wholly left of the plot area and starting with a digit are taken as left-axis
  // labels.
  const double plotLeft = view->chart()->plotArea().left();
  for (const vcl::testing::SceneText& t : drawn) {
    EXPECT_FALSE(vcl::testing::Elided(t.text)) << t.text;
    texts.push_back(t.text);
    if (t.rect.right() <= plotLeft && !t.text.empty() && std::isdigit(static_cast<unsigned char>(t.text[0])))
      numbers.push_back(t.text);
  }
  const auto shows = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
  EXPECT_TRUE(shows("Average Ink Savings"));
  // The axis: from 0 past the highest bar (50) in whole numbers, each once.
  std::sort(numbers.begin(), numbers.end(), [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_EQ(numbers.front(), "0");
  EXPECT_GE(std::stoi(numbers.back()), 50);
  // After sorting, any two equal neighbours would mean a label drawn twice.
  EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end()) << testing::PrintToString(numbers);
  for (const std::string& n : numbers) EXPECT_EQ(n.find_first_not_of("0123456789"), std::string::npos) << n;
  for (const char* series : {"InkSavings", "Series2", "Series3", "Series4"}) EXPECT_FALSE(shows(series)) << series;
  EXPECT_EQ(Values(form->chartAverageInkSavings->Series(3)), std::vector<double>(7, 0));  // filled all the same
  vcl::testing::Screenshot(*form, "statsviewer_daily_first_size");
}

// Only jane (UserID 1) has rows, so the running user of this root matches no user row.
TEST(MainFormUnknownUser, AUserWithoutRowsSeesNothing) {
  testing_support::TempMachineRoot root("nobody");
  statsviewer_test::UsageDatabase db(root / "Sparlo.sdf");
  db.AddUser(1, "jane");
  db.AddJob({1, 1, 1, 4, 50, 0, At(2026, 3, 16, 9)});
  const TStatProgram program = ProgramIn(root);
  TPelnorStatMainForm form(program);
  form.DateTimePicker1->setDate(QDate(2026, 3, 18));
  form.show();
  EXPECT_EQ(Values(form.chartUsageSummary->Series(0)), (std::vector<double>{0, 0, 0, 0}));
  // With no printed pages for the user, the label keeps its prefix and shows no number.
  EXPECT_EQ(form.LabelAverageInkSavings->text().toStdString(), "Total Average Ink Savings: ");
  // Switches straight to the history page without the details button.
  form.ShowPage(1);
  // Non-administrators are not given "All", and here no row matches either.
  EXPECT_EQ(form.cbUsers->count(), 0);
  // With no matching user the filter falls back to UserID 0, which keeps no job.
  EXPECT_EQ(form.HistoryChart().ExtraFilter, " and  (UserID = 0) ");
  // The daily window still has seven bins, all of them empty.
  EXPECT_EQ(Printed(form), std::vector<double>(7, 0));
}

TEST_F(MainFormTest, TheFourViewsCoverTheirWindowsAroundThePickedDay) {
  SetAdministrators("tester");
  auto form = HistoryForm();
  EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetUsageDetails);
  EXPECT_TRUE(form->BitBtnSummary->isVisible());
  EXPECT_FALSE(form->BitBtnMoreDetails->isVisible());
  // Administrators get "All" followed by every user, and "All" is selected first.
  EXPECT_EQ(Items(form->cbUsers), (std::vector<std::string>{"All", "DOMAIN\\tester", "jane"}));
  EXPECT_EQ(form->cbUsers->currentText().toStdString(), "All");
  auto title = [&] { return form->labelUsageStatistics->text().toStdString(); };

  // Daily: the picked day and the six before it.
  EXPECT_EQ(form->BinUnit(), TBinUnit::Day);
  EXPECT_EQ(title(), "Usage History from " + delphi::DateToStr(At(2026, 3, 12)) + " to " +
                         delphi::DateToStr(At(2026, 3, 18)));
  // Index 4 is 16 March (4 pages) and index 6 is 18 March (3 pages).
  EXPECT_EQ(Printed(*form), (std::vector<double>{0, 0, 0, 0, 4, 0, 3}));
  EXPECT_EQ(form->chartPageCounterGroupByPrintOutFormat->Labels().back(), "Wed, 03/18");
  // Per day, savings·pages / pages: 200 / 4 = 50 and 120 / 3 = 40.
  EXPECT_EQ(Values(form->chartAverageInkSavings->Series(0)), (std::vector<double>{0, 0, 0, 0, 50, 0, 40}));
  vcl::testing::Screenshot(*form, "statsviewer_daily");

  // Weekly on a Wednesday: six Sunday-to-Saturday weeks, the last holding it.
  form->SelectView("Weekly");
  EXPECT_EQ(title(), "Usage History from " + delphi::DateToStr(At(2026, 2, 8)) + " to " +
                         delphi::DateToStr(At(2026, 3, 21)));
  // jane's 6 pages on 20 February fall in the week of 15–21 February (index 1); the last week
  // holds 4+3 = 7.
  EXPECT_EQ(Printed(*form), (std::vector<double>{0, 6, 0, 0, 0, 7}));
  // Series 2 is PDF: the 5 pages of 17 March in the last week.
  EXPECT_EQ(Values(form->chartPageCounterGroupByPrintOutFormat->Series(2)), (std::vector<double>{0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(form->chartPageCounterGroupByPrintOutFormat->Labels().back(), "03/15 - 03/21");
  vcl::testing::Screenshot(*form, "statsviewer_weekly");

  form->SelectView("Monthly");
  EXPECT_EQ(form->chartPageCounterGroupByPrintOutFormat->Labels(),
            (std::vector<std::string>{"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"}));
  // February holds jane's 6 pages and March holds 4+3 = 7.
  EXPECT_EQ(Printed(*form), (std::vector<double>{0, 0, 0, 0, 6, 7}));
  vcl::testing::Screenshot(*form, "statsviewer_monthly");

  // Yearly: the picked year and the two before it.
  form->SelectView("Yearly");
  EXPECT_EQ(form->chartPageCounterGroupByPrintOutFormat->Labels(), (std::vector<std::string>{"2024", "2025", "2026"}));
  // 2024 holds jane's 2 pages, 2026 holds 4+3+6 = 13, and the 2025 job is images, so its printed
  // value is 0.
  EXPECT_EQ(Printed(*form), (std::vector<double>{2, 0, 13}));
  // Series 3 is images: the 2 pages of 2025.
  EXPECT_EQ(Values(form->chartPageCounterGroupByPrintOutFormat->Series(3)), (std::vector<double>{0, 2, 0}));
  vcl::testing::Screenshot(*form, "statsviewer_yearly");

  // A user and a printer narrow the history; the choice survives a reload.
  form->cbUsers->setCurrentText("jane");
  form->cbPrinters->setCurrentText("Ink <b>Jet</b>");
  // Both clauses are joined: jane is UserID 1 and "Ink <b>Jet</b>" is PrinterID 3.
  EXPECT_EQ(form->HistoryChart().ExtraFilter, " and  (UserID = 1)  and  (PrinterID = 3) ");
  // jane's jobs on that printer are 2 pages in 2024 and 6 in 2026; her 2025 job on printer 1 drops
  // out.
  EXPECT_EQ(Printed(*form), (std::vector<double>{2, 0, 6}));
  // Leaving the history page and opening it again reloads it; the selections must be kept across
  // that reload.
  form->BitBtnSummary->click();
  form->BitBtnMoreDetails->click();
  EXPECT_EQ(form->cbUsers->currentText().toStdString(), "jane");
  EXPECT_EQ(form->cbPrinters->currentText().toStdString(), "Ink <b>Jet</b>");
}

// Each routine says once that it failed, in the box every database failure
// shows; the log keeps the database's reason.
TEST_F(MainFormTest, ADatabaseThatCannotBeReadSaysSoOncePerRoutineAndLogsWhy) {
  SetAdministrators("tester");
  // Set so that the database's own reason can be read back after each case.
  program.UserLogFile = root / "user.log";
  struct Case {
    std::string file, password, reason;
  };
  // One case with a wrong password on an existing file, and one with a file in a folder that does
  // not exist.
  const Case cases[] = {
      {program.DatabaseFile, "not the password", "Not a valid password."},
      {root / "gone/Sparlo.sdf", program.DatabasePassword, "Could not find file"},
  };
  for (const Case& c : cases) {
    // Cleared per case, so each case counts only its own boxes.
    std::filesystem::remove(root / "msgbox/boxes.log");
    program.DatabaseFile = c.file;
    program.DatabasePassword = c.password;
    // The boxes raised while the form is unattended are read back from msgbox/boxes.log below.
    vcl::SetAttended(false);
    {
      // Scoped, so the form is destroyed before attended mode is restored and the log is read.
      TPelnorStatMainForm form(program);
      form.show();
      // An empty series, unlike the four zeros shown for a user without rows.
      EXPECT_EQ(Values(form.chartUsageSummary->Series(0)), std::vector<double>{});
      form.ShowPage(1);  // users and printers each fail; the history chart stays empty
      // The user list keeps only "All" when loading the users fails.
      EXPECT_EQ(Items(form.cbUsers), (std::vector<std::string>{"All"}));
      EXPECT_EQ(Printed(form), std::vector<double>{});
    }
    vcl::SetAttended(true);
    const std::string box = "[Sparlo] Database operations failed! -> 1\n";
    // Three identical boxes: one from the summary load and one each from the user and printer
    // loads.
    EXPECT_EQ(testing_support::ReadFile(root / "msgbox/boxes.log"), box + box + box);
    EXPECT_NE(testing_support::ReadFile(program.UserLogFile).find("(PelnorStat) Database operations failed: " + c.reason),
              std::string::npos);
  }
}

// The window cannot be made so small that its controls cover each other.
TEST_F(MainFormTest, AtItsLeastSizeNothingOverlaps) {
  SetAdministrators("tester");
  auto form = HistoryForm();
  // Sizes below the minimum are clamped to minimumSize, which is wider than 600.
  form->resize(600, 420);  // smaller than it may be
  EXPECT_EQ(form->size(), form->minimumSize());
  EXPECT_GT(form->width(), 600);
  // The shown ones of these controls lie inside the window and apart.
  auto expectApart = [&](const QList<QWidget*>& widgets) {
    std::vector<std::pair<std::string, QRect>> boxes;
    for (QWidget* w : widgets)
      if (w->isVisible()) boxes.emplace_back(w->objectName().toStdString(), QRect(w->mapTo(form.get(), QPoint()), w->size()));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_TRUE(form->rect().contains(boxes[i].second)) << boxes[i].first;
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second)) << boxes[i].first << " and " << boxes[j].first;
    }
  };
  // The filter row's labels and boxes, the period's title, the charts and the button.
  QList<QWidget*> history = form->cbUsers->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  history << form->labelUsageStatistics << form->chartPageCounterGroupByPrintOutFormat << form->chartAverageInkSavings
          << form->BitBtnSummary;
  expectApart(history);
  EXPECT_GE(form->chartAverageInkSavings->height(), 100);
  vcl::testing::Screenshot(*form, "statsviewer_least_size_history");

  // The summary page: the widest savings text fits beside the button.
  form->BitBtnSummary->click();
  // 100.00 % is the longest value this text can take.
  form->LabelAverageInkSavings->setText("Total Average Ink Savings: 100.00 %");
  // The label must be at least as wide as its text, so no part of it is clipped.
  EXPECT_GE(form->LabelAverageInkSavings->width(),
            form->LabelAverageInkSavings->fontMetrics().horizontalAdvance(form->LabelAverageInkSavings->text()));
  expectApart({form->chartUsageSummary, form->LabelAverageInkSavings, form->BitBtnMoreDetails});
  vcl::testing::Screenshot(*form, "statsviewer_least_size_summary");
}

TEST_F(MainFormTest, TheWindowKeepsItsPlaceOnScreen) {
  // The stored width of 5000 is wider than any screen the check expects.
  testing_support::WriteFile(program.PositionFile, "[Position]\nLeft=40\nTop=30\nWidth=5000\nHeight=500\n");
  {
    TPelnorStatMainForm form(program);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Width and height are cut so the window ends at the screen's right and bottom edges, starting
    // from the stored top-left corner.
    EXPECT_EQ(form.geometry(), QRect(40, 30, screen.width() - 40, std::min(500, screen.height() - 30)));
    form.setGeometry(50, 60, 700, 540);
    // FormClose stores the current geometry in the position file, which the next form reads.
    form.FormClose();
  }
  TPelnorStatMainForm again(program);
  EXPECT_EQ(again.geometry(), QRect(50, 60, 700, 540));
  testing_support::WriteFile(program.PositionFile, "[Position]\nLeft=0\nTop=30\nWidth=700\nHeight=500\n");
  TPelnorStatMainForm designed(program);  // a value of 0 keeps the designed place
  // The designed size of 760×560 is used in place of the stored 700×500.
  EXPECT_EQ(designed.size(), QSize(760, 560));
}

}  // namespace
