/*
 * Presents a QTreeWidget as a flat list with headed columns. Columns and rows are only appended,
 * and rows are addressed by their top-level index. Header clicks go through Guard to an optional
 * column-click callback. Qt's own sorting stays off; CustomSort reorders the rows from a
 * comparison of their indexes.
 */
#include "vcl/list_view.h"

#include <QHeaderView>
#include <algorithm>
#include <numeric>

#include "delphi/platform_exceptions.h"
#include "vcl/guard.h"
#include "vcl/text.h"

namespace vcl {

TListView::TListView(QWidget* parent, const std::string& name)
    : TControlOf<QTreeWidget>(parent), delphi::TComponent(nullptr) {
  setObjectName(ToQt(name));
  SetName(name);
  // The list starts with no columns; each AddColumn call adds exactly one.
  setColumnCount(0);
  setRootIsDecorated(false);
  setSortingEnabled(false);  // the program sorts, through CustomSort
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { Guard([&] { ColumnClick(column); }); });
}

int TListView::AddColumn(const std::string& caption, int width) {
  // The new column's index is the old count, so the third call returns 2.
  const int column = columnCount();
  setColumnCount(column + 1);
  headerItem()->setText(column, ToQt(caption));
  setColumnWidth(column, width);
  return column;
}

int TListView::AddItem(const std::string& caption, const std::vector<std::string>& subItems) {
  auto* item = new QTreeWidgetItem(this);
  item->setText(0, ToQt(caption));
  // Column 0 holds the caption, so sub-item n goes into column n + 1.
  for (std::size_t n = 0; n < subItems.size(); ++n) item->setText(int(n) + 1, ToQt(subItems[n]));
  // Rows are only appended, so this is the row count before the call.
  return indexOfTopLevelItem(item);
}

// Every indexed accessor comes through here, so an index outside 0 to count - 1 throws EListError
// rather than yielding a null item.
QTreeWidgetItem* TListView::Item(int index) const {
  if (index < 0 || index >= topLevelItemCount())
    throw delphi::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return topLevelItem(index);
}

std::string TListView::Caption(int index) const { return FromQt(Item(index)->text(0)); }

// n counts sub-items from 0, so SubItem(i, 0) reads column 1.
std::string TListView::SubItem(int index, int n) const { return FromQt(Item(index)->text(n + 1)); }

void TListView::ColumnClick(int column) {
  if (onColumnClick_) onColumnClick_(this, column);
}

void TListView::CustomSort(const TCompareIndexes& compare) {
  std::vector<int> order(static_cast<std::size_t>(topLevelItemCount()));
  // compare receives the rows' current indexes. The stable sort keeps rows that compare equal in
  // their old order.
  std::iota(order.begin(), order.end(), 0);
  // A merge sort stays within bounds even when compare is inconsistent.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
  std::vector<QTreeWidgetItem*> items;
  items.reserve(order.size());
  for (int index : order) items.push_back(topLevelItem(index));
  while (topLevelItemCount() > 0) takeTopLevelItem(0);
  for (QTreeWidgetItem* item : items) addTopLevelItem(item);
}

}  // namespace vcl
