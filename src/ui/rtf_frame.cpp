// The rich-text editor's frame: a tool window above the object with the menu
// bar, the colour pop-up, the formatting tool bar and the font and size boxes.
#include "ui/rtf_editor.h"

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>

#include <initializer_list>

#include "core/gdi.h"
#include "core/library.h"
#include "core/text_table.h"
#include "rtf_editor_ids.h"
#include "ui/window_procs.h"
#include "zwkrn.h"

// Builds the editor's frame window with its menus, tool bar and two boxes, and routes the frame's
// messages. annRtfEditCreateFrame makes the pieces that the automation's editor state does not
// hold yet, then places the window and refills the boxes, so it can run again for an open frame.
// The window gets the automation as its creation parameter, and the message procedure reaches the
// shared state through it. annRtfEditReleaseFrame takes the pieces apart in an order that lets
// each menu be destroyed once. Commands, find requests and colour drawing are passed on to other
// functions of the editor.
const COLORREF annRtfColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                   0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                   0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

namespace {
constexpr int kFrameWidth = 560, kFrameHeight = 85;
constexpr int kSizes[16] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The position of the Format pop-up in the menu bar, and of the two colour
// pop-ups in it.
constexpr int kFormatMenu = 2, kColorItemText = 2, kColorItemBack = 3;

bool isWindow(HWND w) { return w && IsWindow(w); }

// MIIM_STRING alone replaces the caption and keeps the item's command and state.
void setItemText(HMENU menu, UINT item, BOOL byPosition, const wchar_t* text) {
    MENUITEMINFOW mi = {};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_STRING;
    mi.dwTypeData = const_cast<wchar_t*>(text);
    SetMenuItemInfoW(menu, item, byPosition, &mi);
}

// The items are owner-drawn and have no text: the colour travels in the item data, and the frame's
// procedure answers the measuring and drawing requests. COLORREF keeps red in the low byte, so
// 0x000080 is a dark red.
HMENU makeColorMenu() {
    HMENU m = CreatePopupMenu();
    if (!m) return nullptr;
    for (int k = 0; k < 16; ++k) {
        MENUITEMINFOW mi = {};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
        mi.fType = MFT_OWNERDRAW;
        mi.wID = ANN_RTF_COLOR_FIRST + k;
        mi.dwItemData = annRtfColors[k];
        InsertMenuItemW(m, k, TRUE, &mi);
    }
    return m;
}

HMENU makeFrameMenu(AnnObject* a, HMENU colorMenu) {
    HMENU m = LoadMenuW(annModuleInstance(), MAKEINTRESOURCEW(IDM_RTF_FRAME));
    if (!m) return nullptr;
    setItemText(m, 0, TRUE, annEffectiveAutoText(a, 387));
    setItemText(m, 1, TRUE, annEffectiveAutoText(a, 392));
    setItemText(m, 2, TRUE, annEffectiveAutoText(a, 401));
    // Pairs a menu command with its text entry. Entries 403 and 404 are absent because they
    // caption the two colour pop-ups inserted below.
    const struct {
        UINT id;
        int entry;
    } items[] = {{40005, 388}, {40006, 389}, {40001, 390}, {40007, 391}, {40008, 393}, {40009, 394}, {40010, 395},
                 {40011, 396}, {40012, 397}, {40013, 398}, {40014, 399}, {40015, 400}, {40053, 402}, {40018, 405},
                 {40019, 406}, {40020, 407}, {40021, 408}, {40022, 409}, {40023, 410}, {40024, 411}};
    for (const auto& it : items) setItemText(m, it.id, FALSE, annEffectiveAutoText(a, it.entry));
    if (HMENU format = GetSubMenu(m, kFormatMenu); format && colorMenu) {
        // Both insertions use position 2, so the second pushes the first down: entry 404 ends at 2
        // and entry 403 at 3. One pop-up handle serves both, which is why detachColorMenu must run
        // before this menu is destroyed.
        InsertMenuW(format, kColorItemText, MF_BYPOSITION | MF_POPUP, UINT_PTR(colorMenu), annEffectiveAutoText(a, 403));
        InsertMenuW(format, kColorItemText, MF_BYPOSITION | MF_POPUP, UINT_PTR(colorMenu), annEffectiveAutoText(a, 404));
    }
    return m;
}

// Takes the colour pop-up out of the Format pop-up (without destroying it),
// so that the menu bar and the pop-up are each destroyed once.
void detachColorMenu(HMENU frameMenu, HMENU colorMenu) {
    HMENU format = frameMenu ? GetSubMenu(frameMenu, kFormatMenu) : nullptr;
    if (!format || !colorMenu) return;
    // Runs from the last item down, since each removal shifts the items after it, and does not
    // stop at the first hit because the pop-up hangs there twice. A failed count of -1 skips the
    // loop.
    for (int i = GetMenuItemCount(format) - 1; i >= 0; --i)
        if (GetSubMenu(format, i) == colorMenu) RemoveMenu(format, UINT(i), MF_BYPOSITION);
}

// For a separator the first number is its width: 220 pixels kept free for the boxes, of which the
// font box takes 3 to 163 and the size box 165 to 215. For the buttons it is the image index, 0 to
// 11. The three alignment buttons must stay adjacent to act as one group.
const TBBUTTON kButtons[13] = {
    {220, 0, TBSTATE_ENABLED, BTNS_SEP, {}, 0, 0},
    {0, ANN_RTF_BOLD, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0},
    {1, ANN_RTF_ITALIC, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0},
    {2, ANN_RTF_UNDERLINE, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0},
    {3, ANN_RTF_TEXT_COLOR, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    {4, ANN_RTF_BACK_COLOR, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    {5, ANN_RTF_BULLETS, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    {6, ANN_RTF_NUMBERING, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    {7, ANN_RTF_INDENT_LESS, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    {8, ANN_RTF_INDENT_MORE, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    {9, ANN_RTF_LEFT, TBSTATE_ENABLED, BTNS_CHECKGROUP, {}, 0, 0},
    {10, ANN_RTF_CENTER, TBSTATE_ENABLED, BTNS_CHECKGROUP, {}, 0, 0},
    {11, ANN_RTF_RIGHT, TBSTATE_ENABLED, BTNS_CHECKGROUP, {}, 0, 0},
};

struct FontFill {
    HWND combo;
    bool full;
};

int CALLBACK addFontProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp) {
    auto* fill = reinterpret_cast<FontFill*>(lp);
    // A face comes once for each of its character sets: it is listed once.
    if (SendMessageW(fill->combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(lf->lfFaceName)) != CB_ERR) return 1;
    const LRESULT r = SendMessageW(fill->combo, CB_ADDSTRING, 0, LPARAM(lf->lfFaceName));
    // Returning 0 ends the enumeration. The flag tells annRtfEditCreateFrame to show its note
    // afterwards; the faces added so far stay listed.
    if (r == CB_ERR || r == CB_ERRSPACE) {
        fill->full = true;
        return 0;
    }
    return 1;
}

// The height covers the dropped-down list as well, hence values such as 255 for a box on a frame
// 85 high.
HWND makeCombo(HWND frame, int x, int w, int h, UINT id) {
    static_assert((WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST) == 0x50A00003, "combo styles");
    return Z_KrnCreateWindowEx(WS_EX_STATICEDGE, L"COMBOBOX", nullptr,
                               WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, x, 3, w, h, frame,
                               reinterpret_cast<HMENU>(UINT_PTR(id)), annModuleInstance(), nullptr, __LINE__, __FILE__);
}

void onCreate(HWND frame, const CREATESTRUCTW* cs) {
    auto* a = static_cast<AnnObject*>(cs->lpCreateParams);
    SetWindowLongPtrW(frame, GWLP_USERDATA, LONG_PTR(a));
    if (!a || !a->autoData) return;
    AnnRtfEditorState& e = a->autoData->rtfEditor;
    HMENU bar = LoadMenuW(annModuleInstance(), MAKEINTRESOURCEW(IDM_RTF_BUTTONS));
    if (!bar) return;
    HMENU pop = GetSubMenu(bar, 0);
    // Twelve items take the text entries 412 to 423 in order.
    for (UINT k = 0; k < 12; ++k)
        setItemText(pop, ANN_RTF_BUTTON_ITEM_FIRST + k, FALSE, annEffectiveAutoText(a, int(412 + k)));
    // The pop-up lives on its own: the bar that held it goes now, and the
    // pop-up of an earlier frame is replaced.
    RemoveMenu(bar, 0, MF_BYPOSITION);
    DestroyMenu(bar);
    if (e.buttonMenu && IsMenu(e.buttonMenu)) DestroyMenu(e.buttonMenu);
    e.buttonMenu = pop;
}

void onDestroy(HWND frame) {
    // A frame whose automation closes it has been released and cleared already.
    auto* a = reinterpret_cast<AnnObject*>(GetWindowLongPtrW(frame, GWLP_USERDATA));
    // The stored pointer may outlast its object, so liveness is tested before autoData is read.
    if (a && annIsLiveObject(a) && a->autoData) annRtfEditReleaseFrame(&a->autoData->rtfEditor, frame);
}
}  // namespace

// Destroys the boxes, the tool bar and the menus, but not the frame window itself. The order
// matters: the colour pop-up comes out of the bar, the bar comes off the window, and then each is
// destroyed on its own. Handles are cleared on the way, so a second call finds nothing to do. The
// button pop-up and the box font stay in the state.
void annRtfEditReleaseFrame(AnnRtfEditorState* state, HWND frame) {
    AnnRtfEditorState& e = *state;
    for (HWND* w : {&e.toolBar, &e.fontCombo, &e.sizeCombo}) {
        if (isWindow(*w)) Z_KrnDestroyWindow(*w);
        *w = nullptr;
    }
    // The window would destroy its menu bar with the colour pop-up in it twice.
    detachColorMenu(e.frameMenu, e.colorMenu);
    if (frame && GetMenu(frame) == e.frameMenu) SetMenu(frame, nullptr);
    if (e.frameMenu && IsMenu(e.frameMenu)) DestroyMenu(e.frameMenu);
    e.frameMenu = nullptr;
    if (e.colorMenu && IsMenu(e.colorMenu)) DestroyMenu(e.colorMenu);
    e.colorMenu = nullptr;
    if (e.frame == frame) e.frame = nullptr;
}

// Returns 1 when the frame is complete and 0 when a needed piece cannot be made. Pieces already
// made stay in the state, so a later call carries on from them. The colour pop-up comes first
// because the menu bar takes it in.
int annRtfEditCreateFrame(HWND host, AnnObject* a) {
    if (!host || !a || !a->autoData) return 0;
    AnnRtfEditorState& e = a->autoData->rtfEditor;
    if (!e.colorMenu) e.colorMenu = makeColorMenu();
    if (!e.frame) {
        if (e.frameMenu && IsMenu(e.frameMenu)) {
            detachColorMenu(e.frameMenu, e.colorMenu);
            DestroyMenu(e.frameMenu);
        }
        e.frameMenu = makeFrameMenu(a, e.colorMenu);
        static_assert((WS_DLGFRAME | WS_SYSMENU) == 0x00480000, "frame styles");
        // The automation goes along as the creation parameter, which onCreate stores during this
        // call. The window starts hidden and is shown once it has been placed.
        e.frame = Z_KrnCreateWindowEx(WS_EX_TOOLWINDOW, L"ZWANN14RICHMENU", annEffectiveAutoText(a, 386),
                                      WS_DLGFRAME | WS_SYSMENU, 0, 0, kFrameWidth, kFrameHeight, host, e.frameMenu,
                                      annModuleInstance(), a, __LINE__, __FILE__);
        if (!e.frame) {
            // Detached first, so that destroying the bar leaves the colour pop-up usable for
            // another attempt.
            detachColorMenu(e.frameMenu, e.colorMenu);
            if (e.frameMenu) DestroyMenu(e.frameMenu);
            e.frameMenu = nullptr;
            return 0;
        }
        // The frame goes with the editor, not with the tracking.
        Z_KrnUntrack(ZWKRN_KIND_WINDOW, e.frame);
    }
    AnnObject* obj = e.editedObject;
    POINT at = {0, 0};
    if (obj) at = POINT{obj->clientBounds.left, obj->clientBounds.top};
    ClientToScreen(host, &at);
    // The frame's bottom edge meets the object's top: a top at screen y 400 puts the frame at 400
    // - 85 = 315, before clamping. Without an object, the host's client origin is used.
    const POINT place = annClampToScreen(e.frame, at.x, at.y - kFrameHeight);
    SetWindowPos(e.frame, HWND_TOPMOST, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);

    if (!e.toolBar) {
        HBITMAP strip = Z_KrnLoadBitmap(annModuleInstance(), MAKEINTRESOURCEW(26107), __LINE__, __FILE__);
        if (strip) Z_KrnUntrack(ZWKRN_KIND_OBJECT, strip);  // the tool bar owns it
        static_assert((WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS) ==
                          0x56000900, "tool bar styles");
        // With a null instance, CreateToolbarEx takes the next argument as a bitmap handle and not
        // as a resource number. That is how the strip loaded above is passed in.
        e.toolBar = CreateToolbarEx(e.frame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_FLAT |
                                                 TBSTYLE_TOOLTIPS,
                                    26107, 13, nullptr, UINT_PTR(strip), kButtons, 13, 20, 20, 20, 20,
                                    sizeof(TBBUTTON));
        if (!e.toolBar) {
            if (strip) DeleteObject(strip);
            return 0;
        }
        // CreateToolbarEx bypasses the tracking calls, so the window is registered by hand;
        // annRtfEditReleaseFrame later destroys it through Z_KrnDestroyWindow.
        Z_KrnTrack(ZWKRN_KIND_WINDOW, e.toolBar, __LINE__, __FILE__);
    }
    if (e.frameMenu) {
        CheckMenuItem(e.frameMenu, ANN_RTF_MENU_CENTER, MF_BYCOMMAND | MF_UNCHECKED);
        CheckMenuItem(e.frameMenu, ANN_RTF_MENU_RIGHT, MF_BYCOMMAND | MF_UNCHECKED);
    }
    // A new frame starts left-aligned: this button is checked, and the menu's centre and right
    // items were cleared above.
    SendMessageW(e.toolBar, TB_CHECKBUTTON, ANN_RTF_LEFT, MAKELPARAM(TRUE, 0));

    if (!isWindow(e.fontCombo)) {
        e.fontCombo = makeCombo(e.frame, 3, 160, 255, ANN_RTF_FONT_COMBO);
        if (!e.fontCombo) return 0;
        SetParent(e.fontCombo, e.toolBar);
    }
    if (!e.sizeCombo) {
        e.sizeCombo = makeCombo(e.frame, 165, 50, 225, ANN_RTF_SIZE_COMBO);
        if (!e.sizeCombo) return 0;
        SetParent(e.sizeCombo, e.toolBar);
    }
    // The boxes use the system's icon title font, made once and kept. If it cannot be had, the
    // null handle makes WM_SETFONT choose the system font.
    if (!e.comboFont) {
        ICONMETRICSW im = {};
        im.cbSize = sizeof im;
        if (SystemParametersInfoW(SPI_GETICONMETRICS, sizeof im, &im, 0))
            e.comboFont = Z_KrnCreateFont(&im.lfFont, __LINE__, __FILE__);
    }
    SendMessageW(e.fontCombo, WM_SETFONT, WPARAM(e.comboFont), 0);
    SendMessageW(e.sizeCombo, WM_SETFONT, WPARAM(e.comboFont), 0);

    SendMessageW(e.fontCombo, CB_RESETCONTENT, 0, 0);
    FontFill fill{e.fontCombo, false};
    if (const AnnWindowDC screen(nullptr); screen) EnumFontFamiliesW(screen.get(), nullptr, addFontProc, LPARAM(&fill));
    if (fill.full) {
        wchar_t text[256] = {};
        LoadStringW(annModuleInstance(), IDS_RTF_FONTS_FULL, text, 256);
        MessageBoxW(e.frame, text, L"Note", MB_ICONHAND);
    }
    SendMessageW(e.sizeCombo, CB_RESETCONTENT, 0, 0);
    for (int size : kSizes) {
        wchar_t text[8];
        wsprintfW(text, L"%d", size);
        SendMessageW(e.sizeCombo, CB_ADDSTRING, 0, LPARAM(text));
    }
    // Both choices are fixed positions. Index 4 of the sizes is 12; index 11 is whichever face
    // came twelfth, and with fewer faces the font box is left without a selection.
    SendMessageW(e.fontCombo, CB_SETCURSEL, 11, 0);
    SendMessageW(e.sizeCombo, CB_SETCURSEL, 4, 0);
    // Showing the frame may have taken the focus, so it goes back to the edit window.
    if (obj && isWindow(obj->editorParent)) SetFocus(obj->editorParent);
    return 1;
}

LRESULT CALLBACK annRtfEditFrameWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    // These messages come before the automation lookup: WM_CREATE arrives before the window has
    // its automation, and the closing ones must work when the automation is no longer usable.
    switch (msg) {
    case WM_CREATE:
        onCreate(wnd, reinterpret_cast<const CREATESTRUCTW*>(lp));
        return 0;
    case WM_DESTROY:
        onDestroy(wnd);
        return 0;
    case ANN_MSG_RTF_CLOSE: {
        // The automation is being released: the editor closes at once and
        // writes nothing.
        auto* a = reinterpret_cast<AnnObject*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        // If the state no longer names this window, only the window is destroyed, and an editor
        // with another frame is left alone.
        if (a && a->type == ANN_TYPE_AUTOMATION && a->autoData && a->autoData->rtfEditor.frame == wnd)
            annRtfEditClose(a, false);
        else
            DestroyWindow(wnd);
        return 0;
    }
    default:
        break;
    }
    // The number comes from a call, so it cannot be a case label. The second test keeps a zero
    // result from matching WM_NULL, which is also what msgHook turns used keys into.
    if (msg == annFindReplaceMessage() && msg) {
        annRtfEditOnFindMessage(wnd, reinterpret_cast<FINDREPLACEW*>(lp));
        return DefWindowProcW(wnd, msg, wp, lp);
    }
    AnnObject* a = annRtfEditAutomationOf(wnd);
    if (!a) return DefWindowProcW(wnd, msg, wp, lp);
    AnnRtfEditorState& e = a->autoData->rtfEditor;
    switch (msg) {
    case WM_ACTIVATE: {
        HWND other = reinterpret_cast<HWND>(lp);
        // The same rule as in dlgHook: the editor closes once the activation leaves its own
        // windows, unless keepOpen is set. The closes are posted, so the activation change can
        // finish first.
        if (LOWORD(wp) == WA_INACTIVE && !e.keepOpen &&
            !(other && (other == wnd || other == e.editedObject->editorParent || other == e.findDialog ||
                        other == e.replaceDialog))) {
            if (isWindow(e.editedObject->editorParent)) PostMessageW(e.editedObject->editorParent, WM_CLOSE, 0, 0);
            PostMessageW(wnd, WM_CLOSE, 0, 0);
        }
        break;
    }
    case WM_CLOSE:
        // Closing the frame closes the editor, which writes the content back.
        annRtfEditClose(a, true);
        return 0;
    case WM_COMMAND:
        annRtfEditOnCommand(wnd, LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_INITMENUPOPUP:
        annRtfEditInitMenuPopup(wnd, reinterpret_cast<HMENU>(wp), LOWORD(lp));
        return 0;
    case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // The colour items carry no text to measure, so they get a fixed size.
        if (mi && mi->CtlType == ODT_MENU) {
            mi->itemWidth = 40;
            mi->itemHeight = 20;
            return TRUE;
        }
        break;
    }
    case WM_DRAWITEM: {
        const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (di && di->CtlType == ODT_MENU) {
            annRtfEditDrawColorItem(di);
            return TRUE;
        }
        break;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        // The header's code is checked before the cast, because the larger structure is there for
        // this notification and not for others.
        if (hdr && hdr->code == TTN_GETDISPINFOW) annRtfEditTooltip(reinterpret_cast<NMTTDISPINFOW*>(lp));
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}
