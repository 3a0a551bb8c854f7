// The preferences: the per-job dialog, the autostart entry (administrators
// only), the default image format and the enhanced check-line quality.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <vector>

#include "config_program.h"
#include "vcl/form.h"

namespace sparlo_config {

class TPelnorPreferencesDialog : public vcl::TForm {
 public:
  explicit TPelnorPreferencesDialog(TConfigProgram& program);

  void LoadSettings();
  void SaveSettings();
  void TakeSnapshot();
  void RestoreSnapshot();
  bool IsModified() const;
  void ResetDefaults();
  int IndexOfOtherKey(const std::string& text) const;

  QCheckBox* CheckBoxShowDialog;
  QCheckBox* CheckBoxAutoStart;
  QGroupBox* GroupBoxImageFormat;
  QRadioButton* RadioButtonJPEG;
  QRadioButton* RadioButtonBmp256;
  QRadioButton* RadioButtonBmp16m;
  QCheckBox* CheckBoxEnhanceCheckPrintQuality;
  QCheckBox* CheckBoxAdvancedStatistics;
  QCheckBox* CheckBoxPrintFromClipboard;
  QGroupBox* GroupBoxKeyCombination;
  QCheckBox* CheckBoxControlKey;
  QCheckBox* CheckBoxShiftKey;
  QComboBox* ComboBoxOtherKey;
  vcl::TButton* ButtonOk;
  vcl::TButton* ButtonCancel;
  vcl::TButton* ButtonResetDefault;
  vcl::TButton* BitBtnHelp;

 private:
  struct Snapshot {
    std::vector<bool> checks;
    std::string otherKey;
    bool autoStart = false;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Current() const;
  std::vector<QAbstractButton*> SnapshotBoxes() const;
  void FormShow();
  void FormClose();
  void KeyBoxToggled(QCheckBox* box);

  TConfigProgram& program_;
  Snapshot snapshot_;
  bool okPressed_ = false;
};

}  // namespace sparlo_config
