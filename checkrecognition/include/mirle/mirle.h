// The check-recognition library's exports (libMirleLite.so). Texts follow the
// two-call pattern: with no buffer the size needed (length + 1) is stored,
// then the text is copied into a buffer of that size.
#pragma once
#include "platform/gdi_types.h"

#define MIRLE_EXPORT __attribute__((visibility("default")))

extern "C" {

// Finds the MICR line regions of a page bitmap at the given resolution (dpi,
// 1 to 9600; callers pass 300 or 600).
// *regions is set to null first; when regions are found it receives a text
// "left,top,right,bottom[,...]" that the caller hands back with MirleFreeMem.
// On a failure *regions stays null and MirleGetLastErrorMessage says why.
MIRLE_EXPORT void MirleGetMicrLineRegions(win::HBITMAP bitmap, int resolution, int reserved, char** regions);

// Frees the block *p points at (the pointer itself is left unchanged).
// 0 on success, 1 (memory error) on failure.
MIRLE_EXPORT int MirleFreeMem(void** p);
// Allocates size bytes and stores the address through p. 0 on success, 1 on failure.
MIRLE_EXPORT int MirleGetMem(void** p, int size);

// The message of the last error code. With buffer null, stores the size
// needed through size; otherwise copies at most *size bytes (zero-terminated).
MIRLE_EXPORT void MirleGetLastErrorMessage(char* buffer, int* size);
// The library's file version, in the same way; "" when it has none, and
// size 0 when the library's own file name cannot be obtained.
MIRLE_EXPORT void MirleGetVersion(char* buffer, int* size);

// Writes the bitmap as a BMP file (for diagnostics).
MIRLE_EXPORT void MirleSaveBitmapToFile(win::HBITMAP bitmap, const char* fileName);

}  // extern "C"

using MirleGetMicrLineRegionsProc = void (*)(win::HBITMAP, int, int, char**);
using MirleFreeMemProc = int (*)(void**);
using MirleGetMemProc = int (*)(void**, int);
using MirleGetTextProc = void (*)(char*, int*);
using MirleSaveBitmapToFileProc = void (*)(win::HBITMAP, const char*);
