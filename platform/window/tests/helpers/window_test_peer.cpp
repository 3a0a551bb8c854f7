// A process with one window, for the window tests: window_test_peer CLASS TITLE.
// Once registered it writes "ready\n" to standard output. Its procedure answers
//   0x8001  wParam + lParam
//   0x8002  7, once it gets the named mutex "peer-release" (a hung window)
//   0x8003  (posted) writes "posted\n"
//   1026    ends the process (as WM_USER+2 ends the configuration program)
//   WM_CLOSE (posted) ends the process, as a help window closes
#include <string>

#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/window.h"

using namespace win;

namespace {

void Say(const std::string& line) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND window = RegisterTopLevelWindow(argv[1], argv[2], [&](HWND, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    switch (message) {
      case 0x8001: return LRESULT(w) + l;
      case 0x8002: {
        HANDLE release = CreateMutexA(nullptr, FALSE, "peer-release");
        WaitForSingleObject(release, INFINITE);
        ReleaseMutex(release);
        CloseHandle(release);
        return 7;
      }
      case 0x8003: Say("posted\n"); return 0;
      case WM_USER + 2:
      case WM_CLOSE: SetEvent(quit); return 0;
      default: return 0;
    }
  });
  if (window == nullptr) return 3;
  Say("ready\n");
  WaitForSingleObject(quit, INFINITE);
  DestroyWindow(window);
  CloseHandle(quit);
  return 0;
}
