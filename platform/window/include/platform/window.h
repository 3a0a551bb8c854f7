// Top-level windows between processes: FindWindowA, SendMessageA,
// PostMessageA, GetWindowThreadProcessId and IsWindow over the windows that
// the processes of one user on one machine root have registered. Only numeric
// messages cross processes (WPARAM and LPARAM are numbers, never pointers).
#pragma once
#include <functional>
#include <string>

#include "platform/types.h"

namespace win {

using WPARAM = std::uintptr_t;
using LPARAM = LONG_PTR;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_USER = 0x0400;
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// The window procedure of a registered window; it runs where the message
// dispatcher puts it (below).
using WindowProcedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// A top-level window of this process, found by class name and title (both
// case-insensitive) from every process of the same user and machine root.
// The widget layer registers each form; null when the listener cannot start.
HWND RegisterTopLevelWindow(const std::string& className, const std::string& title, WindowProcedure procedure);
BOOL SetWindowTextA(HWND window, LPCSTR title);
BOOL DestroyWindow(HWND window);

// How messages from other processes and posted messages reach a window
// procedure: the dispatcher runs each task on the thread that owns the
// windows (the widget layer queues it to its user-interface thread). Without
// one, tasks run at once on the thread that received them.
using MessageDispatcher = std::function<void(std::function<void()> task)>;
void SetWindowMessageDispatcher(MessageDispatcher dispatcher);

// Null arguments match any class or title; the first match, this process's
// windows first. ERROR_FILE_NOT_FOUND when nothing matches.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// Waits for the answer at most 10 seconds; then 0 with ERROR_TIMEOUT.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns the procedure's answer in *result; 0 with ERROR_TIMEOUT after
// `timeoutMs`, ERROR_INVALID_WINDOW_HANDLE for a window that is gone.
LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The owning thread's id (the process's main thread); the process id too.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
BOOL IsWindow(HWND window);

}  // namespace win
