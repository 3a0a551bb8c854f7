#include "framework6/vcl/edit_handler.h"

#include <QTextEdit>

#include "framework6/rtl/dialogs.h"

namespace fw6 {

CCustomEditHandler::CCustomEditHandler(TComponent* owner) : CComponent(owner) {
  handler_.OnPrint = [](const std::string& text) { CDialogs::PrintText(text, 0, ""); };
  handler_.OnPreview = [](const std::string& text) { CDialogs::PreviewText(text, ""); };
  handler_.CanPrint = [] { return CDialogs::CanPrintText(); };
}

// An editor that takes rich text stands for a rich edit, which finds with the
// options; a plain memo finds the text exactly.
void CCustomEditHandler::SetEditControl(QTextEdit* memo) {
  handler_.ExactFind = memo && !memo->acceptRichText();
  handler_.SetEditor(memo);
}

void CCustomEditHandler::BindFileActions(vcl::TForm& actionList) {
  handler_.Bind(vcl::TEditHandler::TActionGroup::File, actionList);
}

void CCustomEditHandler::BindEditActions(vcl::TForm& actionList) {
  handler_.Bind(vcl::TEditHandler::TActionGroup::Edit, actionList);
}

void CCustomEditHandler::BindViewActions(vcl::TForm& actionList) {
  handler_.Bind(vcl::TEditHandler::TActionGroup::View, actionList);
}

void CCustomEditHandler::BindSearchActions(vcl::TForm& actionList) {
  handler_.Bind(vcl::TEditHandler::TActionGroup::Search, actionList);
}

}  // namespace fw6
