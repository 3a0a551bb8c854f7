// The main window and the preferences in-process, in a machine root of their
// own; message boxes take their answers from <root>/msgbox/answers.
#include "main_form.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QActionGroup>
#include <QApplication>
#include <QPainter>
#include <QTest>
#include <filesystem>

#include "framework7/product/tarvo_utils.h"
#include "framework7/rtl/vcl_environment.h"
#include "framework_dialogs.h"
#include "platform/gdi_dc.h"
#include "platform/spooler.h"
#include "platform/winspool.h"
#include "preferences_dialog.h"
#include "testing/cups_scheduler.h"
#include "testing/machine_root_fixture.h"
#include "testing/patience.h"
#include "testing/registry_values.h"
#include "vcl/message_box.h"
#include "vcl/program_icons.h"
#include "vcl/testing/screenshot.h"

using namespace sparlo_config;
using testing_support::ReadFile;
using testing_support::SetRegistryNumber;
using testing_support::SetRegistryString;
using testing_support::WriteFile;

namespace {

constexpr const char* kKey = "SOFTWARE\\Ulmer\\Sparlo";

class MainFormTest : public testing_support::MachineRootTest {
 protected:
  TConfigProgram program;
  std::unique_ptr<TPelnorConfigMainForm> form;

  MainFormTest() {
    vcl::SetAttended(false);
    QApplication::setWindowIcon(vcl::ProgramIcon("MAINICON"));  // as the program's application does
    for (const char* name : {"Tovik Sparlo", "Lumidor Checks", "Hall Fax", "Desk", "Hall"})
      platform::AddTargetPrinter(name, root / "out/");
    win::SetDefaultPrinterA("Hall");
    program.Files = {};
    program.Files.ExePath = root / "bin/Sparlo";
    program.Files.ProgramFolder = root / "bin/";
    program.Files.UserLogFile = root / "Sparlo.log";
  }
  ~MainFormTest() override { vcl::SetAttended(true); }

  void Create(bool dialogMode, bool hidden = false) {
    program.Files.DialogMode = dialogMode;
    program.Files.StartedHidden = hidden;
    form = std::make_unique<TPelnorConfigMainForm>(program);
  }
  void Answers(const std::string& lines) { WriteFile(root / "msgbox/answers", lines); }
  std::string Boxes() { return std::filesystem::exists(root / "msgbox/boxes.log") ? ReadFile(root / "msgbox/boxes.log") : ""; }
  ProductSettings Stored() { return program.Store().ReadProductSettings(); }
  int StoredNumber(const char* name) {
    int value = -1;
    program.Store().ReadNumber(name, value);
    return value;
  }
  // A program of the program folder that records its arguments, one a line.
  // A program that records its arguments and then, given `ran`, writes a line to that fifo.
  void RecordingProgram(const std::string& name, const std::string& ran = "") {
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args\"\n";
    if (!ran.empty()) script += "echo ran > '" + ran + "'\n";
    const std::string path = WriteFile(root / ("bin/" + name), script);
    chmod(path.c_str(), 0755);
  }
  std::string Recorded(const std::string& name) {
    const std::string path = root / ("bin/" + name + ".args");
    return std::filesystem::exists(path) ? ReadFile(path) : "<not run>";
  }
};

TEST_F(MainFormTest, LoadingShowsTheStoredSettingsAndOffersOnlyTargetPrinters) {
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "TargetPrinterName", "Desk");
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "PrintOutFormat", "pdf");
  Create(false);
  form->show();
  EXPECT_EQ(form->Meter.TrackBarInkLevel->value(), 25);  // no stored level
  EXPECT_TRUE(form->checkBoxPrintToPdf->isChecked());
  EXPECT_FALSE(form->ComboBoxPrinters->isEnabled());
  QStringList offered;
  for (int i = 0; i < form->ComboBoxPrinters->count(); ++i) offered << form->ComboBoxPrinters->itemText(i);
  EXPECT_EQ(offered, (QStringList{"Desk", "Hall"}));
  EXPECT_EQ(form->ComboBoxPrinters->currentText(), "Desk");
  EXPECT_EQ(StoredNumber("PrintJobCancellation"), 0);
  vcl::testing::Screenshot(*form, "config_main_pdf");
  // Image unchecks PDF; the printers stay off while a file is the target.
  QTest::mouseClick(form->checkBoxPrintToImage, Qt::LeftButton, {}, {5, 10});
  EXPECT_FALSE(form->checkBoxPrintToPdf->isChecked());
  EXPECT_FALSE(form->ComboBoxPrinters->isEnabled());
  QTest::mouseClick(form->checkBoxPrintToImage, Qt::LeftButton, {}, {5, 10});
  EXPECT_TRUE(form->ComboBoxPrinters->isEnabled());
}

TEST_F(MainFormTest, AStoredTargetThatIsGoneIsReplacedAndWrittenAtOnce) {
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "TargetPrinterName", "Gone");
  SetRegistryNumber(win::HKEY_CURRENT_USER, kKey, "ShowDialog", 0);
  Create(false);
  form->show();
  EXPECT_EQ(form->ComboBoxPrinters->currentText(), "Hall");  // the default printer
  EXPECT_EQ(Stored().TargetPrinterName, "Hall");
  EXPECT_FALSE(Stored().ShowDialog);
}

// The print service's queues are targets beside the registry's printers; the
// queue that feeds the virtual printer is none.
TEST_F(MainFormTest, ThePrintServicesPrintersAreOfferedAsTargets) {
  testing_support::CupsScheduler cups;
  cups.AddCaptureQueue("Office_Laser");
  cups.AddRawQueue("Tovik_Sparlo", "tovik-sparlo:/");
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "TargetPrinterName", "Office_Laser");
  Create(false);
  form->show();
  QStringList offered;
  for (int i = 0; i < form->ComboBoxPrinters->count(); ++i) offered << form->ComboBoxPrinters->itemText(i);
  EXPECT_EQ(offered, (QStringList{"Desk", "Hall", "Office_Laser"}));
  EXPECT_EQ(form->ComboBoxPrinters->currentText(), "Office_Laser");
  EXPECT_EQ(Stored().TargetPrinterName, "Office_Laser");
  vcl::testing::Screenshot(*form, "config_main_print_service_targets");
}

TEST_F(MainFormTest, DialogOkStoresLevelTargetAndFormatAndEndsTheProgram) {
  Create(true);
  form->show();
  form->Meter.TrackBarInkLevel->setValue(40);
  form->checkBoxPrintToPdf->click();
  form->btnOK->click();
  EXPECT_TRUE(form->Terminated());
  const ProductSettings s = Stored();
  EXPECT_EQ(s.SavingsPercentage, 40);
  EXPECT_EQ(s.PrintOutFormat, "PDF");
  EXPECT_EQ(s.TargetPrinterName, "Hall");
  EXPECT_EQ(StoredNumber("PrintJobCancellation"), 0);
}

TEST_F(MainFormTest, DialogCancelAsksAndOnlyYesCancelsTheJob) {
  Create(true);
  form->show();
  Answers("IDNO\n");
  form->btnCancel->click();
  EXPECT_FALSE(form->Terminated());
  EXPECT_EQ(StoredNumber("PrintJobCancellation"), 0);
  Answers("IDYES\n");
  form->close();
  EXPECT_TRUE(form->Terminated());
  EXPECT_EQ(StoredNumber("PrintJobCancellation"), 1);
  EXPECT_NE(Boxes().find("Do you really want to cancel the print job? -> 7"), std::string::npos);
  // The session end cancels the job as well.
  program.Store().WritePrintJobCancellation(0);
  vcl::TMessage query{win::WM_QUERYENDSESSION, 0, 0, 0};
  EXPECT_TRUE(form->ApplicationHook(query));
  EXPECT_EQ(query.Result, 1);
  EXPECT_EQ(StoredNumber("PrintJobCancellation"), 1);
}

TEST_F(MainFormTest, TrayCloseWithUnsavedChangesAsksAndHidesWithoutStoring) {
  SetRegistryNumber(win::HKEY_CURRENT_USER, kKey, "SavingsPercentage", 30);
  Create(false, true);
  form->show();
  form->Meter.TrackBarInkLevel->setValue(60);
  Answers("IDNO\n");
  form->close();
  EXPECT_TRUE(form->isVisible());
  Answers("IDYES\n");
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->Terminated());
  EXPECT_EQ(Stored().SavingsPercentage, 30);
  EXPECT_NE(Boxes().find("New settings are not in effect"), std::string::npos);
  // WM_USER+3 shows it again; WM_USER+2 ends the program.
  form->Perform(kMessageShowWindow, 0, 0);
  EXPECT_TRUE(form->isVisible());
  form->Perform(kMessageTerminate, 0, 0);
  EXPECT_TRUE(form->Terminated());
}

TEST_F(MainFormTest, TrayDoubleClickShowsTheWindowAndOpenPreferencesAndTheRightButtonOpensTheMenu) {
  Create(false, true);
  form->Perform(kMessageTrayIcon, 0, 0x0201);  // other mouse messages do nothing
  EXPECT_FALSE(form->isVisible());
  form->Preferences()->show();
  form->Perform(kMessageTrayIcon, 0, 0x0203);
  EXPECT_TRUE(form->isVisible());
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), form->Preferences());
  form->Perform(kMessageTrayIcon, 0, 0x0205);
  EXPECT_TRUE(form->PelnorConfigPopupMenu()->isVisible());
  form->PelnorConfigPopupMenu()->hide();
  form->Preferences()->hide();
}

TEST_F(MainFormTest, LogLevelAndGhostscriptVersionGoToTheirKeys) {
  Create(false);
  form->show();  // a missing LogLevel is stored as LOG_ERROR in both places
  int hesk = -1;
  EXPECT_EQ(StoredNumber("LogLevel"), 1);
  form->MenuItem("popupMenuSetLogLevelLogDebug")->trigger();
  EXPECT_EQ(StoredNumber("LogLevel"), 0);
  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\HeskPort", 0, win::KEY_READ, &key), 0);
  win::DWORD size = sizeof hesk;
  win::RegQueryValueExA(key, "LogLevel", nullptr, nullptr, reinterpret_cast<win::BYTE*>(&hesk), &size);
  win::RegCloseKey(key);
  EXPECT_EQ(hesk, 0);
  EXPECT_EQ(form->GetLogLevel(), "LOG_DEBUG");
  EXPECT_TRUE(form->MenuItem("popupMenuSetLogLevelLogDebug")->isChecked());
  EXPECT_FALSE(form->MenuItem("popupMenuSetLogLevelLogError")->isChecked());
  EXPECT_EQ(form->GetPrintProcessorVersion(), "DEFAULT");
  form->MenuItem("popupMenuSetPrintProcessor854")->trigger();
  EXPECT_EQ(form->GetPrintProcessorVersion(), "8.54");
  form->MenuItem("popupMenuSetPrintProcessorDefault")->trigger();
  EXPECT_EQ(form->GetPrintProcessorVersion(), "Default");
  // A version that cannot be read as a text is the default, and said so in the log.
  const std::string failed = "Write GSVersion from the registry raised exception.";
  EXPECT_EQ(ReadFile(program.Files.UserLogFile).find(failed), std::string::npos);
  SetRegistryNumber(win::HKEY_CURRENT_USER, kKey, "GSVersion", 854);
  EXPECT_EQ(form->GetPrintProcessorVersion(), "DEFAULT");
  EXPECT_NE(ReadFile(program.Files.UserLogFile).find(failed), std::string::npos);
}

TEST_F(MainFormTest, MenuCommandsStartTheOtherProgramsWithTheirArguments) {
  for (const char* name : {"PelnorPrint", "PelnorPSKill"}) RecordingProgram(name);
  // Held open for reading and writing: the program's line never blocks it.
  const std::string ran = root / "stat-ran";
  ASSERT_EQ(mkfifo(ran.c_str(), 0600), 0);
  const int ranFd = open(ran.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(ranFd, 0);
  RecordingProgram("PelnorStat", ran);
  platform::AddTargetPrinter("Desk \"2\"", root / "out/");
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "TargetPrinterName", "Desk \"2\"");
  Create(false);
  form->show();
  // The process stopper is waited for, then a second passes under the hourglass.
  std::vector<std::string> paused;
  form->Pause = [&](int milliseconds) {
    paused.push_back(std::to_string(milliseconds) + " after " + Recorded("PelnorPSKill") +
                     (QApplication::overrideCursor() ? " busy" : ""));
  };
  form->MenuItem("popupMenuTroubleshootingCancelPrintJob")->trigger();
  EXPECT_EQ(paused, std::vector<std::string>{"1000 after -default\n busy"});
  form->btnPrintSamplePage->click();
  EXPECT_EQ(Recorded("PelnorPrint"), "-sample\nDesk \"2\"\n");
  form->MenuItem("popupMenuUsageStatistics")->trigger();
  // Not waited for by the form: the program tells the fifo once it has
  // recorded. The bound is a safety net only.
  pollfd wait{ranFd, POLLIN, 0};
  EXPECT_EQ(poll(&wait, 1, testing_support::kPatienceMilliseconds), 1);
  close(ranFd);
  EXPECT_EQ(Recorded("PelnorStat"), "");
}

// The report is written, its box read, and "Yes" opens the log with the
// desktop's opener, waited for; an opener that cannot start or finds no
// viewer (its code is not 0) is said in a box that names the log.
TEST_F(MainFormTest, SendLogDataOpensTheLogAndSaysWhenNothingCanShowIt) {
  Create(false);
  form->show();
  const std::string said = "No program was found to open the log file:\n" + program.Files.UserLogFile;
  const struct {
    std::string opener;
    bool shown;
  } cases[] = {{"/bin/true", true}, {"/bin/false", false}, {root / "no-such-viewer", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opener);
    SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Opener", c.opener);
    std::filesystem::remove(root / "msgbox/boxes.log");
    std::filesystem::remove(program.Files.UserLogFile);
    Answers("IDOK\nIDYES\nIDOK\n");
    form->MenuItem("popupMenuTroubleshootingSendLogData")->trigger();
    EXPECT_EQ(ReadFile(program.Files.UserLogFile).rfind("[System Info Begin]", 0), 0u);
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("Do you want to open the log file? -> 6\n"), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find(said) == std::string::npos, c.shown) << boxes;
  }
}

// The log level and the print processor are choices: their items carry
// radio marks, and choosing one moves the mark.
TEST_F(MainFormTest, TheChoicesOfTheMenuAreRadioItems) {
  Create(false);
  form->show();
  const std::vector<std::vector<const char*>> choices = {
      {"popupMenuSetLogLevelLogDebug", "popupMenuSetLogLevelLogError"},
      {"popupMenuSetPrintProcessorDefault", "popupMenuSetPrintProcessor705", "popupMenuSetPrintProcessor854"}};
  for (const auto& names : choices) {
    QActionGroup* group = form->MenuItem(names[0])->actionGroup();
    ASSERT_NE(group, nullptr) << names[0];
    EXPECT_TRUE(group->isExclusive());  // what makes a menu draw radio marks
    for (const char* name : names) EXPECT_EQ(form->MenuItem(name)->actionGroup(), group) << name;
    form->MenuItem(names.back())->trigger();
    for (const char* name : names) EXPECT_EQ(form->MenuItem(name)->isChecked(), name == names.back()) << name;
  }
  // The submenu as a person sees it.
  auto* level = form->PelnorConfigPopupMenu()->findChild<QMenu*>("popupMenuSetLogLevel");
  ASSERT_NE(level, nullptr);
  level->popup(QPoint(100, 100));
  vcl::testing::Screenshot(*level, "config_log_level_menu");
  level->hide();
}

TEST_F(MainFormTest, TheSamplePageNeedsAPrinterThatStretchesBitmapsWithoutAPalette) {
  RecordingProgram("PelnorPrint");
  // Printers whose driver describes a palette device, or one without StretchDIBits.
  const std::pair<const char*, int> devices[] = {{"Palette", win::RC_PALETTE}, {"NoStretch", 0}};
  for (const auto& [name, palette] : devices) {
    std::string driverName = std::string(name) + " Driver", file = "Raster.dll", port = root / "out/";
    win::DRIVER_INFO_3A driver{3, driverName.data(), nullptr, file.data(), file.data(), file.data(),
                               nullptr, nullptr, nullptr, nullptr};
    ASSERT_TRUE(win::AddPrinterDriverExA(nullptr, 3, reinterpret_cast<win::LPBYTE>(&driver), 0));
    platform::DeviceDescription device = platform::GenericPdfDevice(300);
    device.rasterCaps = palette ? device.rasterCaps | palette : device.rasterCaps & ~win::RC_STRETCHDIB;
    platform::WriteDriverDevice(driverName, device);
    std::string printerName = name;
    win::PRINTER_INFO_2A info{};
    info.pPrinterName = printerName.data();
    info.pPortName = port.data();
    info.pDriverName = driverName.data();
    win::HANDLE printer = win::AddPrinterA(nullptr, 2, reinterpret_cast<win::LPBYTE>(&info));
    ASSERT_NE(printer, nullptr);
    win::ClosePrinter(printer);
  }
  Create(false);
  form->show();
  for (const char* name : {"Palette", "NoStretch"}) {
    SCOPED_TRACE(name);
    form->ComboBoxPrinters->setCurrentText(name);
    ASSERT_EQ(form->ComboBoxPrinters->currentText(), name);
    form->btnPrintSamplePage->click();
    EXPECT_EQ(Recorded("PelnorPrint"), "<not run>");
  }
  EXPECT_NE(Boxes().find("A target printer is needed to print the sample page."), std::string::npos) << Boxes();
  form->ComboBoxPrinters->setCurrentText("Desk");
  form->btnPrintSamplePage->click();
  EXPECT_EQ(Recorded("PelnorPrint"), "-sample\nDesk\n");
}

// Even asked for, a check that cannot reach the update service is only logged.
TEST_F(MainFormTest, AnUpdateCheckWithoutTheUpdateServiceIsLoggedAndShowsNothing) {
  Create(false);
  form->MenuItem("popupMenuLatestUpdate")->trigger();
  EXPECT_NE(ReadFile(program.Files.UserLogFile).find("Updater failed!"), std::string::npos);
  EXPECT_EQ(Boxes(), "");
}

TEST_F(MainFormTest, TheMenuDrawsItsItemsFromX48BesideASideBarWithASilverLine) {
  Create(false);
  QMenu* menu = form->PelnorConfigPopupMenu();
  menu->popup(QPoint(0, 0));
  menu->setActiveAction(form->MenuItem("popupMenuUsageStatistics"));
  const QImage image = menu->grab().toImage();
  menu->hide();
  EXPECT_GE(menu->width(), 180);
  EXPECT_EQ(image.pixel(38, image.height() / 2), qRgb(0xC0, 0xC0, 0xC0));
  // The selected item is one fill from x = 48 to its right edge; the plain one is not filled.
  const int selected = menu->actionGeometry(form->MenuItem("popupMenuUsageStatistics")).center().y();
  const QRect plain = menu->actionGeometry(form->MenuItem("popupMenuConfigure"));
  const QRgb highlight = image.pixel(48, selected);
  EXPECT_EQ(image.pixel(plain.right() - 2, selected), highlight);
  EXPECT_NE(image.pixel(44, selected), highlight);
  EXPECT_NE(image.pixel(plain.right() - 2, plain.center().y()), highlight);
  EXPECT_EQ(image.pixel(plain.right() - 2, plain.center().y()), image.pixel(44, plain.center().y()));
}

TEST_F(MainFormTest, AboutShowsTheFrameworksAboutBoxWithTheProgramsShortVersionAndTheLinks) {
  TFrameworkDialogs dialogs;
  program.Files.ExePath = testing_support::BinPath("sparlo-install");  // a small program with a version record
  Create(false);
  form->MenuItem("popupMenuAbout")->trigger();
  EXPECT_NE(Boxes().find("About Tovik Sparlo"), std::string::npos) << Boxes();
  const fw7::CApplicationInfo& info = fw7::CVclEnvironment::GetApplicationInfo();
  EXPECT_EQ(info.ProductName, "Tovik Sparlo");
  EXPECT_EQ(info.ProductVersion, "1.0");
  const auto& links = fw7::pelnor::LinkValues();
  EXPECT_EQ(info.HomePage, links.count("HomePageUrl") ? links.at("HomePageUrl") : "");
  EXPECT_EQ(info.TechSupportUrl, links.count("TechSupportUrl") ? links.at("TechSupportUrl") : "");
}

TEST_F(MainFormTest, ExitAsksOnlyInAHiddenInstance) {
  Create(false, true);
  Answers("IDNO\n");
  form->MenuItem("popupMenuExit")->trigger();
  EXPECT_FALSE(form->Terminated());
  Answers("IDYES\n");
  form->MenuItem("popupMenuExit")->trigger();
  EXPECT_TRUE(form->Terminated());
  EXPECT_NE(Boxes().find("Do you really want to exit the program?"), std::string::npos);
  // Offscreen there is no tray: logged, and the program runs on.
  EXPECT_FALSE(form->HasTrayIcon());
  EXPECT_NE(ReadFile(program.Files.UserLogFile).find("No system tray"), std::string::npos);
}

// Keys go to the window and its focus widget, as the window system delivers them.
TEST_F(MainFormTest, TabReachesTheLevelAndEscapeIsCancel) {
  Create(true);
  form->show();
  QApplication::setActiveWindow(form.get());
  for (int i = 0; i < 20 && QApplication::focusWidget() != form->Meter.SlideView; ++i)
    QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), form->Meter.SlideView);
  QTest::keyClick(form->windowHandle(), Qt::Key_PageUp);
  QTest::keyClick(form->windowHandle(), Qt::Key_Right);
  EXPECT_EQ(form->Meter.TrackBarInkLevel->value(), 36);
  vcl::testing::Screenshot(*form, "config_main_level_by_keyboard");

  Answers("IDNO\n");
  QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
  EXPECT_NE(Boxes().find("Do you really want to cancel the print job? -> 7"), std::string::npos) << Boxes();
  EXPECT_FALSE(form->Terminated());
  Answers("IDYES\n");
  QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(form->Terminated());
  EXPECT_EQ(StoredNumber("PrintJobCancellation"), 1);
  EXPECT_EQ(Stored().SavingsPercentage, 25);  // Cancel stores nothing
}

TEST_F(MainFormTest, HelpWithoutAHelpFileSaysSoOnceFromEveryHelpButton) {
  program.Files.HelpFile = root / "bin/Sparlo.chm";
  Create(false);
  form->show();
  const std::string said = "File '" + program.Files.HelpFile + "' not found.";
  const auto timesSaid = [&] {
    const std::string boxes = Boxes();
    int count = 0;
    for (std::size_t at = boxes.find(said); at != std::string::npos; at = boxes.find(said, at + 1)) ++count;
    return count;
  };
  const std::function<void()> helps[] = {[&] { form->BitBtnHelp->click(); },
                                         [&] { form->MenuItem("popupMenuHelp")->trigger(); },
                                         [&] { form->Preferences()->BitBtnHelp->click(); }};
  int expected = 0;
  for (const auto& help : helps) {
    help();
    EXPECT_EQ(timesSaid(), ++expected) << Boxes();
  }
  // With the help file there, the viewer opens it and nothing is said.
  SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Opener", "/bin/true");
  WriteFile(program.Files.HelpFile, "ITSF");
  form->BitBtnHelp->click();
  EXPECT_EQ(timesSaid(), expected);
}

// The tray tells at a glance what the next job does.
TEST_F(MainFormTest, TheTrayShowsWhetherJobsSaveInkPrintEveryDotOrBecomeFiles) {
  SetRegistryNumber(win::HKEY_CURRENT_USER, kKey, "SavingsPercentage", 0);
  Create(false, true);
  EXPECT_EQ(form->TrayIconName(), "TRAY_OFF");
  form->show();
  form->Meter.TrackBarInkLevel->setValue(30);
  form->btnOK->click();
  EXPECT_EQ(form->TrayIconName(), "TRAY_SAVING");
  form->show();
  form->checkBoxPrintToImage->click();
  form->btnOK->click();
  EXPECT_EQ(form->TrayIconName(), "TRAY_FILE");

  // The program's pictures as a desktop shows them: the program, then the
  // tray's three, at tray and window sizes, on a light and a dark panel.
  const char* names[] = {"MAINICON", "TRAY_SAVING", "TRAY_OFF", "TRAY_FILE"};
  const int sides[] = {16, 22, 32, 48};
  QImage sheet(4 * (16 + 22 + 32 + 48 + 40), 2 * 64, QImage::Format_ARGB32);
  sheet.fill(QColor(236, 236, 236));
  QPainter painter(&sheet);
  painter.fillRect(0, 64, sheet.width(), 64, QColor(40, 44, 52));
  int x = 8;
  for (const char* name : names) {
    const QIcon icon = vcl::ProgramIcon(name);
    ASSERT_FALSE(icon.isNull()) << name;
    for (int side : sides) {
      for (int row = 0; row < 2; ++row) icon.paint(&painter, QRect(x, row * 64 + 8, side, side));
      x += side + 8;
    }
    x += 8;
  }
  painter.end();
  vcl::testing::SaveScreenshot(sheet, "config_icons");
}

TEST_F(MainFormTest, Screenshots) {
  Create(false);
  form->show();
  for (int level : {0, 25, 75}) {
    form->Meter.TrackBarInkLevel->setValue(level);
    vcl::testing::Screenshot(*form, "config_main_" + std::to_string(level));
  }
  form->PelnorConfigPopupMenu()->popup(form->AdvancedMenuPosition());
  form->PelnorConfigPopupMenu()->setActiveAction(form->MenuItem("popupMenuUsageStatistics"));
  vcl::testing::Screenshot(*form->PelnorConfigPopupMenu(), "config_advanced_menu");
  form->PelnorConfigPopupMenu()->hide();
}

class PreferencesTest : public MainFormTest {
 protected:
  std::unique_ptr<TPelnorPreferencesDialog> dialog;
  void Show() {
    dialog = std::make_unique<TPelnorPreferencesDialog>(program);
    dialog->show();
  }
  void MakeAdministrator() {
    SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Administrators",
                      std::string("root\0OFFICE\\TESTER\0", 19), win::REG_MULTI_SZ);
  }
};

TEST_F(PreferencesTest, Bmp256ShowsAndSavesAsBmp256AndResetTurnsAdvancedStatisticsOff) {
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "DefaultImageFormat", "bmp");
  SetRegistryNumber(win::HKEY_CURRENT_USER, kKey, "AdvUsageStat", 1);
  Show();
  EXPECT_TRUE(dialog->RadioButtonBmp256->isChecked());
  EXPECT_TRUE(dialog->CheckBoxAdvancedStatistics->isChecked());
  EXPECT_FALSE(dialog->CheckBoxAdvancedStatistics->isVisible());
  vcl::testing::Screenshot(*dialog, "config_preferences");
  dialog->CheckBoxEnhanceCheckPrintQuality->click();
  dialog->ButtonOk->click();
  EXPECT_EQ(Stored().DefaultImageFormat, "bmp256");
  EXPECT_EQ(Stored().EnhancedMicrLineQuality, 1);
  EXPECT_EQ(Stored().AdvUsageStat, 1);
  dialog->show();
  dialog->ButtonResetDefault->click();
  dialog->ButtonOk->click();
  EXPECT_EQ(Stored().AdvUsageStat, 0);
  EXPECT_EQ(Stored().EnhancedMicrLineQuality, 0);
}

TEST_F(PreferencesTest, OnlyAnAdministratorChangesTheRunValue) {
  Show();
  EXPECT_FALSE(dialog->CheckBoxAutoStart->isEnabled());
  dialog->ButtonResetDefault->click();  // checks autostart, which does not count
  dialog->ButtonOk->click();
  EXPECT_FALSE(fw7::CTarvoUtils::IsAutoRun("Sparlo", program.Files.ExePath, false));
  MakeAdministrator();
  dialog->show();
  ASSERT_TRUE(dialog->CheckBoxAutoStart->isEnabled());
  dialog->CheckBoxAutoStart->setChecked(true);
  dialog->ButtonOk->click();
  EXPECT_TRUE(fw7::CTarvoUtils::IsAutoRun("Sparlo", program.Files.ExePath, false));
}

TEST_F(PreferencesTest, ClosingWithChangesAsksAndYesDropsThem) {
  Show();
  dialog->CheckBoxShowDialog->click();
  Answers("IDNO\n");
  dialog->close();
  EXPECT_TRUE(dialog->isVisible());
  Answers("IDYES\n");
  dialog->close();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->CheckBoxShowDialog->isChecked());
  EXPECT_TRUE(Stored().ShowDialog);
  // The hidden key boxes keep one of CTRL and SHIFT checked.
  dialog->CheckBoxControlKey->setChecked(true);
  dialog->CheckBoxShiftKey->setChecked(true);
  dialog->CheckBoxControlKey->setChecked(false);
  dialog->CheckBoxShiftKey->setChecked(false);
  EXPECT_TRUE(dialog->CheckBoxControlKey->isChecked());
}

TEST_F(PreferencesTest, EscapeIsCancelWithItsQuestion) {
  Show();
  QApplication::setActiveWindow(dialog.get());
  dialog->CheckBoxShowDialog->click();
  Answers("IDNO\n");
  QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(Boxes().find("Some changes will be ignored"), std::string::npos) << Boxes();
  Answers("IDYES\n");
  QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->CheckBoxShowDialog->isChecked());
}

}  // namespace
