// A font described by height and face name; callers may change the public
// record (escapement, orientation) before making the handle.
#pragma once
#include "platform/gdi_text.h"

class CFont {
 public:
  CFont(win::LONG height, const char* faceName);
  virtual ~CFont() = default;
  // A new font handle from the record; the caller selects and deletes it.
  win::HFONT CreateHandle() const;

  win::LOGFONTA m_LogFont{};
};
