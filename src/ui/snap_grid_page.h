// The Snap To Grid page: the automation's snap grid (templates 26508, 26509).
#pragma once
#include <windows.h>

#include "core/object.h"

INT_PTR CALLBACK annSnapToGridDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Enables Apply (and the tab dialog's when tabbed) exactly while the working
// copy differs from the stored grid in a value the page shows.
void annSnapGridDlgUpdateApply(HWND dialog, AnnObject* automation);
