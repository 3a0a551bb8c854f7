/*
 * Builds the product's configuration window from Qt widgets through a form layer and ties its
 * buttons, its popup menu and an optional tray icon to settings kept in the program's store. Each
 * show reloads the stored settings into the controls (FormShow, LoadSettings, FillPrinterBox); OK
 * saves them only when IsModified finds a change, and FormClose chooses between hiding, ending the
 * program and asking first from dialog mode, a hidden start, okPressed_ and a started update.
 * Terminate is the one way the program ends and runs only once. Messages from other instances and
 * from the session reach MainFormMessage and ApplicationHook.
 */
#include "main_form.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

#include "framework7/product/tarvo_utils.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/vcl_environment.h"
#include "help_windows.h"
#include "localization.h"
#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "popup_menu.h"
#include "preferences_dialog.h"
#include "product_help.h"
#include "program_start.h"
#include "registry_key.h"
#include "start_mode.h"
#include "branding_download.h"
#include "framework7/product/app_updater.h"
#include "support_report.h"
#include "system_printers.h"
#include "tarvo_file_info.h"
#include "vcl/application.h"
#include "vcl/guard.h"
#include "vcl/message_box.h"
#include "vcl/program_icons.h"
#include "vcl/text.h"

namespace sparlo_config {

using fw7::pelnor::FullProductName;

namespace {

// Only ASCII a-z are raised, so "pdf" and "Pdf" both compare equal to "PDF"; other bytes stay as
// they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

// The product logo: the program's icon and the product name.
QPixmap DrawLogo(const QSize& size) {
  QPixmap logo(size);
  logo.fill(Qt::transparent);
  QPainter p(&logo);
  p.setRenderHint(QPainter::Antialiasing);
  // The icon is a square of the pixmap height less two, one pixel down, and the name fills the
  // rest on its right: for the 180 x 30 logo view a 28-pixel icon and text from x = 30.
  QApplication::windowIcon().paint(&p, QRect(0, 1, size.height() - 2, size.height() - 2));
  QFont f("Liberation Sans");
  f.setPointSize(13);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(30, 60, 40));
  p.drawText(QRectF(size.height(), 0, size.width() - size.height(), size.height()), Qt::AlignVCenter | Qt::AlignLeft,
             vcl::ToQt(FullProductName));
  return logo;
}

vcl::TButton* Button(QWidget* parent, const char* name, int captionId, QRect geometry, int modalResult = vcl::mrNone) {
  auto* button = new vcl::TButton(parent, name, GetLocalizedCaption(captionId), modalResult);
  button->setGeometry(geometry);
  return button;
}

// Returns the message box answer, which callers compare with IDYES or IDNO.
int Ask(int messageId) {
  return vcl::MessageBox(GetLocalizedMessage(messageId), FullProductName, win::MB_YESNO | win::MB_ICONQUESTION);
}

void Inform(const std::string& text) { vcl::MessageBox(text, FullProductName, win::MB_OK | win::MB_ICONINFORMATION); }

// Said when "Yes" to opening the log finds nothing to show it with.
constexpr const char* kLogNotOpened = "No program was found to open the log file:";

// The window keeps repainting while a program is waited for; the end of the
// session ends the wait.
bool WhileWaiting() {
  QCoreApplication::processEvents();
  // Returning false once the application is ending stops the wait early.
  return !vcl::ApplicationTerminated();
}

// A value of the branding and link file, "" when it has none.
std::string LinkValue(const std::string& name) {
  const auto& links = fw7::pelnor::LinkValues();
  const auto it = links.find(name);
  return it == links.end() ? std::string() : it->second;
}

// The hourglass while a command runs.
struct HourGlass {
  HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TPelnorConfigMainForm::TPelnorConfigMainForm(TConfigProgram& program)
    : vcl::TForm(kMainFormClass, FullProductName), Meter(this), program_(program) {
  const fw7::pelnor::TProgramFiles& files = program_.Files;
  setFixedSize(564, 461);
  // The job's dialog stays on top; flags change only before the first show,
  // since changing them hides a shown window.
  if (files.DialogMode) {
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  // The product settings file is read before any control exists; its log lines go to the program
  // log.
  LoadProductSettingsFile(files.BrandingFile, program_.Models, [this](const std::string& l) { program_.Log(l); });

  LogoView = new QLabel(this);
  LogoView->setObjectName("LogoView");
  LogoView->setGeometry(8, 6, 180, 30);
  // The logo is drawn at the label's size, so the drawing follows the geometry set just before.
  LogoView->setPixmap(DrawLogo(LogoView->size()));
  LabelTargetPrinter = new QLabel(this);
  LabelTargetPrinter->setObjectName("LabelTargetPrinter");
  LabelTargetPrinter->setGeometry(12, 366, 90, 24);
  ComboBoxPrinters = new QComboBox(this);
  ComboBoxPrinters->setObjectName("ComboBoxPrinters");
  ComboBoxPrinters->setGeometry(104, 366, 290, 24);
  btnPrintSamplePage = Button(this, "btnPrintSamplePage", 7, {402, 365, 150, 26});
  groupBoxPrintToFile = new QGroupBox(this);
  groupBoxPrintToFile->setObjectName("groupBoxPrintToFile");
  groupBoxPrintToFile->setGeometry(12, 398, 200, 54);
  checkBoxPrintToPdf = new QCheckBox("PDF", groupBoxPrintToFile);
  checkBoxPrintToPdf->setObjectName("checkBoxPrintToPdf");
  checkBoxPrintToPdf->setGeometry(14, 22, 70, 22);
  checkBoxPrintToImage = new QCheckBox(groupBoxPrintToFile);
  checkBoxPrintToImage->setObjectName("checkBoxPrintToImage");
  checkBoxPrintToImage->setGeometry(100, 22, 80, 22);
  BitBtnHelp = Button(this, "BitBtnHelp", 8, {230, 400, 70, 26});
  BitBtnResources = Button(this, "BitBtnResources", 9, {306, 400, 110, 26});
  btnAdvanced = Button(this, "btnAdvanced", 10, {422, 400, 130, 26});
  btnOK = Button(this, "btnOK", 11, {394, 430, 76, 26}, vcl::mrOk);
  btnCancel = Button(this, "btnCancel", 12, {476, 430, 76, 26});
  btnOK->setDefault(true);
  // The menu must exist before the handlers below and before AddToShellTray, which gives
  // popupMenu_ to the tray icon.
  CreateMenu();

  btnOK->SetClickHandler([this] { btnOKClick(); });
  btnCancel->SetClickHandler([this] { close(); });
  btnCancel->SetCancel(true);
  btnAdvanced->SetClickHandler([this] { PopupAdvancedMenu(); });
  BitBtnResources->SetClickHandler([this] { ResourcesClick(); });
  BitBtnHelp->SetClickHandler([this] { ShowProductHelp(program_.Files.HelpFile, kHelpContextMainWindow); });
  btnPrintSamplePage->SetClickHandler([this] { PrintSamplePage(); });
  // Both check boxes go through CheckBoxClicked, which keeps at most one of them checked.
  QObject::connect(checkBoxPrintToPdf, &QCheckBox::clicked, [this] { vcl::Guard([this] { CheckBoxClicked(checkBoxPrintToPdf); }); });
  QObject::connect(checkBoxPrintToImage, &QCheckBox::clicked,
                   [this] { vcl::Guard([this] { CheckBoxClicked(checkBoxPrintToImage); }); });
  SetShowHandler([this] { FormShow(); });
  SetCloseHandler([this] { FormClose(); });

  InitSupportedModelList(program_.Models);
  // The tray icon exists only for a hidden start; RemoveFromShellTray and ShowTrayState do nothing
  // without it.
  if (files.StartedHidden) AddToShellTray();
  // A starting value only: LoadSettings replaces it with the stored percentage on every show.
  Meter.TrackBarInkLevel->setValue(25);
  SetLocalizedCaptions();
  preferences_ = std::make_unique<TPelnorPreferencesDialog>(program_);

  SetMessageHandler([this](vcl::TMessage& m) { return MainFormMessage(m); });
  if (auto* application = vcl::TApplication::Instance())
    hook_ = application->HookMainWindow([this](vcl::TMessage& m) { return ApplicationHook(m); });
  fw7::KuAppUpdater::SetMainForm(this);
  // CancelCurrentPrintJob waits through Pause, which blocks the thread for the given milliseconds.
  Pause = [](int milliseconds) { win::Sleep(win::DWORD(milliseconds)); };
}

// Undoes the constructor's registrations: the updater's main form, the application hook and the
// tray icon.
TPelnorConfigMainForm::~TPelnorConfigMainForm() {
  fw7::KuAppUpdater::SetMainForm(nullptr);
  if (auto* application = vcl::TApplication::Instance(); application && hook_) application->UnhookMainWindow(hook_);
  RemoveFromShellTray();
}

// Only these three controls get captions here; buttons and menu items take theirs when created.
void TPelnorConfigMainForm::SetLocalizedCaptions() {
  LabelTargetPrinter->setText(vcl::ToQt(GetLocalizedCaption(4)));
  groupBoxPrintToFile->setTitle(vcl::ToQt(GetLocalizedCaption(5)));
  checkBoxPrintToImage->setText(vcl::ToQt(GetLocalizedCaption(6)));
}

void TPelnorConfigMainForm::CreateMenu() {
  popupMenu_ = new TPelnorConfigPopupMenu(this);
  popupMenu_->setObjectName("PelnorConfigPopupMenu");
  // Every item is stored in items_ under its name so MenuItem can find it later; a repeated name
  // would replace the earlier entry. The action is returned so choice can group it.
  auto item = [this](QMenu* menu, const char* name, const std::string& caption, std::function<void()> command) {
    auto* action = new vcl::TAction(this, name, caption);
    action->SetExecuteHandler(std::move(command));
    menu->addAction(action);
    items_[name] = action;
    return action;
  };
  item(popupMenu_, "popupMenuConfigure", GetLocalizedCaption(13), [this] { ShowControlCenter(); });
  item(popupMenu_, "popupMenuUsageStatistics", GetLocalizedCaption(14), [this] { ViewUsageStatistics(); });
  popupMenu_->addSeparator();
  // Not silent: when no update is found, the user is told so.
  item(popupMenu_, "popupMenuLatestUpdate", GetLocalizedCaption(19), [this] {
    HourGlass busy;
    CheckForUpdates(false);
  });
  QMenu* trouble = popupMenu_->addMenu(vcl::ToQt(GetLocalizedCaption(20)));
  trouble->setObjectName("popupMenuTroubleshooting");
  item(trouble, "popupMenuTroubleshootingSendLogData", GetLocalizedCaption(21), [this] { SendLogData(); });
  item(trouble, "popupMenuTroubleshootingTechnicalSupport", GetLocalizedCaption(22),
       [this] {
         OpenLink("TechSupportUrl");
         CheckForUpdates(true);
       });
  item(trouble, "popupMenuTroubleshootingCancelPrintJob", GetLocalizedCaption(23), [this] { CancelCurrentPrintJob(); });
  QMenu* level = trouble->addMenu("Set Log Level");
  level->setObjectName("popupMenuSetLogLevel");
  // The items of a choice carry radio marks: one of them is checked.
  auto choice = [](QMenu* menu, std::initializer_list<vcl::TAction*> actions) {
    auto* group = new QActionGroup(menu);
    for (vcl::TAction* action : actions) {
      action->setCheckable(true);
      group->addAction(action);
    }
  };
  // Log level and print processor captions are fixed English texts, not localized.
  choice(level, {item(level, "popupMenuSetLogLevelLogDebug", "LOG_DEBUG", [this] { SetLogLevel("LOG_DEBUG"); }),
                 item(level, "popupMenuSetLogLevelLogError", "LOG_ERROR", [this] { SetLogLevel("LOG_ERROR"); })});
  QMenu* processor = trouble->addMenu("Set Print Processor");
  processor->setObjectName("popupMenuSetPrintProcessor");
  choice(processor,
         {item(processor, "popupMenuSetPrintProcessorDefault", "Default", [this] { SetPrintProcessorVersion("DEFAULT"); }),
          item(processor, "popupMenuSetPrintProcessor705", "7.05", [this] { SetPrintProcessorVersion("7.05"); }),
          item(processor, "popupMenuSetPrintProcessor854", "8.54", [this] { SetPrintProcessorVersion("8.54"); })});
  popupMenu_->addSeparator();
  item(popupMenu_, "popupMenuPreferences", GetLocalizedCaption(24), [this] { ShowPreferences(); });
  popupMenu_->addSeparator();
  item(popupMenu_, "popupMenuHelp", GetLocalizedCaption(8),
       [this] { ShowProductHelp(program_.Files.HelpFile, kHelpContextMenu); });
  item(popupMenu_, "popupMenuAbout", GetLocalizedCaption(25), [this] { ShowAbout(); });
  popupMenu_->addSeparator();
  item(popupMenu_, "popupMenuExit", GetLocalizedCaption(26), [this] { Exit(); });
}

// Returns null for an unknown name; every caller here uses a name registered in CreateMenu and
// dereferences the result.
vcl::TAction* TPelnorConfigMainForm::MenuItem(const std::string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

QPoint TPelnorConfigMainForm::AdvancedMenuPosition() const {
  // A quarter across and half down the window: at (100, 100) with the fixed 564 x 461 size the
  // menu opens at (241, 330).
  return QPoint(geometry().left() + width() / 4, geometry().top() + height() / 2);
}

void TPelnorConfigMainForm::PopupAdvancedMenu() { popupMenu_->popup(AdvancedMenuPosition()); }

// ---- showing, loading and saving

void TPelnorConfigMainForm::FormShow() {
  // Reset on every show so that closing asks its questions again; the stored job cancellation flag
  // is cleared to 0.
  okPressed_ = false;
  program_.Store().WritePrintJobCancellation(0);
  if (program_.Files.DialogMode) {
    // Focus is only set on a visible window.
    if (isVisible()) btnOK->setFocus();
  } else if (isVisible()) {
    btnAdvanced->setFocus();
  }
  LoadSettings();
  // The radio marks are refreshed from the store on each show; a version other than "7.05" or
  // "8.54", such as the "DEFAULT" returned when none is stored, checks Default.
  const bool debug = GetLogLevel() == "LOG_DEBUG";
  MenuItem("popupMenuSetLogLevelLogDebug")->setChecked(debug);
  MenuItem("popupMenuSetLogLevelLogError")->setChecked(!debug);
  const std::string version = GetPrintProcessorVersion();
  MenuItem("popupMenuSetPrintProcessor705")->setChecked(version == "7.05");
  MenuItem("popupMenuSetPrintProcessor854")->setChecked(version == "8.54");
  MenuItem("popupMenuSetPrintProcessorDefault")->setChecked(version != "7.05" && version != "8.54");
}

void TPelnorConfigMainForm::LoadSettings() {
  // loaded_ is the baseline IsModified compares against and SaveSettings starts from.
  loaded_ = program_.Store().ReadProductSettings();
  Meter.TrackBarInkLevel->setValue(loaded_.SavingsPercentage);
  // A stored format other than PDF or IMAGE leaves both boxes unchecked, meaning printing on
  // paper.
  const std::string format = Upper(loaded_.PrintOutFormat);
  checkBoxPrintToPdf->setChecked(format == "PDF");
  checkBoxPrintToImage->setChecked(format == "IMAGE");
  FillPrinterBox();
  AdaptMeterControl();
}

void TPelnorConfigMainForm::FillPrinterBox() {
  const TPrinterList list = BuildPrinterList(program_.Models, program_.Names.Product);
  ComboBoxPrinters->clear();
  int selected = -1;
  for (const TPrinterItem& printer : list) {
    // The product's own printers are never offered as a target.
    if (printer.IsProductPrinter) continue;
    // selected takes the count before addItem, which is the index of the item about to be added;
    // only the first matching name counts.
    if (printer.Name == loaded_.TargetPrinterName && selected < 0) selected = ComboBoxPrinters->count();
    ComboBoxPrinters->addItem(vcl::ToQt(printer.Name));
  }
  if (selected >= 0) {
    ComboBoxPrinters->setCurrentIndex(selected);
    return;
  }
  // Without the stored name: the first supported printer, else the current one, else the first
  // entry, since findText gives -1 for a name not listed.
  if (ComboBoxPrinters->count() > 0) {
    std::string choice = FirstSupportedPrinter(list);
    if (choice.empty()) choice = CurrentPrinterOf(list);
    const int index = ComboBoxPrinters->findText(vcl::ToQt(choice), Qt::MatchExactly | Qt::MatchCaseSensitive);
    ComboBoxPrinters->setCurrentIndex(index < 0 ? 0 : index);
  }
  // If the choice differs from what is stored, it is written at once; an empty list makes the text
  // "".
  const std::string text = vcl::FromQt(ComboBoxPrinters->currentText());
  if (text != loaded_.TargetPrinterName) {
    loaded_.TargetPrinterName = text;
    // The other fields come from controls that LoadSettings set just before, so only the printer
    // name changes in the store.
    SaveSettings();
  }
}

// PDF takes precedence if both are checked; "" means printing on paper.
std::string TPelnorConfigMainForm::ChosenFormat() const {
  if (checkBoxPrintToPdf->isChecked()) return "PDF";
  if (checkBoxPrintToImage->isChecked()) return "IMAGE";
  return "";
}

void TPelnorConfigMainForm::SaveSettings() {
  // Starting from loaded_ keeps the fields the form does not show.
  ProductSettings s = loaded_;
  s.PrintOutFormat = ChosenFormat();
  s.TargetPrinterName = vcl::FromQt(ComboBoxPrinters->currentText());
  s.SavingsPercentage = Meter.TrackBarInkLevel->value();
  program_.Store().WriteProductSettings(s);
  // The tray icon follows what was just written.
  ShowTrayState(s);
}

bool TPelnorConfigMainForm::IsModified() const {
  // A stored format other than PDF, IMAGE or "" always counts as modified, because ChosenFormat
  // can only give those three.
  return Meter.TrackBarInkLevel->value() != loaded_.SavingsPercentage ||
         vcl::FromQt(ComboBoxPrinters->currentText()) != loaded_.TargetPrinterName ||
         Upper(loaded_.PrintOutFormat) != ChosenFormat();
}

void TPelnorConfigMainForm::AdaptMeterControl() {
  // The printer box is enabled only while neither file format is chosen.
  ComboBoxPrinters->setEnabled(!checkBoxPrintToPdf->isChecked() && !checkBoxPrintToImage->isChecked());
}

void TPelnorConfigMainForm::CheckBoxClicked(QCheckBox* clicked) {
  QCheckBox* other = clicked == checkBoxPrintToPdf ? checkBoxPrintToImage : checkBoxPrintToPdf;
  // Checking one box clears the other; unchecking leaves both clear.
  if (clicked->isChecked() && other->isChecked()) other->setChecked(false);
  AdaptMeterControl();
}

// ---- OK, Cancel and closing

void TPelnorConfigMainForm::btnOKClick() {
  // FormClose reads okPressed_: in dialog mode it then ends the program without asking, otherwise
  // it skips the question about unsaved changes.
  okPressed_ = true;
  if (IsModified()) SaveSettings();
  // A hidden start keeps running in the tray, so OK only hides.
  if (program_.Files.StartedHidden)
    hide();
  else
    close();
}

void TPelnorConfigMainForm::FormClose() {
  // updateStarted_ comes from Close or from CheckForUpdates when the update was accepted.
  if (updateStarted_) {  // the update program takes over: the program ends
    CloseProductHelpWindows([this](const std::string& line) { program_.Log(line); });
    Terminate();
    return;
  }
  if (program_.Files.DialogMode) {
    if (okPressed_) {
      Terminate();
    } else if (Ask(4) == win::IDYES) {
      program_.Store().WritePrintJobCancellation(1);
      Terminate();
    }
    return;
  }
  // With unsaved changes and no OK, message 6 is asked; No keeps the window, Yes drops the
  // changes.
  if (IsModified() && !okPressed_ && Ask(6) == win::IDNO) return;
  if (program_.Files.StartedHidden)
    hide();
  else
    Terminate();
}

// Repeats the modal show until Terminate has run or the application is ending; always returns
// true.
bool TPelnorConfigMainForm::RunDialog() {
  // A modal answer that pressed no button (an unattended Cancel) still goes
  // through the close rule; "No" shows the window again.
  while (!terminated_ && !vcl::ApplicationTerminated()) {
    ShowModal();
    // FormClose runs after each modal return, unless the program is already ending.
    if (!terminated_ && !vcl::ApplicationTerminated()) FormClose();
  }
  return true;
}

void TPelnorConfigMainForm::Terminate() {
  // A second call returns at once; the flag is set before processEvents so events handled there
  // cannot run the steps again.
  if (terminated_) return;
  terminated_ = true;
  // Undoes the busy cursor in case a command's HourGlass is still active.
  QApplication::restoreOverrideCursor();
  if (program_.Files.StartedHidden) RemoveFromShellTray();
  QCoreApplication::processEvents();
  // Gives a running modal show a result; RunDialog then sees terminated_ and leaves its loop.
  SetModalResult(vcl::mrCancel);
  hide();
  // Ends through the application object when there is one, otherwise through Qt directly.
  if (auto* application = vcl::TApplication::Instance())
    application->Terminate();
  else
    QCoreApplication::quit();
}

// ---- messages from other instances and the session

bool TPelnorConfigMainForm::MainFormMessage(vcl::TMessage& message) {
  // Only the three private messages are handled and get Result 1; any other returns false and is
  // left to others.
  if (message.Msg == kMessageTrayIcon)
    TrayMessage(message.LParam);
  else if (message.Msg == kMessageTerminate)
    Terminate();
  else if (message.Msg == kMessageShowWindow)
    ShowFromOutside();
  else
    return false;
  message.Result = 1;
  return true;
}

bool TPelnorConfigMainForm::ApplicationHook(vcl::TMessage& message) {
  // Before the session ends, help windows are closed and, in dialog mode, the job cancellation is
  // recorded.
  if (message.Msg == win::WM_QUERYENDSESSION) {
    CloseProductHelpWindows([this](const std::string& line) { program_.Log(line); });
    // The waiting print job is dropped when the session ends under the dialog.
    if (program_.Files.DialogMode) program_.Store().WritePrintJobCancellation(1);
  } else if (message.Msg == win::WM_ENDSESSION) {
    // The session end itself ends the program through Terminate.
    Terminate();
  } else {
    return false;
  }
  message.Result = 1;
  return true;
}

void TPelnorConfigMainForm::ShowFromOutside() {
  show();
  // Brings the window back to normal size, in front and active, as a tray click or another
  // instance asks.
  SetWindowState(vcl::TWindowState::wsNormal);
  raise();
  activateWindow();
}

// ---- log level and Ghostscript version

void TPelnorConfigMainForm::SetLogLevel(const std::string& name) {
  // Any name other than "LOG_DEBUG" counts as LOG_ERROR: the number 0 for debug or 1 for error is
  // written under the product key and under the vendor's port key, and failures are only logged.
  const bool debug = name == "LOG_DEBUG";
  MenuItem("popupMenuSetLogLevelLogDebug")->setChecked(debug);
  MenuItem("popupMenuSetLogLevelLogError")->setChecked(!debug);
  const SettingsStore store = program_.Store();
  if (!store.WriteNumber(program_.ProductKey(), "LogLevel", debug ? 0 : 1))
    program_.Log("Write LogLevel to the registry raised exception.");
  if (!store.WriteNumber("SOFTWARE\\" + program_.Names.Vendor + "\\HeskPort", "LogLevel", debug ? 0 : 1))
    program_.Log("Write Hesk LogLevel to the registry raised exception.");
}

std::string TPelnorConfigMainForm::GetLogLevel() {
  // Starts at 1; when it cannot be read, LOG_ERROR is written to both keys and returned. Any
  // stored value other than 0 reads as LOG_ERROR.
  int level = 1;
  if (!program_.Store().ReadNumber("LogLevel", level)) {
    SetLogLevel("LOG_ERROR");
    return "LOG_ERROR";
  }
  return level == 0 ? "LOG_DEBUG" : "LOG_ERROR";
}

void TPelnorConfigMainForm::SetPrintProcessorVersion(const std::string& version) {
  // Any other text, including "DEFAULT" from the Default item, is stored as "Default", which
  // FormShow's check also shows as Default.
  const std::string stored = version == "7.05" || version == "8.54" ? version : "Default";
  MenuItem("popupMenuSetPrintProcessor705")->setChecked(stored == "7.05");
  MenuItem("popupMenuSetPrintProcessor854")->setChecked(stored == "8.54");
  MenuItem("popupMenuSetPrintProcessorDefault")->setChecked(stored == "Default");
  if (!program_.Store().WriteText("GSVersion", stored)) program_.Log("Write GSVersion to the registry raised exception.");
}

std::string TPelnorConfigMainForm::GetPrintProcessorVersion() {
  const RegistryKey key(win::HKEY_CURRENT_USER, program_.ProductKey(), false);
  std::string version;
  // A key that cannot be opened, a failed read and an empty value all give "DEFAULT".
  if (!key.IsOpen()) return "DEFAULT";
  if (!key.ReadTextOrEmpty("GSVersion", version)) {
    program_.Log("Write GSVersion from the registry raised exception.");
    return "DEFAULT";
  }
  return version.empty() ? "DEFAULT" : version;
}

// ---- tray

void TPelnorConfigMainForm::AddToShellTray() {
  // Called from the constructor before any show, so the settings are read from the store rather
  // than from loaded_.
  const ProductSettings stored = program_.Store().ReadProductSettings();
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    program_.Log("No system tray: the program runs without its tray icon.");
    // Without a tray, ShowTrayState still records trayIconName_ and then returns, since trayIcon_
    // stays null.
    ShowTrayState(stored);
    return;
  }
  trayIcon_ = new QSystemTrayIcon(this);
  trayIcon_->setObjectName("TrayIcon");
  ShowTrayState(stored);
  trayIcon_->setToolTip(vcl::ToQt(FullProductName));
  // The tray shows the same popup menu as the Advanced button.
  trayIcon_->setContextMenu(popupMenu_);
  QObject::connect(trayIcon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
    // A single or double click opens the window; the context click opens the menu through Qt.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) vcl::Guard([this] { TrayActivated(); });
  });
  trayIcon_->show();
}

// The tray shows what the next job does: it saves ink, prints every dot or
// becomes a PDF or image file.
void TPelnorConfigMainForm::ShowTrayState(const ProductSettings& settings) {
  const std::string format = Upper(settings.PrintOutFormat);
  // For example "pdf" gives TRAY_FILE whatever the percentage, "" with 0 gives TRAY_OFF and ""
  // with 25 gives TRAY_SAVING.
  trayIconName_ = format == "PDF" || format == "IMAGE" ? "TRAY_FILE"
                  : settings.SavingsPercentage == 0   ? "TRAY_OFF"
                                                      : "TRAY_SAVING";
  if (!trayIcon_) return;
  const QIcon icon = vcl::ProgramIcon(trayIconName_);
  // Falls back to the window icon when no program icon of that name exists.
  trayIcon_->setIcon(icon.isNull() ? QApplication::windowIcon() : icon);
}

void TPelnorConfigMainForm::RemoveFromShellTray() {
  // Does nothing without an icon, and clearing the pointer makes the destructor's later call do
  // nothing.
  if (!trayIcon_) return;
  trayIcon_->hide();
  delete trayIcon_;
  trayIcon_ = nullptr;
}

void TPelnorConfigMainForm::TrayMessage(win::LPARAM mouseMessage) {
  // Only a left double click and a right button release in the forwarded mouse message act; others
  // are ignored.
  constexpr win::LPARAM kLeftDoubleClick = 0x0203, kRightButtonUp = 0x0205;
  if (mouseMessage == kLeftDoubleClick) {
    TrayActivated();
  } else if (mouseMessage == kRightButtonUp) {
    raise();
    activateWindow();
    popupMenu_->popup(QCursor::pos());
  }
}

void TPelnorConfigMainForm::TrayActivated() {
  ShowFromOutside();
  // An open preferences dialog is raised above the main window.
  if (preferences_ && preferences_->isVisible()) {
    preferences_->raise();
    preferences_->activateWindow();
  }
}

// ---- commands

bool TPelnorConfigMainForm::RunProgram(const std::string& name, const std::vector<std::string>& arguments, bool wait) {
  // The name is appended to ProgramFolder as it is, so the folder must end with a separator.
  const std::string program = program_.Files.ProgramFolder + name;
  const std::string parameters = arguments.empty() ? std::string() : win::JoinCommandLine(arguments);
  // wait chooses whether StartProgram waits, with WhileWaiting keeping the window painted; a
  // failed start is logged and returns false.
  if (StartProgram(program, parameters, !wait, wait, WhileWaiting)) return true;
  program_.Log("Could not start " + program);
  return false;
}

void TPelnorConfigMainForm::ShowControlCenter() { ShowFromOutside(); }

void TPelnorConfigMainForm::ViewUsageStatistics() {
  HourGlass busy;
  // Not waited for: the hourglass only covers the start.
  RunProgram("PelnorStat", {}, false);
}

void TPelnorConfigMainForm::CancelCurrentPrintJob() {
  HourGlass busy;
  // Waited for, then a one-second pause.
  RunProgram("PelnorPSKill", {"-default"}, true);
  // The stopped job takes a moment to leave the queue.
  Pause(1000);
}

void TPelnorConfigMainForm::ShowPreferences() {
  // A second request while the dialog is open does nothing.
  if (preferences_->isVisible()) return;
  vcl::Guard([this] {
    // Centred on this window when it is visible, otherwise on its owner.
    if (isVisible()) {
      QRect frame = preferences_->frameGeometry();
      frame.moveCenter(frameGeometry().center());
      preferences_->move(frame.topLeft());
    } else {
      preferences_->CenterOnOwner();
    }
    preferences_->ShowModal();
  });
}

void TPelnorConfigMainForm::ShowAbout() {
  TTarvoFileInfo file;
  // The About box takes its version from the executable's file information and the rest from the
  // link values, "" where a name is missing.
  CTarvoFileInfo::GetFileInfo(program_.Files.ExePath, file);
  fw7::CApplicationInfo& info = fw7::CVclEnvironment::GetApplicationInfo();
  info.HomePage = LinkValue("HomePageUrl");
  info.Copyright = LinkValue("CopyRight");
  info.ProductName = FullProductName;
  info.ProductVersion = file.ShortVersion;
  info.ContactEmail = LinkValue("ContactEmail");
  info.TechSupportUrl = LinkValue("TechSupportUrl");
  fw7::CDialogBox::ShowAbout();
}

void TPelnorConfigMainForm::Exit() {
  // Not hidden: close runs the FormClose rules. Hidden in the tray: message 11 is asked and Yes
  // ends the program.
  if (!program_.Files.StartedHidden) {
    close();
    return;
  }
  if (Ask(11) == win::IDYES) Terminate();
}

void TPelnorConfigMainForm::OpenLink(const std::string& name) {
  HourGlass busy;
  const auto& links = fw7::pelnor::LinkValues();
  // An unknown link name does nothing; the link is opened by the shell.
  if (auto it = links.find(name); it != links.end())
    win::ShellExecuteA(nullptr, "open", it->second.c_str(), nullptr, nullptr, 1);
}

std::string TPelnorConfigMainForm::ClassName() const { return kMainFormClass; }

// The user agreed to the update: the program ends, hidden or not, so the
// update program can replace it.
void TPelnorConfigMainForm::Close() {
  // With updateStarted_ set, FormClose closes the help windows and ends the program in every mode.
  updateStarted_ = true;
  FormClose();
}

void TPelnorConfigMainForm::PrintSamplePage() {
  // Trimmed first, so a name of spaces counts as empty; an empty or unusable printer shows message
  // 18 instead.
  const std::string printer = vcl::FromQt(ComboBoxPrinters->currentText().trimmed());
  if (printer.empty() || !CanPrintSamplePage(printer)) {
    vcl::MessageBox(GetLocalizedMessage(18), FullProductName, win::MB_OK);
    return;
  }
  // PelnorPrint is waited for until its job is spooled, so no pause follows.
  HourGlass busy;
  RunProgram("PelnorPrint", {"-sample", printer}, true);
}

void TPelnorConfigMainForm::CheckForUpdates(bool silent) {
  // A downloaded settings file is loaded again before the update check; updater exceptions are
  // only logged.
  const Log log = [this](const std::string& line) { program_.Log(line); };
  if (DownloadProductSettingsFile(program_, LinkValue("DownloadUrl")))
    LoadProductSettingsFile(program_.Files.BrandingFile, program_.Models, log);
  try {
    fw7::TOwned<fw7::KuAppUpdater> updater(fw7::New<fw7::KuAppUpdater>(nullptr));
    updater->AutoRestartApp = 1;
    updater->Url = LinkValue("UpdateUrl");
    if (updater->IsUpdateAvailable())
      updateStarted_ = updater->CheckAndAsk();
    else if (!silent)
      Inform(GetLocalizedMessage(14) + "\n\r" + GetLocalizedMessage(15));
  } catch (const std::exception&) {
    program_.Log("Updater failed!");
  }
}

void TPelnorConfigMainForm::ResourcesClick() {
  OpenLink("ResourcesUrl");
  // Below the version value 600 it checks for updates silently, which downloads the settings file
  // too; otherwise only the settings file is downloaded and loaded again.
  if (fw7::CTarvoUtils::GetWindowsVersion() < 600) {
    CheckForUpdates(true);
  } else if (DownloadProductSettingsFile(program_, LinkValue("DownloadUrl"))) {
    LoadProductSettingsFile(program_.Files.BrandingFile, program_.Models,
                            [this](const std::string& line) { program_.Log(line); });
  }
}

void TPelnorConfigMainForm::SendLogData() {
  const std::string& log = program_.Files.UserLogFile;
  // Without a user log file there is nothing to send: message 7 only.
  if (log.empty()) {
    Inform(GetLocalizedMessage(7));
    return;
  }
  HourGlass busy;
  // The report is written before the message that names the log path and the service address.
  WriteSupportReport(program_);
  Inform(GetLocalizedMessage(8) + "\n\r" + log + "\n\r" + GetLocalizedMessage(9) + "\n\r" + LinkValue("ServiceEmail"));
  if (Ask(10) != win::IDYES) return;
  // The log opens in the desktop's text viewer, waited for as notepad was; an
  // opener that finds no viewer ends with a code other than 0.
  int code = 0;
  // The log file itself is started and waited for; a failed start or an exit code other than 0
  // shows the warning with its path.
  if (!StartProgram(log, "", true, true, WhileWaiting, &code) || code != 0)
    vcl::MessageBox(kLogNotOpened + std::string("\n") + log, FullProductName, win::MB_OK | win::MB_ICONWARNING);
}

}  // namespace sparlo_config
