// The radio-select and list-select forms of both framework generations: the
// user picks one item, or several from the list. The controls and their
// behaviour live here; each generation's dialog form holds one of these
// bodies and names the controls as its design does.
#pragma once
#include <functional>
#include <string>

#include <QObject>

#include "delphi/platform_strings.h"
#include "vcl/controls.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;

namespace vcl {

class TForm;

// The controls' names in a generation's design.
struct TSelectNames {
  const char* ok;
  const char* cancel;
  const char* prompt;  // the list form's prompt label
  const char* list;    // the list form's list box
};

// What both forms share: items shown on each showing, OK and Cancel centred
// 16 pixels apart before each showing and on each resize. It watches its
// form's show and resize events, so the form needs no handlers for them.
class TSelectBody : public QObject {
 public:
  TSelectBody(TForm& form, const TSelectNames& names);
  ~TSelectBody() override;
  delphi::TStrings* Items() const { return items_; }
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Builds the item controls from Items.
  virtual void ShowItems() = 0;
  TForm& form_;
  TButton* ok_;
  TButton* cancel_;

 private:
  delphi::TStringList* items_;
};

class TRadioSelectBody : public TSelectBody {
 public:
  TRadioSelectBody(TForm& form, const TSelectNames& names);
  std::string Prompt() const;
  void SetPrompt(const std::string& prompt);
  int ItemIndex() const override { return itemIndex_; }
  void SetItemIndex(int index) override;

 protected:
  void ShowItems() override;

 private:
  QGroupBox* group_;
  QButtonGroup* buttons_;
  int itemIndex_ = -1;
};

class TListSelectBody : public TSelectBody {
 public:
  TListSelectBody(TForm& form, const TSelectNames& names);
  ~TListSelectBody() override;
  std::string Prompt() const;
  void SetPrompt(const std::string& prompt);
  int ItemIndex() const override;
  void SetItemIndex(int index) override;
  bool MultiSelect() const;
  void SetMultiSelect(bool on);
  // Refilled with the selected items' texts on every call; the body owns it.
  delphi::TStrings* SelectedItems();
  QListWidget& List() const { return *list_; }
  // Run by a double click on an item (the form's Accept).
  std::function<void()> OnDoubleClick;
  // True when an item is selected; otherwise warns "Please select an item.".
  bool RequireSelection(const std::function<void(const std::string&)>& warning) const;

 protected:
  void ShowItems() override;

 private:
  QLabel* prompt_;
  QListWidget* list_;
  int itemIndex_ = -1;  // until the list is filled
  delphi::TStringList* selected_ = nullptr;
};

// The calls the radio-select and list-select dialog objects pass on to their
// forms, written once for both dialogs of both generations. Dialog is the
// generation's dialog-object base, constructible from an owner.
template <class Dialog, class Interface, class Form>
class TSelectDialogOf : public Dialog, public virtual Interface {
 public:
  explicit TSelectDialogOf(delphi::TComponent* owner) : Dialog(owner), form_(delphi::New<Form>(this)) {}
  Form& SelectForm() const { return *form_; }
  std::string GetPrompt() override { return form_->Prompt(); }
  void SetPrompt(const std::string& prompt) override { form_->SetPrompt(prompt); }
  delphi::TStrings* GetItems() override { return form_->Items(); }
  int GetItemIndex() override { return form_->ItemIndex(); }
  void SetItemIndex(int index) override { form_->SetItemIndex(index); }
  bool Execute() override { return form_->Execute(); }

 protected:
  Form* form_;  // owned as a component
};

// The list dialog's three further calls.
template <class Dialog, class Interface, class Form>
class TListSelectDialogOf : public TSelectDialogOf<Dialog, Interface, Form> {
 public:
  using TSelectDialogOf<Dialog, Interface, Form>::TSelectDialogOf;
  bool GetMultiSelect() override { return this->form_->MultiSelect(); }
  void SetMultiSelect(bool on) override { this->form_->SetMultiSelect(on); }
  delphi::TStrings* GetSelectedItems() override { return this->form_->SelectedItems(); }
};

}  // namespace vcl
