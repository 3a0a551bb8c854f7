// A page's length, from the BMP headers at its start in Ghostscript's output.
#pragma once
#include <cstddef>

#include "platform/types.h"

enum class BmpPageHeader { kNeedMore, kComplete, kInvalid, kTooLarge };

// Reads the headers from the first `available` bytes of a page: kComplete
// with the page's length, kNeedMore while they have not all arrived (at most
// platform::kBmpHeaderBytes are ever needed), kTooLarge for a page whose
// pixels alone need more than kMaxBmpPageBytes (its 32-bit file size may
// have wrapped), kInvalid for bytes that begin no supported BMP file.
BmpPageHeader ReadBmpPageLength(const win::BYTE* data, size_t available, win::DWORD* length);
