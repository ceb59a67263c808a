// The Line page: line width in points and line style (templates 26130, 26144).
#pragma once
#include <windows.h>

INT_PTR CALLBACK annLineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
