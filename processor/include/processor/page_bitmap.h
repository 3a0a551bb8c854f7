// A page's bitmap in the hands of whoever holds it: deleted when dropped,
// after which `deleted` (when set) runs. The reader of Ghostscript's output
// learns so that the page routine no longer needs the page's memory, and
// fills the next page into it.
#pragma once
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/gdi_types.h"

struct PageBitmapDeleter {
  std::function<void()> deleted;
  void operator()(win::HBITMAP bitmap) const;
};

using PageBitmap = std::unique_ptr<std::remove_pointer_t<win::HBITMAP>, PageBitmapDeleter>;
