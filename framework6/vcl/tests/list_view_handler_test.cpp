/*
 * Checks that CListViewHandler sorts a list view by the clicked column. The sort direction toggles
 * only when the same column is clicked again. The fixture builds a Name/Size view of three
 * unsorted rows. CompareByColumn installs an OnCompare that compares captions for column 0 and
 * sub-items for later columns, and it asserts that Sorting() names the running handler during each
 * comparison. Further cases cover a vetoed click, a missing comparer, attaching to a view that has
 * its own click handler and freeing the handler again, and a sort started from inside another
 * handler's comparison.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "framework6/vcl/list_view_handler.h"
#include "vcl/testing/screenshot.h"

using namespace fw6;

namespace {

// Files by name and size; OnCompare orders by the column last clicked.
struct ListViewHandlerTest : ::testing::Test {
  void SetUp() override {
    view = std::make_unique<vcl::TListView>(nullptr, "LV_Files");
    view->AddColumn("Name");
    view->AddColumn("Size");
    // Rows start as b, a, c with sizes 2, 3, 1, so no column is already in order.
    for (auto [name, size] : {std::pair{"b.txt", "2"}, {"a.txt", "3"}, {"c.txt", "1"}}) view->AddItem(name, {size});
    view->resize(240, 120);
    view->show();
  }
  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    for (int i = 0; i < view->ItemCount(); ++i) names.push_back(view->Caption(i));
    return names;
  }
  void ClickHeader(int column) {
    QHeaderView* header = view->header();
    // Clicks the middle of the column's header section, in viewport coordinates.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
  void CompareByColumn(CListViewHandler& handler) {
    handler.OnCompare = [this, &handler](int index1, int index2) {
      // During its own comparisons, Sorting() must return this handler.
      EXPECT_EQ(CListViewHandler::Sorting(), &handler);
      const int column = handler.LastSortedColumn();
      // Column 0 is the caption; column n > 0 reads sub-item n - 1.
      auto text = [&](int index) { return column == 0 ? view->Caption(index) : view->SubItem(index, column - 1); };
      return text(index1).compare(text(index2));
    };
  }
  std::unique_ptr<vcl::TListView> view;
};

using Names = std::vector<std::string>;

TEST_F(ListViewHandlerTest, HeaderClicksSortAscendingThenDescendingAndAnotherColumnAscending) {
  auto* handler = New<CListViewHandler>(view.get());  // owned by the view, which it serves
  ASSERT_EQ(handler->ListView(), view.get());
  // -1 means no column has been sorted yet.
  EXPECT_EQ(handler->LastSortedColumn(), -1);
  CompareByColumn(*handler);

  // The third click changes column but keeps the descending flag, so Size (a=3, b=2, c=1) in
  // descending order puts a.txt first.
  const struct {
    int column;
    Names names;
    bool descending;
  } clicks[] = {{0, {"a.txt", "b.txt", "c.txt"}, false},
                {0, {"c.txt", "b.txt", "a.txt"}, true},
                {1, {"a.txt", "b.txt", "c.txt"}, true},  // only the same column toggles the flag
                {1, {"c.txt", "b.txt", "a.txt"}, false},
                {0, {"a.txt", "b.txt", "c.txt"}, false}};
  for (const auto& click : clicks) {
    ClickHeader(click.column);
    EXPECT_EQ(Order(), click.names) << click.column;
    EXPECT_EQ(handler->LastSortedColumn(), click.column);
    EXPECT_EQ(handler->Descending(), click.descending);
    // Sorting() is null again once a sort finishes.
    EXPECT_EQ(CListViewHandler::Sorting(), nullptr);
  }
  EXPECT_EQ(view->SubItem(0, 0), "3");  // sub-items move with their items
  vcl::testing::Screenshot(*view, "fw6-CListViewHandler-sorted");
}

TEST_F(ListViewHandlerTest, ClearedAllowOrNoCompareLeavesTheOrder) {
  auto* handler = New<CListViewHandler>(view.get());
  std::vector<std::pair<TObject*, int>> asked;
  // Setting allow to false vetoes the sort: the order stays b, a, c and LastSortedColumn stays -1,
  // though the handler still reports the view and column.
  handler->OnColumnClick = [&](TObject* sender, int column, bool& allow) {
    asked.emplace_back(sender, column);
    allow = false;
  };
  CompareByColumn(*handler);
  ClickHeader(1);
  EXPECT_EQ(asked, (std::vector<std::pair<TObject*, int>>{{view.get(), 1}}));
  EXPECT_EQ(Order(), (Names{"b.txt", "a.txt", "c.txt"}));
  EXPECT_EQ(handler->LastSortedColumn(), -1);

  handler->OnColumnClick = nullptr;
  handler->OnCompare = nullptr;
  // With neither callback set, clicks still record the column and toggle the direction (two clicks
  // on 0 end descending), but rows do not move.
  view->ColumnClick(0);
  view->ColumnClick(0);
  EXPECT_EQ(Order(), (Names{"b.txt", "a.txt", "c.txt"}));
  EXPECT_EQ(handler->LastSortedColumn(), 0);
  EXPECT_TRUE(handler->Descending());
}

TEST_F(ListViewHandlerTest, AttachTakesOverTheClickAndFreeingGivesItBack) {
  std::vector<int> previous;
  view->SetOnColumnClick([&](vcl::TListView*, int column) { previous.push_back(column); });
  auto owner = std::make_unique<delphi::TComponent>(nullptr);
  auto* handler = New<CListViewHandler>(owner.get());
  // Owned by a plain component, the handler starts without a view, so the view's own click handler
  // still receives clicks.
  EXPECT_EQ(handler->ListView(), nullptr);
  view->ColumnClick(0);
  EXPECT_EQ(previous, std::vector<int>{0});

  // Attach keeps the view's previous click handler and takes its place, so clicks now sort instead
  // of reaching it.
  handler->Attach(view.get());
  ASSERT_TRUE(handler->PreviousColumnClick());
  CompareByColumn(*handler);
  view->ColumnClick(0);
  EXPECT_EQ(Order(), (Names{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(previous, std::vector<int>{0});

  // Freeing the handler gives the view its previous click handler back; later clicks reach it and
  // sort nothing.
  Free(handler);
  view->ColumnClick(1);
  EXPECT_EQ(previous, (std::vector<int>{0, 1}));
  EXPECT_EQ(Order(), (Names{"a.txt", "b.txt", "c.txt"}));
}

// OnCompare may start another handler's sort; the running one keeps its slot.
TEST_F(ListViewHandlerTest, ASortStartedDuringASortLeavesTheRunningOneIntact) {
  vcl::TListView other(nullptr, "LV_Other");
  other.AddColumn("Name");
  for (const char* name : {"y", "x"}) other.AddItem(name);
  auto* inner = New<CListViewHandler>(&other);
  inner->OnCompare = [&](int a, int b) { return other.Caption(a).compare(other.Caption(b)); };
  auto* outer = New<CListViewHandler>(view.get());
  CompareByColumn(*outer);
  auto byColumn = outer->OnCompare;
  // Each outer comparison runs the inner handler's whole sort. The outer sort must still finish in
  // order, and Sorting() must end up null.
  outer->OnCompare = [&](int a, int b) {
    inner->Sort();
    return byColumn(a, b);
  };
  view->ColumnClick(0);
  EXPECT_EQ(Order(), (Names{"a.txt", "b.txt", "c.txt"}));
  // The inner sort took effect, putting x before y.
  EXPECT_EQ(other.Caption(0), "x");
  EXPECT_EQ(CListViewHandler::Sorting(), nullptr);
}

}  // namespace
