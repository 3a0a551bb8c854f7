/*
 * Wires a text viewer body into a dialog. The constructor hands the body callbacks for saving,
 * yes/no/cancel questions, save and open file dialogs, stored settings and printing, each backed
 * by the framework's message box, file dialog, property store or text dialog. Showing, cancelling
 * and closing the window are passed on to the body. Execute runs the form modally and reports
 * whether the text ended read-only or saved.
 */
#include "framework7/vcl/text_viewer.h"

#include <QShowEvent>
#include <QTextEdit>

#include "framework7/rtl/component_factory.h"
#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/vcl_environment.h"

namespace fw7 {

TTextViewerForm::TTextViewerForm(TComponent* owner)
    : CDialog(owner, "TTextViewerForm", "Text Viewer"),
      view_(*this, {"RichEdit1", "StatusBar1", 1, 2, 4, {"A_", "act"}}) {
  view_.SetOptions(6);
  view_.OnSave = [this] {
    if (OnSave) OnSave(this);
  };
  // Lets the body ask whether a save callback is set, so that it can tell a missing handler from a
  // save that did nothing.
  view_.HasSaveHandler = [this] { return bool(OnSave); };
  view_.OnAsk = [](const std::string& question) {
    return CMessageBox::Show(question, "Confirmation", message_box::ButtonsYesNoCancel, message_box::Confirmation);
  };
  // The file name is passed by reference: it fills the dialog's starting name and receives the
  // chosen one.
  view_.OnSaveDialog = [](std::string& fileName) {
    return CFileDialog::SaveFile({"Text files (*.txt)"}, {"*.txt"}, ".txt", {}, &fileName);
  };
  view_.OnOpenDialog = [](std::string& fileName) {
    // A fresh open dialog is made through the factory for each call, owned by the application
    // object, with a single text filter.
    IPtr<IOpenFileDialog> dialog = CComponentFactory::Create<IOpenFileDialog>(CDialogBox::GetApplication());
    dialog->GetFilter()->Add("Text files (*.txt)", "*.txt", -1);
    dialog->SetDefaultExt(".txt");
    if (!dialog->Execute()) return false;
    fileName = dialog->GetFileName();
    return true;
  };
  // A key missing from the store leaves value empty, so the body reads an empty string.
  view_.OnReadSetting = [](const std::string& section, const std::string& key) {
    std::string value;
    CVclEnvironment::GetProperties().ReadString(section, key, value);
    return value;
  };
  view_.OnWriteSetting = [](const std::string& section, const std::string& key, const std::string& value) {
    CVclEnvironment::GetProperties().WriteString(section, key, value);
  };
  // Printing goes to the text dialog, and CanPrint reports whether it is available.
  view_.Handler().OnPrint = [](const std::string& text) { CTextDialog::Print(text, 0); };
  view_.Handler().OnPreview = [](const std::string& text) { CTextDialog::Preview(text); };
  view_.Handler().CanPrint = [] { return CTextDialog::CanPrint(); };
}

// Closing the window asks about changed text as Close does.
void TTextViewerForm::AfterConstruction() {
  CDialog::AfterConstruction();
  SetCloseHandler([this] { view_.Close(); });
}

void TTextViewerForm::Canceled() {
  // The modal result is cleared before the body's Close, so whether the form ends is up to the
  // body, as it is when closing the window.
  SetModalResult(mrNone);
  view_.Close();
}

void TTextViewerForm::showEvent(QShowEvent* event) {
  CDialog::showEvent(event);
  // Only program-driven shows notify the body; a show that comes from the window system, such as a
  // restore, does not run Showing again.
  if (!event->spontaneous()) view_.Showing();
}

bool TTextViewerForm::Execute() {
  ShowModal();
  // True when the text could not be edited or the body marked it saved; a closed, unsaved,
  // editable viewer gives false.
  return view_.ReadOnly() || view_.Saved;
}

}  // namespace fw7
