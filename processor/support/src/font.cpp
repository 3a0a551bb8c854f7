#include "support/font.h"

#include <cstdio>

using namespace win;

CFont::CFont(LONG height, const char* faceName) {
  m_LogFont.lfHeight = height;
  m_LogFont.lfWeight = 400;
  m_LogFont.lfCharSet = ANSI_CHARSET;
  m_LogFont.lfOutPrecision = OUT_TT_PRECIS;
  std::snprintf(m_LogFont.lfFaceName, sizeof m_LogFont.lfFaceName, "%s", faceName ? faceName : "");
}

HFONT CFont::CreateHandle() const { return CreateFontIndirectA(&m_LogFont); }
