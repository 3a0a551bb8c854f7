#include "gdi_pdf_image.h"

#include <array>
#include <string>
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

// A text page has two colours: ink and paper. Such a page goes out in one
// pass, packed to one bit a pixel while its colours are checked, exactly as
// the general packing below would put it (entries in index order). False as
// soon as a third colour shows; nothing is then added to `samples`.
bool TwoColorImage(const dib::Format& format, const BYTE* bits, LONG x0, LONG y0, LONG x1, LONG y1,
                   pdf::FlateStream& samples, pdf::Image& image) {
  const LONG width = x1 - x0, height = y1 - y0;
  const std::size_t packedBytes = (static_cast<std::size_t>(width) + 7) / 8 * static_cast<std::size_t>(height);
  // Packed straight into the stream's samples; taken back on a third colour.
  TwoColors used;
  if (!PackTwoColors(format, bits, x0, y0, x1, y1, samples.Extend(packedBytes), used))
    return Refuse(samples, packedBytes);
  std::vector<RGBQUAD> colors;
  for (int k = 0; k < used.count; ++k) colors.push_back(TableColor(format, used.entries[k]));
  image.entries = Entries(width, height, IndexedColorSpace(colors, 1), 1);
  return true;
}

// 8-bit indices that use at most 16 entries go as an image of only those
// entries, at the fewest bits that hold them: a text page has two colours and
// needs one bit a pixel. Same colours at the same places, a fraction of the
// samples to compress. False when the pixels use more entries.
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
  const LONG perByte = 8 / depth;
  std::vector<BYTE> line((static_cast<std::size_t>(width) * depth + 7) / 8);
  for (LONG y = y0; y < y1; ++y) {
    const BYTE* row = format.ImageRow(bits, y) + x0;
    LONG i = 0;
    for (std::size_t out = 0; out < line.size(); ++out) {
      unsigned packed = 0;
      for (LONG k = 0; k < perByte; ++k, ++i) packed = (packed << depth) | (i < width ? position[row[i]] : 0u);
      line[out] = static_cast<BYTE>(packed);
    }
    samples.Add(line.data(), line.size());
  }
  image.entries = Entries(width, y1 - y0, IndexedColorSpace(colors, depth), depth);
  return true;
}

}  // namespace

pdf::Image DibImage(const dib::Format& format, const BYTE* bits, LONG x0, LONG y0, LONG x1, LONG y1) {
  const LONG width = x1 - x0;
  pdf::FlateStream samples;
  pdf::Image image;
  if (format.Indexed() && format.bitCount == 8 &&
      (TwoColorImage(format, bits, x0, y0, x1, y1, samples, image) ||
       FewColorImage(format, bits, x0, y0, x1, y1, samples, image))) {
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

}  // namespace platform::gdi_pdf
