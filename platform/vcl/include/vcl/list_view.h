// A report-style list view: columns with captions, items with a caption and
// sub-items, a column-click event and a custom sort over item indexes. Also a
// run-time component, so a component can take it as its owner.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QTreeWidget>

#include "delphi/platform_classes.h"
#include "vcl/controls.h"

namespace vcl {

class TListView : public TControlOf<QTreeWidget>, public delphi::TComponent {
  DELPHI_CLASS(TListView, delphi::TComponent)

 public:
  using TColumnClickEvent = std::function<void(TListView* sender, int column)>;
  // Negative, zero or positive as the item at index1 sorts before, with or
  // after the item at index2.
  using TCompareIndexes = std::function<int(int index1, int index2)>;

  TListView(QWidget* parent, const std::string& name);
  // Frees the components it owns while it is still whole.
  ~TListView() override { DestroyComponents(); }

  // Appends a column; its index.
  int AddColumn(const std::string& caption, int width = 100);
  int ColumnCount() const { return columnCount(); }
  // Appends an item; its index.
  int AddItem(const std::string& caption, const std::vector<std::string>& subItems = {});
  int ItemCount() const { return topLevelItemCount(); }
  std::string Caption(int index) const;
  // Sub-item n is column n + 1; empty past the item's sub-items.
  std::string SubItem(int index, int n) const;

  const TColumnClickEvent& OnColumnClick() const { return onColumnClick_; }
  void SetOnColumnClick(TColumnClickEvent handler) { onColumnClick_ = std::move(handler); }
  // What a click on the column's header does.
  void ColumnClick(int column);

  // Reorders the items by compare, which is handed the items' indexes as
  // they stood before the sort; equal items keep their order.
  void CustomSort(const TCompareIndexes& compare);

 private:
  QTreeWidgetItem* Item(int index) const;
  TColumnClickEvent onColumnClick_;
};

}  // namespace vcl
