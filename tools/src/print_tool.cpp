#include "print_tool.h"

#include <cstdarg>

#include "platform/gdi_dc.h"
#include "platform/msgbox.h"
#include "support/heap_string.h"

using namespace win;

void ShowPrintError(const char* format, ...) {
  CHeapString text;
  va_list args;
  va_start(args, format);
  text.FormatV(format, args);
  va_end(args);
  MessageBoxA(nullptr, text.GetText() ? text.GetText() : "", "Sparlo", MB_OK | MB_ICONERROR);
}

OwnedBitmap LoadBitmapFile(const char* fileName) {
  OwnedBitmap bitmap(
      static_cast<HBITMAP>(LoadImageA(nullptr, fileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
  if (!bitmap) {
    ShowPrintError("%s not found!", fileName);
    return nullptr;
  }
  DIBSECTION section{};
  if (GetObjectA(bitmap.get(), sizeof section, &section) != sizeof section || section.dsBm.bmBits == nullptr) {
    ShowPrintError("Invalid or not supported bitmap");
    return nullptr;
  }
  return bitmap;
}

bool StartDocumentPage(HDC dc, const char* documentName) {
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = documentName;
  if (StartDocA(dc, &info) <= 0) return false;
  if (StartPage(dc) > 0) return true;
  AbortDoc(dc);
  return false;
}

void EndDocumentPage(HDC dc) {
  EndPage(dc);
  EndDoc(dc);
}
