#include "page_view.h"

#include <algorithm>
#include <vector>

namespace mirle {
namespace {

// Source indexes [first, last).
struct Span {
  int first, last;
};

// The sources of target index t when n sources map evenly onto m targets.
Span SourceSpan(int t, int n, int m) {
  const int first = int(std::int64_t(t) * n / m);
  const int last = std::max(int(std::int64_t(t + 1) * n / m), first + 1);
  return {first, last};
}

// Whether a lower index never means a lighter grey and the last is paper
// (grey palettes): then the darkest index of a span is found first and
// looked up once, and index 255 stands for paper.
bool OrderedColors(const PageView& page) {
  return page.bytesPerPixel == 1 && std::is_sorted(page.greyOfIndex.begin(), page.greyOfIndex.end()) &&
         page.greyOfIndex.back() == kPaper;
}

// Takes the darker of each pixel of the row part [from, to) and what darkest
// already holds: raw indexes when they are ordered, else grey values.
void DarkenWithRow(const PageView& page, bool ordered, const std::uint8_t* __restrict row, int from, int to,
                   std::uint8_t* __restrict darkest) {
  const int n = to - from;
  row += std::ptrdiff_t(from) * page.bytesPerPixel;
  if (ordered) {
    for (int i = 0; i < n; ++i) darkest[i] = std::min(darkest[i], row[i]);
  } else if (page.bytesPerPixel == 1) {
    for (int i = 0; i < n; ++i) darkest[i] = std::min(darkest[i], page.greyOfIndex[row[i]]);
  } else {
    for (int i = 0; i < n; ++i, row += page.bytesPerPixel)
      darkest[i] = std::min(darkest[i], Intensity(row[2], row[1], row[0]));
  }
}

}  // namespace

GreyImage CopyPageArea(const PageView& page, int x, int y, int w, int h, int targetWidth, int targetHeight) {
  if (w <= 0 || h <= 0 || targetWidth <= 0 || targetHeight <= 0) return GreyImage();
  GreyImage target(targetWidth, targetHeight, kPaper);
  // Halving (a 600-dpi page) takes pixel pairs; an odd last column or row
  // pairs with paper. Any other scale spreads the source evenly.
  const bool halving = targetWidth == (w + 1) / 2 && targetHeight == (h + 1) / 2;
  const int sourceWidth = halving ? 2 * targetWidth : w;
  std::vector<Span> columns;
  if (!halving) {
    for (int tx = 0; tx < targetWidth; ++tx) columns.push_back(SourceSpan(tx, w, targetWidth));
  }

  // The part of the area's columns that lies on the page.
  const int from = std::clamp(x, 0, page.width), to = std::clamp(x + w, 0, page.width);
  const bool ordered = OrderedColors(page);
  bool identity = ordered;  // a grey palette whose index is its grey
  for (int i = 0; identity && i < 256; ++i) identity = page.greyOfIndex[std::size_t(i)] == i;

  std::vector<std::uint8_t> darkest(std::size_t(sourceWidth), kPaper);
  for (int ty = 0; ty < targetHeight; ++ty) {
    const Span rows = halving ? Span{2 * ty, std::min(2 * ty + 2, h)} : SourceSpan(ty, h, targetHeight);
    std::fill(darkest.begin(), darkest.end(), kPaper);
    for (int sy = y + rows.first; sy < y + rows.last; ++sy) {
      if (sy < 0 || sy >= page.height || from >= to) continue;
      DarkenWithRow(page, ordered, page.Row(sy), from, to, darkest.data() + (from - x));
    }
    std::uint8_t* out = &target.At(0, ty);
    if (halving) {
      for (int tx = 0; tx < targetWidth; ++tx) out[tx] = std::min(darkest[2 * tx], darkest[2 * tx + 1]);
    } else {
      for (int tx = 0; tx < targetWidth; ++tx) {
        const Span c = columns[tx];
        std::uint8_t v = darkest[c.first];
        for (int k = c.first + 1; k < c.last; ++k) v = std::min(v, darkest[k]);
        out[tx] = v;
      }
    }
    if (ordered && !identity) {
      for (int tx = 0; tx < targetWidth; ++tx) out[tx] = page.greyOfIndex[out[tx]];
    }
  }
  return target;
}

}  // namespace mirle
