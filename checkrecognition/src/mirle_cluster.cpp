/*
 * Implements clusters: Add keeps a duplicate-free member list with a bounding box and running mean
 * sizes, the gap and height measures compare an object with a cluster relative to its size, and
 * BuildClusters groups objects first-fit; lines are built by feeding word clusters back in, which
 * Add flattens.
 */
#include "mirle_cluster.h"

#include <algorithm>

#include "mirle_error.h"

namespace mirle {

void MirleCluster::Add(MirleObject* item, bool flatten) {
  if (flatten) {
    if (auto* cluster = dynamic_cast<MirleCluster*>(item)) {
      // Flattening needs every member to be a MirleGeoObject; any other makes GeoMember throw
      // kTypeCastError.
      for (int i = 0; i < cluster->Count(); ++i) Add(cluster->GeoMember(i), false);
      return;
    }
  }
  // A member already present is ignored, so bounds and means count it once.
  if (std::find(Members.begin(), Members.end(), item) != Members.end()) return;
  Members.push_back(item);
  const float n = float(Members.size());
  if (Members.size() == 1) {
    Left = item->Left;
    Top = item->Top;
    Right = item->Right;
    Bottom = item->Bottom;
  } else {
    Left = std::min(Left, item->Left);
    Top = std::min(Top, item->Top);
    Right = std::max(Right, item->Right);
    Bottom = std::max(Bottom, item->Bottom);
  }
  SetCenter();
  // Running mean: widths 10 then 20 give (1*10 + 20)/2 = 15.
  AverageWidth = ((n - 1) * AverageWidth + float(item->Right - item->Left)) / n;
  AverageHeight = ((n - 1) * AverageHeight + float(item->Bottom - item->Top)) / n;
}

void MirleCluster::AddOwned(std::unique_ptr<MirleCluster> member) {
  Add(member.get(), false);
  ownedMembers_.push_back(std::move(member));
}

MirleGeoObject* MirleCluster::GeoMember(int i) const {
  auto* geo = dynamic_cast<MirleGeoObject*>(Member(i));
  if (geo == nullptr) throw MirleException(kTypeCastError);
  return geo;
}

void MirleCluster::SortMembers(SortKey key) { SortObjects(Members, key); }

void MirleCluster::CheckRegularity() {
  double sum = 0;
  for (const auto* member : Members) {
    const double deviation = double(member->Bottom - member->Top) - AverageHeight;
    sum += deviation * deviation;
  }
  // Regular when the RMS deviation of heights is under a quarter of the mean: heights 10, 10, 14
  // give mean 11.33, RMS 1.89, ratio 0.17. Empty is never regular.
  IsRegular = !Members.empty() && std::sqrt(sum / double(Members.size())) / AverageHeight < 0.25;
}

float HorizontalGap(const MirleObject& item, const MirleCluster& cluster) {
  if (cluster.Left > item.Right) return float(cluster.Left - item.Right) / cluster.Width();
  if (cluster.Right < item.Left) return float(item.Left - cluster.Right) / cluster.Width();
  // Overlap gives a negative share: cluster 0..10 and item 5..15 give (5 - 10) / Width(), so any
  // overlap passes tolerance 0.
  return float(std::max(cluster.Left, item.Left) - std::min(cluster.Right, item.Right)) / cluster.Width();
}

float VerticalGap(const MirleObject& item, const MirleCluster& cluster) {
  if (cluster.Top > item.Bottom) return float(cluster.Top - item.Bottom) / cluster.Height();
  if (cluster.Bottom < item.Top) return float(item.Top - cluster.Bottom) / cluster.Height();
  return float(std::max(cluster.Top, item.Top) - std::min(cluster.Bottom, item.Bottom)) / cluster.Height();
}

float HeightDifference(const MirleObject& item, const MirleCluster& cluster) {
  return std::fabs(item.Height() - cluster.Height()) / cluster.Height();
}

Clusters BuildClusters(const std::vector<MirleObject*>& items, int maxMembers, bool requireShape,
                       float heightTolerance, float verticalTolerance, float horizontalTolerance) {
  Clusters clusters;
  for (MirleObject* item : items) {
    // Invalid or inner objects, and unshaped ones when requireShape is set, join no cluster.
    if (!item->IsValid || !item->IsOuter || (requireShape && !item->IsShaped)) continue;
    MirleCluster* joined = nullptr;
    for (auto& cluster : clusters) {
      if (HorizontalGap(*item, *cluster) <= horizontalTolerance && VerticalGap(*item, *cluster) <= verticalTolerance &&
          HeightDifference(*item, *cluster) <= heightTolerance &&
          (maxMembers <= 0 || cluster->Count() < maxMembers)) {
        joined = cluster.get();
        break;
      }
    }
    if (joined == nullptr) joined = clusters.emplace_back(std::make_unique<MirleCluster>()).get();
    joined->Add(item, true);
  }
  return clusters;
}

float SortValue(const MirleObject& object, SortKey key) {
  switch (key) {
    case SortKey::kCenterX: return object.CenterX;
    case SortKey::kCenterY: return object.CenterY;
    case SortKey::kWidth: return object.Width();
    case SortKey::kHeight: return object.Height();
  }
  // Reached only for a key outside the four cases.
  return 0;
}

}  // namespace mirle
