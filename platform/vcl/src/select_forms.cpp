/*
 * Builds the bodies of two item-picking forms. TSelectBody adds OK and Cancel to a given form,
 * owns the item list and filters the form's events; its subclasses show the items as radio buttons
 * or as a list. On each show the program starts, ShowItems rebuilds the controls from Items() and
 * places them, and then the buttons are centred; a resize centres them again. The chosen index
 * lives in itemIndex_, which the list body uses until its rows exist and then reads from them
 * instead.
 */
#include "vcl/select_forms.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "vcl/button_row.h"
#include "vcl/form.h"
#include "vcl/text.h"

namespace vcl {

// TSelectBody

TSelectBody::TSelectBody(TForm& form, const TSelectNames& names)
    : form_(form), items_(delphi::New<delphi::TStringList>()) {
  ok_ = new TButton(&form, names.ok, "OK", mrOk, delphi::TBitBtnKind::bkOK, true);
  ok_->setDefault(true);
  cancel_ = new TButton(&form, names.cancel, "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  ok_->resize(75, 25);
  cancel_->resize(75, 25);
  // The destructor removes this filter, so the form does not call into a destroyed body.
  form.installEventFilter(this);
}

TSelectBody::~TSelectBody() {
  form_.removeEventFilter(this);
  delphi::Free(items_);
}

bool TSelectBody::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &form_) {
    // Only a non-spontaneous Show, sent when the program shows the form, rebuilds the items; one
    // from the window system does not.
    if (event->type() == QEvent::Show && !event->spontaneous()) {
      ShowItems();
      CenterButtons(*ok_, *cancel_, form_.width(), 16);
    } else if (event->type() == QEvent::Resize) {
      CenterButtons(*ok_, *cancel_, form_.width(), 16);
    }
  }
  // Returning false lets the form still handle every event itself.
  return false;
}

// TRadioSelectBody

TRadioSelectBody::TRadioSelectBody(TForm& form, const TSelectNames& names) : TSelectBody(form, names) {
  group_ = new QGroupBox(&form);
  group_->setObjectName("RadioGroup1");
  new QVBoxLayout(group_);
  buttons_ = new QButtonGroup(this);
  // A radio's id equals its item index, so a click stores the chosen item.
  connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) { itemIndex_ = id; });
}

std::string TRadioSelectBody::Prompt() const { return FromQt(group_->title()); }

void TRadioSelectBody::SetPrompt(const std::string& prompt) { group_->setTitle(ToQt(prompt)); }

void TRadioSelectBody::SetItemIndex(int index) {
  // Indexes outside -1..Count-1 become -1. No radio has the id -1, so no radio gets checked in
  // that case.
  itemIndex_ = index >= -1 && index < Items()->Count() ? index : -1;
  if (QAbstractButton* b = buttons_->button(itemIndex_)) b->setChecked(true);
}

void TRadioSelectBody::ShowItems() {
  // The old radios are deleted before new ones are made, so a later show lists only the current
  // items.
  for (QAbstractButton* b : buttons_->buttons()) delete b;
  for (int i = 0; i < Items()->Count(); ++i) {
    auto* b = new QRadioButton(ToQt(Items()->Get(i)), group_);
    group_->layout()->addWidget(b);
    buttons_->addButton(b, i);
    b->show();  // made while the form is being shown
  }
  // The layout is activated first so that sizeHint includes the new radios.
  group_->layout()->activate();
  SetItemIndex(itemIndex_);
  // The group is at least 48 high and the form at least 240 wide. The buttons sit 20 below the
  // group and the form ends 12 below them, so a group 100 high with buttons 25 high gives a form
  // 157 high.
  const int groupHeight = std::max(48, group_->sizeHint().height());
  const int w = std::max(240, group_->sizeHint().width() + 16);
  group_->setGeometry(8, 8, w - 16, groupHeight);
  // Only the vertical position is set here; CenterButtons sets the horizontal one after ShowItems
  // returns.
  ok_->move(0, groupHeight + 20);
  cancel_->move(0, groupHeight + 20);
  form_.setFixedSize(w, groupHeight + 20 + ok_->height() + 12);
}

// TListSelectBody

TListSelectBody::TListSelectBody(TForm& form, const TSelectNames& names) : TSelectBody(form, names) {
  prompt_ = new QLabel("&Select Item", &form);
  prompt_->setObjectName(names.prompt);
  prompt_->setGeometry(8, 8, 250, 16);
  list_ = new QListWidget(&form);
  list_->setObjectName(names.list);
  list_->setGeometry(8, 26, 250, 180);
  prompt_->setBuddy(list_);
  // The layout is fixed: the prompt sits above a 250-wide list, and the buttons are at 216 in a
  // form 266 by 250.
  ok_->move(0, 216);
  cancel_->move(0, 216);
  form.resize(266, 250);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (OnDoubleClick) OnDoubleClick();
  });
}

TListSelectBody::~TListSelectBody() { delphi::Free(selected_); }

std::string TListSelectBody::Prompt() const { return FromQt(prompt_->text()); }

void TListSelectBody::SetPrompt(const std::string& prompt) { prompt_->setText(ToQt(prompt)); }

// Before the list is filled, the stored index is returned; afterwards, the list's current row.
int TListSelectBody::ItemIndex() const { return list_->count() > 0 ? list_->currentRow() : itemIndex_; }

void TListSelectBody::SetItemIndex(int index) {
  itemIndex_ = index;
  // The index is also stored so that ShowItems can apply it once rows exist.
  if (list_->count() > 0) list_->setCurrentRow(index);
}

bool TListSelectBody::MultiSelect() const { return list_->selectionMode() == QAbstractItemView::ExtendedSelection; }

void TListSelectBody::SetMultiSelect(bool on) {
  list_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

delphi::TStrings* TListSelectBody::SelectedItems() {
  // The list is created on the first call, refilled on each call and freed by the body's
  // destructor.
  if (!selected_) selected_ = delphi::New<delphi::TStringList>();
  selected_->Clear();
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) selected_->Add(FromQt(list_->item(i)->text()));
  return selected_;
}

bool TListSelectBody::RequireSelection(const std::function<void(const std::string&)>& warning) const {
  if (ItemIndex() >= 0) return true;
  // The message goes to the caller's function, and nothing is shown here.
  warning("Please select an item.");
  return false;
}

void TListSelectBody::ShowItems() {
  // The index is read before clear, which would otherwise lose the current row.
  const int index = ItemIndex();
  list_->clear();
  for (int i = 0; i < Items()->Count(); ++i) list_->addItem(ToQt(Items()->Get(i)));
  list_->setCurrentRow(index);
  // With no chosen index, any highlighted row is cleared so that nothing appears chosen.
  if (index < 0) list_->clearSelection();
}

}  // namespace vcl
