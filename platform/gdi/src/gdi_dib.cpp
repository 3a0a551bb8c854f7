/*
 * Checks DIB headers and turns them into a Format giving size, direction, depth, masks, colour
 * table and row stride, throwing DibError with a message for anything unsupported. DecodeRow reads
 * a span of any supported depth into RGBQUAD pixels, and RowEncoder writes such pixels back,
 * choosing the nearest palette entry for indexed targets. RowConverter chains the two through a
 * scratch row to move one row between formats, or copies bytes directly when no re-encoding is
 * done. HeaderOf and DefaultColors build a plain header and a standard palette for a given Format
 * or depth.
 */
#include "gdi_dib.h"

#include <bit>
#include <cstring>
#include <string>

namespace platform::dib {

using namespace win;

namespace {

// These are the masks used when a 16- or 32-bit DIB is BI_RGB and carries none: 5 bits per channel
// for 16 bits and 8 bits for 32.
constexpr DWORD kDefault16[3] = {0x7C00, 0x03E0, 0x001F};
constexpr DWORD kDefault32[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};

// Each mask must be non-empty, fit in the pixel and be a single run of bits, and no two may
// overlap. Shifting to bit 0 and adding one tests the run: 0x03E0 becomes 0x1F and 0x1F & 0x20 is
// 0, while 0x0500 becomes 0x5 and 0x5 & 0x6 is not 0. Each mask is compared only with earlier
// ones, which covers every pair once.
void CheckMasks(const DWORD masks[3], WORD bitCount) {
  const DWORD limit = bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  static const char* const names[3] = {"red", "green", "blue"};
  for (int i = 0; i < 3; ++i) {
    DWORD m = masks[i];
    if (m == 0) throw DibError(std::string("the ") + names[i] + " bit mask is empty");
    if ((m & ~limit) != 0)
      throw DibError(std::string("the ") + names[i] + " bit mask lies outside the " + std::to_string(bitCount) +
                     "-bit pixel");
    DWORD run = m >> std::countr_zero(m);
    if ((run & (run + 1)) != 0) throw DibError(std::string("the ") + names[i] + " bit mask is not one run of bits");
    for (int j = 0; j < i; ++j)
      if ((masks[j] & m) != 0) throw DibError("the bit masks overlap");
  }
}

// A masked channel scaled to 8 bits.
struct Channel {
  // shift is the position of the lowest mask bit, bits the mask width and max the largest raw
  // channel value.
  explicit Channel(DWORD mask)
      : mask(mask), shift(std::countr_zero(mask)), bits(std::popcount(mask)), max((1u << bits) - 1) {}
  BYTE Decode(DWORD pixel) const {
    DWORD v = (pixel & mask) >> shift;
    // A channel of 8 bits or more keeps its top 8 bits. A narrower one is scaled with rounding: a
    // 5-bit 16 gives (16 * 255 + 15) / 31 = 132.
    if (bits >= 8) return static_cast<BYTE>(v >> (bits - 8));
    return static_cast<BYTE>((v * 255 + max / 2) / max);
  }
  DWORD Encode(BYTE v8) const {
    // This reverses Decode. 132 in a 5-bit channel gives (132 * 31 + 127) / 255 = 16, so narrow
    // values survive a round trip. Channels wider than 8 bits get zero low bits.
    DWORD v = bits >= 8 ? static_cast<DWORD>(v8) << (bits - 8) : (static_cast<DWORD>(v8) * max + 127) / 255;
    return (v << shift) & mask;
  }
  DWORD mask;
  int shift;
  int bits;
  DWORD max;
};

}  // namespace

// An indexed DIB with biClrUsed of 0 has a full table, so 8 bits gives 256 entries. Otherwise
// biClrUsed is taken as it stands, including an optional table on a deeper DIB.
DWORD ColorTableEntries(const BITMAPINFOHEADER& header) {
  if (header.biBitCount <= 8 && header.biClrUsed == 0) return 1u << header.biBitCount;
  return header.biClrUsed;
}

// A negative height marks a top-down image. 0x80000000 is refused because its negation overflows.
// Masks are required for BI_BITFIELDS and filled with defaults for BI_RGB at 16 and 32 bits, so
// later code can always read them for those depths.
Format DescribeDib(const BITMAPINFOHEADER& header, const DWORD* bitfields) {
  if (header.biSize < sizeof(BITMAPINFOHEADER))
    throw DibError("the bitmap header is " + std::to_string(header.biSize) + " bytes, less than 40");
  if (header.biPlanes != 1) throw DibError("the bitmap has " + std::to_string(header.biPlanes) + " planes, not 1");
  if (header.biWidth <= 0) throw DibError("the bitmap width " + std::to_string(header.biWidth) + " is not positive");
  if (header.biHeight == 0 || header.biHeight == static_cast<LONG>(0x80000000))
    throw DibError("the bitmap height " + std::to_string(header.biHeight) + " is invalid");
  Format f;
  f.width = header.biWidth;
  f.topDown = header.biHeight < 0;
  f.height = f.topDown ? -header.biHeight : header.biHeight;
  f.bitCount = header.biBitCount;
  f.compression = header.biCompression;
  switch (f.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: throw DibError(std::to_string(f.bitCount) + " bits per pixel are not supported");
  }
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4)
    throw DibError("run-length compressed bitmaps are not supported");
  if (f.compression != BI_RGB && f.compression != BI_BITFIELDS)
    throw DibError("compression " + std::to_string(f.compression) + " is not supported");
  if (f.compression == BI_BITFIELDS) {
    if (f.bitCount != 16 && f.bitCount != 32)
      throw DibError("bit masks need 16 or 32 bits per pixel, not " + std::to_string(f.bitCount));
    if (bitfields == nullptr) throw DibError("the bit masks are missing");
    std::memcpy(f.masks, bitfields, sizeof(f.masks));
    CheckMasks(f.masks, f.bitCount);
  } else if (f.bitCount == 16) {
    std::memcpy(f.masks, kDefault16, sizeof(f.masks));
  } else if (f.bitCount == 32) {
    std::memcpy(f.masks, kDefault32, sizeof(f.masks));
  }
  if (f.bitCount <= 8 && header.biClrUsed > (1u << f.bitCount))
    throw DibError("the colour table claims " + std::to_string(header.biClrUsed) + " entries for " +
                   std::to_string(f.bitCount) + " bits per pixel");
  if (f.bitCount > 8 && header.biClrUsed > 256)
    throw DibError("the colour table claims " + std::to_string(header.biClrUsed) + " entries");
  const unsigned long long rowBytes = DibRowBytes(f.width, f.bitCount);
  // The first test keeps width times depth plus 31 bits within 32 bits. The second caps the whole
  // image at kMaxImageBytes.
  if (static_cast<unsigned long long>(f.width) * f.bitCount > 0xFFFFFFFFull - 31 ||
      rowBytes * static_cast<unsigned long long>(f.height) > kMaxImageBytes)
    throw DibError("the bitmap of " + std::to_string(f.width) + " x " + std::to_string(f.height) + " pixels at " +
                   std::to_string(f.bitCount) + " bits is too large");
  f.stride = static_cast<DWORD>(rowBytes);
  return f;
}

Format DescribeInfo(const BITMAPINFO* info) {
  if (info == nullptr) throw DibError("no bitmap information");
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const BYTE* base = reinterpret_cast<const BYTE*>(info);
  DWORD masks[3];
  const DWORD* fields = nullptr;
  if (h.biCompression == BI_BITFIELDS) {
    // A V4/V5 header holds the masks itself; a plain header is followed by them.
    std::memcpy(masks, base + sizeof(BITMAPINFOHEADER), sizeof(masks));
    fields = masks;
  }
  Format f = DescribeDib(h, fields);
  if (f.Indexed()) {
    f.colors.resize(ColorTableEntries(h));
    std::memcpy(f.colors.data(), base + h.biSize, f.colors.size() * sizeof(RGBQUAD));
  }
  return f;
}

// Only a 40-byte header is built, with no masks. biClrUsed records the actual table size so a
// reader does not assume a full table.
BITMAPINFOHEADER HeaderOf(const Format& f) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = f.width;
  h.biHeight = f.topDown ? -f.height : f.height;
  h.biPlanes = 1;
  h.biBitCount = f.bitCount;
  h.biCompression = f.compression;
  h.biSizeImage = static_cast<DWORD>(f.ImageBytes());
  h.biClrUsed = f.Indexed() ? static_cast<DWORD>(f.colors.size()) : 0;
  return h;
}

// 1 bit gives black and white and 4 bits the 16 colours below. 8 bits gives a 6 x 6 x 6 cube in
// steps of 51 followed by 40 greys, 256 entries in all, where grey 20 is 20 * 255 / 39 = 130.
// Other depths get an empty table. RGBQUAD is ordered blue, green, red, reserved, hence the
// swapped arguments.
std::vector<RGBQUAD> DefaultColors(WORD bitCount) {
  std::vector<RGBQUAD> colors;
  auto add = [&](int r, int g, int b) {
    colors.push_back(RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0});
  };
  if (bitCount == 1) {
    add(0, 0, 0);
    add(255, 255, 255);
  } else if (bitCount == 4) {
    static const int vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                   {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                   {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (const auto& c : vga) add(c[0], c[1], c[2]);
  } else if (bitCount == 8) {
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) add(r * 51, g * 51, b * 51);
    for (int i = 0; i < 40; ++i) add(i * 255 / 39, i * 255 / 39, i * 255 / 39);
  }
  return colors;
}

// x0 is the first pixel read and out receives count pixels. An index past the colour table decodes
// as black.
void DecodeRow(const Format& f, const BYTE* row, LONG x0, LONG count, RGBQUAD* out) {
  const RGBQUAD black{0, 0, 0, 0};
  auto color = [&](unsigned index) { return index < f.colors.size() ? f.colors[index] : black; };
  switch (f.bitCount) {
    case 1:
      for (LONG i = 0; i < count; ++i) {
        LONG x = x0 + i;
        // The most significant bit is the leftmost pixel, so x = 10 reads byte 1, bit 5.
        out[i] = color((row[x >> 3] >> (7 - (x & 7))) & 1);
      }
      break;
    case 4:
      for (LONG i = 0; i < count; ++i) {
        LONG x = x0 + i;
        // An even x reads the high nibble and an odd x the low one.
        out[i] = color((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
      }
      break;
    case 8: {
      // A full table: every byte is an index, no bounds test per pixel.
      RGBQUAD table[256];
      for (unsigned i = 0; i < 256; ++i) table[i] = color(i);
      for (LONG i = 0; i < count; ++i) out[i] = table[row[x0 + i]];
      break;
    }
    case 24:
      for (LONG i = 0; i < count; ++i) {
        const BYTE* p = row + 3 * static_cast<std::size_t>(x0 + i);
        // The stored byte order blue, green, red matches RGBQUAD, so the bytes are taken as they
        // stand.
        out[i] = RGBQUAD{p[0], p[1], p[2], 0};
      }
      break;
    case 16:
    case 32: {
      const Channel r(f.masks[0]), g(f.masks[1]), b(f.masks[2]);
      for (LONG i = 0; i < count; ++i) {
        DWORD px;
        if (f.bitCount == 16) {
          const BYTE* p = row + 2 * static_cast<std::size_t>(x0 + i);
          // 16-bit pixels are little-endian and are assembled byte by byte.
          px = p[0] | (p[1] << 8);
        } else {
          std::memcpy(&px, row + 4 * static_cast<std::size_t>(x0 + i), 4);
        }
        out[i] = RGBQUAD{b.Decode(px), g.Decode(px), r.Decode(px), 0};
      }
      break;
    }
  }
}

// Finds the palette entry with the smallest squared RGB distance. Ties keep the lowest index, and
// an exact match ends the search. Results are cached by 24-bit colour, and the cache is emptied
// once it passes 65536 entries to bound its size. An empty table gives 0.
BYTE RowEncoder::NearestIndex(const RGBQUAD& c) {
  const DWORD key = c.rgbRed << 16 | c.rgbGreen << 8 | c.rgbBlue;
  if (auto it = nearest_.find(key); it != nearest_.end()) return it->second;
  if (nearest_.size() > 65536) nearest_.clear();
  int best = 0;
  long bestDistance = -1;
  for (std::size_t i = 0; i < format_.colors.size(); ++i) {
    const RGBQUAD& t = format_.colors[i];
    long dr = t.rgbRed - c.rgbRed, dg = t.rgbGreen - c.rgbGreen, db = t.rgbBlue - c.rgbBlue;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  nearest_.emplace(key, static_cast<BYTE>(best));
  return static_cast<BYTE>(best);
}

void RowEncoder::Encode(const RGBQUAD* in, LONG x0, LONG count, BYTE* row) {
  switch (format_.bitCount) {
    case 1:
      for (LONG i = 0; i < count; ++i) {
        LONG x = x0 + i;
        BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        // Only the low bit of the index is written, and the neighbouring bits of the byte are
        // kept.
        if (NearestIndex(in[i]) & 1)
          row[x >> 3] |= bit;
        else
          row[x >> 3] &= static_cast<BYTE>(~bit);
      }
      break;
    case 4:
      for (LONG i = 0; i < count; ++i) {
        LONG x = x0 + i;
        BYTE index = NearestIndex(in[i]) & 0x0F;
        BYTE& b = row[x >> 1];
        // The nibble for this x is replaced and the other nibble is kept, so a span can start or
        // end mid-byte.
        b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | index) : static_cast<BYTE>((b & 0x0F) | (index << 4));
      }
      break;
    case 8:
      for (LONG i = 0; i < count; ++i) row[x0 + i] = NearestIndex(in[i]);
      break;
    case 24:
      for (LONG i = 0; i < count; ++i) {
        BYTE* p = row + 3 * static_cast<std::size_t>(x0 + i);
        p[0] = in[i].rgbBlue;
        p[1] = in[i].rgbGreen;
        p[2] = in[i].rgbRed;
      }
      break;
    case 16:
    case 32: {
      const Channel r(format_.masks[0]), g(format_.masks[1]), b(format_.masks[2]);
      for (LONG i = 0; i < count; ++i) {
        DWORD px = r.Encode(in[i].rgbRed) | g.Encode(in[i].rgbGreen) | b.Encode(in[i].rgbBlue);
        if (format_.bitCount == 16) {
          BYTE* p = row + 2 * static_cast<std::size_t>(x0 + i);
          p[0] = static_cast<BYTE>(px);
          p[1] = static_cast<BYTE>(px >> 8);
        } else {
          std::memcpy(row + 4 * static_cast<std::size_t>(x0 + i), &px, 4);
        }
      }
      break;
    }
  }
}

// Indexed formats match only with byte-identical tables, all 24-bit formats match, and 16- and
// 32-bit formats match on masks. Compression is not compared, so BI_RGB and BI_BITFIELDS with the
// default masks count as the same.
bool SameEncoding(const Format& a, const Format& b) {
  if (a.bitCount != b.bitCount) return false;
  if (a.bitCount <= 8)
    return a.colors.size() == b.colors.size() &&
           std::memcmp(a.colors.data(), b.colors.data(), a.colors.size() * sizeof(RGBQUAD)) == 0;
  if (a.bitCount == 24) return true;
  return std::memcmp(a.masks, b.masks, sizeof(a.masks)) == 0;
}

void RowConverter::Convert(const BYTE* fromRow, BYTE* toRow) {
  // Only the narrower width is converted, and destination pixels beyond it are left as they were.
  const LONG width = std::min(from_.width, to_.width);
  if (same_) {
    // The copy is capped at the destination stride so a wider source row cannot overrun the target
    // row.
    std::memcpy(toRow, fromRow, std::min(DibRowBytes(width, from_.bitCount), to_.stride));
    return;
  }
  scratch_.resize(static_cast<std::size_t>(width));
  DecodeRow(from_, fromRow, 0, width, scratch_.data());
  encoder_.Encode(scratch_.data(), 0, width, toRow);
}

}  // namespace platform::dib
