// "shfolder.dll": the shell-folder library that console programs load by name
// to find the special folders. It forwards to the platform.
#include "platform/system.h"

extern "C" __attribute__((visibility("default"))) win::HRESULT SHGetFolderPathA(win::HWND owner, int folder,
                                                                                 win::HANDLE token, win::DWORD flags,
                                                                                 win::LPSTR path) {
  return win::SHGetFolderPathA(owner, folder, token, flags, path);
}
