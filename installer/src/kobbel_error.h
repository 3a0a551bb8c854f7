// The library's last error code: one for the whole process.
#pragma once
#include "platform/types.h"

win::DWORD LastErrorCode();
void SetLastErrorCode(win::DWORD code);
// Records the calling thread's Windows error; answers FALSE for the caller to return.
win::BOOL RecordWindowsError();

// Runs an export's body: the code is 0 at its start, and nothing escapes it.
template <class Body>
win::BOOL KobbelExport(Body&& body) noexcept {
  SetLastErrorCode(0);
  try {
    return body() ? 1 : 0;
  } catch (...) {
    SetLastErrorCode(8);  // ERROR_NOT_ENOUGH_MEMORY: the only thing that throws here
    return 0;
  }
}
