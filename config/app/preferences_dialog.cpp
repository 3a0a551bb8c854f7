/*
 * Builds the preferences window by hand with fixed geometry, loads it from the autorun entry and
 * the stored product settings each time it is shown, and writes to the current user's product key.
 * After loading, it takes a snapshot of the controls, and IsModified compares the live state
 * against that snapshot. Ok saves only when something changed. Closing any other way asks a yes/no
 * question when there are changes, and Yes puts the snapshot back. The statistics and clipboard
 * controls are built and hidden on every show, yet they still take part in snapshot and reset.
 */
#include "preferences_dialog.h"

#include "framework7/product/tarvo_utils.h"
#include "localization.h"
#include "platform/msgbox.h"
#include "platform/system.h"
#include "product_help.h"
#include "registry_key.h"
#include "vcl/message_box.h"
#include "vcl/text.h"

namespace sparlo_config {

using fw7::CTarvoUtils;

namespace {

QCheckBox* CheckBox(QWidget* parent, const char* name, const std::string& caption, QRect geometry) {
  auto* box = new QCheckBox(vcl::ToQt(caption), parent);
  box->setObjectName(name);
  box->setGeometry(geometry);
  return box;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption, int y) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(name);
  radio->setGeometry(12, y, 260, 20);
  return radio;
}

}  // namespace

TPelnorPreferencesDialog::TPelnorPreferencesDialog(TConfigProgram& program)
    : vcl::TForm("TPelnorPreferencesDialog", fw7::pelnor::FullProductName + " Preferences"), program_(program) {
  CheckBoxShowDialog = CheckBox(this, "CheckBoxShowDialog", GetLocalizedCaption(27), {12, 10, 330, 20});
  CheckBoxAutoStart = CheckBox(this, "CheckBoxAutoStart", GetLocalizedCaption(28), {12, 32, 330, 20});
  GroupBoxImageFormat = new QGroupBox(vcl::ToQt(GetLocalizedCaption(29)), this);
  GroupBoxImageFormat->setObjectName("GroupBoxImageFormat");
  GroupBoxImageFormat->setGeometry(12, 56, 336, 88);
  RadioButtonJPEG = Radio(GroupBoxImageFormat, "RadioButtonJPEG", "JPEG", 18);
  RadioButtonBmp256 = Radio(GroupBoxImageFormat, "RadioButtonBmp256", "256 Color Bitmap", 40);
  RadioButtonBmp16m = Radio(GroupBoxImageFormat, "RadioButtonBmp16m", "16 Mi. Color Bitmap", 62);
  CheckBoxEnhanceCheckPrintQuality =
      CheckBox(this, "CheckBoxEnhanceCheckPrintQuality", GetLocalizedCaption(30), {12, 148, 330, 20});
  // These controls sit below the 200 px height that FormShow fixes, and FormShow hides them as
  // well.
  CheckBoxAdvancedStatistics = CheckBox(this, "CheckBoxAdvancedStatistics", "Advanced statistics", {12, 210, 330, 20});
  CheckBoxPrintFromClipboard = CheckBox(this, "CheckBoxPrintFromClipboard", "Print from clipboard", {12, 232, 330, 20});
  GroupBoxKeyCombination = new QGroupBox("Print clipboard key combination", this);
  GroupBoxKeyCombination->setObjectName("GroupBoxKeyCombination");
  GroupBoxKeyCombination->setGeometry(12, 256, 336, 50);
  CheckBoxControlKey = CheckBox(GroupBoxKeyCombination, "CheckBoxControlKey", "CTRL", {12, 20, 60, 20});
  CheckBoxShiftKey = CheckBox(GroupBoxKeyCombination, "CheckBoxShiftKey", "SHIFT", {80, 20, 60, 20});
  ComboBoxOtherKey = new QComboBox(GroupBoxKeyCombination);
  ComboBoxOtherKey->setObjectName("ComboBoxOtherKey");
  ComboBoxOtherKey->setGeometry(150, 18, 100, 22);
  ComboBoxOtherKey->addItems({"Enter", "Space"});
  // The list holds Enter, Space, then A to Z (28 entries); index 0, Enter, is where
  // IndexOfOtherKey falls back.
  for (char c = 'A'; c <= 'Z'; ++c) ComboBoxOtherKey->addItem(QString(QChar(c)));

  ButtonOk = new vcl::TButton(this, "ButtonOk", GetLocalizedCaption(11), vcl::mrOk);
  ButtonCancel = new vcl::TButton(this, "ButtonCancel", GetLocalizedCaption(12));
  ButtonResetDefault = new vcl::TButton(this, "ButtonResetDefault", GetLocalizedCaption(31));
  BitBtnHelp = new vcl::TButton(this, "BitBtnHelp", GetLocalizedCaption(8));
  ButtonOk->setDefault(true);
  ButtonOk->setGeometry(104, 172, 76, 24);
  ButtonCancel->setGeometry(186, 172, 76, 24);
  ButtonResetDefault->setGeometry(12, 172, 86, 24);
  BitBtnHelp->setGeometry(268, 172, 76, 24);

  ButtonOk->SetClickHandler([this] {
    // The flag is set first so that the close path will not ask about changes already accepted;
    // the dialog is hidden rather than closed.
    okPressed_ = true;
    if (IsModified()) SaveSettings();
    SetModalResult(vcl::mrOk);
    hide();
  });
  // Cancel goes through close(), so the close handler's check for changes decides whether the
  // window goes.
  ButtonCancel->SetClickHandler([this] { close(); });
  ButtonCancel->SetCancel(true);
  BitBtnHelp->SetClickHandler([this] { ShowProductHelp(program_.Files.HelpFile, kHelpContextPreferences); });
  ButtonResetDefault->SetClickHandler([this] { ResetDefaults(); });
  // toggled also fires when the code calls setChecked, so ResetDefaults and RestoreSnapshot pass
  // through the CTRL/SHIFT rule too.
  QObject::connect(CheckBoxControlKey, &QCheckBox::toggled, [this] { KeyBoxToggled(CheckBoxControlKey); });
  QObject::connect(CheckBoxShiftKey, &QCheckBox::toggled, [this] { KeyBoxToggled(CheckBoxShiftKey); });
  SetShowHandler([this] { FormShow(); });
  SetCloseHandler([this] { FormClose(); });
  setFixedWidth(360);
}

void TPelnorPreferencesDialog::FormShow() {
  CheckBoxAdvancedStatistics->hide();
  CheckBoxPrintFromClipboard->hide();
  GroupBoxKeyCombination->hide();
  // 200 px ends the window just below the button row, which spans y = 172 to 196.
  setFixedHeight(200);
  // Cleared on each show so that an Ok from an earlier showing does not skip the question on
  // close.
  okPressed_ = false;
  // Only an administrator may change autostart; while the box is disabled, SaveSettings leaves the
  // autorun entry alone and IsModified ignores the box.
  CheckBoxAutoStart->setEnabled(win::IsUserAnAdmin());
  LoadSettings();
  // The snapshot comes after loading, so the loaded values are the baseline for IsModified and for
  // restoring.
  TakeSnapshot();
}

void TPelnorPreferencesDialog::LoadSettings() {
  // Autostart reflects the autorun entry itself, not a stored setting.
  CheckBoxAutoStart->setChecked(CTarvoUtils::IsAutoRun(program_.Names.Product, program_.Files.ExePath, false));
  const ProductSettings s = program_.Store().ReadProductSettings();
  CheckBoxShowDialog->setChecked(s.ShowDialog);
  ButtonOk->setFocus();
  QString format = vcl::ToQt(s.DefaultImageFormat).toLower();
  // The comparison is case-insensitive, "bmp" counts as the 256-colour bitmap, and any other value
  // selects JPEG.
  if (format == "bmp256" || format == "bmp")
    RadioButtonBmp256->setChecked(true);
  else if (format == "bmp16m")
    RadioButtonBmp16m->setChecked(true);
  else
    RadioButtonJPEG->setChecked(true);
  CheckBoxAdvancedStatistics->setChecked(s.AdvUsageStat != 0);
  CheckBoxEnhanceCheckPrintQuality->setChecked(s.EnhancedMicrLineQuality != 0);
}

void TPelnorPreferencesDialog::SaveSettings() {
  const std::string& product = program_.Names.Product;
  if (CheckBoxAutoStart->isEnabled()) {
    if (CheckBoxAutoStart->isChecked()) {
      // An entry is added only when missing, with the "/hide" argument.
      if (!CTarvoUtils::IsAutoRun(product, program_.Files.ExePath, false))
        CTarvoUtils::AddAutoRun(product, program_.Files.ExePath, false, "/hide");
    } else {
      CTarvoUtils::RemoveAutoRun(product, false);
    }
  }
  RegistryKey key(win::HKEY_CURRENT_USER, program_.ProductKey(), true);
  const char* format = RadioButtonBmp256->isChecked() ? "bmp256" : RadioButtonBmp16m->isChecked() ? "bmp16m" : "jpeg";
  // The writes are chained with &&, so the first failure skips the remaining writes and gives one
  // log line.
  const bool ok = key.IsOpen() && key.WriteText("DefaultImageFormat", format) &&
                  key.WriteNumber("ShowDialog", CheckBoxShowDialog->isChecked() ? 1 : 0) &&
                  key.WriteNumber("AdvUsageStat", CheckBoxAdvancedStatistics->isChecked() ? 1 : 0) &&
                  key.WriteNumber("EnhancedMicrLineQuality", CheckBoxEnhanceCheckPrintQuality->isChecked() ? 1 : 0);
  if (!ok) program_.Log("WriteKey failed: HKEY_CURRENT_USER\\" + program_.ProductKey());
}

std::vector<QAbstractButton*> TPelnorPreferencesDialog::SnapshotBoxes() const {
  // This order fixes the positions in Snapshot::checks, and RestoreSnapshot walks the same list. A
  // new box must be added here to count as a change. Autostart is kept apart because IsModified
  // may ignore it.
  return {CheckBoxShowDialog,         RadioButtonJPEG,           RadioButtonBmp256,  RadioButtonBmp16m,
          CheckBoxEnhanceCheckPrintQuality, CheckBoxAdvancedStatistics, CheckBoxPrintFromClipboard,
          CheckBoxControlKey,         CheckBoxShiftKey};
}

TPelnorPreferencesDialog::Snapshot TPelnorPreferencesDialog::Current() const {
  Snapshot s;
  for (QAbstractButton* box : SnapshotBoxes()) s.checks.push_back(box->isChecked());
  s.otherKey = vcl::FromQt(ComboBoxOtherKey->currentText());
  s.autoStart = CheckBoxAutoStart->isChecked();
  return s;
}

void TPelnorPreferencesDialog::TakeSnapshot() { snapshot_ = Current(); }

void TPelnorPreferencesDialog::RestoreSnapshot() {
  const auto boxes = SnapshotBoxes();
  // The loop stops at the shorter of the two lists, so a snapshot with fewer entries restores only
  // those.
  for (std::size_t i = 0; i < boxes.size() && i < snapshot_.checks.size(); ++i) boxes[i]->setChecked(snapshot_.checks[i]);
  ComboBoxOtherKey->setCurrentIndex(IndexOfOtherKey(snapshot_.otherKey));
  CheckBoxAutoStart->setChecked(snapshot_.autoStart);
}

bool TPelnorPreferencesDialog::IsModified() const {
  Snapshot now = Current();
  // The autostart box counts only while the user may change it.
  if (!CheckBoxAutoStart->isEnabled()) now.autoStart = snapshot_.autoStart;
  return !(now == snapshot_);
}

void TPelnorPreferencesDialog::ResetDefaults() {
  CheckBoxShowDialog->setChecked(true);
  // Autostart is checked even while disabled; the isEnabled guards keep that from reaching the
  // autorun entry.
  CheckBoxAutoStart->setChecked(true);
  RadioButtonJPEG->setChecked(true);
  CheckBoxAdvancedStatistics->setChecked(false);
  CheckBoxEnhanceCheckPrintQuality->setChecked(false);
  CheckBoxPrintFromClipboard->setChecked(false);
  CheckBoxControlKey->setChecked(true);
  CheckBoxShiftKey->setChecked(true);
  ComboBoxOtherKey->setCurrentIndex(IndexOfOtherKey("Enter"));
  ButtonOk->setFocus();
}

int TPelnorPreferencesDialog::IndexOfOtherKey(const std::string& text) const {
  const int index = ComboBoxOtherKey->findText(vcl::ToQt(text));
  // Text not in the list maps to index 0, Enter.
  return index < 0 ? 0 : index;
}

// At least one of CTRL and SHIFT stays checked.
void TPelnorPreferencesDialog::KeyBoxToggled(QCheckBox* box) {
  QCheckBox* other = box == CheckBoxControlKey ? CheckBoxShiftKey : CheckBoxControlKey;
  // Unchecking CTRL while SHIFT is unchecked checks SHIFT; it is the other box, not the one
  // clicked, that changes.
  if (!box->isChecked() && !other->isChecked()) other->setChecked(true);
}

void TPelnorPreferencesDialog::FormClose() {
  // When Ok was pressed or nothing changed, the dialog closes without asking.
  if (!okPressed_ && IsModified()) {
    if (vcl::MessageBox(GetLocalizedMessage(16), fw7::pelnor::FullProductName, win::MB_YESNO | win::MB_ICONQUESTION) !=
        win::IDYES)
      return;
    RestoreSnapshot();
  }
  SetModalResult(vcl::mrCancel);
  hide();
}

}  // namespace sparlo_config
