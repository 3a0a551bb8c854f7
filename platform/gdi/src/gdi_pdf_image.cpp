#include "gdi_pdf_image.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gdi_two_color_pack.h"
#include "hex_text.h"

namespace platform::gdi_pdf {
namespace {

using win::BYTE;
using win::LONG;
using win::RGBQUAD;

bool IsGrey(const RGBQUAD& c) { return c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue; }

// Greys as paper, where greys are painted apart.
RGBQUAD Painted(const RGBQUAD& c, bool greysApart) { return greysApart && IsGrey(c) ? RGBQUAD{255, 255, 255, 0} : c; }

// A colour table as an /Indexed base: one entry for every index the depth
// allows, so that an index beyond a short table shows black, as in GDI.
std::string IndexedColorSpace(const std::vector<RGBQUAD>& colors, int depth, bool greysApart) {
  const std::size_t entries = std::size_t{1} << depth;
  std::string table;
  table.reserve(entries * 6);
  for (std::size_t i = 0; i < entries; ++i) {
    const RGBQUAD c = Painted(i < colors.size() ? colors[i] : RGBQUAD{0, 0, 0, 0}, greysApart);
    for (BYTE v : {c.rgbRed, c.rgbGreen, c.rgbBlue}) AppendHex(table, v);
  }
  return "[/Indexed /DeviceRGB " + std::to_string(entries - 1) + " <" + table + ">]";
}

std::string Entries(LONG width, LONG height, const std::string& colorSpace, int bitsPerComponent) {
  return "/Width " + std::to_string(width) + " /Height " + std::to_string(height) + " /ColorSpace " + colorSpace +
         " /BitsPerComponent " + std::to_string(bitsPerComponent);
}

// An entry of the colour table; black beyond a short table, as in GDI.
RGBQUAD TableColor(const dib::Format& format, BYTE index) {
  return index < format.colors.size() ? format.colors[index] : RGBQUAD{0, 0, 0, 0};
}

bool Refuse(pdf::FlateStream& samples, std::size_t added) {
  samples.Shrink(added);
  return false;
}

// Packs rows of an area to `depth` bits a sample, high bits first, each row
// padded with zero bits to a whole byte: `row(y)` gives the row's pixels,
// `sample(pixel)` a pixel's sample.
template <typename Row, typename Sample>
void PackRows(LONG y0, LONG y1, LONG width, int depth, Row&& row, Sample&& sample, pdf::FlateStream& samples) {
  const LONG perByte = 8 / depth;
  std::vector<BYTE> line((static_cast<std::size_t>(width) * depth + 7) / 8);
  for (LONG y = y0; y < y1; ++y) {
    const auto* pixels = row(y);
    if (depth == 8) {
      for (LONG i = 0; i < width; ++i) line[i] = static_cast<BYTE>(sample(pixels[i]));
    } else {
      LONG i = 0;
      for (std::size_t out = 0; out < line.size(); ++out) {
        unsigned packed = 0;
        for (LONG k = 0; k < perByte; ++k, ++i) packed = (packed << depth) | (i < width ? sample(pixels[i]) : 0u);
        line[out] = static_cast<BYTE>(packed);
      }
    }
    samples.Add(line.data(), line.size());
  }
}

// A pixel's grey level, or kColour where its red, green and blue differ.
using Grey = short;
constexpr Grey kColour = -1;
constexpr Grey kPaper = 255;
// The most grey levels painted apart from colours, one stencil each.
constexpr std::size_t kMostStencils = 16;

Grey GreyOf(const RGBQUAD& c) { return IsGrey(c) ? Grey{c.rgbRed} : kColour; }

// The rows of an area as grey levels.
class GreyRows {
 public:
  GreyRows(const dib::Format& format, const BYTE* bits, LONG x0, LONG width)
      : format_(format), bits_(bits), x0_(x0), width_(width), row_(static_cast<std::size_t>(width)) {
    if (format.bitCount == 8)
      for (int index = 0; index < 256; ++index) table_[index] = GreyOf(TableColor(format, static_cast<BYTE>(index)));
    else
      quads_.resize(static_cast<std::size_t>(width));
  }
  const Grey* operator()(LONG y) {
    const BYTE* row = format_.ImageRow(bits_, y);
    if (format_.bitCount == 8) {
      for (LONG i = 0; i < width_; ++i) row_[i] = table_[row[x0_ + i]];
    } else {
      dib::DecodeRow(format_, row, x0_, width_, quads_.data());
      for (LONG i = 0; i < width_; ++i) row_[i] = GreyOf(quads_[i]);
    }
    return row_.data();
  }

 private:
  const dib::Format& format_;
  const BYTE* bits_;
  LONG x0_, width_;
  std::array<Grey, 256> table_{};
  std::vector<RGBQUAD> quads_;
  std::vector<Grey> row_;
};

// The grey levels an area uses, and whether it has colours too.
struct Levels {
  std::array<bool, 256> used{};
  bool colour = false;
};

Levels UsedLevels(GreyRows& rows, LONG y0, LONG y1, LONG width) {
  Levels levels;
  for (LONG y = y0; y < y1; ++y) {
    const Grey* row = rows(y);
    for (LONG i = 0; i < width; ++i) {
      if (row[i] == kColour)
        levels.colour = true;
      else
        levels.used[static_cast<std::size_t>(row[i])] = true;
    }
  }
  return levels;
}

std::string GreyDecode(BYTE lo, BYTE hi) {
  return " /Decode [" + pdf::Number(lo / 255.0) + " " + pdf::Number(hi / 255.0) + "]";
}

// An area of greys as DeviceGray, at the fewest bits that keep its levels
// exact: two levels at one bit (/Decode gives their greys), multiples of 17
// (Ghostscript's 256-colour table has 0, 51, ... 255) at four, any others at
// eight.
pdf::Image GreyImage(GreyRows& rows, LONG y0, LONG y1, LONG width, const std::array<bool, 256>& used) {
  std::vector<int> levels;
  for (int level = 0; level < 256; ++level)
    if (used[level]) levels.push_back(level);
  const bool sixteenths = std::all_of(levels.begin(), levels.end(), [](int level) { return level % 17 == 0; });
  const int depth = levels.size() <= 2 ? 1 : sixteenths ? 4 : 8;
  const Grey hi = static_cast<Grey>(levels.back());
  pdf::FlateStream samples;
  PackRows(y0, y1, width, depth, rows,
           [depth, hi](Grey level) -> unsigned { return depth == 1 ? level == hi : depth == 4 ? level / 17 : level; },
           samples);
  pdf::Image image;
  image.entries = Entries(width, y1 - y0, "/DeviceGray", depth);
  if (depth == 1) image.entries += GreyDecode(static_cast<BYTE>(levels.front()), static_cast<BYTE>(hi));
  image.samples = samples.Finish();
  return image;
}

// The greys of an area among colours, one stencil (/ImageMask) for each
// level but paper, painted in its grey where the pixels have that level.
// Stencils keep their form through every PostScript conversion, where an
// image masked by another is drawn as a path of each run of pixels.
std::vector<PaintedImage> GreyStencils(GreyRows& rows, LONG y0, LONG y1, LONG width, const std::vector<Grey>& levels) {
  std::array<int, 256> stencil;
  stencil.fill(-1);
  for (std::size_t k = 0; k < levels.size(); ++k) stencil[static_cast<std::size_t>(levels[k])] = static_cast<int>(k);
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<std::unique_ptr<pdf::FlateStream>> samples;
  for (std::size_t k = 0; k < levels.size(); ++k) samples.push_back(std::make_unique<pdf::FlateStream>());
  // A sample 0 paints; the rest of each row, and its padding, stay 1.
  std::vector<BYTE> lines(levels.size() * rowBytes);
  for (LONG y = y0; y < y1; ++y) {
    std::fill(lines.begin(), lines.end(), BYTE{0xFF});
    const Grey* row = rows(y);
    for (LONG i = 0; i < width; ++i) {
      const int k = row[i] == kColour ? -1 : stencil[static_cast<std::size_t>(row[i])];
      if (k >= 0) lines[static_cast<std::size_t>(k) * rowBytes + i / 8] &= static_cast<BYTE>(~(0x80u >> (i % 8)));
    }
    for (std::size_t k = 0; k < levels.size(); ++k) samples[k]->Add(&lines[k * rowBytes], rowBytes);
  }
  std::vector<PaintedImage> stencils(levels.size());
  for (std::size_t k = 0; k < levels.size(); ++k) {
    stencils[k].image.entries = "/Width " + std::to_string(width) + " /Height " + std::to_string(y1 - y0) +
                                " /ImageMask true /BitsPerComponent 1";
    stencils[k].image.samples = samples[k]->Finish();
    stencils[k].fill = pdf::Number(levels[k] / 255.0) + " g";
  }
  return stencils;
}

// A text page has two colours: ink and paper, both greys. Such a page goes
// out in one pass, packed to one bit a pixel while its colours are checked.
// False as soon as a third colour or a colour that is no grey shows; nothing
// is then added to `samples`.
bool TwoGreyImage(const dib::Format& format, const BYTE* bits, LONG x0, LONG y0, LONG x1, LONG y1,
                  pdf::FlateStream& samples, pdf::Image& image) {
  const LONG width = x1 - x0, height = y1 - y0;
  const std::size_t packedBytes = (static_cast<std::size_t>(width) + 7) / 8 * static_cast<std::size_t>(height);
  // Packed straight into the stream's samples; taken back on a third colour.
  TwoColors used;
  if (!PackTwoColors(format, bits, x0, y0, x1, y1, samples.Extend(packedBytes), used))
    return Refuse(samples, packedBytes);
  // One entry packs as zeros: its grey is both ends of the /Decode.
  const Grey lo = GreyOf(TableColor(format, used.entries[0]));
  const Grey hi = used.count == 2 ? GreyOf(TableColor(format, used.entries[1])) : lo;
  if (lo == kColour || hi == kColour) return Refuse(samples, packedBytes);
  image.entries = Entries(width, height, "/DeviceGray", 1) + GreyDecode(static_cast<BYTE>(lo), static_cast<BYTE>(hi));
  return true;
}

// 8-bit indices that use at most 16 entries go as an image of only those
// entries, at the fewest bits that hold them. Same colours at the same
// places, a fraction of the samples to compress. False when the pixels use
// more entries.
bool FewColorImage(const dib::Format& format, const BYTE* bits, LONG x0, LONG y0, LONG x1, LONG y1, bool greysApart,
                   pdf::FlateStream& samples, pdf::Image& image) {
  const LONG width = x1 - x0;
  std::array<bool, 256> used{};
  for (LONG y = y0; y < y1; ++y) {
    const BYTE* row = format.ImageRow(bits, y) + x0;
    for (LONG i = 0; i < width; ++i) used[row[i]] = true;
  }
  std::array<BYTE, 256> position{};
  std::vector<RGBQUAD> colors;
  for (std::size_t index = 0; index < used.size(); ++index) {
    if (!used[index]) continue;
    if (colors.size() == 16) return false;
    position[index] = static_cast<BYTE>(colors.size());
    colors.push_back(TableColor(format, static_cast<BYTE>(index)));
  }
  const int depth = colors.size() <= 2 ? 1 : colors.size() <= 4 ? 2 : 4;
  PackRows(y0, y1, width, depth, [&](LONG y) { return format.ImageRow(bits, y) + x0; },
           [&position](BYTE index) -> unsigned { return position[index]; }, samples);
  image.entries = Entries(width, y1 - y0, IndexedColorSpace(colors, depth, greysApart), depth);
  return true;
}

// The area in its colours: indices under its colour table, other depths as
// 8-bit DeviceRGB; its greys as paper when they are painted apart.
pdf::Image ColorImage(const dib::Format& format, const BYTE* bits, LONG x0, LONG y0, LONG x1, LONG y1,
                      bool greysApart) {
  const LONG width = x1 - x0;
  pdf::FlateStream samples;
  pdf::Image image;
  if (format.Indexed() && format.bitCount == 8 &&
      FewColorImage(format, bits, x0, y0, x1, y1, greysApart, samples, image)) {
    image.samples = samples.Finish();
    return image;
  }
  if (format.Indexed()) {
    const int depth = format.bitCount;
    const LONG perByte = 8 / depth;
    if (x0 % perByte == 0) {
      // PDF packs samples as a DIB does, high bits first: rows go as they are.
      const std::size_t offset = static_cast<std::size_t>(x0 / perByte);
      const std::size_t bytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
      for (LONG y = y0; y < y1; ++y) samples.Add(format.ImageRow(bits, y) + offset, bytes);
      image.entries = Entries(width, y1 - y0, IndexedColorSpace(format.colors, depth, greysApart), depth);
    } else {
      // A start inside a byte: one index per byte.
      std::vector<BYTE> line(static_cast<std::size_t>(width));
      const unsigned mask = (1u << depth) - 1;
      for (LONG y = y0; y < y1; ++y) {
        const BYTE* row = format.ImageRow(bits, y);
        for (LONG i = 0; i < width; ++i) {
          const LONG x = x0 + i;
          line[i] = static_cast<BYTE>((row[x / perByte] >> (8 - depth * (x % perByte + 1))) & mask);
        }
        samples.Add(line.data(), line.size());
      }
      image.entries = Entries(width, y1 - y0, IndexedColorSpace(format.colors, depth, greysApart), 8);
    }
  } else {
    std::vector<RGBQUAD> quads(static_cast<std::size_t>(width));
    std::vector<BYTE> line(static_cast<std::size_t>(width) * 3);
    for (LONG y = y0; y < y1; ++y) {
      dib::DecodeRow(format, format.ImageRow(bits, y), x0, width, quads.data());
      for (LONG i = 0; i < width; ++i) {
        const RGBQUAD c = Painted(quads[i], greysApart);
        line[3 * i] = c.rgbRed;
        line[3 * i + 1] = c.rgbGreen;
        line[3 * i + 2] = c.rgbBlue;
      }
      samples.Add(line.data(), line.size());
    }
    image.entries = Entries(width, y1 - y0, "/DeviceRGB", 8);
  }
  image.samples = samples.Finish();
  return image;
}

// Rows of an area, with colours or of greys alone.
struct RowRun {
  LONG y0, y1;
  bool colour;
};

// The area's runs of rows with colours and of rows of greys alone, in order.
// Greys between colours for fewer than kLeastGreyRows rows go with the
// colours: an image more would cost more than their stencils.
constexpr LONG kLeastGreyRows = 64;

std::vector<RowRun> RowRuns(GreyRows& rows, LONG y0, LONG y1, LONG width) {
  std::vector<RowRun> runs;
  for (LONG y = y0; y < y1; ++y) {
    const Grey* row = rows(y);
    const bool colour = std::find(row, row + width, kColour) != row + width;
    if (runs.empty() || runs.back().colour != colour)
      runs.push_back({y, y + 1, colour});
    else
      runs.back().y1 = y + 1;
  }
  std::vector<RowRun> joined;
  for (const RowRun& run : runs) {
    const bool shortGreys = !run.colour && run.y1 - run.y0 < kLeastGreyRows;
    if (!joined.empty() && joined.back().colour && (run.colour || shortGreys))
      joined.back().y1 = run.y1;
    else
      joined.push_back(run);
  }
  return joined;
}

}  // namespace

std::vector<PaintedImage> DibImages(const dib::Format& format, const BYTE* bits, LONG x0, LONG y0, LONG x1,
                                    LONG y1) {
  const LONG width = x1 - x0;
  std::vector<PaintedImage> images;
  if (format.Indexed() && format.bitCount == 8) {
    PaintedImage text{{}, {}, y0, y1};
    pdf::FlateStream samples;
    if (TwoGreyImage(format, bits, x0, y0, x1, y1, samples, text.image)) {
      text.image.samples = samples.Finish();
      images.push_back(std::move(text));
      return images;
    }
  }
  GreyRows rows(format, bits, x0, width);
  for (const RowRun& run : RowRuns(rows, y0, y1, width)) {
    const Levels levels = UsedLevels(rows, run.y0, run.y1, width);
    if (!levels.colour) {
      images.push_back({GreyImage(rows, run.y0, run.y1, width, levels.used), {}, run.y0, run.y1});
      continue;
    }
    std::vector<Grey> inks;  // the greys but paper
    for (Grey level = 0; level < kPaper; ++level)
      if (levels.used[static_cast<std::size_t>(level)]) inks.push_back(level);
    // Greys among colours go over them, but for more levels than Ghostscript's
    // 256-colour table has (a photo in 24 bits): such rows go as they are.
    const bool greysApart = inks.size() <= kMostStencils;
    images.push_back({ColorImage(format, bits, x0, run.y0, x1, run.y1, greysApart), {}, run.y0, run.y1});
    if (!greysApart) continue;
    for (PaintedImage& stencil : GreyStencils(rows, run.y0, run.y1, width, inks)) {
      stencil.y0 = run.y0;
      stencil.y1 = run.y1;
      images.push_back(std::move(stencil));
    }
  }
  return images;
}

}  // namespace platform::gdi_pdf
