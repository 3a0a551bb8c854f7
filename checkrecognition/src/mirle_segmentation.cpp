#include "mirle_segmentation.h"

#include <cmath>
#include <cstring>

namespace mirle {
namespace {

constexpr int kMaxVertices = 100;
constexpr double kMinDistance = 0.3;
constexpr double kMinAccumulated = 0.7;

Point Step(Point p, int direction, int length) {
  switch (direction) {
    case kUp: return {p.x, p.y - length};
    case kRight: return {p.x + length, p.y};
    case kDown: return {p.x, p.y + length};
    default: return {p.x - length, p.y};
  }
}

// The polygon being built: each appended vertex may drop the one before it
// when that one lies too close to the line through its neighbours.
class PolygonBuilder {
 public:
  PolygonBuilder(int maxVertices, double minDistance, double minAccumulated)
      : maxVertices_(maxVertices), minDistance_(minDistance), minAccumulated_(minAccumulated) {
    vertices_.push_back({0, 0});
  }

  // False when the polygon had to be abandoned.
  bool Append(Point p) {
    vertices_.push_back(p);
    if (int(vertices_.size()) - 1 > maxVertices_) return false;
    TestMiddleVertex();
    return true;
  }
  std::vector<Point> Take() { return std::move(vertices_); }
  std::size_t Size() const { return vertices_.size(); }

 private:
  void TestMiddleVertex() {
    const std::size_t n = vertices_.size() - 1;
    if (n < 2) return;
    const Point a = vertices_[n - 2], b = vertices_[n - 1], c = vertices_[n];
    if (a == c) {
      accumulated_ = 0;
      return;
    }
    const double dx = c.x - a.x, dy = c.y - a.y;
    const double distance = ((b.x - a.x) * dy - (b.y - a.y) * dx) / std::sqrt(dx * dx + dy * dy);
    accumulated_ += distance;
    if (std::fabs(distance) >= minDistance_ || std::fabs(accumulated_) >= minAccumulated_) {
      accumulated_ = 0;
      return;
    }
    vertices_[n - 1] = c;
    vertices_.pop_back();
  }

  int maxVertices_;
  double minDistance_, minAccumulated_;
  double accumulated_ = 0;
  std::vector<Point> vertices_;
};

// One digital straight segment being recognised from its runs: the first
// two directions S and T, the main direction M, the lengths R of the main
// runs and the pattern they follow.
class Segment {
 public:
  enum class Phase { kConstant, kRising, kFalling };

  bool IsOpen() const { return open_; }
  bool BreakFlag() const { return breakFlag_; }

  void Open(int g, int h) {
    *this = Segment();
    open_ = true;
    s_ = g;
    sLength_ = h;
    if (h > 1) m_ = g;
  }

  // Offers the next run; false when it does not continue the segment.
  bool Offer(int g, int h) {
    if (t_ < 0) {
      if (h != 1 && sLength_ != 1) return false;
      t_ = g;
      if (h > 1) m_ = g;
      r_.assign(1, m_ == s_ ? sLength_ : m_ == t_ ? h : 1);
      check_ = 1;
      marksSet_ = false;
      return true;
    }
    if (g != s_ && g != t_) return false;
    if (m_ >= 0 && g != m_ && h > 1) return false;
    if (m_ < 0) {
      if (h > 1) {
        m_ = g;
        r_.push_back(h);
      } else if (g == t_) {
        r_.push_back(1);
      }
    } else if (g == m_) {
      r_.push_back(h);
    }
    while (check_ < r_.size()) {
      if (!CheckEntry()) return false;
    }
    return true;
  }

 private:
  // R[i], or nothing when i lies outside the list.
  bool At(long i, int& value) const {
    if (i < 0 || i >= long(r_.size())) return false;
    value = r_[std::size_t(i)];
    return true;
  }
  bool Equals(long i, int value) const {
    int v;
    return At(i, v) && v == value;
  }
  static long Mod(long a, long c) { return ((a % c) + c) % c; }

  bool Close(bool breakWhen) {
    breakFlag_ = breakWhen;
    return false;
  }

  // Checks R[check_] against the pattern; false closes the segment.
  bool CheckEntry() {
    const long i = long(check_);
    const int x = r_[check_];
    if (!marksSet_) {
      marksSet_ = true;
      c_ = 1;
      phase_ = Phase::kConstant;
      if (m_ == s_ && r_[0] < r_[1]) {
        // The first run was cut off: the pattern starts with the second.
        d_ = e_ = 1;
        check_ = 2;
        return true;
      }
      d_ = e_ = 0;
    }
    ++check_;
    int rd = 0;
    At(d_, rd);
    if (c_ < 1) return Close(false);
    switch (phase_) {
      case Phase::kConstant:
        if (x == rd) return true;
        if (x == rd + 1) {
          phase_ = Phase::kRising;
          d_ = i;
          c_ = i - e_ + 1;
          return true;
        }
        if (x == rd - 1) {
          phase_ = Phase::kFalling;
          e_ = i;
          c_ = i - d_ + 1;
          return true;
        }
        return Close(x < rd);
      case Phase::kRising: {
        const long k = Mod(i - d_, c_);
        int v;
        if (Equals(d_ + k, x)) return true;
        if (k == c_ - 1 && At(d_ + c_ - 1, v) && x == v + 1) {
          phase_ = Phase::kFalling;
          d_ = i - c_ + 1;
          c_ = i - e_ + 1;
          return true;
        }
        if (Mod(i - e_, c_) == c_ - 1 && Equals(e_ - 1, x + 1)) {
          e_ = i - c_ + 1;
          c_ = i - d_ + 1;
          return true;
        }
        return Close(rd >= x);
      }
      case Phase::kFalling: {
        const long k = Mod(i - e_, c_);
        int v;
        if (Equals(e_ + k, x)) return true;
        if (Mod(i - d_, c_) == c_ - 1 && At(d_ - 1, v) && x == v + 1) {
          d_ = i - c_ + 1;
          c_ = i - e_ + 1;
          return true;
        }
        if (k == c_ - 1 && Equals(e_ + c_ - 1, x + 1)) {
          phase_ = Phase::kRising;
          e_ = i - c_ + 1;
          c_ = i - d_ + 1;
          return true;
        }
        return Close(rd >= x);
      }
    }
    return Close(false);
  }

  bool open_ = false;
  int s_ = -1, sLength_ = 0;
  int t_ = -1;
  int m_ = -1;  // unknown while all runs have length 1
  std::vector<int> r_;
  std::size_t check_ = 1;
  bool marksSet_ = false;
  long d_ = 0, e_ = 0, c_ = 1;
  Phase phase_ = Phase::kConstant;
  bool breakFlag_ = false;
};

}  // namespace

std::vector<Point> ChainToPolygon(const std::vector<std::uint8_t>& chain, int maxVertices, double minDistance,
                                  double minAccumulated) {
  PolygonBuilder polygon(maxVertices, minDistance, minAccumulated);
  Segment segment;
  Point position{0, 0};
  for (std::size_t start = 0; start < chain.size();) {
    std::size_t end = start;
    while (end < chain.size() && chain[end] == chain[start]) ++end;
    const int g = chain[start], h = int(end - start);
    start = end;

    const Point before = position;
    position = Step(position, g, h);
    if (!segment.IsOpen()) {
      segment.Open(g, h);
    } else if (!segment.Offer(g, h)) {
      if (!polygon.Append(segment.BreakFlag() ? position : before)) return {};
      segment.Open(g, h);
    }
  }
  if (!polygon.Append(position)) return {};
  if (int(polygon.Size()) > maxVertices) return {};
  return polygon.Take();
}

GeoObjects TraceContours(const GreyImage& image, double minDistance, double minAccumulated) {
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0) return {};
  const int stride = w + 2;
  std::vector<std::uint8_t> edges(std::size_t(stride) * (h + 2), 0);
  auto corner = [&](int x, int y) -> std::uint8_t& { return edges[std::size_t(y) * stride + x]; };

  // Most of a candidate is paper: rows without ink have no edges of their own.
  std::vector<bool> rowHasInk(static_cast<std::size_t>(h));
  for (int r = 0; r < h; ++r) {
    const std::uint8_t* row = &image.pixels[std::size_t(r) * w];
    std::uint8_t all = kPaper;
    for (int x = 0; x < w; ++x) all &= row[x];
    rowHasInk[r] = all != kPaper;
  }
  auto hasInk = [&](int r) { return r >= 0 && r < h && rowHasInk[r]; };

  // The loops below are branch-free so that they vectorize: an edge bit is
  // or-ed in as 0 or its value.
  constexpr std::uint8_t kDownBit = 1 << kDown, kUpBit = 1 << kUp, kRightBit = 1 << kRight, kLeftBit = 1 << kLeft;

  // Vertical edges between horizontal neighbours, and along the left and right borders.
  for (int r = 0; r < h; ++r) {
    if (!hasInk(r)) continue;
    const std::uint8_t* row = &image.pixels[std::size_t(r) * w];
    std::uint8_t* above = &corner(0, r + 1);
    std::uint8_t* below = &corner(0, r + 2);
    const std::uint8_t left = row[0] != kPaper, right = row[w - 1] != kPaper;
    above[1] |= left * kDownBit;
    below[1] |= left * kUpBit;
    for (int x = 1; x < w; ++x) {
      const std::uint8_t edge = row[x] != row[x - 1];
      above[x + 1] |= edge * kDownBit;
      below[x + 1] |= edge * kUpBit;
    }
    above[w + 1] |= right * kDownBit;
    below[w + 1] |= right * kUpBit;
  }
  // Horizontal edges between vertical neighbours, and along the top and bottom
  // borders (against a row of paper); row by row, as the pixels lie in memory.
  const std::vector<std::uint8_t> paperRow(static_cast<std::size_t>(w), kPaper);
  for (int y = 0; y <= h; ++y) {
    if (!hasInk(y - 1) && !hasInk(y)) continue;
    const std::uint8_t* upper = y > 0 ? &image.pixels[std::size_t(y - 1) * w] : paperRow.data();
    const std::uint8_t* lower = y < h ? &image.pixels[std::size_t(y) * w] : paperRow.data();
    std::uint8_t* corners = &corner(0, y + 1);
    for (int x = 0; x < w; ++x) corners[x + 1] |= std::uint8_t(upper[x] != lower[x]) * kRightBit;
    for (int x = 0; x < w; ++x) corners[x + 2] |= std::uint8_t(upper[x] != lower[x]) * kLeftBit;
  }

  static constexpr int kOuterOrder[4] = {kUp, kRight, kDown, kLeft};
  static constexpr int kHoleOrder[4] = {kDown, kRight, kUp, kLeft};
  GeoObjects objects;
  std::vector<std::uint8_t> chain;
  chain.reserve(500);
  for (int y = 1; y <= h; ++y) {
    // A contour starts on its topmost row, from where its sides run down
    // through pixel row y - 1: that row has ink.
    if (!hasInk(y - 1)) continue;
    const std::uint8_t* corners = &corner(0, y);
    for (int x = 1; x <= w; ++x) {
      // Skip eight corners at a time while none has a right edge left.
      if (x + 8 <= w + 1) {
        std::uint64_t eight;
        std::memcpy(&eight, corners + x, sizeof eight);
        if ((eight & 0x0202020202020202ull) == 0) {
          x += 7;
          continue;
        }
      }
      if (!(corners[x] & kRightBit)) continue;
      const bool outer = image.At(x - 1, y - 1) == kInk;
      const int* order = outer ? kOuterOrder : kHoleOrder;
      chain.assign(1, kRight);
      corner(x, y) &= ~(1 << kRight);
      Point at{x + 1, y};
      corner(at.x, at.y) &= ~(1 << kLeft);
      while (const std::uint8_t bits = corner(at.x, at.y)) {
        int direction = order[0];
        for (int k = 0; k < 4; ++k) {
          if (bits & (1 << order[k])) {
            direction = order[k];
            break;
          }
        }
        chain.push_back(std::uint8_t(direction));
        corner(at.x, at.y) &= ~(1 << direction);
        at = Step(at, direction, 1);
        corner(at.x, at.y) &= ~(1 << ((direction + 2) % 4));
      }

      auto polygon = ChainToPolygon(chain, kMaxVertices, minDistance, minAccumulated);
      if (polygon.size() <= 3) continue;
      auto object = std::make_unique<MirleGeoObject>();
      object->IsOuter = outer;
      object->OffsetX = x;
      object->OffsetY = y;
      object->SetPoints(std::move(polygon));
      object->CheckSize();
      if (object->IsValid) objects.push_back(std::move(object));
    }
  }

  // A hole counts only inside the box of an outer object; it then belongs to each such object.
  for (auto& hole : objects)
    if (!hole->IsOuter) hole->IsValid = false;
  for (auto& outer : objects) {
    if (!outer->IsOuter) continue;
    for (auto& hole : objects) {
      if (hole->IsOuter) continue;
      if (hole->Left >= outer->Left && hole->Top >= outer->Top && hole->Right <= outer->Right &&
          hole->Bottom <= outer->Bottom) {
        hole->IsValid = true;
        outer->Holes.push_back(hole.get());
      }
    }
  }
  return objects;
}

GeoObjects ExtractObjects(const MirleImage& image) {
  if (!image.Enabled) return {};
  GeoObjects objects = TraceContours(image.map, kMinDistance, kMinAccumulated);
  for (auto& object : objects) {
    if (!object->IsOuter || !object->IsValid) continue;
    object->ComputeShape();
    object->ComputeZoneDensities(image.map, kInk);
    object->ComputeZoneSums();
  }
  return objects;
}

}  // namespace mirle
