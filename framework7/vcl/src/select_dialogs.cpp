#include "framework7/vcl/select_dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "vcl/button_row.h"
#include "vcl/text.h"

namespace fw7 {

// TSelectForm

TSelectForm::TSelectForm(TComponent* owner, const std::string& className, const std::string& caption)
    : CDialog(owner, className, caption), items_(New<TStringList>()) {
  ok_ = new vcl::TButton(this, "btnOK", "OK", mrOk, delphi::TBitBtnKind::bkOK, true);
  ok_->setDefault(true);
  cancel_ = new vcl::TButton(this, "btnCancel", "Cancel", mrCancel, delphi::TBitBtnKind::bkCancel, true);
  ok_->resize(75, 25);
  cancel_->resize(75, 25);
}

TSelectForm::~TSelectForm() { Free(items_); }

void TSelectForm::showEvent(QShowEvent* event) {
  ShowItems();
  vcl::CenterButtons(*ok_, *cancel_, width(), 16);
  CDialog::showEvent(event);
}

void TSelectForm::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  vcl::CenterButtons(*ok_, *cancel_, width(), 16);
}

// TRadioSelectForm

TRadioSelectForm::TRadioSelectForm(TComponent* owner) : TSelectForm(owner, "TRadioSelectForm", "Select") {
  group_ = new QGroupBox(this);
  group_->setObjectName("RadioGroup1");
  new QVBoxLayout(group_);
  buttons_ = new QButtonGroup(this);
  connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) { itemIndex_ = id; });
}

std::string TRadioSelectForm::Prompt() const { return vcl::FromQt(group_->title()); }

void TRadioSelectForm::SetPrompt(const std::string& prompt) { group_->setTitle(vcl::ToQt(prompt)); }

void TRadioSelectForm::SetItemIndex(int index) {
  itemIndex_ = index >= -1 && index < Items()->Count() ? index : -1;
  if (QAbstractButton* b = buttons_->button(itemIndex_)) b->setChecked(true);
}

void TRadioSelectForm::ShowItems() {
  for (QAbstractButton* b : buttons_->buttons()) delete b;
  for (int i = 0; i < Items()->Count(); ++i) {
    auto* b = new QRadioButton(vcl::ToQt(Items()->Get(i)), group_);
    group_->layout()->addWidget(b);
    buttons_->addButton(b, i);
    b->show();  // made while the form is being shown
  }
  group_->layout()->activate();
  SetItemIndex(itemIndex_);
  const int groupHeight = std::max(48, group_->sizeHint().height());
  const int w = std::max(240, group_->sizeHint().width() + 16);
  group_->setGeometry(8, 8, w - 16, groupHeight);
  ok_->move(0, groupHeight + 20);
  cancel_->move(0, groupHeight + 20);
  setFixedSize(w, groupHeight + 20 + ok_->height() + 12);
}

// TListSelectForm

TListSelectForm::TListSelectForm(TComponent* owner) : TSelectForm(owner, "TListSelectForm", "List") {
  prompt_ = new QLabel("&Select Item", this);
  prompt_->setObjectName("lblPrompt");
  prompt_->setGeometry(8, 8, 250, 16);
  list_ = new QListWidget(this);
  list_->setObjectName("lbxList");
  list_->setGeometry(8, 26, 250, 180);
  prompt_->setBuddy(list_);
  ok_->move(0, 216);
  cancel_->move(0, 216);
  resize(266, 250);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Accept(); });
}

TListSelectForm::~TListSelectForm() { Free(selected_); }

std::string TListSelectForm::Prompt() const { return vcl::FromQt(prompt_->text()); }

void TListSelectForm::SetPrompt(const std::string& prompt) { prompt_->setText(vcl::ToQt(prompt)); }

int TListSelectForm::ItemIndex() const { return list_->count() > 0 ? list_->currentRow() : itemIndex_; }

void TListSelectForm::SetItemIndex(int index) {
  itemIndex_ = index;
  if (list_->count() > 0) list_->setCurrentRow(index);
}

bool TListSelectForm::MultiSelect() const { return list_->selectionMode() == QAbstractItemView::ExtendedSelection; }

void TListSelectForm::SetMultiSelect(bool on) {
  list_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

TStrings* TListSelectForm::SelectedItems() {
  if (!selected_) selected_ = New<TStringList>();
  selected_->Clear();
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) selected_->Add(vcl::FromQt(list_->item(i)->text()));
  return selected_;
}

void TListSelectForm::ShowItems() {
  const int index = ItemIndex();
  list_->clear();
  for (int i = 0; i < Items()->Count(); ++i) list_->addItem(vcl::ToQt(Items()->Get(i)));
  list_->setCurrentRow(index);
  if (index < 0) list_->clearSelection();
}

bool TListSelectForm::QueryAccept() {
  if (!TSelectForm::QueryAccept()) return false;
  if (ItemIndex() >= 0) return true;
  CMessageBox::Warning("Please select an item.");
  return false;
}

// The dialog objects

CRadioSelectDialog::CRadioSelectDialog(TComponent* owner)
    : CAbstractVclDialog(owner), form_(New<TRadioSelectForm>(this)) {}

void* CRadioSelectDialog::FindInterface(const TGUID& iid) {
  if (iid == IRadioSelectDialog::IID) return static_cast<IRadioSelectDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

CListSelectDialog::CListSelectDialog(TComponent* owner)
    : CAbstractVclDialog(owner), form_(New<TListSelectForm>(this)) {}

void* CListSelectDialog::FindInterface(const TGUID& iid) {
  if (iid == IListSelectDialog::IID) return static_cast<IListSelectDialog*>(this);
  if (iid == IRadioSelectDialog::IID) return static_cast<IRadioSelectDialog*>(this);
  return CAbstractVclDialog::FindInterface(iid);
}

}  // namespace fw7
