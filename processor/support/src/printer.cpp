#include "support/printer.h"

#include <algorithm>
#include <climits>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/gdi_dc.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "support/support_log.h"

using namespace win;

namespace {

struct PaperEntry {
  int code, width, length;
};
const PaperEntry kPapers[] = {{1, 2159, 2794}, {9, 2100, 2970}, {13, 1820, 2570}, {5, 2159, 3556}};

// Opens the printer, runs `use` with the handle, closes it again.
template <class Use>
auto WithPrinter(const char* name, Use use) -> decltype(use(HANDLE{})) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(name), &printer, nullptr)) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    return decltype(use(HANDLE{})){};
  }
  auto result = use(printer);
  ClosePrinter(printer);
  return result;
}

DEVMODEA* NewDevMode(HANDLE printer, const char* name) {
  LONG size = DocumentPropertiesA(nullptr, printer, const_cast<LPSTR>(name), nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEA))) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    return nullptr;
  }
  auto* devMode = reinterpret_cast<DEVMODEA*>(new BYTE[size]());
  if (DocumentPropertiesA(nullptr, printer, const_cast<LPSTR>(name), devMode, nullptr, DM_OUT_BUFFER) != IDOK) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    FreeDevMode(devMode);
    return nullptr;
  }
  return devMode;
}

}  // namespace

void FreeDevMode(DEVMODEA* devMode) { delete[] reinterpret_cast<BYTE*>(devMode); }

CDeviceMetrics::CDeviceMetrics(HDC dc) {
  if (dc != nullptr) Read(dc);
}

void CDeviceMetrics::Clear() { *this = CDeviceMetrics(); }

void CDeviceMetrics::Read(HDC dc) {
  PrintableWidth = GetDeviceCaps(dc, HORZRES);
  PrintableHeight = GetDeviceCaps(dc, VERTRES);
  PageWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
  PageHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
  LeftMargin = GetDeviceCaps(dc, PHYSICALOFFSETX);
  TopMargin = GetDeviceCaps(dc, PHYSICALOFFSETY);
  ResolutionX = GetDeviceCaps(dc, LOGPIXELSX);
  ResolutionY = GetDeviceCaps(dc, LOGPIXELSY);
}

void CDeviceMetrics::Dump(const char* caption) const {
  WriteLog("[%s Device Capabilities]\r\n", caption);
  WriteLog("  - Page Width : %d\r\n", PageWidth);
  WriteLog("  - Page Height : %d\r\n", PageHeight);
  WriteLog("  - Horizontal Resolution : %d\r\n", ResolutionX);
  WriteLog("  - Vertical Resolution : %d\r\n", ResolutionY);
  WriteLog("  - Printable Width : %d\r\n", PrintableWidth);
  WriteLog("  - Printable Height : %d\r\n", PrintableHeight);
  WriteLog("  - Left Margin : %d\r\n", LeftMargin);
  WriteLog("  - Top Margin : %d\r\n", TopMargin);
  WriteLog("\r\n");
}

CPrinter::CPrinter(const char* name) {
  std::snprintf(m_name, sizeof m_name, "%s", name ? name : "");
  m_dc = CreateDC(nullptr);
  if (m_dc == nullptr) m_dcError = GetLastError();
  m_metrics = new CDeviceMetrics(m_dc);
}

CPrinter::~CPrinter() {
  if (m_dc) DeleteDC(m_dc);
  FreeDevMode(m_devMode);
  delete m_metrics;
}

HDC CPrinter::CreateDC(const DEVMODEA* devMode) const { return CreateDCA(nullptr, m_name, nullptr, devMode); }

const char* CPrinter::GetPortName() {
  m_portName[0] = '\0';
  WithPrinter(m_name, [&](HANDLE printer) {
    DWORD needed = 0;
    GetPrinterA(printer, 5, nullptr, 0, &needed);
    if (needed == 0) {
      LogLastError(SUPPORT_SOURCE, __LINE__, 2);
      return false;
    }
    auto buffer = std::make_unique<BYTE[]>(needed);
    if (!GetPrinterA(printer, 5, buffer.get(), needed, &needed)) {
      LogLastError(SUPPORT_SOURCE, __LINE__, 2);
      return false;
    }
    auto* info = reinterpret_cast<PRINTER_INFO_5A*>(buffer.get());
    std::snprintf(m_portName, sizeof m_portName, "%s", info->pPortName ? info->pPortName : "");
    return true;
  });
  return m_portName;
}

DEVMODEA* CPrinter::GetDevMode() const {
  return WithPrinter(m_name, [&](HANDLE printer) { return NewDevMode(printer, m_name); });
}

DEVMODEA* CPrinter::ModifyDevMode(int16_t orientation, int16_t paperSize, int16_t paperLength, int16_t paperWidth,
                                  int16_t printQuality, int16_t copies) const {
  return WithPrinter(m_name, [&](HANDLE printer) -> DEVMODEA* {
    DEVMODEA* devMode = NewDevMode(printer, m_name);
    if (devMode == nullptr) return nullptr;
    const DWORD known = devMode->dmFields;
    if (orientation > 0 && (known & DM_ORIENTATION)) devMode->dmOrientation = orientation;
    if (paperSize > 0 && (known & DM_PAPERSIZE)) devMode->dmPaperSize = paperSize;
    if (paperLength > 0 && (known & DM_PAPERLENGTH)) devMode->dmPaperLength = paperLength;
    if (paperWidth > 0 && (known & DM_PAPERWIDTH)) devMode->dmPaperWidth = paperWidth;
    if (printQuality != 0 && (known & DM_PRINTQUALITY)) devMode->dmPrintQuality = printQuality;
    if (copies > 0 && (known & DM_COPIES)) devMode->dmCopies = copies;
    if (DocumentPropertiesA(nullptr, printer, const_cast<LPSTR>(m_name), devMode, devMode,
                            DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK) {
      LogLastError(SUPPORT_SOURCE, __LINE__, 2);
      FreeDevMode(devMode);
      return nullptr;
    }
    return devMode;
  });
}

DEVMODEA* CPrinter::GetCachedDevMode() {
  if (m_devMode == nullptr) m_devMode = GetDevMode();
  return m_devMode;
}

bool CPrinter::SetDevMode(int16_t orientation, int16_t paperSize, int16_t paperLength, int16_t paperWidth,
                          int16_t printQuality, int16_t copies) {
  DEVMODEA* devMode = ModifyDevMode(orientation, paperSize, paperLength, paperWidth, printQuality, copies);
  if (devMode == nullptr) return false;
  FreeDevMode(m_devMode);
  m_devMode = devMode;
  if (m_dc) DeleteDC(m_dc);
  m_dc = CreateDC(m_devMode);
  m_metrics->Clear();
  if (m_dc) m_metrics->Read(m_dc);
  return true;
}

bool CPrinter::SetPageOrientation(int16_t orientation) {
  if (m_dc == nullptr || m_devMode == nullptr || !(m_devMode->dmFields & DM_ORIENTATION)) return false;
  if (m_devMode->dmOrientation == orientation) return true;
  const int16_t before = m_devMode->dmOrientation;
  m_devMode->dmOrientation = orientation;
  if (ResetDCA(m_dc, m_devMode) == nullptr) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    m_devMode->dmOrientation = before;
    return false;
  }
  m_metrics->Clear();
  m_metrics->Read(m_dc);
  return true;
}

bool CPrinter::GetDevModeFields(int16_t* orientation, int16_t* paperSize, int16_t* paperLength, int16_t* paperWidth,
                                int16_t* printQuality, int16_t* copies) const {
  if (m_devMode == nullptr) return false;
  if (orientation) *orientation = m_devMode->dmOrientation;
  if (paperSize) *paperSize = m_devMode->dmPaperSize;
  if (paperLength) *paperLength = m_devMode->dmPaperLength;
  if (paperWidth) *paperWidth = m_devMode->dmPaperWidth;
  if (printQuality) *printQuality = m_devMode->dmPrintQuality;
  if (copies) *copies = m_devMode->dmCopies;
  return true;
}

bool CPrinter::SupportsStretchDIB() const {
  return m_dc != nullptr && (GetDeviceCaps(m_dc, RASTERCAPS) & RC_STRETCHDIB) != 0;
}

void CPrinter::Dump() {
  WriteLog("[%s Printer Info]\r\n", m_name);
  WriteLog("  - Printer Name : %s\r\n", m_name);
  WriteLog("  - Port Name : %s\r\n", GetPortName());
  WriteLog("  - StretchDIB: %s\r\n", SupportsStretchDIB() ? "Yes" : "No");
  WriteLog("\r\n");
  WriteLog("[%s Device Mode Info]\r\n", m_name);
  if (DEVMODEA* devMode = GetDevMode()) {
    const int dpi = m_dc ? GetDeviceCaps(m_dc, LOGPIXELSX) : 0;
    WriteLog("  - Device Name : %s\r\n", reinterpret_cast<const char*>(devMode->dmDeviceName));
    WriteLog("  - Driver Version : %d\r\n", devMode->dmDriverVersion);
    WriteLog("  - dmOrientation : %d\r\n", devMode->dmOrientation);
    WriteLog("  - dmPaperSize : %d\r\n", devMode->dmPaperSize);
    WriteLog("  - dmPaperWidth : %d (0.1 mm) ~ %d (points)\r\n", devMode->dmPaperWidth,
             dpi * devMode->dmPaperWidth / 254);
    WriteLog("  - dmPaperLength : %d (0.1 mm) ~ %d (points)\r\n", devMode->dmPaperLength,
             dpi * devMode->dmPaperLength / 254);
    WriteLog("  - dmPrintQuality : %d\r\n", devMode->dmPrintQuality);
    WriteLog("  - dmCopies : %d\r\n", devMode->dmCopies);
    WriteLog("  - dmCollate : %d\r\n", devMode->dmCollate);
    WriteLog("\r\n");
    FreeDevMode(devMode);
  }
  m_metrics->Dump(m_name);
}

int TenthsOfMillimetre(long long pixels, int dpi) {
  if (dpi <= 0) return 0;
  const long long tenths = pixels * 254 / dpi;
  return static_cast<int>(std::clamp<long long>(tenths, 0, INT_MAX));
}

int FindNearestPaperSize(int width, int length) {
  int best = kPapers[0].code;
  long long bestDistance = -1;
  for (const auto& paper : kPapers) {
    long long dw = paper.width - width, dl = paper.length - length;
    long long distance = dw * dw + dl * dl;
    if (distance == 0) return paper.code;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = paper.code;
    }
  }
  return best;
}
