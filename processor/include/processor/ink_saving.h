// The step that saves ink: removes a share of a page bitmap's printed pixels
// in place by a repeating keep-mask, spares the MICR line of checks, and
// measures the page's ink before and after.
#pragma once
#include <cstdint>
#include <memory>

#include "micr/micr_line_regions.h"
#include "platform/gdi_types.h"

class CAppConfig;

// Mean coverage of each ink times 10000, before ("original") and after
// ("actual") thinning, in this order.
struct PageInkRecord {
  int32_t OriginalCyan = 0, ActualCyan = 0;
  int32_t OriginalMagenta = 0, ActualMagenta = 0;
  int32_t OriginalYellow = 0, ActualYellow = 0;
  int32_t OriginalBlack = 0, ActualBlack = 0;
  bool operator==(const PageInkRecord&) const = default;
};

// The savings level (0..14 for 5 %..75 %) of a savings percentage; below 0
// means no saving.
int SavingsLevel(int32_t savingsPercentage);

// Thins the bitmap (a DIB section) in place. Returns the page's ink record
// when advanced statistics are on and the page has a colour table of one
// byte per pixel; otherwise null. Throws CRuntimeError "Invalid Bitmap." or
// "Unsupported Bitmap." for a bitmap it cannot handle.
std::unique_ptr<PageInkRecord> ProcessPageBitmap(win::HBITMAP bitmap, const CAppConfig& configuration,
                                                 int resolution, bool checkDocument);

// The same on given check-line regions, without asking the check-recognition
// library (the printing tool and tests use it).
std::unique_ptr<PageInkRecord> ThinPageBitmap(win::HBITMAP bitmap, int32_t savingsPercentage, bool statistics,
                                              bool enhancedMicrLine, const micr::MicrLineRegion* regions,
                                              int regionCount);

void RgbToCmyk(int red, int green, int blue, double& cyan, double& magenta, double& yellow, double& black);
