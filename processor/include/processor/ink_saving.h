// The step that saves ink: removes a share of a page bitmap's printed pixels
// in place by a repeating keep-mask, spares the MICR line of checks, and
// measures the page's ink before and after.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "micr/micr_line_regions.h"
#include "platform/gdi_bitmap.h"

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

// The thinning of one page bitmap (a DIB section), a band of memory rows at a
// time: a page read from Ghostscript is thinned while its rows are fresh in
// the processor's cache. Every band thinned once, in any order, removes the
// same pixels and gives the same record as the whole page thinned at once.
class PageThinning {
 public:
  // The thinning of `bitmap` at the savings level of `savingsPercentage`, on
  // the given check-line regions; null when the level saves nothing. Throws
  // CRuntimeError "Invalid Bitmap." or "Unsupported Bitmap." (and logs it)
  // for a bitmap it cannot handle.
  static std::unique_ptr<PageThinning> Prepare(win::HBITMAP bitmap, int32_t savingsPercentage, bool statistics,
                                               bool enhancedMicrLine, const micr::MicrLineRegion* regions,
                                               int regionCount);
  // Whether Prepare can handle the bitmap, asked without logging anything.
  static bool Supports(win::HBITMAP bitmap);
  ~PageThinning();
  PageThinning(const PageThinning&) = delete;
  PageThinning& operator=(const PageThinning&) = delete;

  // Thins the memory rows [first, end) (the bitmap's own row order).
  void ThinRows(win::LONG first, win::LONG end);
  win::LONG Height() const { return m_height; }
  // The page's ink record once every row is thinned: with statistics asked
  // for and a colour table of one byte per pixel; otherwise null.
  std::unique_ptr<PageInkRecord> Record() const;

 private:
  PageThinning(win::HBITMAP bitmap, const win::DIBSECTION& section, int level, bool statistics,
               bool enhancedMicrLine, const micr::MicrLineRegion* regions, int regionCount);
  void ThinSpan(win::BYTE* row, int maskRow, win::LONG first, win::LONG last);
  void KeepSpan(win::BYTE* row, win::LONG first, win::LONG last);

  win::LONG m_width, m_height;
  bool m_topDown;
  int m_bytesPerPixel;
  win::DWORD m_rowLength;
  win::BYTE* m_pixels;
  bool m_enhancedMicrLine;
  std::vector<micr::MicrLineRegion> m_regions;
  int m_simd;
  std::unique_ptr<win::RGBQUAD[]> m_colors;
  int m_colorCount = 0;
  bool m_statistics = false;
  win::BYTE m_removedByte = 0, m_darkByte = 0;
  int m_darkThreshold = 0;
  bool m_darkenByColour = false;
  std::array<win::BYTE, 256> m_darkened{};
  std::array<std::vector<win::BYTE>, 4> m_remove;
  std::array<std::vector<uint32_t>, 4> m_removedBefore;
  std::vector<uint64_t> m_counts;
};

// The whole page at once, on given check-line regions, without asking the
// check-recognition library (the printing tool and tests use it).
std::unique_ptr<PageInkRecord> ThinPageBitmap(win::HBITMAP bitmap, int32_t savingsPercentage, bool statistics,
                                              bool enhancedMicrLine, const micr::MicrLineRegion* regions,
                                              int regionCount);

void RgbToCmyk(int red, int green, int blue, double& cyan, double& magenta, double& yellow, double& black);
