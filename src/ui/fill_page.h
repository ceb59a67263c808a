// The Fill page (fill mode, alpha, pattern, polygon rule; templates 26131,
// 26148) and the ROP2 page (raster operation; 26133, 26145). Setting one
// can change the other, so each page's Apply asks the tabbed dialog to
// refresh the other page.
#pragma once
#include <windows.h>

#include "core/object.h"

INT_PTR CALLBACK annFillDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK annRop2DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Enables the alpha label and box exactly when the Alpha mode is selected
// and its text is not empty.
void annFillDlgEnableAlpha(HWND dialog, AnnObject* automation);
// Walk callbacks over a selection: the flag (context) becomes 1 and the walk
// stops at the first matching object; the automation never matches.
int annHasPolyFillTypeProc(AnnObject* obj, void* flag);
int annHasFillTypeProc(AnnObject* obj, void* flag);
int annHasShownRotateHandlesProc(AnnObject* obj, void* flag);
