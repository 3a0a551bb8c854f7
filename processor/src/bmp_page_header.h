// A page's length, from the BMP headers at its start in Ghostscript's output.
#pragma once
#include <cstddef>

#include "platform/types.h"

enum class BmpPageHeader { kNeedMore, kComplete, kInvalid };

// Reads the headers from the first `available` bytes of a page: kComplete
// with the page's length, kNeedMore while they have not all arrived (at most
// platform::kBmpHeaderBytes are ever needed), kInvalid for bytes that begin
// no supported BMP file or a page longer than kMaxBmpPageBytes.
BmpPageHeader ReadBmpPageLength(const win::BYTE* data, size_t available, win::DWORD* length);
