// The tool bar window: creation, layout, hit testing, the mouse, the group
// pop-up, tooltips and the ANN_MSG_TOOLBAR operations.
#include "ui/toolbar.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cwchar>

#include "core/gdi.h"
#include "core/library.h"
#include "core/strip_ampersands.h"
#include "core/text_table.h"
#include "zwkrn.h"

namespace {
// Used both to compute the frame and to create the window, so the computed size fits the real
// frame.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;  // 0x80C80000
// The class name is what tells onCreate which style the window has.
const wchar_t* const kClassic = L"ZWANN12NTOOLBAR";
const wchar_t* const kFlat = L"ZWANN14NTOOLBAR2";

// While the export creates a tool bar, the parent window carries where the
// status of a failed WM_CREATE goes.
const wchar_t kCreateStatusProperty[] = L"ZWANN11NTBCREATE";

// CreateWindowEx reports a failed WM_CREATE only as a null handle, so the error code travels
// through a pointer on the parent. Without the property nothing is stored.
void setCreateStatus(const CREATESTRUCTW* cs, int rc) {
    if (auto* status = static_cast<int*>(GetPropW(cs->hwndParent, kCreateStatusProperty))) *status = rc;
}

DWORD exStyle() { return annWindowsVersion().dwMajorVersion >= 4 ? WS_EX_TOOLWINDOW : 0; }

void notify(const AnnToolBarState* s, WPARAM code, LPARAM lp) {
    if (s && s->notifyWindow) SendMessageW(s->notifyWindow, ANN_MSG_NOTIFY, code, lp);
}

// Client size of a grid.
SIZE clientSize(uint32_t style, uint32_t columns, uint32_t rows) {
    // Flat cells are 31 pixels apart with the last pixel left off: 2 columns by 12 rows give 61 by
    // 371. An empty grid gives 0 rather than -1.
    if (style == ANN_TOOLBAR_FLAT) {
        return SIZE{columns ? LONG(columns) * 31 - 1 : 0, rows ? LONG(rows) * 31 - 1 : 0};
    }
    // Classic cells are 23 by 21 with one pixel added: 2 columns by 12 rows give 47 by 253.
    return SIZE{LONG(columns) * 23 + 1, LONG(rows) * 21 + 1};
}

// The process-wide text of an entry, or null.
const wchar_t* tableText(int32_t index) {
    if (index < 0 || index >= ANN_TEXT_ENTRIES) return nullptr;
    return annAutoTextTable()[index].text;
}

// Drops all tools and registers the visible buttons anew. It takes the rectangles from the layout,
// so it must run after positions and grid are up to date.
void updateTooltips(HWND wnd, AnnToolBarState* s) {
    if (!s->tooltip || !IsWindow(s->tooltip)) return;
    // Counts down because deleting the last tool leaves the indexes of the others unchanged.
    for (int n = int(SendMessageW(s->tooltip, TTM_GETTOOLCOUNT, 0, 0)); n > 0; --n) {
        TOOLINFOW ti = {};
        // This size leaves out the structure's last field, so common controls older than version 6
        // accept it too.
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        if (SendMessageW(s->tooltip, TTM_ENUMTOOLSW, WPARAM(n - 1), LPARAM(&ti)))
            SendMessageW(s->tooltip, TTM_DELTOOLW, 0, LPARAM(&ti));
    }
    for (uint32_t i = 0; i < s->buttonCount; ++i) {
        const AnnToolBarButton& b = s->buttons[i];
        if (b.flags & ANN_TBB_HIDDEN) continue;
        // A text id of 0 or more means the process-wide table; a negative one means the button's
        // own string.
        const wchar_t* text = b.tooltipTextId >= 0 ? tableText(b.tooltipTextId) : b.tooltipText;
        if (!text || !*text) continue;
        // Only table texts can carry menu mnemonics, so a button's own text keeps its ampersands.
        // If stripping gives null, the unstripped text is used.
        wchar_t* stripped = b.tooltipTextId >= 0 && std::wcschr(text, L'&') ? annStripAmpersands(text) : nullptr;
        TOOLINFOW ti = {};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        // The tooltip control watches the tool bar's mouse messages itself, so the window
        // procedure need not relay them.
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = wnd;
        ti.uId = i;
        annToolBarGetButtonRect(wnd, int(i), &ti.rect);
        ti.lpszText = const_cast<wchar_t*>(stripped ? stripped : text);
        SendMessageW(s->tooltip, TTM_ADDTOOLW, 0, LPARAM(&ti));
        if (stripped) KRN_GFREEPTR(stripped);
    }
}

void clearHover(HWND wnd, AnnToolBarState* s) {
    for (uint32_t i = 0; i < s->buttonCount; ++i) {
        if (s->buttons[i].flags & ANN_TBB_HOVER) {
            s->buttons[i].flags &= ~uint32_t(ANN_TBB_HOVER);
            annToolBarInvalidateButton(wnd, int(i));
        }
    }
}

// UpdateWindow paints at once, so a press shows before any longer work such as the group menu.
void repaint(HWND wnd, int index) {
    annToolBarInvalidateButton(wnd, index);
    UpdateWindow(wnd);
}

// Mouse feedback for the flat style. It compares the button under the mouse with the one held
// down, each -1 for none: with neither, hover is cleared; on the held button it looks pressed; off
// all buttons it looks released.
void trackHover(HWND wnd, AnnToolBarState* s, int x, int y) {
    // A leave request is good for a single WM_MOUSELEAVE. That message clears the flag, and the
    // next move asks again.
    if (!s->leaveTracking) {
        TRACKMOUSEEVENT t = {sizeof t, TME_LEAVE, wnd, HOVER_DEFAULT};
        s->leaveTracking = TrackMouseEvent(&t) ? 1 : 0;
    }
    const int h = annToolBarHitTest(wnd, x, y), p = s->pressedIndex;
    if (h < 0 && p < 0) {
        // With this case gone, equal indexes below mean a real button, so p can index the array.
        clearHover(wnd, s);
    } else if (h == p) {
        if (!(s->buttons[p].flags & ANN_TBB_PRESSED)) {
            s->buttons[p].flags |= ANN_TBB_PRESSED;
            repaint(wnd, p);
        }
    } else if (h >= 0) {
        // Hover starts only while no button is held down.
        if (p < 0 && !(s->buttons[h].flags & ANN_TBB_HOVER)) {
            clearHover(wnd, s);
            s->buttons[h].flags |= ANN_TBB_HOVER;
            repaint(wnd, h);
        }
    } else if (s->buttons[p].flags & ANN_TBB_PRESSED) {
        // The button looks released but stays the pressed one: pressedIndex is kept, so moving
        // back onto it shows it pressed again.
        s->buttons[p].flags &= ~uint32_t(ANN_TBB_PRESSED);
        repaint(wnd, p);
    }
}

void onMouseMove(HWND wnd, AnnToolBarState* s, int x, int y) {
    if (s->style == ANN_TOOLBAR_FLAT) {
        trackHover(wnd, s, x, y);
        return;
    }
    const int p = s->pressedIndex;
    if (p < 0) return;
    // Classic style: the pressed look is taken off and put back only if the mouse is still on the
    // button and the capture is still held.
    s->buttons[p].flags &= ~uint32_t(ANN_TBB_PRESSED);
    if (GetCapture() == wnd) {
        if (annToolBarHitTest(wnd, x, y) == p) s->buttons[p].flags |= ANN_TBB_PRESSED;
    } else {
        // The capture was lost to another window, so the press is over and the later button-up
        // does nothing.
        s->pressedIndex = -1;
    }
    repaint(wnd, p);
}

// Starts a press. An index of -1, for a miss or a disabled button, makes the following button-up a
// no-op.
void onButtonDown(HWND wnd, AnnToolBarState* s, int x, int y) {
    const int h = annToolBarHitTest(wnd, x, y);
    s->pressedIndex = h;
    if (h < 0) return;
    if (s->buttons[h].flags & ANN_TBB_DISABLED) {
        s->pressedIndex = -1;
        return;
    }
    s->buttons[h].flags |= ANN_TBB_PRESSED;
    repaint(wnd, h);
    // With the capture, the release reaches this window even when the mouse has left it.
    SetCapture(wnd);
}

void onButtonUp(HWND wnd, AnnToolBarState* s, int x, int y) {
    const int i = s->pressedIndex;
    if (i < 0) return;
    // Cleared before the group menu opens, because its message loop can bring mouse messages here
    // that must not find a press in progress.
    s->pressedIndex = -1;
    s->buttons[i].flags &= ~uint32_t(ANN_TBB_PRESSED);
    if (GetCapture() == wnd) {
        ReleaseCapture();
        ClipCursor(nullptr);
        // A tool is chosen only when the button is released where it was pressed; dragging off
        // cancels the press.
        if (annToolBarHitTest(wnd, x, y) == i) {
            const uint32_t tool = annToolBarChooseGroupTool(wnd, i);
            // The pop-up may have run a message loop: the state is read again.
            if (annToolBarGetState(wnd) == s && uint32_t(i) < s->buttonCount) annToolBarCheckButton(wnd, i, tool);
            return;
        }
    }
    repaint(wnd, i);
}

// Releases all the state owns. Each member is tested because onCreate also calls this with a
// half-built state.
void freeState(HWND wnd, AnnToolBarState* s) {
    if (s->ditherBrush) Z_KrnDeleteObject(s->ditherBrush);
    if (s->buttons) {
        annToolBarFreeButtons(s->buttons, s->buttonCount);
        KRN_FREE(s->buttons);
    }
    if (s->palettes) {
        // Needs the same buttonCount as the buttons above, so the count must not be reset in
        // between.
        annToolBarFreePalettes(s->palettes, s->buttonCount);
        KRN_FREE(s->palettes);
    }
    if (s->positions) KRN_FREE(s->positions);
    if (s->tooltip && IsWindow(s->tooltip)) DestroyWindow(s->tooltip);
    KRN_GFREEPTR(s);
    // Later messages then find no state and go to the default handling.
    SetWindowLongPtrW(wnd, 0, 0);
}

// Builds the state of a new window. Returning -1 makes CreateWindowEx destroy the window and
// return null; the error code goes out through setCreateStatus.
LRESULT onCreate(HWND wnd, const CREATESTRUCTW* cs) {
    auto* s = static_cast<AnnToolBarState*>(KRN_GALLOCPTRZ(1, sizeof(AnnToolBarState)));
    if (!s) {
        setCreateStatus(cs, ANN_ERR_NO_MEMORY);
        return -1;
    }
    // Stored early because the layout and palette functions look the state up through the window.
    SetWindowLongPtrW(wnd, 0, LONG_PTR(s));
    const auto* params = static_cast<const AnnToolBarCreateParams*>(cs->lpCreateParams);
    // Two fixed columns, the same grid annToolBarCreate used to size the window.
    s->columns = 2;
    s->columnsFixed = 1;
    // The zeroed memory would mean that button 0 is held down.
    s->pressedIndex = -1;
    s->notifyWindow = params ? params->notifyWindow : nullptr;
    wchar_t cls[32] = {};
    GetClassNameW(wnd, cls, 32);
    s->style = lstrcmpiW(cls, kFlat) == 0 ? ANN_TOOLBAR_FLAT : ANN_TOOLBAR_CLASSIC;
    int rc;
    // The caller's own buttons need a count; without buttons the default set is used.
    if (params && params->buttons)
        rc = params->count ? annToolBarSetButtons(s, *params->count, params->buttons) : ANN_ERR_INVALID_PARAMETER;
    else
        rc = annToolBarSetButtons(s, ANN_TOOLBAR_DEFAULT_COUNT, annToolBarDefaultButtons());
    if (rc != ANN_SUCCESS) {
        freeState(wnd, s);
        setCreateStatus(cs, rc);
        return -1;
    }
    // A missing tooltip window is not an error: updateTooltips checks for it.
    s->tooltip = Z_KrnCreateWindowEx(0, TOOLTIPS_CLASSW, L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, wnd, nullptr, annModuleInstance(), nullptr, __LINE__, __FILE__);
    if (s->tooltip) Z_KrnUntrack(ZWKRN_KIND_WINDOW, s->tooltip);
    // After the tooltip exists, since the layout also fills in its tools.
    annToolBarLayout(wnd, s);
    s->ditherBrush = annToolBarMakeDitherBrush();
    notify(s, ANN_NOTIFY_TOOLBAR_CREATED, LPARAM(wnd));
    annToolBarRealizePalettes(wnd);
    return 0;
}

void onDestroy(HWND wnd) {
    AnnToolBarState* s = annToolBarGetState(wnd);
    if (!s) return;
    // Kept in a local because freeState releases the state that holds it. The receiver is told
    // about a window that no longer has any state.
    HWND target = s->notifyWindow;
    freeState(wnd, s);
    if (target) SendMessageW(target, ANN_MSG_NOTIFY, ANN_NOTIFY_TOOLBAR_DESTROYED, LPARAM(wnd));
}

// The order matters: the resize takes the rows and columns the layout has just computed.
int relayout(HWND wnd, AnnToolBarState* s) {
    annToolBarLayout(wnd, s);
    annToolBarResize(wnd);
    return ANN_SUCCESS;
}
}  // namespace

AnnToolBarState* annToolBarGetState(HWND wnd) {
    // The state pointer lives in the window's extra bytes at offset 0. It is null before onCreate
    // stores it and after freeState.
    return wnd ? reinterpret_cast<AnnToolBarState*>(GetWindowLongPtrW(wnd, 0)) : nullptr;
}

// Numbers the visible buttons and computes the grid. One of columns and rows is fixed, as
// columnsFixed says, and the other follows from the visible count. It must run after any change to
// the buttons, their visibility or the grid.
int annToolBarLayout(HWND wnd, AnnToolBarState* s) {
    uint32_t visible = 0;
    // Hidden buttons get -1 and take no cell: four buttons with the second hidden get 0, -1, 1, 2.
    for (uint32_t i = 0; i < s->buttonCount; ++i)
        s->positions[i] = (s->buttons[i].flags & ANN_TBB_HIDDEN) ? -1 : int32_t(visible++);
    s->visibleCount = visible;
    if (visible == 0) {
        // No visible button: an empty grid, with nothing to divide by.
        if (s->columnsFixed) {
            if (s->columns == 0) s->columns = 1;
            s->rows = 0;
        } else {
            if (s->rows == 0) s->rows = 1;
            s->columns = 0;
        }
        s->fullRows = 0;
        s->fullCells = 0;
    } else if (s->columnsFixed) {
        if (s->columns > visible) s->columns = visible;
        if (s->columns == 0) s->columns = 1;
        // Rounds up: 5 visible buttons in 2 columns need (5 + 1) / 2 = 3 rows. All positions then
        // fall in the simple row-by-row range, as fullCells is the visible count.
        s->rows = (visible + s->columns - 1) / s->columns;
        s->fullRows = s->rows;
        s->fullCells = visible;
    } else {
        if (s->rows > visible) s->rows = visible;
        if (s->rows == 0) s->rows = 1;
        s->columns = (visible + s->rows - 1) / s->rows;
        // With fixed rows the last column may be short, so only the top rows use all columns. 7
        // buttons in 3 rows give 3 columns, 7 - 2 * 3 = 1 full row and 3 full cells; the other 4
        // buttons fill two rows of 2.
        s->fullRows = visible - (s->columns - 1) * s->rows;
        s->fullCells = s->fullRows * s->columns;
    }
    updateTooltips(wnd, s);
    return ANN_SUCCESS;
}

// Returns 0 and leaves the rectangle alone for a hidden button, a bad index or a window without
// state, so callers can loop over all buttons and skip those.
int annToolBarGetButtonRect(HWND wnd, int index, RECT* out) {
    const AnnToolBarState* s = annToolBarGetState(wnd);
    if (!s || index < 0 || uint32_t(index) >= s->buttonCount || !out) return 0;
    const int32_t p = s->positions[index];
    if (p < 0) return 0;
    uint32_t column, row;
    if (uint32_t(p) < s->fullCells) {
        column = uint32_t(p) % s->columns;
        row = uint32_t(p) / s->columns;
    } else {
        // Rows below the full ones are one column shorter. In the grid of 7 buttons in 3 rows,
        // position 5 gives column (5 - 3) % 2 = 0 and row (5 - 3) / 2 + 1 = 2. The lower bound of
        // 1 avoids a division by zero.
        const uint32_t per = s->columns > 1 ? s->columns - 1 : 1;
        column = (uint32_t(p) - s->fullCells) % per;
        row = (uint32_t(p) - s->fullCells) / per + s->fullRows;
    }
    if (s->style == ANN_TOOLBAR_FLAT) {
        // Flat cells start 3 pixels in: column 1 spans 34 to 65.
        out->left = LONG(3 + column * 31);
        out->top = LONG(3 + row * 31);
        out->right = out->left + 31;
        out->bottom = out->top + 31;
    } else {
        // Classic cells start at the edge: column 1 spans 23 to 46.
        out->left = LONG(column * 23);
        out->top = LONG(row * 21);
        out->right = out->left + 23;
        out->bottom = out->top + 21;
    }
    return 1;
}

void annToolBarResize(HWND wnd) {
    const AnnToolBarState* s = annToolBarGetState(wnd);
    if (!s) return;
    InvalidateRect(wnd, nullptr, TRUE);
    const SIZE c = clientSize(s->style, s->columns, s->rows);
    // Adjusting a rectangle at the origin moves its left and top below zero, so only the
    // differences are used. The window keeps its top left corner.
    RECT r = {0, 0, c.cx, c.cy};
    AdjustWindowRectEx(&r, DWORD(GetWindowLongW(wnd, GWL_STYLE)), FALSE, DWORD(GetWindowLongW(wnd, GWL_EXSTYLE)));
    RECT w;
    GetWindowRect(wnd, &w);
    MoveWindow(wnd, w.left, w.top, r.right - r.left, r.bottom - r.top, TRUE);
}

int annToolBarHitTest(HWND wnd, int x, int y) {
    const AnnToolBarState* s = annToolBarGetState(wnd);
    if (!s) return -1;
    const POINT pt = {x, y};
    for (uint32_t i = 0; i < s->buttonCount; ++i) {
        RECT r;
        // PtInRect leaves out the right and bottom edges, so a point on a shared border belongs to
        // one button. Disabled buttons are hit too; onButtonDown turns them away.
        if (annToolBarGetButtonRect(wnd, int(i), &r) && PtInRect(&r, pt)) return int(i);
    }
    return -1;
}

int annToolBarFindTool(const AnnToolBarState* s, uint32_t tool) {
    if (!s) return -1;
    for (uint32_t i = 0; i < s->buttonCount; ++i) {
        const AnnToolBarButton& b = s->buttons[i];
        // A group is found through its sub-tools, not through the tool it currently shows, so any
        // of its tools leads to the same button.
        if (b.flags & ANN_TBB_GROUP) {
            for (uint32_t k = 0; b.subTools && k < b.subToolCount; ++k)
                if (b.subTools[k].toolId == tool) return int(i);
        } else if (b.toolId == tool) {
            return int(i);
        }
    }
    return -1;
}

void annToolBarInvalidateButton(HWND wnd, int index) {
    const AnnToolBarState* s = annToolBarGetState(wnd);
    RECT r;
    if (!s || !annToolBarGetButtonRect(wnd, index, &r)) return;
    // The flat style repaints 3 pixels more on each side, which reaches into the neighbouring
    // cells.
    if (s->style == ANN_TOOLBAR_FLAT) InflateRect(&r, 3, 3);
    InvalidateRect(wnd, &r, FALSE);
}

// Makes one button the checked one and unchecks the rest. An index of -1 is refused, so a failed
// annToolBarFindTool can be passed straight in.
int annToolBarCheckButton(HWND wnd, int index, uint32_t tool) {
    AnnToolBarState* s = annToolBarGetState(wnd);
    if (!s || index < 0 || uint32_t(index) >= s->buttonCount) return ANN_ERR_INVALID_PARAMETER;
    for (uint32_t i = 0; i < s->buttonCount; ++i) {
        if (int(i) != index && (s->buttons[i].flags & ANN_TBB_CHECKED)) {
            s->buttons[i].flags &= ~uint32_t(ANN_TBB_CHECKED);
            annToolBarInvalidateButton(wnd, int(i));
        }
    }
    AnnToolBarButton& b = s->buttons[index];
    b.flags |= ANN_TBB_CHECKED;
    // A group button takes on the tool chosen from it; a plain button keeps its own.
    if (b.flags & ANN_TBB_GROUP) b.toolId = tool;
    repaint(wnd, index);
    // Comes last because the receiver may send operations that replace the buttons, which would
    // leave the reference b dangling.
    notify(s, ANN_NOTIFY_TOOL_CHOSEN, LPARAM(tool));
    return ANN_SUCCESS;
}

// Gives the tool a click on the button stands for: a plain button's own, or for a group the one
// picked from a menu of its labelled sub-tools. The choice is also stored in the button.
uint32_t annToolBarChooseGroupTool(HWND wnd, int index) {
    AnnToolBarState* s = annToolBarGetState(wnd);
    if (!s || s->buttonCount == 0) return 0;
    if (index < 0 || uint32_t(index) >= s->buttonCount) index = 0;
    AnnToolBarButton& b = s->buttons[index];
    if (!(b.flags & ANN_TBB_GROUP)) return b.toolId;
    HMENU menu = nullptr;
    int items = 0;
    bool anyChecked = false;
    uint32_t first = 0;
    for (uint32_t k = 0; b.subTools && k < b.subToolCount; ++k) {
        const AnnToolBarSubTool& sub = b.subTools[k];
        const wchar_t* label = sub.labelTextId >= 0 ? tableText(sub.labelTextId) : sub.labelText;
        // A sub-tool without a label gets no menu item and so cannot be picked.
        if (!label || !*label) continue;
        // Created at the first labelled sub-tool, so a group without any makes no menu.
        if (!menu) {
            menu = CreatePopupMenu();
            // Without a menu the first labelled sub-tool is taken as the choice.
            if (!menu) {
                b.toolId = sub.toolId;
                return b.toolId;
            }
        }
        const bool checked = sub.toolId == b.toolId;
        AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : 0), sub.toolId, label);
        if (items == 0) first = sub.toolId;
        anyChecked = anyChecked || checked;
        ++items;
    }
    uint32_t result = 0;
    if (items > 0) {
        // The group's current tool is not among the items, so the first item takes its place.
        if (!anyChecked) {
            CheckMenuItem(menu, 0, MF_BYPOSITION | MF_CHECKED);
            b.toolId = first;
        }
        // A single item needs no choice and is taken without showing the menu.
        if (items > 1) {
            POINT pt;
            GetCursorPos(&pt);
            // Read before the menu opens, since b may no longer be valid afterwards. Dismissing
            // the menu returns 0 and keeps this tool.
            const uint32_t current = b.toolId;
            const int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, wnd, nullptr));
            result = chosen ? uint32_t(chosen) : current;
        } else {
            result = first;
        }
    }
    if (menu) DestroyMenu(menu);
    // The menu's loop may have replaced the buttons: the record is found again.
    s = annToolBarGetState(wnd);
    if (s && uint32_t(index) < s->buttonCount) s->buttons[index].toolId = result;
    return result;
}

// Carries out the ANN_MSG_TOOLBAR operations; lp is a value or a pointer depending on the
// operation. An unknown operation returns 0.
LRESULT annToolBarCommand(HWND wnd, WPARAM op, LPARAM lp) {
    AnnToolBarState* s = annToolBarGetState(wnd);
    if (!s) return ANN_ERR_INVALID_PARAMETER;
    switch (op) {
    case ANN_TBOP_SET_CHECKED: {
        const uint32_t tool = uint32_t(lp);
        return annToolBarCheckButton(wnd, annToolBarFindTool(s, tool), tool);
    }
    case ANN_TBOP_GET_CHECKED: {
        auto* out = reinterpret_cast<uint32_t*>(lp);
        if (!out) return ANN_ERR_INVALID_PARAMETER;
        for (uint32_t i = 0; i < s->buttonCount; ++i) {
            if (s->buttons[i].flags & ANN_TBB_CHECKED) {
                *out = s->buttons[i].toolId;
                return ANN_SUCCESS;
            }
        }
        // No button is checked; the caller's value is left as it was.
        return ANN_ERR_NOT_SUPPORTED;
    }
    case ANN_TBOP_SET_VISIBLE:
    case ANN_TBOP_GET_VISIBLE: {
        auto* a = reinterpret_cast<AnnToolBarVisibleArgs*>(lp);
        if (!a || !a->visible) return ANN_ERR_INVALID_PARAMETER;
        const int i = annToolBarFindTool(s, a->toolId);
        if (i < 0) return ANN_ERR_INVALID_PARAMETER;
        if (op == ANN_TBOP_GET_VISIBLE) {
            *a->visible = (s->buttons[i].flags & ANN_TBB_HIDDEN) ? 0 : 1;
            return ANN_SUCCESS;
        }
        if (*a->visible)
            s->buttons[i].flags &= ~uint32_t(ANN_TBB_HIDDEN);
        else
            s->buttons[i].flags |= ANN_TBB_HIDDEN;
        // Showing or hiding one button shifts the cells of those after it, so the whole grid and
        // the window size are computed again.
        return relayout(wnd, s);
    }
    case ANN_TBOP_SET_BUTTONS: {
        auto* a = reinterpret_cast<AnnToolBarButtonsArgs*>(lp);
        if (!a || !a->count || !a->buttons) return ANN_ERR_INVALID_PARAMETER;
        const int rc = annToolBarSetButtons(s, *a->count, a->buttons);
        if (rc != ANN_SUCCESS) return rc;
        // Positions and tooltips still describe the old buttons until this has run.
        relayout(wnd, s);
        annToolBarRealizePalettes(wnd);
        return ANN_SUCCESS;
    }
    case ANN_TBOP_GET_BUTTONS: {
        auto* a = reinterpret_cast<AnnToolBarButtonsArgs*>(lp);
        if (!a || !a->count) return ANN_ERR_INVALID_PARAMETER;
        // Read before the total overwrites it. With room for 5 out of 12, 5 buttons are copied,
        // the count becomes 12 and the result is ANN_ERR_BUFFER_TOO_SMALL. A null array just asks
        // for the total.
        const uint32_t capacity = *a->count;
        *a->count = s->buttonCount;
        if (!a->buttons) return ANN_SUCCESS;
        // The caller's count is its array's capacity: never more is written.
        const uint32_t n = capacity < s->buttonCount ? capacity : s->buttonCount;
        const int rc = annToolBarCopyButtons(s->style, a->buttons, s->buttons, n);
        if (rc != ANN_SUCCESS) return rc;
        return n < s->buttonCount ? ANN_ERR_BUFFER_TOO_SMALL : ANN_SUCCESS;
    }
    case ANN_TBOP_GET_INFO: {
        auto* info = reinterpret_cast<AnnToolBarInfo*>(lp);
        if (!info) return ANN_ERR_INVALID_PARAMETER;
        info->buttonCount = s->buttonCount;
        info->rows = s->rows;
        info->columns = s->columns;
        return ANN_SUCCESS;
    }
    case ANN_TBOP_SET_COLUMNS:
    case ANN_TBOP_SET_ROWS:
        // The value set becomes the fixed side of the grid and the layout works out the other,
        // also cutting the value down to the number of visible buttons.
        if (lp == 0) return ANN_ERR_INVALID_PARAMETER;
        if (op == ANN_TBOP_SET_COLUMNS) {
            s->columns = uint32_t(lp);
            s->columnsFixed = 1;
        } else {
            s->rows = uint32_t(lp);
            s->columnsFixed = 0;
        }
        return relayout(wnd, s);
    case ANN_TBOP_SET_PARENT:
        // Changes who receives the notifications; the window's real parent or owner stays the
        // same.
        s->notifyWindow = reinterpret_cast<HWND>(lp);
        return ANN_SUCCESS;
    default:
        return 0;
    }
}

LRESULT CALLBACK annToolBarWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Handled first, since the state does not exist until onCreate has made it.
    if (msg == WM_CREATE) return onCreate(wnd, reinterpret_cast<CREATESTRUCTW*>(lp));
    AnnToolBarState* s = annToolBarGetState(wnd);
    // Messages sent before WM_CREATE, such as WM_NCCREATE, and those after WM_DESTROY arrive
    // without a state.
    if (!s) return msg == ANN_MSG_TOOLBAR ? LRESULT(ANN_ERR_INVALID_PARAMETER) : DefWindowProcW(wnd, msg, wp, lp);
    switch (msg) {
    case WM_DESTROY:
        onDestroy(wnd);
        return 0;
    case WM_LBUTTONDOWN:
        onButtonDown(wnd, s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_MOUSEMOVE:
        onMouseMove(wnd, s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_LBUTTONUP:
        onButtonUp(wnd, s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_MOUSELEAVE:
        // Lets the next mouse move request leave tracking again.
        s->leaveTracking = 0;
        clearHover(wnd, s);
        return 0;
    case WM_ACTIVATEAPP:
        if (wp) clearHover(wnd, s);
        break;
    case WM_COMMAND: {
        const uint32_t tool = LOWORD(wp);
        const int i = annToolBarFindTool(s, tool);
        // Checks a button by tool id, as a click would, but without opening a group's menu.
        if (i >= 0) annToolBarCheckButton(wnd, i, tool);
        return 0;
    }
    case WM_PAINT:
        annToolBarPaint(wnd);
        return 0;
    case WM_PRINTCLIENT: {
        RECT r;
        GetClientRect(wnd, &r);
        annToolBarPaintDC(wnd, reinterpret_cast<HDC>(wp), &r);
        return 0;
    }
    case WM_QUERYNEWPALETTE:
        return annToolBarRealizePalettes(wnd);
    case WM_PALETTECHANGED:
        return annToolBarOnPaletteChanged(wnd, reinterpret_cast<HWND>(wp));
    case ANN_MSG_TOOLBAR:
        return annToolBarCommand(wnd, wp, lp);
    default:
        break;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

// Creates the tool bar at a given point or in a corner of the parent, and returns its handle
// through out. On failure the handle is null and the result is the code from onCreate, if it left
// one.
int annToolBarCreate(HWND parent, const POINT* point, uint32_t align, BOOL visible, HWND* out, uint32_t count,
                     AnnToolBarButton* buttons) {
    if (!out || !parent || !IsWindow(parent)) return ANN_ERR_INVALID_PARAMETER;
    *out = nullptr;
    if (buttons && count == 0) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t style = (annGetOptions() & ANN_OPT_FLAT_TOOLBAR) ? ANN_TOOLBAR_FLAT : ANN_TOOLBAR_CLASSIC;
    const uint32_t n = buttons ? count : uint32_t(ANN_TOOLBAR_DEFAULT_COUNT);
    // Rounds the rows up, so 5 buttons in two columns get 3 rows. This must agree with the grid
    // onCreate starts from.
    const SIZE c = clientSize(style, 2, (n + 1) / 2);
    POINT at = {0, 0};
    if (point) {
        at = *point;
    } else {
        RECT client;
        GetClientRect(parent, &client);
        at.x = (align & ANN_TBALIGN_RIGHT) ? client.right : 0;
        at.y = (align & ANN_TBALIGN_BOTTOM) ? client.bottom : 0;
    }
    const DWORD ex = exStyle();
    RECT r = {at.x, at.y, at.x + c.cx, at.y + c.cy};
    AdjustWindowRectEx(&r, kStyle, FALSE, ex);
    const int W = r.right - r.left, H = r.bottom - r.top;
    // With right or bottom alignment, the point names that edge of the bar instead of its left or
    // top.
    if (align & ANN_TBALIGN_RIGHT) at.x -= W;
    if (align & ANN_TBALIGN_BOTTOM) {
        // Moves up by more than H, although H already includes the frame: two frame heights and a
        // caption height are taken off as well.
        if (annWindowsVersion().dwMajorVersion >= 4)
            at.y -= 2 * GetSystemMetrics(SM_CYDLGFRAME) + H + GetSystemMetrics(SM_CYSMCAPTION);
        else
            at.y -= 2 * GetSystemMetrics(SM_CYBORDER) + H + GetSystemMetrics(SM_CYCAPTION);
    }
    // A pop-up window is placed in screen coordinates, while the point so far is relative to the
    // parent's client area.
    ClientToScreen(parent, &at);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Corrects only a corner that lies wholly past the screen: on a 1920 pixel wide screen, a 60
    // pixel wide bar at 1920 moves to 1860.
    if (at.x >= sw) at.x = sw - W;
    if (at.y >= sh) at.y = sh - H;
    // The parameters and the status are locals passed by address. That works because WM_CREATE is
    // handled before the create call returns.
    uint32_t countArg = count;
    AnnToolBarCreateParams params = {&countArg, buttons, parent};
    int createStatus = ANN_SUCCESS;
    SetPropW(parent, kCreateStatusProperty, &createStatus);
    HWND wnd = Z_KrnCreateWindowEx(ex, style == ANN_TOOLBAR_FLAT ? kFlat : kClassic, L"", kStyle, at.x, at.y, W, H,
                                   parent, nullptr, annModuleInstance(), &params, __LINE__, __FILE__);
    // The property points into this stack frame, so it is removed on success and failure alike.
    RemovePropW(parent, kCreateStatusProperty);
    if (!wnd) return createStatus != ANN_SUCCESS ? createStatus : ANN_ERR_NO_MEMORY;
    Z_KrnUntrack(ZWKRN_KIND_WINDOW, wnd);  // the host owns it and destroys it
    *out = wnd;
    {
        bool palette = false;
        if (const AnnWindowDC dc(parent); dc)
            palette = GetDeviceCaps(dc.get(), NUMCOLORS) != -1 && (GetDeviceCaps(dc.get(), RASTERCAPS) & RC_PALETTE);
        if (palette) {
            // Palette screens: white cells for every later window of the class too.
            HBRUSH white = Z_KrnCreateSolidBrush(RGB(255, 255, 255), __LINE__, __FILE__);
            if (white) {
                Z_KrnUntrack(ZWKRN_KIND_OBJECT, white);
                // The brush belongs to the window class, so it is not freed with this window.
                auto old = reinterpret_cast<HBRUSH>(SetClassLongPtrW(wnd, GCLP_HBRBACKGROUND, LONG_PTR(white)));
                // A class background may be a system colour number instead of a brush.
                // GetObjectType returns 0 for that, and it must not be deleted.
                if (old && !GetObjectType(old)) old = nullptr;
                if (old) DeleteObject(old);
            }
        }
    }
    if (visible) {
        ShowWindow(wnd, SW_SHOWNORMAL);
        UpdateWindow(wnd);
    }
    return ANN_SUCCESS;
}
