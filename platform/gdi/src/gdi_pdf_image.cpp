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

// A colour table as an /Indexed base: one entry for every index the depth
// allows, so that an index beyond a short table shows black, as in GDI.
std::string IndexedColorSpace(const std::vector<RGBQUAD>& colors, int depth) {
  const std::size_t entries = std::size_t{1} << depth;
  std::string table;
  table.reserve(entries * 6);
  for (std::size_t i = 0; i < entries; ++i) {
    const RGBQUAD c = i < colors.size() ? colors[i] : RGBQUAD{0, 0, 0, 0};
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

Grey GreyOf(const RGBQUAD& c) {
  return c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue ? Grey{c.rgbRed} : kColour;
}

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

// The greys of an area as DeviceGray, colours as paper, at the fewest bits
// that keep its levels exact: two levels at one bit (/Decode gives their
// greys), multiples of 17 (Ghostscript's 256-colour table has 0, 51, ...
// 255) at four, any others at eight. `used`: the levels, paper among them
// when the area has colours.
pdf::Image GreyImage(GreyRows& rows, LONG y0, LONG y1, LONG width, const std::array<bool, 256>& used) {
  std::vector<int> levels;
  for (int level = 0; level < 256; ++level)
    if (used[level]) levels.push_back(level);
  const bool sixteenths = std::all_of(levels.begin(), levels.end(), [](int level) { return level % 17 == 0; });
  const int depth = levels.size() <= 2 ? 1 : sixteenths ? 4 : 8;
  const Grey hi = static_cast<Grey>(levels.back());
  pdf::FlateStream samples;
  PackRows(y0, y1, width, depth, rows,
           [depth, hi](Grey pixel) -> unsigned {
             const Grey level = pixel == kColour ? kPaper : pixel;
             return depth == 1 ? level == hi : depth == 4 ? level / 17 : level;
           },
           samples);
  pdf::Image image;
  image.entries = Entries(width, y1 - y0, "/DeviceGray", depth);
  if (depth == 1) image.entries += GreyDecode(static_cast<BYTE>(levels.front()), static_cast<BYTE>(hi));
  image.samples = samples.Finish();
  return image;
}

// A stencil that masks the greys of an area: its samples are 1 there.
std::unique_ptr<pdf::Image> GreyMask(GreyRows& rows, LONG y0, LONG y1, LONG width) {
  pdf::FlateStream samples;
  PackRows(y0, y1, width, 1, rows, [](Grey pixel) -> unsigned { return pixel != kColour; }, samples);
  auto mask = std::make_unique<pdf::Image>();
  mask->entries = "/Width " + std::to_string(width) + " /Height " + std::to_string(y1 - y0) +
                  " /ImageMask true /BitsPerComponent 1";
  mask->samples = samples.Finish();
  return mask;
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
bool FewColorImage(const dib::Format& format, const BYTE* bits, LONG x0, LONG y0, LONG x1, LONG y1,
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
  image.entries = Entries(width, y1 - y0, IndexedColorSpace(colors, depth), depth);
  return true;
}

// The area as it is, in its colours: indices under its colour table, other
// depths as 8-bit DeviceRGB.
pdf::Image ColorImage(const dib::Format& format, const BYTE* bits, LONG x0, LONG y0, LONG x1, LONG y1) {
  const LONG width = x1 - x0;
  pdf::FlateStream samples;
  pdf::Image image;
  if (format.Indexed() && format.bitCount == 8 && FewColorImage(format, bits, x0, y0, x1, y1, samples, image)) {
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
      image.entries = Entries(width, y1 - y0, IndexedColorSpace(format.colors, depth), depth);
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
      image.entries = Entries(width, y1 - y0, IndexedColorSpace(format.colors, depth), 8);
    }
  } else {
    std::vector<RGBQUAD> quads(static_cast<std::size_t>(width));
    std::vector<BYTE> line(static_cast<std::size_t>(width) * 3);
    for (LONG y = y0; y < y1; ++y) {
      dib::DecodeRow(format, format.ImageRow(bits, y), x0, width, quads.data());
      for (LONG i = 0; i < width; ++i) {
        line[3 * i] = quads[i].rgbRed;
        line[3 * i + 1] = quads[i].rgbGreen;
        line[3 * i + 2] = quads[i].rgbBlue;
      }
      samples.Add(line.data(), line.size());
    }
    image.entries = Entries(width, y1 - y0, "/DeviceRGB", 8);
  }
  image.samples = samples.Finish();
  return image;
}

}  // namespace

std::vector<pdf::Image> DibImages(const dib::Format& format, const BYTE* bits, LONG x0, LONG y0, LONG x1, LONG y1) {
  const LONG width = x1 - x0;
  std::vector<pdf::Image> images;
  if (format.Indexed() && format.bitCount == 8) {
    pdf::FlateStream samples;
    pdf::Image image;
    if (TwoGreyImage(format, bits, x0, y0, x1, y1, samples, image)) {
      image.samples = samples.Finish();
      images.push_back(std::move(image));
      return images;
    }
  }
  GreyRows rows(format, bits, x0, width);
  Levels levels = UsedLevels(rows, y0, y1, width);
  if (!levels.colour) {
    images.push_back(GreyImage(rows, y0, y1, width, levels.used));
    return images;
  }
  // Greys under colours: the greys where they are, paper elsewhere (no
  // image when paper is the only grey), then the colours over them.
  const bool greys = std::find(levels.used.begin(), levels.used.end(), true) != levels.used.end();
  const bool ink = std::find(levels.used.begin(), levels.used.begin() + kPaper, true) != levels.used.begin() + kPaper;
  if (ink) {
    levels.used[kPaper] = true;
    images.push_back(GreyImage(rows, y0, y1, width, levels.used));
  }
  pdf::Image colors = ColorImage(format, bits, x0, y0, x1, y1);
  if (greys) colors.mask = GreyMask(rows, y0, y1, width);
  images.push_back(std::move(colors));
  return images;
}

}  // namespace platform::gdi_pdf
