// Fonts and text: LOGFONTA, fonts by face name and height (fontconfig finds
// the face: "Times New Roman" gives Liberation Serif, "Arial" Liberation Sans,
// "Courier New" Liberation Mono), escapement, text output and extents, text
// colour, background mode and alignment.
#pragma once
#include <string>

#include "platform/gdi_types.h"

namespace win {

constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  LONG lfHeight;       // < 0: character height; > 0: cell height; 0: a default size
  LONG lfWidth;        // not used: glyphs keep their own proportions
  LONG lfEscapement;   // tenths of a degree, counter-clockwise
  LONG lfOrientation;  // follows lfEscapement (GM_COMPATIBLE)
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60);
using LOGFONT = LOGFONTA;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;

HFONT CreateFontIndirectA(const LOGFONTA* font);
inline HFONT CreateFontIndirect(const LOGFONTA* font) { return CreateFontIndirectA(font); }

// Stock objects: the fonts only.
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int which);

// The string drawn with the DC's font, text colour and background mode,
// placed by the text alignment (default TA_LEFT | TA_TOP: (x, y) is the top
// left of the character cell, turned with the font's escapement).
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
inline BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length) { return TextOutA(dc, x, y, text, length); }
// Width (advance) and cell height of the string in the DC's font, unturned.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size);
inline BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, LPSIZE size) {
  return GetTextExtentPoint32A(dc, text, length, size);
}

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
// Returns the previous alignment, or GDI_ERROR as UINT.
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

}  // namespace win

namespace platform {

// The family fontconfig gives for a face name ("Times New Roman" gives
// "Liberation Serif" where the Liberation fonts are installed).
std::string ResolvedFontFamily(const char* faceName);

}  // namespace platform
