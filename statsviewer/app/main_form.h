// PelnorStat's one window: the "Summary" page (totals per print-out kind,
// check pages, first and last print time, the total average savings) and the
// "Usage History" page (pages per bin over a window, by user and printer,
// with the average savings per bin). Administrators see every user's rows;
// other users only their own.
#pragma once
#include <string>

#include "pelnor_chart.h"
#include "stat_program.h"
#include "usage_queries.h"
#include "vcl/form.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class QWidget;

namespace vcl {
class TChart;
}

namespace statsviewer {

class TPelnorStatMainForm : public vcl::TForm {
 public:
  explicit TPelnorStatMainForm(const TStatProgram& program);
  ~TPelnorStatMainForm() override;

  void LoadUsers();
  void LoadPrinters();
  int UserIdOf(const std::string& text) const { return statsviewer::UserIdOf(users_, text); }
  int PrinterIdOf(const std::string& text) const { return statsviewer::PrinterIdOf(printers_, text); }
  void ShowUsageHistory();
  void ShowSummary();
  // Shows a page (0 Summary, 1 Usage History) and loads it.
  void ShowPage(int page);
  // "Daily", "Weekly", "Monthly" or "Yearly".
  void SelectView(const std::string& view);
  // Writes the window position (closing the window does).
  void FormClose();

  CPelnorChart& HistoryChart() { return history_; }
  CPelnorChart2& AverageChart() { return average_; }
  TBinUnit BinUnit() const { return unit_; }

  QStackedWidget* PageControl1;
  QWidget* TabSheetSummary;
  QWidget* TabSheetUsageDetails;
  vcl::TChart* chartUsageSummary;
  QLabel* LabelAverageInkSavings;
  vcl::TButton* BitBtnMoreDetails;
  vcl::TButton* BitBtnSummary;
  QComboBox* cbUsers;
  QComboBox* cbPrinters;
  QComboBox* cbViews;
  QDateEdit* DateTimePicker1;
  QTimeEdit* DateTimePicker2;
  QLabel* labelUsageStatistics;
  vcl::TChart* chartPageCounterGroupByPrintOutFormat;
  vcl::TChart* chartAverageInkSavings;
  QLineEdit* edtFrom;
  QLineEdit* edtTo;
  QComboBox* cbTimeUnit;
  QSpinBox* kuneTimeInterval;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void SetLeastSize();
  void ArrangeControls();
  void ReadPosition();
  void LoadActivePage();
  bool IsAdministrator() const;
  std::string RunningUserName() const;
  // Called inside a handler of the routine's database error.
  void DatabaseFailed();

  const TStatProgram& program_;
  TBinUnit unit_ = TBinUnit::Day;
  TPelnorUserList users_;
  TPelnorPrinterList printers_;
  CPelnorChart history_;
  CPelnorChart2 average_;
  QWidget* bottomPanel_;
  QWidget* buttonPanel_;
  QWidget* filterPanel_;
  QWidget* averagePanel_;
  bool filling_ = false;
  int hook_ = 0;
};

}  // namespace statsviewer
