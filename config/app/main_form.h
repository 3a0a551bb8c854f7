// The configuration program's one main window: the savings level on the
// meter, the target printer, printing to a PDF or image file, the buttons and
// the popup menu of commands. It serves the tray mode (shown and hidden on
// demand) and the dialog mode (one modal window before a print job).
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "config_program.h"
#include "framework7/product/app_updater.h"
#include "savings_meter.h"
#include "settings_store.h"
#include "vcl/form.h"
#include "vcl/messages.h"

class QSystemTrayIcon;

namespace sparlo_config {

class TPelnorPreferencesDialog;

// The application's main form, and so the one the updater closes.
class TPelnorConfigMainForm : public vcl::TForm, private fw7::IUpdaterMainForm {
 public:
  explicit TPelnorConfigMainForm(TConfigProgram& program);
  ~TPelnorConfigMainForm() override;

  // Tray mode: shows the window unless started hidden. Dialog mode: shows it
  // modally until the user ends it; true when the job may print.
  bool RunDialog();

  void LoadSettings();
  void SaveSettings();
  bool IsModified() const;
  void AdaptMeterControl();
  // Ends the program (WM_USER+2, the session end, Exit, the dialog's close).
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Messages of other instances: WM_USER+2 ends the program, WM_USER+3 shows it.
  bool MainFormMessage(vcl::TMessage& message);
  // The hook on the application window: the end of the session.
  bool ApplicationHook(vcl::TMessage& message);
  // WM_USER+3: show, restore, bring to the front.
  void ShowFromOutside();

  // Refreshes the branding file, then asks the update service; not silent,
  // "no update" is said in a box. A failed check is only logged.
  void CheckForUpdates(bool silent);
  void ResourcesClick();

  void SetLogLevel(const std::string& name);
  std::string GetLogLevel();
  void SetPrintProcessorVersion(const std::string& version);
  std::string GetPrintProcessorVersion();

  // The popup menu and its named items.
  QMenu* PelnorConfigPopupMenu() const { return popupMenu_; }
  vcl::TAction* MenuItem(const std::string& name) const;
  // Where Advanced... opens the menu, in screen coordinates.
  QPoint AdvancedMenuPosition() const;
  void PopupAdvancedMenu();
  // The tray icon's mouse message (WM_USER+1): a left double click shows the
  // window (and the preferences when open), the right button opens the menu.
  // Linux trays send no double click: their click counts as one.
  void TrayMessage(win::LPARAM mouseMessage);
  void TrayActivated();
  bool HasTrayIcon() const { return trayIcon_ != nullptr; }
  // The tray's picture for the stored settings: "TRAY_SAVING", "TRAY_OFF"
  // (a level of 0 %) or "TRAY_FILE" (PDF or image output).
  const std::string& TrayIconName() const { return trayIconName_; }

  TPelnorPreferencesDialog* Preferences() const { return preferences_.get(); }
  // How the form pauses (a sleep); tests put their own.
  std::function<void(int milliseconds)> Pause;

  QLabel* LogoView;
  QLabel* LabelTargetPrinter;
  QComboBox* ComboBoxPrinters;
  vcl::TButton* btnPrintSamplePage;
  QGroupBox* groupBoxPrintToFile;
  QCheckBox* checkBoxPrintToPdf;
  QCheckBox* checkBoxPrintToImage;
  TSavingsMeter Meter;
  vcl::TButton* BitBtnHelp;
  vcl::TButton* BitBtnResources;
  vcl::TButton* btnAdvanced;
  vcl::TButton* btnOK;
  vcl::TButton* btnCancel;

 private:
  // For the updater: nothing stops the close the user agreed to; the class
  // name is handed to the update program, which waits for the window to go.
  bool CloseQuery() override { return true; }
  std::string ClassName() const override;
  void Close() override;

  void CreateMenu();
  void SetLocalizedCaptions();
  void FormShow();
  void FormClose();
  void btnOKClick();
  void FillPrinterBox();
  void CheckBoxClicked(QCheckBox* clicked);
  std::string ChosenFormat() const;
  void AddToShellTray();
  void RemoveFromShellTray();
  void ShowTrayState(const ProductSettings& settings);
  // Starts a program of the program folder; waits when asked, serving events.
  bool RunProgram(const std::string& name, const std::vector<std::string>& arguments, bool wait);

  // Commands of the popup menu and buttons.
  void ShowControlCenter();
  void ViewUsageStatistics();
  void CancelCurrentPrintJob();
  void ShowPreferences();
  void ShowAbout();
  void Exit();
  void OpenLink(const std::string& name);
  void PrintSamplePage();
  void SendLogData();

  TConfigProgram& program_;
  ProductSettings loaded_;
  bool okPressed_ = false;
  bool updateStarted_ = false;
  bool terminated_ = false;
  int hook_ = 0;
  QMenu* popupMenu_ = nullptr;
  std::map<std::string, vcl::TAction*> items_;
  QSystemTrayIcon* trayIcon_ = nullptr;
  std::string trayIconName_;
  std::unique_ptr<TPelnorPreferencesDialog> preferences_;
};

}  // namespace sparlo_config
