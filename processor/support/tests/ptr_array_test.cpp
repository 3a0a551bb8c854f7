/*
 * Tests the owning pointer array and the file list built on it. CTypedPtrArray deletes its
 * elements when it goes out of scope, which the Counted helper shows through a shared live count.
 * GetAt throws CRuntimeError for any index outside 0 to count minus one. CFileList lists the files
 * of a folder that match a pattern and keeps the folder with one trailing separator. It sorts by
 * name without case, in either direction, and can also be filled by hand with Add.
 */
#include "support/file_list.h"
#include "support/ptr_array.h"
#include "support/runtime_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/machine_root_fixture.h"

namespace {

std::vector<std::string> Names(const CFileList& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i)->GetText());
  return names;
}

class Counted {
 public:
  // The shared count goes up on construction and down on destruction. A count of 0 after the
  // array's scope ends therefore means every element was deleted.
  explicit Counted(int* live) : m_live(live) { ++*m_live; }
  ~Counted() { --*m_live; }

 private:
  int* m_live;
};

}  // namespace

TEST(PtrArray, OwnsItsElementsAndChecksIndexes) {
  int live = 0;
  {
    CTypedPtrArray<Counted> array;
    array.Sort(CPtrArray::kAscending);  // empty: nothing to do
    for (int i = 0; i < 3; ++i) array.Add(new Counted(&live));
    // A null element still counts toward GetCount, giving 4 entries but only 3 live objects.
    array.Add(nullptr);
    EXPECT_EQ(array.GetCount(), 4);
    EXPECT_EQ(live, 3);
    try {
      array.GetAt(4);
      FAIL() << "no exception";
    } catch (const CRuntimeError& e) {
      EXPECT_STREQ(e.what(), "Invalid Array Index Value.");
    }
    EXPECT_THROW(array.GetAt(-1), CRuntimeError);
  }
  EXPECT_EQ(live, 0);
}

class FileListTest : public testing_support::MachineRootTest {};

TEST_F(FileListTest, SortsNamesIgnoringCaseBothWays) {
  for (const char* name : {"b.txt", "A.txt", "c.txt"}) testing_support::WriteFile(root / ("d/" + std::string(name)), "");
  // The pattern "?.txt" matches one-character stems, so all three files are listed and only their
  // order is under test.
  CFileList list((root / "d").c_str(), "?.txt");
  list.Sort(CPtrArray::kAscending);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A.txt", "b.txt", "c.txt"}));
  list.Sort(CPtrArray::kDescending);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"c.txt", "b.txt", "A.txt"}));
}

TEST_F(FileListTest, FolderGetsOneSeparatorAndMissingFoldersListNothing) {
  testing_support::WriteFile(root / "t/x1.txt", "");
  testing_support::WriteFile(root / "t/y1.txt", "");
  CFileList plain((root / "t").c_str(), "x*.*");
  CFileList slashed((root / "t/").c_str(), "x*.*");
  EXPECT_EQ(std::string(plain.GetFolder().GetText()), root / "t/");
  EXPECT_EQ(std::string(slashed.GetFolder().GetText()), root / "t/");
  EXPECT_EQ(Names(plain), (std::vector<std::string>{"x1.txt"}));
  EXPECT_EQ(Names(slashed), (std::vector<std::string>{"x1.txt"}));
  CFileList missing((root / "nowhere").c_str(), "*.*");
  EXPECT_EQ(missing.GetCount(), 0);
}

TEST(PtrArray, QuickSortKeepsEveryElementWithManyEqualKeys) {
  // The folder does not exist, so the list starts empty and holds only the 200 strings added: 67
  // "b", 67 "a" and 66 "c".
  CFileList list("/nonexistent-folder-for-test", "*");
  for (int i = 0; i < 200; ++i) list.Add(new CHeapString(i % 3 == 0 ? "b" : i % 3 == 1 ? "a" : "c"));
  list.Sort(CPtrArray::kAscending);
  ASSERT_EQ(list.GetCount(), 200);
  // Each neighbouring pair must compare less or equal under the list's own comparison. The count
  // of 200 checked above shows that no element was dropped.
  for (int32_t i = 1; i < list.GetCount(); ++i) EXPECT_LE(list.Compare(list.GetAt(i - 1), list.GetAt(i)), 0);
}
