#include "framework6/vcl/list_view_handler.h"

namespace fw6 {

CListViewHandler::CListViewHandler(TComponent* owner) : CComponent(owner) {
  if (auto* listView = dynamic_cast<vcl::TListView*>(owner)) Attach(listView);
}

// A view that outlives its handler gets its own column click back.
CListViewHandler::~CListViewHandler() {
  if (listView_) listView_->SetOnColumnClick(previousColumnClick_);
}

void CListViewHandler::Attach(vcl::TListView* listView) {
  if (listView_) listView_->SetOnColumnClick(previousColumnClick_);
  listView_ = listView;
  previousColumnClick_ = {};
  if (!listView) return;
  previousColumnClick_ = listView->OnColumnClick();
  listView->SetOnColumnClick([this](vcl::TListView* sender, int column) { ColumnClick(sender, column); });
}

void CListViewHandler::ColumnClick(TObject* sender, int column) {
  bool allow = true;
  if (OnColumnClick) OnColumnClick(sender, column, allow);
  if (!allow) return;
  if (column == lastSortedColumn_) descending_ = !descending_;
  lastSortedColumn_ = column;
  Sort();
}

void CListViewHandler::Sort() {
  if (!OnCompare || !listView_) return;
  // The slot is given back as it was, so a sort started from OnCompare
  // leaves the running one intact.
  struct Slot {
    CListViewHandler* previous;
    explicit Slot(CListViewHandler* handler) : previous(sorting_) { sorting_ = handler; }
    ~Slot() { sorting_ = previous; }
  } slot(this);
  listView_->CustomSort(&CompareItems);
}

int CListViewHandler::CompareItems(int index1, int index2) {
  const int result = sorting_->OnCompare(index1, index2);
  return sorting_->descending_ ? -result : result;
}

}  // namespace fw6
