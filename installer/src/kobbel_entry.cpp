// The library's entry: nothing to set up.
#include "platform/types.h"

extern "C" __attribute__((visibility("default"))) win::BOOL DllMain(win::HINSTANCE, win::DWORD, void*) { return 1; }
