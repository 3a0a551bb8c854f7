// The edit handler a program puts beside a memo (unit KuVclDialogs): it ties
// the standard file, edit, view and search actions of its forms, found by
// name, to the memo it is given; print and preview go through the dialogs
// facade. The behaviour is the platform's edit handler, which the text
// viewers of both generations use.
#pragma once
#include "framework6/rtl/object.h"
#include "vcl/text_viewer.h"

class QTextEdit;

namespace fw6 {

class CCustomEditHandler : public CComponent {
  DELPHI_COMPONENT_CLASS(CCustomEditHandler, CComponent)

 public:
  explicit CCustomEditHandler(TComponent* owner);
  QTextEdit* EditControl() const { return handler_.Editor(); }
  void SetEditControl(QTextEdit* memo);
  // Each looks its actions up by name ("A_FilePrint", "A_EditCut", ...) among
  // the form's actions and sets their execute and update handlers.
  void BindFileActions(vcl::TForm& actionList);
  void BindEditActions(vcl::TForm& actionList);
  void BindViewActions(vcl::TForm& actionList);
  void BindSearchActions(vcl::TForm& actionList);
  vcl::TEditHandler& Handler() { return handler_; }

 private:
  vcl::TEditHandler handler_;
};

}  // namespace fw6
