// Clusters: who joins which, the running box and means, regularity and sorting.
#include "mirle_cluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "mirle_error.h"

namespace mirle {
namespace {

// Owns every box it hands out, so the raw pointers given to clusters stay valid until the end of
// the test.
class Objects {
 public:
  MirleGeoObject* Box(int left, int top, int w, int h, bool shaped = true) {
    auto o = std::make_unique<MirleGeoObject>();
    // A closed outline of five points, the last repeating the first, that traces an axis-aligned
    // rectangle.
    o->SetPoints({{left, top}, {left + w, top}, {left + w, top + h}, {left, top + h}, {left, top}});
    o->IsShaped = shaped;
    owned_.push_back(std::move(o));
    return owned_.back().get();
  }

 private:
  std::vector<std::unique_ptr<MirleGeoObject>> owned_;
};

TEST(Cluster, AddGrowsTheBoxAndTheMeansAndFlattensClusters) {
  Objects o;
  MirleCluster word;
  word.Add(o.Box(0, 0, 10, 30), false);
  word.Add(o.Box(20, 5, 20, 40), false);
  word.Add(word.Member(0), false);  // already a member
  EXPECT_EQ(word.Count(), 2);
  EXPECT_EQ(word.Right, 40);
  EXPECT_EQ(word.Bottom, 45);
  // CenterX 20 is the middle of the grown box, 0 to 40. Width 15 and Height 35 are the means of
  // the members' sizes: widths 10 and 20, heights 30 and 40.
  EXPECT_FLOAT_EQ(word.CenterX, 20);
  EXPECT_FLOAT_EQ(word.Width(), 15);
  EXPECT_FLOAT_EQ(word.Height(), 35);

  MirleCluster line;
  // Adding with true takes the word's members rather than the word itself, so the line holds the
  // same two characters.
  line.Add(&word, true);
  EXPECT_EQ(line.Count(), 2);
  EXPECT_EQ(line.Member(1), word.Member(1));
}

TEST(Cluster, AClusterWhereACharacterMustBeIsATypeCastError) {
  Objects o;
  auto inner = std::make_unique<MirleCluster>();
  inner->Add(o.Box(0, 0, 10, 30), false);
  MirleCluster symbols;
  symbols.AddOwned(std::move(inner));
  try {
    // GeoMember on a member that is a cluster throws kTypeCastError and also records it as the
    // last error code.
    symbols.GeoMember(0);
    FAIL() << "no error";
  } catch (const MirleException& e) {
    EXPECT_EQ(e.Code(), kTypeCastError);
    EXPECT_EQ(LastMirleErrorCode(), kTypeCastError);
    EXPECT_STREQ(e.what(), "Mirle type cast error");
  }
  MirleCluster line;
  // Flattening symbols also fails, because its member is a cluster, not a character.
  EXPECT_THROW(line.Add(&symbols, true), MirleException);
}

TEST(Cluster, GapsAreInMeanSizesOfTheCluster) {
  Objects o;
  MirleCluster c;
  c.Add(o.Box(100, 100, 20, 40), false);
  // Gaps are divided by the cluster's mean width 20 or mean height 40. A gap of 30 gives 1.5, an
  // overlap of 10 gives -0.5, and a height of 30 against 40 differs by 10 / 40 = 0.25.
  EXPECT_FLOAT_EQ(HorizontalGap(*o.Box(150, 100, 20, 40), c), 1.5f);  // 30 to the right
  EXPECT_FLOAT_EQ(HorizontalGap(*o.Box(60, 100, 20, 40), c), 1.0f);   // 20 to the left
  EXPECT_FLOAT_EQ(HorizontalGap(*o.Box(110, 100, 20, 40), c), -0.5f); // overlapping by 10
  EXPECT_FLOAT_EQ(VerticalGap(*o.Box(100, 160, 20, 40), c), 0.5f);
  EXPECT_FLOAT_EQ(VerticalGap(*o.Box(130, 120, 20, 10), c), -0.25f);
  EXPECT_FLOAT_EQ(HeightDifference(*o.Box(0, 0, 5, 30), c), 0.25f);
}

TEST(Cluster, EachItemJoinsTheFirstClusterItFits) {
  Objects o;
  MirleGeoObject* hole = o.Box(3, 3, 4, 10);
  hole->IsOuter = false;
  const std::vector<MirleObject*> items = {
      o.Box(0, 0, 10, 30),     // starts word 1
      o.Box(20, 0, 10, 30),    // joins word 1
      o.Box(0, 100, 10, 30),   // below: word 2
      o.Box(40, 2, 10, 20),    // too short for word 1: word 3
      o.Box(60, 0, 10, 30, false),  // not shaped: left out
      hole,                    // a hole: left out
      o.Box(140, 0, 10, 30),   // 11 mean widths from word 1: word 4
  };
  // Seven items give four clusters: the unshaped box and the hole start none, and the clusters
  // keep the order in which their first items came.
  const Clusters words = BuildClusters(items, 0, true, 0.15f, 0, 10);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0]->Count(), 2);
  EXPECT_EQ(words[1]->Count(), 1);
  EXPECT_EQ(words[3]->Member(0), items[6]);

  // With room for one member each, every item starts a cluster.
  const Clusters pairs = BuildClusters({items[0], items[1], items[6]}, 1, true, 0.15f, 0, 20);
  EXPECT_EQ(pairs.size(), 3u);
}

TEST(Cluster, RegularWhenHeightsVaryByLessThanAQuarter) {
  Objects o;
  MirleCluster even, uneven;
  for (int i = 0; i < 10; ++i) {
    // Heights in even cycle through 30, 31 and 32; in uneven they alternate between 20 and 40,
    // whose mean is 30.
    even.Add(o.Box(i * 20, 0, 10, 30 + i % 3), false);
    uneven.Add(o.Box(i * 20, 0, 10, i % 2 ? 20 : 40), false);
  }
  even.CheckRegularity();
  uneven.CheckRegularity();
  EXPECT_TRUE(even.IsRegular);
  EXPECT_FALSE(uneven.IsRegular);  // deviation 10 of mean 30
}

TEST(SortObjects, SortsAscendingByEachKey) {
  Objects o;
  // The fixed seed makes the 200 boxes the same on every run.
  std::mt19937 random(7);
  std::vector<MirleObject*> items;
  for (int i = 0; i < 200; ++i)
    items.push_back(o.Box(int(random() % 500), int(random() % 500), 1 + int(random() % 50), 1 + int(random() % 50)));
  for (SortKey key : {SortKey::kCenterX, SortKey::kCenterY, SortKey::kWidth, SortKey::kHeight}) {
    // Each key re-sorts the same vector, so every sort starts from the order left by the previous
    // key.
    SortObjects(items, key);
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [key](auto* a, auto* b) {
      return SortValue(*a, key) < SortValue(*b, key);
    }));
  }
}

}  // namespace
}  // namespace mirle
