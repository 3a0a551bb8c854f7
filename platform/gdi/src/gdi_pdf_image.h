// A DIB's pixels as a PDF image, with nothing lost and as little work as the
// format allows: indexed formats keep their indices under an /Indexed colour
// space of their colour table, others become 8-bit DeviceRGB.
#pragma once
#include "gdi_dib.h"
#include "pdf_document.h"

namespace platform::gdi_pdf {

// The pixels [x0, x1) × [y0, y1) of `bits` (image rows counted from the top).
pdf::Image DibImage(const dib::Format& format, const win::BYTE* bits, win::LONG x0, win::LONG y0, win::LONG x1,
                    win::LONG y1);

}  // namespace platform::gdi_pdf
