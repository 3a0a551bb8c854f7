// A DIB's pixels as PDF images, with nothing lost and as little work as the
// format allows. Greys go as DeviceGray, so that a colour printer prints them
// with black ink alone, as it prints a grey original; colours keep their
// colour table (/Indexed) or go as 8-bit DeviceRGB. Rows with both go as their
// colours (their greys as paper), then a stencil of each grey over them; rows
// of greys alone beside them go apart, as greys.
#pragma once
#include <string>
#include <vector>

#include "gdi_dib.h"
#include "pdf_document.h"

namespace platform::gdi_pdf {

// An image of the rows [y0, y1) of an area, and the colour it paints in when
// it is a stencil (/ImageMask): content operators that set it, else empty.
struct PaintedImage {
  pdf::Image image;
  std::string fill;
  win::LONG y0 = 0, y1 = 0;
};

// The images of the pixels [x0, x1) × [y0, y1) of `bits` (image rows counted
// from the top), in painting order.
std::vector<PaintedImage> DibImages(const dib::Format& format, const win::BYTE* bits, win::LONG x0, win::LONG y0,
                                    win::LONG x1, win::LONG y1);

}  // namespace platform::gdi_pdf
