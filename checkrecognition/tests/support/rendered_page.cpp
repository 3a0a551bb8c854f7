/*
 * Turns pages into BMP files by writing them as PostScript and running Ghostscript on that file,
 * then loads such files as DIB sections and finds where their dark pixels lie. RenderPages does
 * not list the folder: it builds the names from the same pattern it hands to Ghostscript,
 * numbering pages from 01. InkWithin reads the pixel bits the bitmap object reports and handles
 * both top-down and bottom-up row order.
 */
#include "rendered_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/gdi_bmp.h"

namespace checktest {

std::vector<std::string> RenderPages(const std::vector<Page>& pages, int dpi, const std::string& device,
                                     const std::string& folder) {
  const std::string ps = folder + "/pages.ps";
  std::ofstream(ps) << PostScript(pages);
  const std::string pattern = folder + "/page-" + device + "-" + std::to_string(dpi) + "-%02d.bmp";
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device + " -r" + std::to_string(dpi) +
                              " '-sOutputFile=" + pattern + "' '" + ps + "'";
  // Any non-zero status from the shell, including a missing gs, throws with the whole command in
  // the message.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("Ghostscript failed: " + command);
  std::vector<std::string> files;
  for (std::size_t i = 1; i <= pages.size(); ++i) {
    char name[16];
    // "%02zu" matches the "%02d" of the output pattern, so page 3 is looked for as "...-03.bmp".
    std::snprintf(name, sizeof name, "%02zu", i);
    files.push_back(folder + "/page-" + device + "-" + std::to_string(dpi) + "-" + name + ".bmp");
  }
  return files;
}

LoadedBitmap::LoadedBitmap(const std::string& path) : bitmap_(platform::LoadBmpFile(path)) {}

LoadedBitmap::~LoadedBitmap() { win::DeleteObject(bitmap_); }

PixelRect LoadedBitmap::InkWithin(const PixelRect& window) const {
  win::DIBSECTION ds{};
  if (win::GetObject(bitmap_, sizeof ds, &ds) != int(sizeof ds)) throw std::runtime_error("not a DIB section");
  const int width = ds.dsBm.bmWidth, height = std::abs(ds.dsBm.bmHeight), bytes = ds.dsBm.bmBitsPixel / 8;
  const auto stride = std::ptrdiff_t(win::DibRowBytes(width, ds.dsBm.bmBitsPixel));
  const auto* bits = static_cast<const std::uint8_t*>(ds.dsBm.bmBits);
  // Starts inverted, each bound beyond the opposite edge of the window, so the first dark pixel
  // sets all four bounds and a window without ink returns left > right.
  PixelRect ink{window.right + 1, window.bottom + 1, window.left - 1, window.top - 1};
  // The window is clamped to the bitmap, so parts of it outside the image are never read.
  for (int y = std::max(window.top, 0); y <= std::min(window.bottom, height - 1); ++y) {
    // A negative biHeight means rows are stored top-down; otherwise memory row 0 is the bottom
    // line, so y = 0 reads row height - 1.
    const int row = ds.dsBmih.biHeight < 0 ? y : height - 1 - y;
    for (int x = std::max(window.left, 0); x <= std::min(window.right, width - 1); ++x) {
      // Both gs devices give grey levels or colours whose first byte is dark for ink.
      if (bits[row * stride + std::ptrdiff_t(x) * bytes] < 128) {
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
      }
    }
  }
  return ink;
}

}  // namespace checktest
