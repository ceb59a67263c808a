// The tool bar windows: a floating grid of tool buttons whose clicks send
// ANN_NOTIFY_TOOL_CHOSEN to the notify window. Every export but the
// creation and the freeing of button records sends one ANN_MSG_TOOLBAR.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Creates a tool bar (classic, or flat with ANN_OPT_FLAT_TOOLBAR) beside the
// parent: pButtons null gives the 30 default buttons. 1 with the window in
// *phWnd; -789 a button record of the wrong size; -13 no phWnd or no parent
// window, or buttons that cannot be used; -1 the window could not be made.
// The window is the host's: the library never destroys it (DestroyWindow).
ZWANN_IMPORT int ZWANN_API Z_AnnCreateToolBar(HWND hwndParent, POINT* pPoint, uint32_t uAlign, BOOL bVisible,
                                              HWND* phWnd, uint32_t uButtons, AnnToolBarButton* pButtons);
// The checked button's tool (ANN_TOOL_ number). Checking a tool makes its
// button the only checked one and sends ANN_NOTIFY_TOOL_CHOSEN as a click
// does; -13 for a tool no button holds (nothing changes).
ZWANN_IMPORT int ZWANN_API Z_AnnGetToolBarChecked(HWND hwndToolBar, uint32_t* pToolId);
ZWANN_IMPORT int ZWANN_API Z_AnnSetToolBarChecked(HWND hwndToolBar, uint32_t toolId);
// Whether the button of the tool is shown.
ZWANN_IMPORT int ZWANN_API Z_AnnGetToolBarButtonVisible(HWND hwndToolBar, uint32_t toolId, BOOL* pVisible);
ZWANN_IMPORT int ZWANN_API Z_AnnSetToolBarButtonVisible(HWND hwndToolBar, uint32_t toolId, BOOL bVisible);
// Replaces the buttons with copies of uCount records (structSize 40, else
// -789); the records stay the caller's.
ZWANN_IMPORT int ZWANN_API Z_AnnSetToolBarButtons(HWND hwndToolBar, AnnToolBarButton* pButtons, uint32_t uCount);
// *puCount in: the capacity of pButtons (ignored without an array); out: the
// number of buttons. -290 when the array was too small (it is filled as far
// as it goes). The copies are the caller's: Z_AnnFreeToolBarButtons.
ZWANN_IMPORT int ZWANN_API Z_AnnGetToolBarButtons(HWND hwndToolBar, AnnToolBarButton* pButtons, uint32_t uStructSize,
                                                  uint32_t* puCount);
// Frees what the uCount records that Z_AnnGetToolBarButtons filled own (their
// texts and pictures), not the array itself; 1.
ZWANN_IMPORT int ZWANN_API Z_AnnFreeToolBarButtons(AnnToolBarButton* pButtons, uint32_t uCount);
// The tool bar's layout (AnnToolBarInfo, size 16, else -789).
ZWANN_IMPORT int ZWANN_API Z_AnnGetToolBarInfo(HWND hwndToolBar, AnnToolBarInfo* pInfo, uint32_t uStructSize);
// The grid's columns or rows (0: -13); the window that receives the
// notifications (-13 for null or a handle that is not a window).
ZWANN_IMPORT int ZWANN_API Z_AnnSetToolBarColumns(HWND hwndToolBar, uint32_t uColumns);
ZWANN_IMPORT int ZWANN_API Z_AnnSetToolBarRows(HWND hwndToolBar, uint32_t uRows);
ZWANN_IMPORT int ZWANN_API Z_AnnSetToolBarParent(HWND hwndToolBar, HWND hwndNotify);

// ANSI twins: the records carry texts in the current code page.
ZWANN_IMPORT int ZWANN_API Z_AnnCreateToolBarA(HWND hwndParent, POINT* pPoint, uint32_t uAlign, BOOL bVisible,
                                               HWND* phWnd, uint32_t uButtons, AnnToolBarButtonA* pButtons);
ZWANN_IMPORT int ZWANN_API Z_AnnSetToolBarButtonsA(HWND hwndToolBar, AnnToolBarButtonA* pButtons, uint32_t uCount);
ZWANN_IMPORT int ZWANN_API Z_AnnGetToolBarButtonsA(HWND hwndToolBar, AnnToolBarButtonA* pButtons,
                                                   uint32_t uStructSize, uint32_t* puCount);
ZWANN_IMPORT int ZWANN_API Z_AnnFreeToolBarButtonsA(AnnToolBarButtonA* pButtons, uint32_t uCount);

#ifdef __cplusplus
}
#endif
