// Device contexts: the screen, memory DCs over bitmaps and printer DCs; device
// capabilities, print documents, escapes and bitmap transfers. Coordinates
// are device pixels (MM_TEXT); on a printer DC (0, 0) is the top-left corner
// of the printable area, as on Windows.
#pragma once
#include "platform/devmode.h"
#include "platform/gdi_bitmap.h"

namespace win {

// The screen's DC (a 96-dpi true-colour display); window null only.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// A memory DC with a 1 × 1 monochrome bitmap selected.
HDC CreateCompatibleDC(HDC dc);
// A DC for a printer of the spooler: driver "WINSPOOL" or null, device the
// printer's name, output null. devMode null takes the printer's defaults;
// otherwise the fields it names in dmFields are merged over them. Changing
// this DC's settings never changes the printer's stored defaults.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* devMode);
// A printer DC takes new settings between pages (fields merged as above).
HDC ResetDCA(HDC dc, const DEVMODEA* devMode);
BOOL DeleteDC(HDC dc);

// Selects a bitmap (memory DCs), font or palette; returns the one it replaces,
// null on failure (HGDI_ERROR for a bitmap that cannot be selected).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// GetDeviceCaps indexes.
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMMARKERS = 20;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int PDEVICESIZE = 26;
constexpr int CURVECAPS = 28;
constexpr int LINECAPS = 30;
constexpr int POLYGONALCAPS = 32;
constexpr int TEXTCAPS = 34;
constexpr int CLIPCAPS = 36;
constexpr int RASTERCAPS = 38;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
constexpr int SHADEBLENDCAPS = 45;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int SCALINGFACTORX = 114;
constexpr int SCALINGFACTORY = 115;
constexpr int VREFRESH = 116;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;
constexpr int BLTALIGNMENT = 119;

constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BANDING = 0x0002;
constexpr int RC_SCALING = 0x0004;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_GDI20_OUTPUT = 0x0010;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_FLOODFILL = 0x1000;
constexpr int RC_STRETCHDIB = 0x2000;

int GetDeviceCaps(HDC dc, int index);

// Print documents on a printer DC.
struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;    // a file that receives the document instead of the printer
  LPCSTR lpszDatatype;
  DWORD fwType;
};
constexpr int SP_ERROR = -1;
// The document's job id (> 0), or SP_ERROR.
int StartDocA(HDC dc, const DOCINFOA* info);
inline int StartDoc(HDC dc, const DOCINFOA* info) { return StartDocA(dc, info); }
int StartPage(HDC dc);
int EndPage(HDC dc);
// Finishes the document: the PDF goes to the printer as a job (or to the
// output file); > 0 on success.
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

// Escapes.
constexpr int NEXTBAND = 3;
constexpr int QUERYESCSUPPORT = 8;
constexpr int GETPHYSPAGESIZE = 12;
constexpr int GETPRINTINGOFFSET = 13;
// QUERYESCSUPPORT (input: the escape as int) answers > 0 for the escapes the
// device supports; GETPHYSPAGESIZE and GETPRINTINGOFFSET write a POINT;
// NEXTBAND writes the next band RECT of the page and an empty RECT after the
// last one (devices that band only).
int Escape(HDC dc, int escape, int inputSize, LPCSTR input, LPVOID output);

// Stretching modes: every mode samples the nearest source pixel.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

constexpr DWORD SRCCOPY = 0x00CC0020;

// Copies a source rectangle of a DIB (xSrc, ySrc from the DIB's origin: the
// lower-left corner of a bottom-up DIB, the upper-left of a top-down one)
// into a destination rectangle, stretching by nearest-pixel sampling; a
// negative width or height mirrors. Only SRCCOPY. Returns the source lines
// copied, or 0 (GDI_ERROR for a bad DIB).
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// From the bitmap selected into a memory DC.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int xDest, int yDest, int destWidth, int destHeight, HDC source, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop);

}  // namespace win
