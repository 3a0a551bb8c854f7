#include "gdi_pdf_image.h"

#include <array>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

const BYTE* Row(const dib::Format& format, const BYTE* bits, LONG y) {
  return bits + static_cast<std::size_t>(format.MemoryRow(y)) * format.stride;
}

// A byte with its bits in the opposite order: a compare mask holds the first
// pixel in its lowest bit, a PDF sample row in the highest.
constexpr std::array<BYTE, 256> kReversed = [] {
  std::array<BYTE, 256> table{};
  for (int i = 0; i < 256; ++i)
    for (int bit = 0; bit < 8; ++bit)
      if (i & (1 << bit)) table[i] |= static_cast<BYTE>(0x80 >> bit);
  return table;
}();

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
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  // Packed straight into the stream's samples; taken back on a third colour.
  const std::size_t packedBytes = rowBytes * static_cast<std::size_t>(height);
  BYTE* const packed = samples.Extend(packedBytes);
  const BYTE first = Row(format, bits, y0)[x0];
  int second = -1;  // a bit is 1 where a pixel has this colour
  for (LONG y = y0; y < y1; ++y) {
    const BYTE* row = Row(format, bits, y) + x0;
    BYTE* out = packed + static_cast<std::size_t>(y - y0) * rowBytes;
    LONG i = 0;
#if defined(__SSE2__)
    const __m128i isFirst = _mm_set1_epi8(static_cast<char>(first));
    __m128i isSecond = _mm_set1_epi8(static_cast<char>(second < 0 ? first : second));
    for (; i + 16 <= width; i += 16) {
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
      const __m128i a = _mm_cmpeq_epi8(pixels, isFirst);
      __m128i b = _mm_cmpeq_epi8(pixels, isSecond);
      if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0xFFFF) {
        if (second >= 0) return Refuse(samples, packedBytes);
        second = row[i + __builtin_ctz(~static_cast<unsigned>(_mm_movemask_epi8(a)) & 0xFFFFu)];
        isSecond = _mm_set1_epi8(static_cast<char>(second));
        b = _mm_cmpeq_epi8(pixels, isSecond);
        if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0xFFFF) return Refuse(samples, packedBytes);
      }
      if (second < 0) continue;  // all the first colour: zero bits
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(b));
      out[i / 8] = kReversed[mask & 0xFF];
      out[i / 8 + 1] = kReversed[mask >> 8];
    }
#endif
    for (; i < width; ++i) {
      const BYTE pixel = row[i];
      if (pixel == first) continue;
      if (second < 0) second = pixel;
      if (pixel != second) return Refuse(samples, packedBytes);
      out[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
    }
  }
  std::vector<BYTE> used{first};
  if (second >= 0) used.push_back(static_cast<BYTE>(second));
  if (second >= 0 && second < first) {
    // The lower entry comes first in the table: the bits mark the first colour.
    std::swap(used[0], used[1]);
    const BYTE lastByte = static_cast<BYTE>(0xFF << (rowBytes * 8 - static_cast<std::size_t>(width)));
    for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
      BYTE* out = packed + r * rowBytes;
      for (std::size_t k = 0; k < rowBytes; ++k) out[k] = static_cast<BYTE>(~out[k]);
      out[rowBytes - 1] &= lastByte;
    }
  }
  std::vector<RGBQUAD> colors;
  for (BYTE index : used) colors.push_back(index < format.colors.size() ? format.colors[index] : RGBQUAD{0, 0, 0, 0});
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
    const BYTE* row = Row(format, bits, y) + x0;
    for (LONG i = 0; i < width; ++i) used[row[i]] = true;
  }
  std::array<BYTE, 256> position{};
  std::vector<RGBQUAD> colors;
  for (std::size_t index = 0; index < used.size(); ++index) {
    if (!used[index]) continue;
    if (colors.size() == 16) return false;
    position[index] = static_cast<BYTE>(colors.size());
    colors.push_back(index < format.colors.size() ? format.colors[index] : RGBQUAD{0, 0, 0, 0});
  }
  const int depth = colors.size() <= 2 ? 1 : colors.size() <= 4 ? 2 : 4;
  const LONG perByte = 8 / depth;
  std::vector<BYTE> line((static_cast<std::size_t>(width) * depth + 7) / 8);
  for (LONG y = y0; y < y1; ++y) {
    const BYTE* row = Row(format, bits, y) + x0;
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
      for (LONG y = y0; y < y1; ++y) samples.Add(Row(format, bits, y) + offset, bytes);
      image.entries = Entries(width, y1 - y0, IndexedColorSpace(format.colors, depth), depth);
    } else {
      // A start inside a byte: one index per byte.
      std::vector<BYTE> line(static_cast<std::size_t>(width));
      const unsigned mask = (1u << depth) - 1;
      for (LONG y = y0; y < y1; ++y) {
        const BYTE* row = Row(format, bits, y);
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
      dib::DecodeRow(format, Row(format, bits, y), x0, width, quads.data());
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
