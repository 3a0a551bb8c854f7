// What PelnorPrint's two actions share: loading a bitmap file as a DIB
// section, the error boxes, and one page in a document of its own.
#pragma once
#include <memory>

#include "platform/gdi_bitmap.h"

struct BitmapDeleter {
  void operator()(win::HBITMAP bitmap) const { win::DeleteObject(bitmap); }
};
using OwnedBitmap = std::unique_ptr<win::GdiBitmap, BitmapDeleter>;

// An error box without owner, captioned "Sparlo".
void ShowPrintError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The file as a DIB section, or null after the error box that says why.
OwnedBitmap LoadBitmapFile(const char* fileName);

// A document with one page started; false, with nothing printed, when the
// document or the page cannot be started.
bool StartDocumentPage(win::HDC dc, const char* documentName);
void EndDocumentPage(win::HDC dc);
