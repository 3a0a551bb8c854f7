#include "kobbel_error.h"

#include <atomic>
#include <cstring>

#include "kobbel/kobbel.h"
#include "platform/errors.h"

using namespace win;

namespace {

std::atomic<DWORD> g_lastError{0};
char g_message[1024];

}  // namespace

DWORD LastErrorCode() { return g_lastError; }
void SetLastErrorCode(DWORD code) { g_lastError = code; }

BOOL RecordWindowsError() {
  g_lastError = GetLastError();
  return FALSE;
}

extern "C" {

DWORD GetLastErrorCode() { return g_lastError; }
DWORD GetLastWinErrorCode() { return g_lastError; }

const char* GetErrorMessage(DWORD errorCode) {
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, errorCode, 0,
                                g_message, sizeof g_message - 1, nullptr);
  if (length >= sizeof g_message) length = sizeof g_message - 1;
  g_message[length] = '\0';
  while (length > 0 && static_cast<unsigned char>(g_message[length - 1]) <= ' ') g_message[--length] = '\0';
  return g_message;
}

}  // extern "C"
