// A sorting aid for list views (unit KuVclUtils): a click on a column header
// sorts the view by that column through OnCompare, ascending first, and
// descending on a second click on the same column.
#pragma once
#include <functional>

#include <QPointer>

#include "framework6/rtl/object.h"
#include "vcl/list_view.h"

namespace fw6 {

class CListViewHandler : public CComponent {
  DELPHI_COMPONENT_CLASS(CListViewHandler, CComponent)

 public:
  using TCompareEvent = std::function<int(int index1, int index2)>;
  using TColumnClickEvent = std::function<void(TObject* sender, int column, bool& allow)>;

  // Serves its owner when the owner is a list view.
  explicit CListViewHandler(TComponent* owner);
  ~CListViewHandler() override;

  // Takes over the view's column click, remembering its handler.
  void Attach(vcl::TListView* listView);
  void Sort();

  vcl::TListView* ListView() const { return listView_; }
  const vcl::TListView::TColumnClickEvent& PreviousColumnClick() const { return previousColumnClick_; }
  int LastSortedColumn() const { return lastSortedColumn_; }
  bool Descending() const { return descending_; }
  // The handler whose sort is running, else none.
  static CListViewHandler* Sorting() { return sorting_; }

  TCompareEvent OnCompare;
  TColumnClickEvent OnColumnClick;

 private:
  void ColumnClick(TObject* sender, int column);
  static int CompareItems(int index1, int index2);

  QPointer<vcl::TListView> listView_;
  vcl::TListView::TColumnClickEvent previousColumnClick_;
  int lastSortedColumn_ = -1;
  bool descending_ = false;
  static inline CListViewHandler* sorting_ = nullptr;
};

}  // namespace fw6
