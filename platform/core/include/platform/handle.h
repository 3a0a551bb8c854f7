// Handles of kernel objects and waiting on them.
#pragma once
#include "platform/types.h"

namespace win {

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Closes a handle; the object goes when its last handle is closed.
BOOL CloseHandle(HANDLE h);

// Another handle to the same object (DuplicateHandle within this process).
HANDLE DuplicateHandleSameProcess(HANDLE h);

// Waits for processes, threads, events and mutexes with Windows' semantics:
// WAIT_OBJECT_0 (+ index), WAIT_ABANDONED (+ index), WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

void Sleep(DWORD milliseconds);
DWORD GetTickCount();

}  // namespace win
