// The BMP file format: the one reader and writer of the whole system. The
// reader is bounded: it refuses a truncated or lying file (sizes, offsets,
// colour counts, bit masks, overflowing width × height) with a BmpError that
// says why, and never reads outside the bytes it is given.
#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gdi_bitmap.h"

namespace platform {

class BmpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where everything of a BMP file lies. Supported: info headers of 40, 52, 56,
// 108 and 124 bytes; 1, 4, 8, 16, 24 and 32 bits per pixel; BI_RGB, and
// BI_BITFIELDS for 16 and 32 bits.
struct BmpLayout {
  win::DWORD fileSize = 0;     // bfSize: the whole file
  win::DWORD pixelOffset = 0;  // bfOffBits
  win::DWORD infoSize = 0;     // biSize as stored
  win::BITMAPINFOHEADER header{};  // the first 40 bytes of the info header, biSizeImage filled in
  win::DWORD masks[3] = {};        // red, green, blue masks in effect for 16 and 32 bits
  win::DWORD colorOffset = 0;      // first colour-table entry
  win::DWORD colorCount = 0;       // entries in the colour table
  win::DWORD rowBytes = 0;
  win::DWORD imageBytes = 0;  // rowBytes × rows
  win::LONG Width() const { return header.biWidth; }
  win::LONG Height() const { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }
  bool TopDown() const { return header.biHeight < 0; }
};

// Enough bytes for ParseBmpHeader in every case.
constexpr std::size_t kBmpHeaderBytes = 14 + 124 + 12;

// Reads the headers from the first `available` bytes of a BMP stream and
// checks that they are consistent (the file size covers the pixels).
// nullopt: more bytes are needed (at most kBmpHeaderBytes); BmpError: these
// bytes can never begin a BMP file that is supported.
std::optional<BmpLayout> ParseBmpHeader(const void* data, std::size_t available);

// A whole BMP file in memory: headers, colour table and pixels must lie
// inside the `size` bytes (and inside bfSize).
BmpLayout ParseBmp(const void* data, std::size_t size);

// A BMP file of a DIB: the header (biHeight's sign kept), the masks for
// BI_BITFIELDS, `colorCount` colours and the rows as they lie in `bits`.
std::vector<win::BYTE> EncodeBmp(const win::BITMAPINFOHEADER& header, const win::DWORD* masks,
                                 const win::RGBQUAD* colors, win::DWORD colorCount, const void* bits);

// A DIB section made from a BMP file in memory or on disk; BmpError on a bad
// file (std::runtime_error when the file cannot be read).
win::HBITMAP CreateDIBSectionFromBmp(const void* data, std::size_t size);
win::HBITMAP LoadBmpFile(const std::string& path);
// A DIB section for the BMP file whose first `size` bytes are given (its
// headers and colour table at least); its pixel rows are left for the caller
// to fill, unzeroed, so that a bitmap arriving in a stream goes straight into
// it. BmpError when the bytes end before the colour table does.
win::HBITMAP CreateDIBSectionForBmp(const void* head, std::size_t size, void** bits);

// Writes any bitmap (a device-dependent one as a DIB of its depth) as a BMP
// file; throws std::runtime_error on failure.
std::vector<win::BYTE> EncodeBitmap(win::HBITMAP bitmap);
void SaveBmpFile(win::HBITMAP bitmap, const std::string& path);

}  // namespace platform
