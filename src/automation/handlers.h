// The handlers the automation's window procedure hands the host window's
// messages to. Each looks its automation up on the window again and returns
// without effect when the window carries none.
#pragma once
#include <windows.h>

#include "core/object.h"

// WM_LBUTTONDOWN (dblclk 0) and WM_LBUTTONDBLCLK (dblclk 1).
void annAutoOnLButtonDown(HWND window, int dblclk, int x, int y, UINT keys);
// WM_MOUSEMOVE.
void annAutoOnMouseMove(HWND window, int x, int y, UINT keys);
// WM_LBUTTONUP.
void annAutoOnLButtonUp(HWND window, int x, int y, UINT keys);
// WM_RBUTTONDOWN.
void annAutoOnRButtonDown(HWND window, int x, int y, UINT keys);
// WM_KEYDOWN; passes the message on to the host itself.
void annAutoOnKeyDown(HWND window, UINT key, UINT repeat, UINT flags);
// WM_SETCURSOR: 1 when a cursor was set, else the host's result.
LRESULT annAutoSetCursor(HWND window, WPARAM wParam, UINT hitTest, UINT mouseMessage);
// WM_COMMAND of the host window.
void annAutoOnCommand(HWND window, UINT id, LPARAM lParam, UINT code);
// Gives an object the automation's default properties (object inserted by
// the automation, or Z_AnnSetAutoDefaults).
void annApplyAutoDefaults(AnnObject* automation, HANDLE obj);
