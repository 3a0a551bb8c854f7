#include "main_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>

#include "framework7/data/db_date_time.h"
#include "database_failure.h"
#include "framework7/product/pelnor_defs.h"
#include "framework7/product/tarvo_log.h"
#include "framework7/product/tarvo_utils.h"
#include "fwformats/ini_file.h"
#include "platform/database/interrupt.h"
#include "platform/system.h"
#include "statslib/tarvo_db_client.h"
#include "dbsetup/tarvo_db_utils.h"
#include "vcl/application.h"
#include "vcl/chart.h"
#include "vcl/message_box.h"
#include "vcl/text.h"

namespace statsviewer {

namespace {

constexpr int kBottomPanelHeight = 44;
// The history page's charts need this much height together for their
// titles, axes and legends (the average chart gets 0.36 of the history's).
constexpr int kLeastChartsHeight = 380;
// The widest text of the savings label.
constexpr const char* kWidestSavings = "Total Average Ink Savings: 100.00 %";

struct TView {
  const char* Name;
  TBinUnit Unit;
  int Bins;
};
constexpr TView kViews[] = {{"Daily", TBinUnit::Day, 7},
                            {"Weekly", TBinUnit::Week, 6},
                            {"Monthly", TBinUnit::Month, 6},
                            {"Yearly", TBinUnit::Year, 3}};

const char* AxisFormatOf(TBinUnit unit) {
  switch (unit) {
    case TBinUnit::Minute:
    case TBinUnit::Hour: return "hh:mm am/pm";
    case TBinUnit::Day: return "ddd, mm/dd";
    case TBinUnit::Week: return "mm/dd";
    case TBinUnit::Month: return "mmm";
    case TBinUnit::Year: return "yyyy";
  }
  return "";
}

// A date-time as the platform shows it: the time only when there is one.
std::string DateTimeText(TDateTime t) {
  return t == std::floor(t) ? delphi::DateToStr(t) : delphi::DateTimeToStr(t);
}

TDateTime ReadDateTime(const std::string& text) {
  TDateTime t = 0;
  delphi::TryStrToDateTime(text, t);
  return t;
}

// Connects a client for one routine; it disconnects when it goes.
struct Session {
  statslib::CTarvoDBClient client{nullptr};
  explicit Session(const TStatProgram& program) {
    client.Connect(
        dbsetup::CTarvoDBUtils::BuildConnectionString(program.DatabaseFile, "", program.DatabasePassword));
  }
  ~Session() {
    try {
      client.Disconnect();
    } catch (...) {
    }
  }
};

QComboBox* ComboBox(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  return box;
}

QLabel* Label(QWidget* parent, const char* name, const std::string& text) {
  auto* label = new QLabel(vcl::ToQt(text), parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TPelnorStatMainForm::TPelnorStatMainForm(const TStatProgram& program)
    : vcl::TForm("TPelnorStatMainForm"), program_(program) {
  CreateControls();
  if (vcl::TApplication* application = vcl::TApplication::Instance())
    hook_ = application->HookMainWindow([this](vcl::TMessage& message) {
      if (message.Msg == win::WM_QUERYENDSESSION) {
        message.Result = 1;
        return true;
      }
      if (message.Msg == win::WM_ENDSESSION) {
        close();
        return true;
      }
      return false;
    });
  ReadPosition();
  SetCaption(fw7::pelnor::FullProductName + " Usage Statistics");
  unit_ = TBinUnit::Day;
  const QDateTime now = QDateTime::currentDateTime();
  DateTimePicker1->setDate(now.date());
  DateTimePicker2->setTime(now.time());
  history_.Chart = chartPageCounterGroupByPrintOutFormat;
  history_.Title = "Usage Statistics";
  history_.SetAllowZoom(false);
  history_.DatabaseFile = program_.DatabaseFile;
  history_.DatabasePassword = program_.DatabasePassword;
  average_.Chart = chartAverageInkSavings;
  average_.Title = "Average Ink Savings";
  average_.SetAllowZoom(false);
  SetShowHandler([this] { LoadActivePage(); });
  PageControl1->setCurrentWidget(TabSheetSummary);
  BitBtnSummary->hide();
}

TPelnorStatMainForm::~TPelnorStatMainForm() {
  if (hook_ != 0)
    if (vcl::TApplication* application = vcl::TApplication::Instance()) application->UnhookMainWindow(hook_);
}

void TPelnorStatMainForm::CreateControls() {
  resize(760, 560);
  PageControl1 = new QStackedWidget(this);  // a page control with hidden tabs
  PageControl1->setObjectName("PageControl1");

  TabSheetSummary = new QWidget;
  TabSheetSummary->setObjectName("TabSheetSummary");
  chartUsageSummary = new vcl::TChart(TabSheetSummary, "chartUsageSummary");
  chartUsageSummary->SetTitle("Total Usage Summary");
  chartUsageSummary->SetLeftAxisTitle("Page Count");
  chartUsageSummary->AddSeries("Page Count", true);
  (new QHBoxLayout(TabSheetSummary))->addWidget(chartUsageSummary);
  PageControl1->addWidget(TabSheetSummary);

  TabSheetUsageDetails = new QWidget;
  TabSheetUsageDetails->setObjectName("TabSheetUsageDetails");
  filterPanel_ = new QWidget(TabSheetUsageDetails);
  auto* filters = new QHBoxLayout(filterPanel_);
  filters->setContentsMargins(0, 0, 0, 0);
  cbUsers = ComboBox(filterPanel_, "cbUsers");
  cbPrinters = ComboBox(filterPanel_, "cbPrinters");
  cbViews = ComboBox(filterPanel_, "cbViews");
  for (const TView& view : kViews) cbViews->addItem(view.Name);
  cbUsers->setMinimumWidth(130);
  cbPrinters->setMinimumWidth(170);
  DateTimePicker1 = new QDateEdit(filterPanel_);
  DateTimePicker1->setObjectName("DateTimePicker1");
  DateTimePicker1->setDisplayFormat("MM/dd/yyyy");
  DateTimePicker1->setCalendarPopup(true);
  DateTimePicker2 = new QTimeEdit(filterPanel_);
  DateTimePicker2->setObjectName("DateTimePicker2");
  DateTimePicker2->hide();
  filters->addWidget(Label(filterPanel_, "LabelUser", "User:"));
  filters->addWidget(cbUsers);
  filters->addWidget(Label(filterPanel_, "LabelPrinter", "Printer:"));
  filters->addWidget(cbPrinters);
  filters->addWidget(Label(filterPanel_, "LabelView", "View:"));
  filters->addWidget(cbViews);
  filters->addWidget(Label(filterPanel_, "LabelDate", "Date:"));
  filters->addWidget(DateTimePicker1);
  labelUsageStatistics = Label(TabSheetUsageDetails, "labelUsageStatistics", "");
  labelUsageStatistics->setAlignment(Qt::AlignCenter);
  chartPageCounterGroupByPrintOutFormat = new vcl::TChart(TabSheetUsageDetails, "chartPageCounterGroupByPrintOutFormat");
  chartPageCounterGroupByPrintOutFormat->SetLeftAxisTitle("Page Count");
  chartPageCounterGroupByPrintOutFormat->AddSeries("Printed", true);
  for (const char* name : {"Printed Check", "PDF", "Image"}) chartPageCounterGroupByPrintOutFormat->AddSeries(name);
  averagePanel_ = new QWidget(TabSheetUsageDetails);
  chartAverageInkSavings = new vcl::TChart(averagePanel_, "chartAverageInkSavings");
  chartAverageInkSavings->SetLeftAxisTitle("Average Ink Savings (%)");
  chartAverageInkSavings->AddSeries("InkSavings");
  // Three more series are filled with zeros; the chart draws only its own.
  for (const char* name : {"Series2", "Series3", "Series4"}) chartAverageInkSavings->AddSeries(name).SetActive(false);
  (new QHBoxLayout(averagePanel_))->setContentsMargins(0, 0, 0, 0);
  averagePanel_->layout()->addWidget(chartAverageInkSavings);
  // The window and the bins, kept as the history routine writes them.
  edtFrom = new QLineEdit(TabSheetUsageDetails);
  edtFrom->setObjectName("edtFrom");
  edtTo = new QLineEdit(TabSheetUsageDetails);
  edtTo->setObjectName("edtTo");
  cbTimeUnit = ComboBox(TabSheetUsageDetails, "cbTimeUnit");
  for (const char* unit : {"Minute(s)", "Hour(s)", "Day(s)", "Week(s)", "Month(s)", "Year(s)"}) cbTimeUnit->addItem(unit);
  kuneTimeInterval = new QSpinBox(TabSheetUsageDetails);
  kuneTimeInterval->setObjectName("kuneTimeInterval");
  for (QWidget* hidden : std::initializer_list<QWidget*>{edtFrom, edtTo, cbTimeUnit, kuneTimeInterval}) hidden->hide();
  PageControl1->addWidget(TabSheetUsageDetails);

  bottomPanel_ = new QWidget(this);
  LabelAverageInkSavings = Label(bottomPanel_, "LabelAverageInkSavings", "Total Average Ink Savings: ");
  buttonPanel_ = new QWidget(bottomPanel_);
  BitBtnMoreDetails = new vcl::TButton(buttonPanel_, "BitBtnMoreDetails", "   More Details", 0,
                                       delphi::TBitBtnKind::bkCustom, true);
  BitBtnSummary = new vcl::TButton(buttonPanel_, "BitBtnSummary", " Summary", 0, delphi::TBitBtnKind::bkCustom, true);
  for (vcl::TButton* button : {BitBtnMoreDetails, BitBtnSummary}) button->resize(110, 28);
  BitBtnMoreDetails->SetClickHandler([this] { ShowPage(1); });
  BitBtnSummary->SetClickHandler([this] { ShowPage(0); });

  SetLeastSize();

  auto changed = [this] {
    if (!filling_) ShowUsageHistory();
  };
  QObject::connect(cbUsers, &QComboBox::currentIndexChanged, this, changed);
  QObject::connect(cbPrinters, &QComboBox::currentIndexChanged, this, changed);
  QObject::connect(DateTimePicker1, &QDateEdit::dateChanged, this, changed);
  QObject::connect(cbViews, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && index < int(std::size(kViews))) unit_ = kViews[index].Unit;
    if (!filling_) ShowUsageHistory();
  });
}

// The smallest window at which nothing overlaps: the filter row at its least
// width and the widest savings text beside the buttons, each within the page
// margins; below the filters, the period's title and the charts.
void TPelnorStatMainForm::SetLeastSize() {
  const int buttonsWidth = BitBtnSummary->width() + 15;
  const int savingsWidth = QFontMetrics(LabelAverageInkSavings->font()).horizontalAdvance(kWidestSavings);
  const int width = std::max(filterPanel_->minimumSizeHint().width() + 30, savingsWidth + buttonsWidth + 45);
  const int height = 15 + kBottomPanelHeight + 4 + filterPanel_->sizeHint().height() + 6 + 24 + kLeastChartsHeight;
  setMinimumSize(width, height);
}

void TPelnorStatMainForm::resizeEvent(QResizeEvent* event) {
  vcl::TForm::resizeEvent(event);
  ArrangeControls();
}

void TPelnorStatMainForm::ArrangeControls() {
  const int w = width(), h = height();
  bottomPanel_->setGeometry(0, h - kBottomPanelHeight, w, kBottomPanelHeight);
  PageControl1->setGeometry(15, 15, w - 30, h - (kBottomPanelHeight + 15));
  const int buttonsWidth = BitBtnSummary->width() + 15;
  buttonPanel_->setGeometry(w - buttonsWidth - 15, 0, buttonsWidth, kBottomPanelHeight);
  BitBtnMoreDetails->move(0, (kBottomPanelHeight - BitBtnMoreDetails->height()) / 2);
  BitBtnSummary->move(0, (kBottomPanelHeight - BitBtnSummary->height()) / 2);
  LabelAverageInkSavings->setGeometry(15, 0, w - buttonsWidth - 45, kBottomPanelHeight);

  const int pw = PageControl1->width(), ph = PageControl1->height();
  const QSize filterSize = filterPanel_->sizeHint();
  filterPanel_->setGeometry(std::max(0, (pw - filterSize.width()) / 2), 4, std::min(pw, filterSize.width()),
                            filterSize.height());
  const int labelTop = filterPanel_->geometry().bottom() + 6;
  labelUsageStatistics->setGeometry(0, labelTop, pw, 20);
  const int chartsTop = labelTop + 24, chartsHeight = std::max(0, ph - chartsTop);
  // The average chart's panel is 0.36 of the history chart's height.
  const int historyHeight = int(chartsHeight / 1.36);
  chartPageCounterGroupByPrintOutFormat->setGeometry(0, chartsTop, pw, historyHeight);
  averagePanel_->setGeometry(0, chartsTop + historyHeight, pw, int(std::floor(historyHeight * 0.36)));
}

void TPelnorStatMainForm::ReadPosition() {
  const fwformats::IniFile ini(program_.PositionFile);
  auto read = [&](const char* key) {
    int value = -1;
    std::sscanf(ini.ReadString("Position", key, "-1").c_str(), "%d", &value);
    return value;
  };
  const int left = read("Left"), top = read("Top");
  int width = read("Width"), height = read("Height");
  if (left <= 0 || top <= 0 || width <= 0 || height <= 0) return;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    if (left + width > area.width()) width = area.width() - left;
    if (top + height > area.height()) height = area.height() - top;
  }
  if (width <= 0 || height <= 0) return;
  setGeometry(left, top, width, height);
}

void TPelnorStatMainForm::FormClose() {
  try {
    fwformats::IniFile ini(program_.PositionFile);
    const QRect r = geometry();
    ini.WriteString("Position", "Left", std::to_string(r.left()));
    ini.WriteString("Position", "Top", std::to_string(r.top()));
    ini.WriteString("Position", "Width", std::to_string(r.width()));
    ini.WriteString("Position", "Height", std::to_string(r.height()));
  } catch (...) {
    // A position that cannot be kept is only a convenience lost.
  }
}

void TPelnorStatMainForm::ShowPage(int page) {
  PageControl1->setCurrentIndex(page);
  BitBtnMoreDetails->setVisible(page == 0);
  BitBtnSummary->setVisible(page != 0);
  LabelAverageInkSavings->setVisible(page == 0);
  LoadActivePage();
}

void TPelnorStatMainForm::SelectView(const std::string& view) { cbViews->setCurrentText(vcl::ToQt(view)); }

void TPelnorStatMainForm::LoadActivePage() {
  if (PageControl1->currentWidget() == TabSheetUsageDetails) {
    LoadUsers();
    LoadPrinters();
    ShowUsageHistory();
  } else {
    ShowSummary();
  }
}

bool TPelnorStatMainForm::IsAdministrator() const { return win::IsUserAnAdmin(); }

std::string TPelnorStatMainForm::RunningUserName() const {
  char name[512] = "";
  win::DWORD size = sizeof name;
  return win::GetUserNameA(name, &size) ? name : "";
}

// The box says that it failed; the log keeps the reason. A
// statement the session's end interrupted is no failure: the program ends.
void TPelnorStatMainForm::DatabaseFailed() {
  if (ado::StatementsInterrupted()) return;
  std::string reason = "an unknown error";
  try {
    throw;
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
  }
  fw7::CTarvoLog::Write(program_.UserLogFile, "(PelnorStat) Database operations failed: " + reason, true);
  vcl::MessageBox(kDatabaseFailureText, kDatabaseFailureCaption, vcl::MessageBoxError);
}

void TPelnorStatMainForm::LoadUsers() {
  filling_ = true;
  std::string remembered = vcl::FromQt(cbUsers->currentText());
  cbUsers->clear();
  users_.clear();
  const bool administrator = IsAdministrator();
  if (administrator) {
    cbUsers->addItem("All");
    cbUsers->setCurrentIndex(0);
  } else {
    remembered = RunningUserName();
  }
  try {
    Session session(program_);
    session.client.OpenQuery(kUsersQuery);
    for (ado::TADOQuery& q = session.client.Query(); !q.Eof(); q.Next()) {
      TPelnorListEntry entry{int(q.Fields(0).AsInteger()), q.Fields(1).AsString()};
      const bool same = fw7::CTarvoUtils::SameUserName(entry.Name, remembered);
      if (!administrator && !same) continue;
      users_.push_back(entry);
      cbUsers->addItem(vcl::ToQt(entry.Name));
      if (same) cbUsers->setCurrentIndex(cbUsers->count() - 1);
    }
  } catch (...) {
    DatabaseFailed();
  }
  filling_ = false;
}

void TPelnorStatMainForm::LoadPrinters() {
  filling_ = true;
  const std::string remembered = vcl::FromQt(cbPrinters->currentText());
  cbPrinters->clear();
  printers_.clear();
  cbPrinters->addItem("All");
  cbPrinters->setCurrentIndex(0);
  try {
    Session session(program_);
    session.client.OpenQuery(kPrintersQuery);
    for (ado::TADOQuery& q = session.client.Query(); !q.Eof(); q.Next()) {
      TPelnorListEntry entry{int(q.Fields(0).AsInteger()), q.Fields(1).AsString()};
      printers_.push_back(entry);
      cbPrinters->addItem(vcl::ToQt(entry.Name));
      if (entry.Name == remembered) cbPrinters->setCurrentIndex(cbPrinters->count() - 1);
    }
  } catch (...) {
    DatabaseFailed();
  }
  filling_ = false;
}

void TPelnorStatMainForm::ShowUsageHistory() {
  SetCursor(vcl::crHourGlass);
  history_.ExtraFilter =
      UsageFilter(UserIdOf(vcl::FromQt(cbUsers->currentText())), PrinterIdOf(vcl::FromQt(cbPrinters->currentText())));
  const QDate day = DateTimePicker1->date();
  const QTime time = DateTimePicker2->time();
  const TDateTime t = delphi::EncodeDateTime(day.year(), day.month(), day.day(), time.hour(), time.minute(),
                                             time.second());
  TBinUnit unit = unit_;
  if (unit != TBinUnit::Week && unit != TBinUnit::Month && unit != TBinUnit::Year) unit = TBinUnit::Day;
  int bins = 7;
  for (const TView& view : kViews)
    if (view.Unit == unit) bins = view.Bins;
  cbTimeUnit->setCurrentIndex(int(unit));
  kuneTimeInterval->setValue(1);
  for (CTarvoChart* chart : std::initializer_list<CTarvoChart*>{&history_, &average_}) {
    chart->SetAxisFormat(AxisFormatOf(unit));
    chart->BinUnit = unit;
  }
  const TDateTime end = CTarvoChartTime::AlignToUnit(unit, 1, t);
  const TDateTime start = CTarvoChartTime::StepBack(unit, bins, end);
  edtFrom->setText(vcl::ToQt(delphi::DateTimeToStr(start)));
  edtTo->setText(vcl::ToQt(delphi::DateTimeToStr(end)));
  labelUsageStatistics->setText(
      vcl::ToQt("Usage History from " + DateTimeText(start) + " to " + DateTimeText(end - 1)));

  for (CTarvoChart* chart : std::initializer_list<CTarvoChart*>{&history_, &average_}) {
    chart->WindowStart = ReadDateTime(vcl::FromQt(edtFrom->text()));
    chart->WindowEnd = ReadDateTime(vcl::FromQt(edtTo->text()));
    chart->BinInterval = 1;
  }
  history_.Prepare();
  history_.LoadData();
  history_.FillSeries();
  average_.Prepare();
  average_.SetSourceData(history_.Data);
  average_.FillSeries();
  SetCursor(vcl::crDefault);
}

void TPelnorStatMainForm::ShowSummary() {
  vcl::TChartSeries& series = chartUsageSummary->Series(0);
  chartUsageSummary->SetFoot({});
  series.Clear();
  LabelAverageInkSavings->setText("Total Average Ink Savings: ");
  double printed = 0, checks = 0, pdf = 0, images = 0, savings = 0;
  try {
    const bool administrator = IsAdministrator();
    int userId = 0;
    if (!administrator) {
      LoadUsers();
      userId = UserIdOf(RunningUserName());
    }
    Session session(program_);
    ado::TADOQuery& q = session.client.Query();
    session.client.OpenQuery(SummaryTotalsQuery(administrator, userId));
    for (; !q.Eof(); q.Next()) {
      const double pages = q.FieldByName("SumNumOfPages").AsFloat();
      switch (q.FieldByName("PrintOutFormatID").AsInteger()) {
        case 1:
          printed += pages;
          savings += q.FieldByName("SumSparSetting").AsFloat();
          break;
        case 2: pdf += pages; break;
        default: images += pages; break;
      }
    }
    session.client.OpenQuery(SummaryCheckPagesQuery(administrator, userId));
    if (!q.Eof()) checks = q.FieldByName("SumNumOfCheckPages").AsFloat();
    series.AddXY(1, printed, "Total Printed Pages");
    series.AddXY(2, checks, "Total Printed Check Pages");
    series.AddXY(3, pdf, "Total PDF Pages");
    series.AddXY(4, images, "Total Generated Images");
    if (printed > 0) {
      char text[80];
      std::snprintf(text, sizeof text, "Total Average Ink Savings: %.2f %%", savings / printed);
      LabelAverageInkSavings->setText(text);
    }
    session.client.OpenQuery(kPrintTimesQuery);
    TDateTime first = 0, last = 0;
    if (!q.Eof() && fw7::TryDbTextToDateTime(q.FieldByName("FirstPrintTime").AsString(), first) && first > 0 &&
        fw7::TryDbTextToDateTime(q.FieldByName("LastPrintTime").AsString(), last))
      chartUsageSummary->SetFoot({"",
                                  "First Print Time: " + delphi::DateTimeToStr(first) +
                                      ", Last Print Time: " + delphi::DateTimeToStr(last),
                                  ""});
  } catch (...) {
    DatabaseFailed();
  }
  chartUsageSummary->Refresh();
}

}  // namespace statsviewer
