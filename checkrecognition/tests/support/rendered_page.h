// Pages rendered by Ghostscript into BMP files and loaded as bitmaps.
#pragma once
#include <string>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "synthetic_check.h"

namespace checktest {

// Writes the pages as PostScript into folder and renders them at dpi with
// the given device ("bmpgray", "bmp16m"); returns the BMP files, one per page.
std::vector<std::string> RenderPages(const std::vector<Page>& pages, int dpi, const std::string& device,
                                     const std::string& folder);

// A loaded BMP file as a DIB section, deleted with the object.
class LoadedBitmap {
 public:
  explicit LoadedBitmap(const std::string& path);
  ~LoadedBitmap();
  LoadedBitmap(const LoadedBitmap&) = delete;
  LoadedBitmap& operator=(const LoadedBitmap&) = delete;
  win::HBITMAP Get() const { return bitmap_; }

  // The box of the dark pixels inside the window (pixels, inclusive), as
  // Ghostscript drew them; left > right when there are none.
  PixelRect InkWithin(const PixelRect& window) const;

 private:
  win::HBITMAP bitmap_;
};

}  // namespace checktest
