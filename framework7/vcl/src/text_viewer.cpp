#include "framework7/vcl/text_viewer.h"

#include <QShowEvent>
#include <QTextEdit>

#include "framework7/rtl/component_factory.h"
#include "framework7/rtl/dialogs.h"
#include "vcl/text.h"

namespace fw7 {

TTextViewerForm::TTextViewerForm(TComponent* owner)
    : CDialog(owner, "TTextViewerForm", "Text Viewer"),
      view_(*this, {"RichEdit1", "StatusBar1", 1, 2, 4, {"A_", "act"}}) {
  view_.SetOptions(6);
  view_.OnSave = [this] {
    if (OnSave) OnSave(this);
  };
  view_.OnAsk = [](const std::string& question) {
    return CMessageBox::Show(question, "Confirmation", message_box::ButtonsYesNoCancel, message_box::Confirmation);
  };
  view_.OnSaveDialog = [](std::string& fileName) {
    return CFileDialog::SaveFile({"Text files (*.txt)"}, {"*.txt"}, ".txt", {}, &fileName);
  };
  view_.OnOpenDialog = [](std::string& fileName) {
    IPtr<IOpenFileDialog> dialog = CComponentFactory::Create<IOpenFileDialog>(CDialogBox::GetApplication());
    dialog->GetFilter()->Add("Text files (*.txt)", "*.txt", -1);
    dialog->SetDefaultExt(".txt");
    if (!dialog->Execute()) return false;
    fileName = dialog->GetFileName();
    return true;
  };
  view_.Handler().OnPrint = [](const std::string& text) { CTextDialog::Print(text, 0); };
  view_.Handler().OnPreview = [](const std::string& text) { CTextDialog::Preview(text); };
}

// Closing the window asks about changed text as Close does.
void TTextViewerForm::AfterConstruction() {
  CDialog::AfterConstruction();
  SetCloseHandler([this] { view_.Close(); });
}

void TTextViewerForm::Canceled() {
  SetModalResult(mrNone);
  view_.Close();
}

void TTextViewerForm::showEvent(QShowEvent* event) {
  CDialog::showEvent(event);
  if (!event->spontaneous()) view_.Showing();
}

bool TTextViewerForm::Execute() {
  ShowModal();
  return view_.ReadOnly() || view_.Saved;
}

CTextViewerDialog::CTextViewerDialog(TComponent* owner)
    : CAbstractVclDialog(owner), form_(New<TTextViewerForm>(this)), lines_(New<TStringList>()) {}

CTextViewerDialog::~CTextViewerDialog() { Free(lines_); }

void* CTextViewerDialog::FindInterface(const TGUID& iid) {
  if (iid == ITextViewerDialog::IID) return static_cast<ITextViewerDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

TStrings* CTextViewerDialog::GetLines() {
  lines_->Clear();
  const std::string text = vcl::FromQt(form_->View().Editor().toPlainText());
  if (!text.empty()) lines_->SetText(text);
  return lines_;
}

void CTextViewerDialog::SetLines(TStrings* lines) {
  std::string text;
  for (int i = 0; lines && i < lines->Count(); ++i) text += (i ? "\n" : "") + lines->Get(i);
  form_->View().Editor().setPlainText(vcl::ToQt(text));
}

}  // namespace fw7
