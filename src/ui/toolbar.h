// The tool bar windows ("ZWANN12NTOOLBAR" classic, "ZWANN14NTOOLBAR2"
// flat): their state, button records, layout, input and painting.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "zwann/values.h"

enum { ANN_TOOLBAR_CLASSIC = 1, ANN_TOOLBAR_FLAT = 2 };
enum { ANN_TOOLBAR_DEFAULT_COUNT = 30 };

// Two palettes per button: for its bitmap and its checkedBitmap (the same
// handle when both are one record).
struct AnnToolBarPalettes {
    HPALETTE normal;
    HPALETTE checked;
    uint32_t reserved[2];
};
static_assert(sizeof(AnnToolBarPalettes) == 16, "two palette handles a button, 16 bytes");

// The per-window state, kept in the window's four extra bytes. It starts
// zeroed, so that the first button list replaces nothing.
struct AnnToolBarState {
    HBRUSH ditherBrush;
    int32_t pressedIndex;
    uint32_t buttonCount;
    uint32_t rows;
    uint32_t columns;
    uint32_t columnsFixed;
    uint32_t fullRows;
    uint32_t fullCells;
    AnnToolBarButton* buttons;
    AnnToolBarPalettes* palettes;
    int32_t* positions;
    uint32_t visibleCount;
    HPALETTE palette;
    HWND tooltip;
    HWND notifyWindow;
    uint32_t style;
    uint32_t leaveTracking;
    uint32_t reserved;
};
static_assert(sizeof(AnnToolBarState) == 72, "AnnToolBarState is 72 bytes");

AnnToolBarState* annToolBarGetState(HWND wnd);

// Window procedure of both classes.
LRESULT CALLBACK annToolBarWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// The core of Z_AnnCreateToolBar, after the record-size check.
int annToolBarCreate(HWND parent, const POINT* point, uint32_t align, BOOL visible, HWND* out, uint32_t count,
                     AnnToolBarButton* buttons);
LRESULT annToolBarCommand(HWND wnd, WPARAM operation, LPARAM lp);
// The work of Z_AnnSetToolBarButtons and Z_AnnGetToolBarButtons, for their
// ANSI twins: the record-size checks, then the tool bar window's operation.
int annSetToolBarButtons(HWND toolBar, AnnToolBarButton* buttons, uint32_t count);
int annGetToolBarButtons(HWND toolBar, AnnToolBarButton* buttons, uint32_t structSize, uint32_t* count);

// Button records.
// Deep copies of count records in the look's style (1 or 2): 1, -1 or -13.
int annToolBarCopyButtons(uint32_t style, AnnToolBarButton* dst, const AnnToolBarButton* src, uint32_t count);
// Frees what the records own and clears those fields; the array is the caller's.
void annToolBarFreeButtons(AnnToolBarButton* buttons, uint32_t count);
int annToolBarSetButtons(AnnToolBarState* state, uint32_t count, const AnnToolBarButton* buttons);
// The 30 default records (no owned parts).
const AnnToolBarButton* annToolBarDefaultButtons();

// Layout and lookup.
int annToolBarLayout(HWND wnd, AnnToolBarState* state);
int annToolBarGetButtonRect(HWND wnd, int index, RECT* out);
void annToolBarResize(HWND wnd);
int annToolBarHitTest(HWND wnd, int x, int y);
int annToolBarFindTool(const AnnToolBarState* state, uint32_t tool);
int annToolBarCheckButton(HWND wnd, int index, uint32_t tool);
uint32_t annToolBarChooseGroupTool(HWND wnd, int index);
void annToolBarInvalidateButton(HWND wnd, int index);

// Painting (toolbar_paint.cpp).
// Paints the buttons that meet the update rectangle on dc.
void annToolBarPaintDC(HWND wnd, HDC dc, const RECT* update);
void annToolBarPaint(HWND wnd);
int annToolBarDrawButton(uint32_t style, HDC dc, int x, int y, AnnToolBarButton* button, uint32_t flags, HDC mask,
                         HDC scratch, HBRUSH dither, AnnBitmap* image, HPALETTE palette);
int annToolBarFlattenAlpha(AnnBitmap* dst, const AnnBitmap* src, COLORREF background);
HBRUSH annToolBarMakeDitherBrush();
int annToolBarRealizePalettes(HWND wnd);
void annToolBarFreePalettes(AnnToolBarPalettes* palettes, uint32_t count);
LRESULT annToolBarOnPaletteChanged(HWND wnd, HWND changer);
