// LoadLibrary and friends: a library "X.dll" is the file "libX.so"; its
// exports are extern "C".
#pragma once
#include <string>

#include "platform/types.h"

namespace win {

// Loads by path or by name. A name without a folder is looked for in the
// folder of the calling program, then by the dynamic loader. "X.dll", "X" and
// "libX.so" name the same file.
HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// The module's full path; module null is the calling program. Like Windows,
// the result is cut to the buffer and the length written is returned.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// The module that contains this address (for a library's own folder).
HMODULE ModuleFromAddress(const void* address);

// The library file for a Windows library name: "X.dll" -> "libX.so".
std::string LibraryFileName(const std::string& windowsName);

}  // namespace win
