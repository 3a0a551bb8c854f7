// The pixel format of a DIB and conversion of its rows to and from 32-bit
// BGRX (RGBQUAD order, which is also cairo's RGB24 on little-endian).
// One place checks every DIB header: CreateDIBSection, StretchDIBits,
// GetDIBits/SetDIBits and the BMP reader all use DescribeDib.
#pragma once
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/gdi_bitmap.h"

namespace platform::dib {

class DibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Pixel buffers above this size are refused (rows × row bytes must fit an int).
constexpr unsigned long long kMaxImageBytes = 0x7FFFFFFF;

struct Format {
  win::LONG width = 0;
  win::LONG height = 0;  // always positive
  bool topDown = false;
  win::WORD bitCount = 0;
  win::DWORD compression = win::BI_RGB;
  win::DWORD masks[3] = {};  // red, green, blue for 16 and 32 bits
  std::vector<win::RGBQUAD> colors;  // for up to 8 bits per pixel
  win::DWORD stride = 0;

  std::size_t ImageBytes() const { return static_cast<std::size_t>(stride) * static_cast<std::size_t>(height); }
  // Memory row of the image row y counted from the top.
  win::LONG MemoryRow(win::LONG y) const { return topDown ? y : height - 1 - y; }
  // The pixels of the image row y counted from the top.
  const win::BYTE* ImageRow(const win::BYTE* bits, win::LONG y) const {
    return bits + static_cast<std::size_t>(MemoryRow(y)) * stride;
  }
  bool Indexed() const { return bitCount <= 8; }
};

// Colour-table entries a header calls for: for up to 8 bits biClrUsed, or
// 2^bits when it is 0; above 8 bits biClrUsed (an optional table).
win::DWORD ColorTableEntries(const win::BITMAPINFOHEADER& header);

// Checks a header and, for BI_BITFIELDS, its masks (null: none given); the
// format without colour table. DibError says what is wrong.
Format DescribeDib(const win::BITMAPINFOHEADER& header, const win::DWORD* bitfields);

// The format a BITMAPINFO in memory describes: masks after a 40-byte header
// or inside a V4/V5 header, colours after the header.
Format DescribeInfo(const win::BITMAPINFO* info);

// The header that describes a format (biSizeImage filled in).
win::BITMAPINFOHEADER HeaderOf(const Format& format);

// Colours of a device-dependent bitmap of up to 8 bits: black and white,
// the 16 VGA colours, or a 6 × 6 × 6 cube with a grey ramp.
std::vector<win::RGBQUAD> DefaultColors(win::WORD bitCount);

// Reads pixels [x0, x0 + count) of one memory row as BGRX.
void DecodeRow(const Format& format, const win::BYTE* row, win::LONG x0, win::LONG count, win::RGBQUAD* out);

// Writes BGRX pixels into one memory row from x0; indexed formats take the
// nearest colour of the table.
class RowEncoder {
 public:
  explicit RowEncoder(const Format& format) : format_(format) {}
  void Encode(const win::RGBQUAD* in, win::LONG x0, win::LONG count, win::BYTE* row);

 private:
  win::BYTE NearestIndex(const win::RGBQUAD& color);
  const Format& format_;
  std::unordered_map<win::DWORD, win::BYTE> nearest_;
};

// Same pixel encoding (depth, masks, colours): rows can be copied as bytes.
bool SameEncoding(const Format& a, const Format& b);

// Converts one memory row between formats of the same width.
class RowConverter {
 public:
  RowConverter(const Format& from, const Format& to) : from_(from), to_(to), encoder_(to), same_(SameEncoding(from, to)) {}
  void Convert(const win::BYTE* fromRow, win::BYTE* toRow);

 private:
  const Format& from_;
  const Format& to_;
  RowEncoder encoder_;
  bool same_;
  std::vector<win::RGBQUAD> scratch_;
};

}  // namespace platform::dib
