// The automation's context menu at a right-button press.
#pragma once
#include <windows.h>

#include "core/object.h"

// Builds and tracks the context menu at the client point; 1 when the menu
// took the press, 0 when the automation has its menu switched off (the press
// then goes on to the host).
int annAutoShowContextMenu(HWND window, AnnObject* automation, int x, int y);
