/*
 * Frees a page bitmap's GDI object, then runs any deleted callback.
 */
#include "processor/page_bitmap.h"

#include "platform/gdi_bitmap.h"

void PageBitmapDeleter::operator()(win::HBITMAP bitmap) const {
  win::DeleteObject(bitmap);
  if (deleted) deleted();
}
