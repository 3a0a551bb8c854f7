#include "support/bitmap_print.h"

#include <algorithm>

#include "platform/gdi_dc.h"
#include "support/printer.h"
#include "support/runtime_error.h"
#include "support/support_log.h"
#include "support/sys_utils.h"

using namespace win;

namespace {

constexpr LONG kMaxStripRows = 75;

[[noreturn]] void FailToPrint(const char* logText, const char* message, int line) {
  WriteLog(logText, SUPPORT_SOURCE, line);
  throw CRuntimeError(message);
}

LONG Truncate(double value) { return static_cast<LONG>(value); }

const char* ScaleName(int32_t mode) {
  switch (mode) {
    case BP_SCALE_HORZ: return "Scale: BP_SCALE_HORZ\r\n";
    case BP_SCALE_VERT: return "Scale: BP_SCALE_VERT\r\n";
    case BP_SCALE_PAGE: return "Scale: BP_SCALE_PAGE\r\n";
    case BP_SCALE_CUSTOM: return "Scale: BP_SCALE_CUSTOM\r\n";
    case BP_SCALE_NONE: return "Scale: BP_SCALE_NONE\r\n";
    default: return nullptr;
  }
}

}  // namespace

CBitmapPrint::CBitmapPrint(HBITMAP bitmap, SectionPixels sectionPixels) : CBitmap(bitmap, sectionPixels) {}

int32_t CBitmapPrint::Print(HDC dc, const char* documentName, int32_t scaleMode) {
  if (GetInfo() == nullptr) FailToPrint("No bitmap data. File %s, Line %d.\r\n", "No bitmap data.", __LINE__);
  if (dc == nullptr) FailToPrint("Invalid printer DC. File %s, Line %d.\r\n", "Invalid printer DC.", __LINE__);
  int32_t startedId = 0;
  if (m_openDocumentId == 0) {
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = documentName;
    startedId = StartDocA(dc, &info);
  }
  if (m_openDocumentId > 0 || startedId > 0) {
    if (StartPage(dc) > 0) {
      try {
        ComputeScale(dc, scaleMode);
        PrintBands(dc, SRCCOPY, true);
      } catch (...) {
        WriteLog("Internal Print Engine Error. File %s, Line %d.\r\n", SUPPORT_SOURCE, __LINE__);
      }
      EndPage(dc);
    }
  }
  if (startedId > 0) {
    try {
      EndDoc(dc);
    } catch (...) {
      LogMessage(2, "EndDoc() caused an exception!\r\n");
      throw;
    }
  }
  return m_openDocumentId != 0 ? m_openDocumentId : startedId;
}

void CBitmapPrint::Draw(HDC dc) { PrintBands(dc, SRCCOPY, true); }

void CBitmapPrint::ComputeScale(HDC dc, int32_t scaleMode) {
  const BITMAPINFOHEADER* dib = GetHeader();
  const bool debug = GetLogThreshold() == 0;
  if (debug) {
    WriteLog("m_pDIB (before): %d %d\r\n", dib->biWidth, dib->biHeight);
    WriteLog("m_SPrint (before): %d %d %d %d\r\n", m_SPrint.left, m_SPrint.top, m_SPrint.right, m_SPrint.bottom);
    WriteLog("m_RPrint (before): %d %d %d %d\r\n", m_RPrint.left, m_RPrint.top, m_RPrint.right, m_RPrint.bottom);
    if (const char* name = ScaleName(scaleMode)) WriteLog("%s", name);
  }
  m_SPrint.right = std::min<LONG>(m_SPrint.right, dib->biWidth);
  m_SPrint.bottom = std::min<LONG>(m_SPrint.bottom, dib->biHeight);

  CDeviceMetrics metrics(dc);
  m_RPrint = {metrics.LeftMargin, metrics.TopMargin, metrics.LeftMargin + metrics.PrintableWidth,
              metrics.TopMargin + metrics.PrintableHeight};
  const double sx = double(metrics.ResolutionX) / m_resolution;
  const double sy = double(metrics.ResolutionY) / m_resolution;
  const LONG ox = Truncate(m_SPrint.left * sx - metrics.LeftMargin);
  const LONG oy = Truncate(m_SPrint.top * sy - metrics.TopMargin);
  const LONG sourceWidth = m_SPrint.right - m_SPrint.left;
  const LONG sourceHeight = m_SPrint.bottom - m_SPrint.top;
  switch (scaleMode) {
    case BP_SCALE_HORZ:
      m_RPrint = {0, oy, metrics.PrintableWidth, Truncate(oy + sourceHeight * sy)};
      break;
    case BP_SCALE_VERT:
      m_RPrint = {ox, 0, Truncate(ox + sourceWidth * sx), metrics.PrintableHeight};
      break;
    case BP_SCALE_PAGE:
      m_RPrint = {0, 0, metrics.PrintableWidth, metrics.PrintableHeight};
      break;
    case BP_SCALE_NONE:
      m_RPrint = {ox, oy, Truncate(ox + sourceWidth * sx), Truncate(oy + sourceHeight * sy)};
      break;
    default:  // BP_SCALE_CUSTOM and unknown modes keep the printable area
      break;
  }
  if (debug) {
    WriteLog("m_SPrint (after): %d %d %d %d\r\n", m_SPrint.left, m_SPrint.top, m_SPrint.right, m_SPrint.bottom);
    WriteLog("m_RPrint: %d %d %d %d\r\n", m_RPrint.left, m_RPrint.top, m_RPrint.right, m_RPrint.bottom);
  }
}

bool CBitmapPrint::IntersectBand(RECT& band, RECT& source) const {
  RECT clipped{};
  BOOL meets = IntersectRect(&clipped, &band, &m_RPrint);
  band = clipped;
  if (!meets) return false;
  const LONG targetWidth = m_RPrint.right - m_RPrint.left, targetHeight = m_RPrint.bottom - m_RPrint.top;
  const LONG sourceWidth = m_SPrint.right - m_SPrint.left, sourceHeight = m_SPrint.bottom - m_SPrint.top;
  if (targetWidth == 0 || targetHeight == 0 || sourceWidth == 0 || sourceHeight == 0)
    FailToPrint("Arithmetic operation exception. File %s, Line %d.\r\n", "Arithmetic operation exception.", __LINE__);
  const double kx = double(targetWidth) / sourceWidth;
  const double ky = double(targetHeight) / sourceHeight;
  source.left = Truncate(m_SPrint.left + (band.left - m_RPrint.left) / kx);
  source.right = Truncate(source.left + (band.right - band.left) / kx);
  source.bottom = Truncate(m_SPrint.bottom - (band.top - m_RPrint.top) / ky);
  source.top = Truncate(source.bottom - (band.bottom - band.top) / ky);
  return true;
}

void CBitmapPrint::PrintBands(HDC dc, DWORD rasterOperation, bool bandingAllowed) {
  if (IsRectEmpty(&m_RPrint))
    FailToPrint("Invalid target print area. File %s, Line %d.\r\n", "Invalid target print area.", __LINE__);
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)
    FailToPrint("Unsupported printer. File %s, Line %d.\r\n", "Unsupported printer.", __LINE__);
  if (GetInfo() == nullptr) FailToPrint("No bitmap data. File %s, Line %d.\r\n", "No bitmap data.", __LINE__);
  const BITMAPINFOHEADER* dib = GetHeader();
  int escape = NEXTBAND;
  const bool banding = bandingAllowed && GetWinNTVersion() == 0 &&
                       Escape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), nullptr) > 0;
  if (!banding) {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, m_RPrint.left, m_RPrint.top, m_RPrint.right - m_RPrint.left, m_RPrint.bottom - m_RPrint.top,
                  m_SPrint.left, dib->biHeight - m_SPrint.bottom, m_SPrint.right - m_SPrint.left,
                  m_SPrint.bottom - m_SPrint.top, GetBits(), GetInfo(), DIB_RGB_COLORS, rasterOperation);
    return;
  }
  const bool debug = GetLogThreshold() == 0;
  int stripNumber = 0;
  for (;;) {
    RECT band{};
    if (Escape(dc, NEXTBAND, 0, nullptr, &band) <= 0 || IsRectEmpty(&band)) break;
    const LONG bandHeight = band.bottom - band.top;
    const LONG stripHeight = bandHeight <= kMaxStripRows ? bandHeight : kMaxStripRows;
    const LONG strips = static_cast<LONG>(double(bandHeight) / stripHeight + 1);
    for (LONG k = 0; k < strips; ++k) {
      RECT strip{m_RPrint.left, m_RPrint.top + band.top + k * stripHeight, m_RPrint.right,
                 m_RPrint.top + band.top + (k + 1) * stripHeight};
      RECT source{};
      if (!IntersectBand(strip, source)) continue;
      ++stripNumber;
      if (debug) {
        WriteLog("_RBand Nr. %d: (%d, %d, %d, %d)\r\n", stripNumber, strip.left, strip.top, strip.right, strip.bottom);
        WriteLog("_RImage Nr. %d: (%d, %d, %d, %d)\r\n", stripNumber, source.left, source.top, source.right,
                 source.bottom);
      }
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top, source.left,
                    source.top, source.right - source.left, source.bottom - source.top, GetBits(), GetInfo(),
                    DIB_RGB_COLORS, rasterOperation);
    }
  }
}
