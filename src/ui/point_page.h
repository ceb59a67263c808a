// The Point page: a point drawn as a picture from a file or as a circle
// (templates 26503, 26504).
#pragma once
#include <windows.h>

INT_PTR CALLBACK annPointDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Checks Use Bitmap or No Bitmap when setRadio is nonzero, then enables the
// picture controls and disables the circle controls, or the other way round.
void annPointDlgEnable(HWND dialog, int useBitmap, int setRadio);
