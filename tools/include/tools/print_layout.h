// Where PelnorPrint puts things on the page, in device pixels of the
// printable area.
#pragma once
#include <cstdint>

#include "platform/gdi_types.h"
#include "support/printer.h"

// The sample page's bands from top to bottom and the savings level of each.
constexpr int kSampleBandCount = 6;
constexpr int32_t kSampleSavingsLevels[kSampleBandCount] = {0, 15, 35, 50, 65, 75};
// "Sample.bmp" is drawn for this resolution.
constexpr int32_t kSampleResolution = 300;

// Band k of the sample page: the full printable width and the k-th sixth of
// the printable height; the bands meet without gaps and the last one ends at
// the printable height.
win::RECT SampleBandRect(int32_t printableWidth, int32_t printableHeight, int band);

// The target of a bitmap of width × height pixels at `resolution` dpi: its
// natural size on the printer, centred. Fitted (noScale false), each
// direction that does not fit is squeezed to the printable size on its own;
// with noScale the size stays and a picture larger than the printable area
// starts at its top left corner.
win::RECT BitmapTargetRect(const CDeviceMetrics& metrics, int32_t width, int32_t height, int32_t resolution,
                           bool noScale);
