// Clusters of objects (words, lines, symbols), the gaps that decide who joins
// which cluster, and the sort of object lists.
#pragma once
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "mirle_geo_object.h"
#include "mirle_object.h"

namespace mirle {

enum class SortKey { kCenterX = 0, kCenterY = 1, kWidth = 2, kHeight = 3 };

class MirleCluster : public MirleObject {
 public:
  float Width() const override { return AverageWidth; }
  float Height() const override { return AverageHeight; }

  // With flatten, a cluster's members are added one by one (each must be a
  // geometric object); an item that is already a member is not added again.
  void Add(MirleObject* item, bool flatten);
  // Adds a cluster as one member and keeps it: a cluster frees its member clusters.
  void AddOwned(std::unique_ptr<MirleCluster> member);
  int Count() const { return int(Members.size()); }
  MirleObject* Member(int i) const { return Members[std::size_t(i)]; }
  // The member as a geometric object; raises "Mirle type cast error" when it is not one.
  MirleGeoObject* GeoMember(int i) const;
  void SortMembers(SortKey key);
  // IsRegular: the members' heights vary by less than a quarter of their mean.
  void CheckRegularity();

  std::vector<MirleObject*> Members;
  float AverageWidth = 0;
  float AverageHeight = 0;
  bool IsRegular = false;

 private:
  std::vector<std::unique_ptr<MirleCluster>> ownedMembers_;
};

using Clusters = std::vector<std::unique_ptr<MirleCluster>>;

// Gaps of an item against a cluster, in the cluster's mean width or height;
// zero or negative when they overlap.
float HorizontalGap(const MirleObject& item, const MirleCluster& cluster);
float VerticalGap(const MirleObject& item, const MirleCluster& cluster);
float HeightDifference(const MirleObject& item, const MirleCluster& cluster);

// Each valid outer item (shaped too when requireShape), in order, joins the
// first cluster it fits (and that has room when maxMembers > 0), else starts one.
Clusters BuildClusters(const std::vector<MirleObject*>& items, int maxMembers, bool requireShape,
                       float heightTolerance, float verticalTolerance, float horizontalTolerance);

float SortValue(const MirleObject& object, SortKey key);

// Quicksort, ascending; equal keys keep no particular order.
template <class Ptr>
void SortObjects(std::vector<Ptr>& items, SortKey key) {
  auto value = [key](const Ptr& p) { return SortValue(*p, key); };
  auto sort = [&](auto& self, long lo, long hi) -> void {
    while (lo < hi) {
      const float pivot = value(items[std::size_t((lo + hi) / 2)]);
      long i = lo, j = hi;
      while (i <= j) {
        while (value(items[std::size_t(i)]) < pivot) ++i;
        while (value(items[std::size_t(j)]) > pivot) --j;
        if (i <= j) std::swap(items[std::size_t(i++)], items[std::size_t(j--)]);
      }
      if (lo < j) self(self, lo, j);
      lo = i;
    }
  };
  sort(sort, 0, long(items.size()) - 1);
}

}  // namespace mirle
