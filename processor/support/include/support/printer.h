// One printer's device context, device mode and device metrics, and the
// nearest standard paper size of a page size.
#pragma once
#include <cstdint>

#include "platform/devmode.h"
#include "platform/gdi_types.h"

// The eight device capabilities that banded printing needs.
class CDeviceMetrics {
 public:
  explicit CDeviceMetrics(win::HDC dc = nullptr);
  void Clear();
  void Read(win::HDC dc);
  void Dump(const char* caption) const;

  int32_t PrintableWidth = 0;   // HORZRES
  int32_t PrintableHeight = 0;  // VERTRES
  int32_t PageWidth = 0;        // PHYSICALWIDTH
  int32_t PageHeight = 0;       // PHYSICALHEIGHT
  int32_t LeftMargin = 0;       // PHYSICALOFFSETX
  int32_t TopMargin = 0;        // PHYSICALOFFSETY
  int32_t ResolutionX = 0;      // LOGPIXELSX
  int32_t ResolutionY = 0;      // LOGPIXELSY
};

class CPrinter {
 public:
  explicit CPrinter(const char* name);
  virtual ~CPrinter();
  CPrinter(const CPrinter&) = delete;
  CPrinter& operator=(const CPrinter&) = delete;

  win::HDC CreateDC(const win::DEVMODEA* devMode) const;
  const char* GetPortName();
  // New buffers (delete[] as BYTE) or null.
  win::DEVMODEA* GetDevMode() const;
  win::DEVMODEA* ModifyDevMode(int16_t orientation, int16_t paperSize, int16_t paperLength, int16_t paperWidth,
                               int16_t printQuality, int16_t copies) const;
  win::DEVMODEA* GetCachedDevMode();
  bool SetDevMode(int16_t orientation, int16_t paperSize, int16_t paperLength, int16_t paperWidth,
                  int16_t printQuality, int16_t copies);
  // Turns the following pages of the open document (a reset of the context
  // between pages); paper and quality stay.
  bool SetPageOrientation(int16_t orientation);
  bool GetDevModeFields(int16_t* orientation, int16_t* paperSize, int16_t* paperLength, int16_t* paperWidth,
                        int16_t* printQuality, int16_t* copies) const;
  bool SupportsStretchDIB() const;
  void Dump();

  const char* GetName() const { return m_name; }
  win::HDC GetDC() const { return m_dc; }
  // Why the device context could not be made (0 when it was).
  win::DWORD GetDCError() const { return m_dcError; }
  const CDeviceMetrics& GetMetrics() const { return *m_metrics; }

 private:
  char m_name[260] = "";
  char m_portName[260] = "";
  win::HDC m_dc = nullptr;
  win::DWORD m_dcError = 0;
  win::DEVMODEA* m_devMode = nullptr;
  CDeviceMetrics* m_metrics = nullptr;
};

// DEVMODE buffers handed out by CPrinter are BYTE arrays of the driver's size.
void FreeDevMode(win::DEVMODEA* devMode);

// The paper code (1 Letter, 9 A4, 13 B5, 5 Legal) nearest to a page size in
// tenths of a millimetre.
int FindNearestPaperSize(int width, int length);
// A length in pixels at `dpi` in tenths of a millimetre (pixels × 254 / dpi,
// taken in 64 bits and capped at INT_MAX for very wide pages).
int TenthsOfMillimetre(long long pixels, int dpi);
