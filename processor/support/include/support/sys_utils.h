// Free functions over the operating system: Windows version, the process
// token, path existence, the product's data folders and a memory dump.
#pragma once
#include "platform/types.h"
#include "support/heap_string.h"

// major * 100 + minor on Windows NT, else 0.
int GetWinNTVersion();
// A primary token duplicated from the process's token, or INVALID_HANDLE_VALUE.
win::HANDLE DuplicateProcessToken();
bool PathExists(const char* path, bool directoryOnly);

CHeapString GetAppDataFolder();
CHeapString GetCommonAppDataFolder();
CHeapString GetCommonDocumentsFolder();
// The base folder, then group, then name, each followed by a separator;
// both levels are created when missing. Empty when the folder cannot be had.
CHeapString GetAppDataSubfolder(const char* group, const char* name);
CHeapString GetCommonAppDataSubfolder(const char* group, const char* name);
CHeapString GetCommonDocumentsSubfolder(const char* group, const char* name);
CHeapString GetSystemFolder();

void DumpGlobalMemoryStatus();

// A primary token duplicated from the calling thread's token, or
// INVALID_HANDLE_VALUE when the thread is not impersonating; the caller closes it.
win::HANDLE DuplicateThreadToken();
// Releases an environment block through "userenv.dll"; true on success.
bool DestroyEnvironmentBlockDynamic(void* environment);
// False for a null or invalid handle or a failed wait; a time-out still counts
// as a wait that did not fail.
bool WaitForMutex(win::HANDLE mutex, win::DWORD milliseconds);
bool ReleaseMutexLogged(win::HANDLE mutex);
// TEMP, else TMP, else the default user's TEMP, expanded; else the Windows
// folder. Empty when the result is not 1 to 1024 characters long.
CHeapString GetDefaultUserTempFolder();
