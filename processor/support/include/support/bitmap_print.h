// Prints the DIB of a CBitmap on a printer device context under one of five
// scale modes, in one transfer or band by band.
#pragma once
#include <cstdint>

#include "platform/gdi_types.h"
#include "support/bitmap.h"

enum BitmapScaleMode : int32_t {
  BP_SCALE_HORZ = 0,
  BP_SCALE_VERT = 1,
  BP_SCALE_PAGE = 2,
  BP_SCALE_CUSTOM = 3,
  BP_SCALE_NONE = 4,
};

class CBitmapPrint : public CBitmap {
 public:
  explicit CBitmapPrint(win::HBITMAP bitmap, SectionPixels sectionPixels = SectionPixels::kCopied);

  void SetSourceRect(const win::RECT& source) { m_SPrint = source; }
  void SetTargetRect(const win::RECT& target) { m_RPrint = target; }
  void SetBitmapResolution(int32_t dpi) { m_resolution = dpi; }
  // A document the caller has started already: Print then neither starts nor ends one.
  void SetOpenDocumentId(int32_t id) { m_openDocumentId = id; }
  int32_t Print(win::HDC dc, const char* documentName, int32_t scaleMode);
  // Prints into the caller's target rectangle as it is (no ComputeScale), on
  // a page the caller has started.
  void Draw(win::HDC dc);

  virtual void ComputeScale(win::HDC dc, int32_t scaleMode);
  virtual bool IntersectBand(win::RECT& band, win::RECT& source) const;
  virtual void PrintBands(win::HDC dc, win::DWORD rasterOperation, bool bandingAllowed);

  const win::RECT& GetSourceRect() const { return m_SPrint; }
  const win::RECT& GetTargetRect() const { return m_RPrint; }

 protected:
  win::RECT m_SPrint{0, 0, 0, 0};
  win::RECT m_RPrint{0, 0, 0, 0};
  int32_t m_resolution = 300;
  int32_t m_openDocumentId = 0;
};
