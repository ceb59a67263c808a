// The palette colour picker "Choose color" (template 26140): the entries of
// a palette bitmap as a grid of cells, at most 16 to a row, and the chosen
// entry's red, green and blue values beside a swatch.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

struct AnnColorGridLayout {
    int32_t columns, rows, cellWidth, cellHeight, originX, originY, gapX, gapY, count;
};

struct AnnColorPickParams {
    uint32_t count;           // 1 to 256
    RGBQUAD palette[256];
    uint32_t index;           // in: selected at the start; out after OK: the chosen entry
    HPALETTE paletteHandle;
    AnnObject* automation;    // texts and dialog font; may be null
    uint32_t selectedEntry;
    WNDPROC gridProc;
    AnnColorGridLayout grid;
};

INT_PTR CALLBACK annChooseColorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK annColorPickGridProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam);
void annColorPickShowRgb(HWND dialog, const RGBQUAD* palette, uint32_t entry);
void annColorPickDrawGrid(HDC dc, int x, int y, int width, int height, COLORREF color);
void annColorPickDrawFocus(HDC dc, const AnnColorGridLayout* grid, uint32_t entry);
// The cell under a point of the grid, -1 for none.
int annColorPickHitTest(const AnnColorGridLayout* grid, POINT pt);
// The transparent-colour command (137): a palette bitmap's entry through the
// picker, else any colour through the system dialog; 1 when changed.
int annTransparentColorCmd(HWND owner, AnnObject* automation);
