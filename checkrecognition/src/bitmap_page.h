// A page view over a bitmap handle: the pixels of a DIB section of 8, 24 or
// 32 bits per pixel are read where they lie; any other bitmap is read as
// 32-bit rows first.
#pragma once
#include <cstdint>
#include <vector>

#include "page_view.h"
#include "platform/gdi_bitmap.h"

namespace mirle {

class BitmapPage {
 public:
  // False when the handle is no bitmap that can be read.
  bool Wrap(win::HBITMAP bitmap);
  const PageView& View() const { return view_; }

 private:
  bool ReadColorTable(win::HBITMAP bitmap, const win::BITMAPINFOHEADER& header);
  bool CopyAs32Bits(win::HBITMAP bitmap);

  PageView view_;
  std::vector<std::uint8_t> copy_;
};

}  // namespace mirle
