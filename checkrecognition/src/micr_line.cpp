#include "micr_line.h"

#include <cmath>

#include "mirle_segmentation.h"

namespace mirle {
namespace {

constexpr std::uint8_t kThreshold = 134;
constexpr std::size_t kMinMicrTextLength = 13;

// A symbol is three parts: "-" all at one height, "/" the first two at one
// height, "&" (transit) the last two one above the other, "$" otherwise.
void NameSymbol(MirleCluster& symbol) {
  symbol.Text.clear();
  if (symbol.Count() != 3) return;
  symbol.SortMembers(SortKey::kCenterX);
  const MirleObject &p0 = *symbol.Member(0), &p1 = *symbol.Member(1), &p2 = *symbol.Member(2);
  const float height = symbol.Height(), width = symbol.Width();
  if (std::fabs(p0.CenterY - p1.CenterY) / height < 0.2f)
    symbol.Text = std::fabs(p1.CenterY - p2.CenterY) / height < 0.2f ? "-" : "/";
  else
    symbol.Text = std::fabs(p1.CenterX - p2.CenterX) / width < 0.2f ? "&" : "$";
}

// Character-sized blobs of ink that lie on the line but are too small to be
// characters: the parts of its symbols.
std::vector<MirleObject*> SymbolParts(const MirleCluster& line, const std::vector<MirleObject*>& objects) {
  std::vector<MirleObject*> parts;
  for (MirleObject* object : objects) {
    auto* geo = dynamic_cast<MirleGeoObject*>(object);
    if (geo == nullptr || !geo->IsOuter || !geo->IsValid) continue;
    if (geo->Extent <= 0.5 || geo->PerimeterRatio <= 0.5f) continue;
    const float heightDifference = HeightDifference(*geo, line);
    if (VerticalGap(*geo, line) <= 0 && heightDifference > 0.25f && heightDifference < 0.75f) parts.push_back(geo);
  }
  return parts;
}

void BuildText(MirleCluster& result, CharacterClassifier& classifier) {
  result.Text.clear();
  for (int i = 0; i < result.Count(); ++i) {
    MirleObject& member = *result.Member(i);
    if (i > 0) {
      const float gap = float(member.Left - result.Member(i - 1)->Right) / result.AverageWidth;
      const long spaces = std::lrint(gap);  // halves to even
      if (spaces >= 2) result.Text.append(std::size_t(spaces - 1), ' ');
    }
    if (auto* geo = dynamic_cast<MirleGeoObject*>(&member)) geo->Recognize(classifier);
    result.Text += member.Text;
  }
}

}  // namespace

std::unique_ptr<MirleCluster> FindMicrLine(const Clusters& lines, const std::vector<MirleObject*>& objects,
                                           CharacterClassifier& classifier) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    MirleCluster& line = **it;
    if (line.Count() <= 9) continue;
    line.CheckRegularity();
    if (!line.IsRegular) continue;

    Clusters symbols = BuildClusters(SymbolParts(line, objects), 3, false, 3, 0, 1.5f);
    int transits = 0;
    for (auto& symbol : symbols) {
      NameSymbol(*symbol);
      if (symbol->Text == "&") ++transits;
    }
    if (transits <= 1) continue;

    auto result = std::make_unique<MirleCluster>();
    result->Add(&line, true);
    for (auto& symbol : symbols) result->AddOwned(std::move(symbol));
    result->SortMembers(SortKey::kCenterX);
    BuildText(*result, classifier);
    return result;
  }
  return nullptr;
}

std::optional<PixelBox> RecognizeMicrRegion(GreyImage candidate, bool upsideDown, CharacterClassifier& classifier) {
  // The classifier is stopped whatever way the search ends, also when its
  // start failed half-way (a library loaded, its network missing).
  struct Stopper {
    CharacterClassifier& c;
    ~Stopper() { c.Stop(); }
  } stopper{classifier};
  classifier.Start();

  if (upsideDown) Rotate180(candidate);
  if (candidate.width == 0 || candidate.height == 0) return std::nullopt;
  MirleImage image;
  image.Enabled = true;
  ThresholdImage(candidate, candidate, kThreshold);
  image.map = std::move(candidate);

  GeoObjects owned = ExtractObjects(image);
  std::vector<MirleObject*> objects;
  for (auto& o : owned) objects.push_back(o.get());
  SortObjects(objects, SortKey::kCenterX);

  Clusters words = BuildClusters(objects, 0, true, 0.15f, 0, 10);
  std::vector<MirleObject*> wordItems;
  for (auto& w : words) wordItems.push_back(w.get());
  Clusters lines = BuildClusters(wordItems, 0, false, 0.15f, 0, 20);
  SortObjects(lines, SortKey::kCenterY);

  const auto line = FindMicrLine(lines, objects, classifier);
  if (!line || line->Text.size() < kMinMicrTextLength) return std::nullopt;
  // Corner coordinates to pixels: a box's pixels run from Left - 1 to Right - 2.
  const PixelBox box{line->Left - 1, line->Top - 1, line->Right - 2, line->Bottom - 2};
  if (!upsideDown) return box;
  const int w = image.map.width, h = image.map.height;
  return PixelBox{w - 1 - box.right, h - 1 - box.bottom, w - 1 - box.left, h - 1 - box.top};
}

}  // namespace mirle
