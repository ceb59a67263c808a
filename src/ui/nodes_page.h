// The Nodes page (node handles shown and the gap between them; templates
// 26136, 26146).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

INT_PTR CALLBACK annNodesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
