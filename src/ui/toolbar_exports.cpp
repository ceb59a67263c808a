// The tool bar exports: each checks its arguments and sends one
// ANN_MSG_TOOLBAR to a tool bar window, except the creation and the freeing
// of button records.
#include <cwchar>

#include "ui/toolbar.h"
#include "zwann/toolbar.h"

namespace {
// True for a window of one of the two tool bar classes that has its state.
bool isToolBar(HWND wnd) {
    // GetClassNameW gets a zeroed buffer, so if it fails the name stays empty and matches neither
    // class. Names longer than 31 characters are cut, which cannot make them equal to the shorter
    // names compared here.
    if (!wnd || !IsWindow(wnd)) return false;
    wchar_t cls[32] = {};
    GetClassNameW(wnd, cls, 32);
    if (lstrcmpiW(cls, L"ZWANN12NTOOLBAR") != 0 && lstrcmpiW(cls, L"ZWANN14NTOOLBAR2") != 0) return false;
    // The class test comes first, so the state is asked for only on windows known to be tool bars.
    return annToolBarGetState(wnd) != nullptr;
}

// Shared route of the exports that talk to a window. SendMessageW returns only after the window
// procedure has answered, which is why callers may pass pointers to their own locals in lp.
int send(HWND wnd, WPARAM op, LPARAM lp) {
    if (!isToolBar(wnd)) return ANN_ERR_INVALID_PARAMETER;
    return int(SendMessageW(wnd, ANN_MSG_TOOLBAR, op, lp));
}
}  // namespace

// Only the first record's structSize is tested. A null list passes through with its count, and the
// count goes by address because the getter uses the same argument block to return one.
int annSetToolBarButtons(HWND hwndToolBar, AnnToolBarButton* pButtons, uint32_t uCount) {
    if (pButtons && pButtons->structSize != sizeof(AnnToolBarButton)) return ANN_ERR_STRUCT_SIZE;
    AnnToolBarButtonsArgs args = {&uCount, pButtons};
    return send(hwndToolBar, ANN_TBOP_SET_BUTTONS, LPARAM(&args));
}

int annGetToolBarButtons(HWND hwndToolBar, AnnToolBarButton* pButtons, uint32_t uStructSize, uint32_t* puCount) {
    if (uStructSize != sizeof(AnnToolBarButton)) return ANN_ERR_STRUCT_SIZE;
    // send repeats this test, but it is needed before the next line writes into the caller's
    // buffer: a bad window leaves the buffer untouched.
    if (!isToolBar(hwndToolBar)) return ANN_ERR_INVALID_PARAMETER;
    if (pButtons) pButtons->structSize = sizeof(AnnToolBarButton);
    AnnToolBarButtonsArgs args = {puCount, pButtons};
    return send(hwndToolBar, ANN_TBOP_GET_BUTTONS, LPARAM(&args));
}

extern "C" {
int ZWANN_API Z_AnnCreateToolBar(HWND hwndParent, POINT* pPoint, uint32_t uAlign, BOOL bVisible, HWND* phWnd,
                                 uint32_t uButtons, AnnToolBarButton* pButtons) {
    // A size mismatch is reported before anything is created; a null list skips the test.
    if (pButtons && pButtons->structSize != sizeof(AnnToolBarButton)) return ANN_ERR_STRUCT_SIZE;
    return annToolBarCreate(hwndParent, pPoint, uAlign, bVisible, phWnd, uButtons, pButtons);
}

int ZWANN_API Z_AnnGetToolBarChecked(HWND hwndToolBar, uint32_t* pToolId) {
    return send(hwndToolBar, ANN_TBOP_GET_CHECKED, LPARAM(pToolId));
}

int ZWANN_API Z_AnnSetToolBarChecked(HWND hwndToolBar, uint32_t toolId) {
    // The id itself travels in lParam here, while the getter passes a pointer.
    return send(hwndToolBar, ANN_TBOP_SET_CHECKED, LPARAM(toolId));
}

int ZWANN_API Z_AnnGetToolBarButtonVisible(HWND hwndToolBar, uint32_t toolId, BOOL* pVisible) {
    AnnToolBarVisibleArgs args = {toolId, pVisible};
    return send(hwndToolBar, ANN_TBOP_GET_VISIBLE, LPARAM(&args));
}

int ZWANN_API Z_AnnSetToolBarButtonVisible(HWND hwndToolBar, uint32_t toolId, BOOL bVisible) {
    // The argument block holds a pointer for both directions, so the setter lends the address of
    // its own parameter, which lives until send returns.
    AnnToolBarVisibleArgs args = {toolId, &bVisible};
    return send(hwndToolBar, ANN_TBOP_SET_VISIBLE, LPARAM(&args));
}

int ZWANN_API Z_AnnSetToolBarButtons(HWND hwndToolBar, AnnToolBarButton* pButtons, uint32_t uCount) {
    return annSetToolBarButtons(hwndToolBar, pButtons, uCount);
}

int ZWANN_API Z_AnnGetToolBarButtons(HWND hwndToolBar, AnnToolBarButton* pButtons, uint32_t uStructSize,
                                     uint32_t* puCount) {
    return annGetToolBarButtons(hwndToolBar, pButtons, uStructSize, puCount);
}

int ZWANN_API Z_AnnFreeToolBarButtons(AnnToolBarButton* pButtons, uint32_t uCount) {
    // Works on the records alone, so it needs no tool bar window and reports success whatever the
    // arguments.
    annToolBarFreeButtons(pButtons, uCount);
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnGetToolBarInfo(HWND hwndToolBar, AnnToolBarInfo* pInfo, uint32_t uStructSize) {
    if (uStructSize != sizeof(AnnToolBarInfo)) return ANN_ERR_STRUCT_SIZE;
    if (!isToolBar(hwndToolBar)) return ANN_ERR_INVALID_PARAMETER;
    // The size is stamped only after both checks have passed; a null pInfo is still forwarded.
    if (pInfo) pInfo->structSize = sizeof(AnnToolBarInfo);
    return send(hwndToolBar, ANN_TBOP_GET_INFO, LPARAM(pInfo));
}

int ZWANN_API Z_AnnSetToolBarColumns(HWND hwndToolBar, uint32_t uColumns) {
    // Zero is refused here, before the window is looked at, so the message carries one column or
    // more.
    if (uColumns == 0) return ANN_ERR_INVALID_PARAMETER;
    return send(hwndToolBar, ANN_TBOP_SET_COLUMNS, LPARAM(uColumns));
}

int ZWANN_API Z_AnnSetToolBarRows(HWND hwndToolBar, uint32_t uRows) {
    if (uRows == 0) return ANN_ERR_INVALID_PARAMETER;
    return send(hwndToolBar, ANN_TBOP_SET_ROWS, LPARAM(uRows));
}

int ZWANN_API Z_AnnSetToolBarParent(HWND hwndToolBar, HWND hwndNotify) {
    // The new receiver must be an existing window, so null cannot be used to clear it.
    if (!hwndNotify || !IsWindow(hwndNotify)) return ANN_ERR_INVALID_PARAMETER;
    return send(hwndToolBar, ANN_TBOP_SET_PARENT, LPARAM(hwndNotify));
}
}
