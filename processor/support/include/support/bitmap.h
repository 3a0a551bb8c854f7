// A packed device-independent copy of a bitmap in the program's own memory:
// the 40-byte information header, the colour table and the pixel rows,
// bottom-up as Windows stores them. Palette images also record their darkest
// and brightest colour-table entries.
#pragma once
#include "platform/gdi_bitmap.h"

// Where a DIB section's pixel rows are read from: a copy of them in the
// object's own block, or the section itself, which the caller then keeps as
// long as the object lives (a page printed at once spares its copy). A
// top-down section is copied all the same, turned bottom-up.
enum class SectionPixels { kCopied, kInPlace };

class CBitmap {
 public:
  explicit CBitmap(win::HBITMAP bitmap, SectionPixels sectionPixels = SectionPixels::kCopied);  // Create + Attach
  virtual ~CBitmap();
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  // Both replace the block held; after a failure (a CRuntimeError) none is held.
  virtual void DDBToDIB(win::HBITMAP bitmap, win::HPALETTE palette);
  virtual void CopyDIBSection(win::HBITMAP bitmap);
  void Attach(win::HBITMAP bitmap);
  void Clear();

  const win::BITMAPINFO* GetInfo() const { return reinterpret_cast<const win::BITMAPINFO*>(m_dib); }
  const win::BITMAPINFOHEADER* GetHeader() const { return reinterpret_cast<const win::BITMAPINFOHEADER*>(m_dib); }
  win::BYTE* GetBits() const { return m_bits; }
  int GetBlackIndex() const { return m_blackIndex; }
  int GetWhiteIndex() const { return m_whiteIndex; }

  // A colour's brightness, the mean of its three components (0 to 255).
  static double Brightness(const win::RGBQUAD& color);
  // Index of the first brightest (white) or darkest (black) entry; -1 for a
  // null table or, for white, a table with nothing brighter than black.
  static int GetWhiteIndex(const win::RGBQUAD* colors, int count);
  static int GetBlackIndex(const win::RGBQUAD* colors, int count);
  // A copy of a DIB section's colour table (at most 8 bits per pixel, not bit
  // fields), allocated with new[]; null with count 0 otherwise.
  static win::RGBQUAD* GetDIBColorTable(win::HBITMAP bitmap, int& count);
  // A logical palette from the bitmap's colour table, or null.
  static win::HPALETTE CreatePaletteFromColorTable(win::HBITMAP bitmap);

 private:
  void DropBlock();  // frees the block; the palette and indices stay

  win::BYTE* m_dib = nullptr;
  win::BYTE* m_bits = nullptr;
  win::HPALETTE m_palette = nullptr;
  SectionPixels m_sectionPixels;
  int m_blackIndex = -1;
  int m_whiteIndex = -1;
};
