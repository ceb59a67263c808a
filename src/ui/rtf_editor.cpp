// Opening and closing the rich-text editor, its edit window over the object,
// the write-back of the content, and the frame's synchronisation with the
// selection.
#include "ui/rtf_editor.h"

#include <commctrl.h>
#include <richedit.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <initializer_list>

#include "automation/undo.h"
#include "core/cursors.h"
#include "core/library.h"
#include "core/menu_items.h"
#include "core/notify.h"
#include "core/rich_edit.h"
#include "core/services.h"
#include "core/text_table.h"
#include "core/update.h"
#include "ui/window_procs.h"
#include "zwkrn.h"

namespace {
// Carried by an edit window from the moment it begins closing until the
// close is done or given up.
const wchar_t kClosingProperty[] = L"ZWANN14RICHCLOSING";

void setClosing(HWND wnd, bool closing) {
    if (closing) SetPropW(wnd, kClosingProperty, HANDLE(1));
    else RemovePropW(wnd, kClosingProperty);
}

uint64_t contentHash(const uint8_t* bytes, uint32_t n) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

AnnObject* automationFromUserData(HWND wnd) {
    auto* a = reinterpret_cast<AnnObject*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (!a || !annIsLiveObject(a) || a->type != ANN_TYPE_AUTOMATION || !a->autoData) return nullptr;
    return a;
}

bool isWindow(HWND w) { return w && IsWindow(w); }

void postClose(HWND w) {
    if (isWindow(w)) PostMessageW(w, WM_CLOSE, 0, 0);
}

// Remembers the content as it stands now, so that the write-back can tell a change.
void rememberContent(AnnRtfEditorState& e, HWND control) {
    uint8_t* bytes = nullptr;
    uint32_t n = 0;
    if (annRichEditStreamOut(control, ANN_SF_RTF, &bytes, &n)) {
        e.openedHash = contentHash(bytes, n);
        e.openedLength = n;
        KRN_FREE(bytes);
    } else {
        e.openedHash = 0;
        e.openedLength = 0xFFFFFFFFu;
    }
}

// The control's content into the object: streamed into a new block that
// replaces the old content only once it is complete. 1 when the content
// differs from what was opened, 0 when it does not, -1 when it could not be
// streamed out (the object keeps its old content).
int writeBack(AnnObject* automation, AnnObject* obj) {
    AnnRtfEditorState& e = automation->autoData->rtfEditor;
    HWND control = obj->richEdit;
    if (!isWindow(control)) return 0;
    uint8_t* fresh = nullptr;
    uint32_t n = 0;
    if (!annRichEditStreamOut(control, ANN_SF_RTF, &fresh, &n)) return -1;
    const bool changed = n != e.openedLength || contentHash(fresh, n) != e.openedHash;
    if (obj->rtfData) KRN_FREE(obj->rtfData);
    obj->rtfData = fresh;
    obj->rtfLength = n;
    SendMessageW(control, EM_GETSCROLLPOS, 0, LPARAM(&obj->rtfScroll));
    annUpdateObject(obj, 1);
    return changed ? 1 : 0;
}

// The content could not be written back: the editor stays open with the
// text, and the user is told. Closes already posted would only fail again.
// The host may release anything while the box is up.
void keepAfterFailedWrite(AnnObject* automation, AnnObject* obj) {
    AnnRtfEditorState& e = automation->autoData->rtfEditor;
    HWND edit = obj->editorParent;
    HWND owner = isWindow(e.frame) ? e.frame : edit;
    MSG m;
    for (HWND w : {edit, e.frame})
        while (isWindow(w) && PeekMessageW(&m, w, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
        }
    setClosing(edit, false);
    const uint32_t saved = e.keepOpen;
    e.keepOpen = 1;
    MessageBoxW(owner, L"The text could not be stored in the annotation (not enough memory). The editor stays open "
                       L"with your text; close it again to retry.",
                annEffectiveAutoText(automation, 380), MB_OK | MB_ICONEXCLAMATION);
    if (annIsLiveObject(automation) && automation->type == ANN_TYPE_AUTOMATION && automation->autoData)
        automation->autoData->rtfEditor.keepOpen = saved;
}

void setCharDefaults(HWND control) {
    CHARFORMAT2W cf = {};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_BACKCOLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    cf.crTextColor = 0x000000;
    cf.crBackColor = 0xFFFFFF;
    std::wcscpy(cf.szFaceName, L"Arial");
    SendMessageW(control, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    annRichEditSetSize(control, 12);
    PARAFORMAT2 pf = {};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_NUMBERING;
    SendMessageW(control, EM_SETPARAFORMAT, 0, LPARAM(&pf));
}

HCURSOR editorCursor(AnnObject* a, int index) {
    if (HCURSOR c = a->autoData->cursors[index]) return c;
    if (HCURSOR c = annGetProcessCursor(index)) return c;
    return LoadCursorW(nullptr, IDC_ARROW);
}

bool keepsEditorOpen(const AnnRtfEditorState& e, HWND other, HWND self) {
    return other && (other == self || other == e.frame || other == e.findDialog || other == e.replaceDialog ||
                     (e.editedObject && other == e.editedObject->editorParent));
}
}  // namespace

AnnObject* annRtfEditAutomationOf(HWND wnd) {
    AnnObject* a = automationFromUserData(wnd);
    if (!a) return nullptr;
    AnnObject* obj = a->autoData->rtfEditor.editedObject;
    if (!obj || !annIsLiveObject(obj) || obj->type != ANN_TYPE_RTF) return nullptr;
    return a;
}

HWND annRtfEditControl(AnnObject* automation) {
    if (!automation || !automation->autoData) return nullptr;
    AnnObject* obj = automation->autoData->rtfEditor.editedObject;
    return obj && annIsLiveObject(obj) && isWindow(obj->richEdit) ? obj->richEdit : nullptr;
}

void annRtfEditZoomFor(double scale, int* numerator, int* denominator) {
    // A mirrored view zooms by the scale's magnitude, and the control takes
    // ratios from 1/64 to 64 only.
    double s = std::fabs(scale);
    if (!(s >= 1.0 / 64)) s = 1.0 / 64;  // also NaN
    if (s > 64.0) s = 64.0;
    uint32_t n = 1, d = 1;
    if (s == 1.0) {
    } else if (s == std::trunc(s)) {
        n = uint32_t(s);
    } else if (s == 1.0 / 64) {
        d = 64;
    } else if (s > 1.0) {
        n = 32767;
        d = uint32_t(std::trunc(32767 / s));
    } else {
        n = uint32_t(std::trunc(s * 32767));
        d = 32767;
    }
    if (const uint32_t g = annGcd(n, d)) {
        n /= g;
        d /= g;
    }
    *numerator = int(n);
    *denominator = int(d);
}

POINT annClampToScreen(HWND wnd, int x, int y) {
    RECT r = {};
    GetWindowRect(wnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const bool many = GetSystemMetrics(SM_CMONITORS) > 1;
    const int sw = GetSystemMetrics(many ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
    const int sh = GetSystemMetrics(many ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
    if (x + w > sw) x = sw - w;
    if (y + h > sh) y = sh - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    return POINT{x, y};
}

void annRtfEditWarnNoRichEdit(HWND owner, AnnObject* automation) {
    const wchar_t* text = annEffectiveAutoText(automation, 427);
    if (*text) MessageBoxW(owner, text, annEffectiveAutoText(automation, 380), MB_ICONEXCLAMATION);
}

int annRtfEditCreateEdit(HWND host, AnnObject* automation) {
    if (!host || !automation || !automation->autoData) return 0;
    if (!annLoadRichEdit()) return 0;
    AnnAutomationData* ad = automation->autoData;
    AnnRtfEditorState& e = ad->rtfEditor;
    AnnObject* obj = nullptr;
    if (annLockObject(ad->currentObject, &obj) != ANN_SUCCESS) obj = nullptr;
    e.editedObject = obj;
    if (!obj || obj->type != ANN_TYPE_RTF) return 0;
    const wchar_t* item = annGetAutoTextIfEnabled(automation, obj, 46);
    if (!item || !*item) return 0;

    POINT at = {obj->clientBounds.left, obj->clientBounds.top};
    ClientToScreen(host, &at);
    e.keepOpen = 0;
    obj->editorPos = at;
    obj->editorSize = POINT{obj->clientBounds.right - obj->clientBounds.left,
                            std::abs(obj->clientBounds.bottom - obj->clientBounds.top)};
    obj->editorParent = Z_KrnCreateWindowEx(0, L"ZWANN14RICHPARENT", L"", WS_POPUP | WS_VISIBLE, at.x, at.y,
                                            obj->editorSize.x, obj->editorSize.y, host, nullptr,
                                            annModuleInstance(), automation, __LINE__, __FILE__);
    if (!obj->editorParent) {
        postClose(e.frame);
        return 0;
    }
    RECT client = {};
    GetClientRect(obj->editorParent, &client);
    static_assert((WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_SAVESEL | ES_NOHIDESEL | ES_AUTOVSCROLL |
                   ES_MULTILINE) == 0x50A08144, "the edit control's styles");
    obj->richEdit = Z_KrnCreateWindowEx(
        0, L"RichEdit20W", L"",
        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_SAVESEL | ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE,
        0, 0, client.right, std::abs(client.bottom), obj->editorParent,
        reinterpret_cast<HMENU>(UINT_PTR(ANN_RTF_EDIT_CONTROL)), annModuleInstance(), nullptr, __LINE__, __FILE__);
    if (!obj->richEdit) {
        postClose(obj->editorParent);
        postClose(e.frame);
        return 0;
    }
    // The control goes with its parent.
    Z_KrnUntrack(ZWKRN_KIND_WINDOW, obj->richEdit);
    HWND control = obj->richEdit;
    setCharDefaults(control);
    if (obj->rtfData) annRichEditStreamIn(control, ANN_SF_RTF, obj->rtfData, obj->rtfLength);
    rememberContent(e, control);
    SendMessageW(control, EM_SETEVENTMASK, 0, ENM_SELCHANGE);
    SendMessageW(control, EM_SETSEL, 0, -1);
    int n = 1, d = 1;
    annRtfEditZoomFor(obj->toClient.m11, &n, &d);
    SendMessageW(control, EM_SETZOOM, WPARAM(n), LPARAM(d));
    POINT scroll = obj->rtfScroll;
    SendMessageW(control, EM_SETSCROLLPOS, 0, LPARAM(&scroll));
    SetFocus(obj->editorParent);
    return 1;
}

void annRtfEditSyncToolbar(HWND control, AnnRtfEditorState* state) {
    if (!control || !state) return;
    AnnRtfEditorState& e = *state;
    CHARFORMAT2W cf = {};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BACKCOLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    SendMessageW(control, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    if (isWindow(e.fontCombo)) {
        // An exact match only: a prefix would pick "Arial Black" for "Arial".
        LRESULT i = CB_ERR;
        if (cf.dwMask & CFM_FACE) i = SendMessageW(e.fontCombo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(cf.szFaceName));
        SendMessageW(e.fontCombo, CB_SETCURSEL, i == CB_ERR ? WPARAM(-1) : WPARAM(i), 0);
    }
    if (isWindow(e.sizeCombo)) {
        // A size that is not in the list leaves the box empty.
        LRESULT i = CB_ERR;
        if (cf.dwMask & CFM_SIZE) {
            wchar_t text[16];
            wsprintfW(text, L"%d", int(cf.yHeight / 20));
            if (cf.yHeight % 20 == 0)
                i = SendMessageW(e.sizeCombo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text));
        }
        SendMessageW(e.sizeCombo, CB_SETCURSEL, i == CB_ERR ? WPARAM(-1) : WPARAM(i), 0);
    }
    e.selTextColorKnown = (cf.dwMask & CFM_COLOR) ? 1 : 0;
    e.selTextColor = cf.crTextColor;
    e.selBackColorKnown = (cf.dwMask & CFM_BACKCOLOR) ? 1 : 0;
    e.selBackColor = cf.crBackColor;
    if (isWindow(e.toolBar)) {
        const struct {
            UINT id;
            DWORD mask;
        } effects[] = {{ANN_RTF_BOLD, CFM_BOLD}, {ANN_RTF_UNDERLINE, CFM_UNDERLINE}, {ANN_RTF_ITALIC, CFM_ITALIC}};
        for (const auto& fx : effects) {
            const bool known = (cf.dwMask & fx.mask) != 0;
            SendMessageW(e.toolBar, TB_MARKBUTTON, fx.id, MAKELPARAM(!known, 0));
            SendMessageW(e.toolBar, TB_CHECKBUTTON, fx.id, MAKELPARAM(known && (cf.dwEffects & fx.mask), 0));
        }
    }
    PARAFORMAT2 pf = {};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_NUMBERING | PFM_ALIGNMENT;
    SendMessageW(control, EM_GETPARAFORMAT, 0, LPARAM(&pf));
    auto check = [&](UINT id, bool on) {
        if (isWindow(e.toolBar)) SendMessageW(e.toolBar, TB_CHECKBUTTON, id, MAKELPARAM(on, 0));
    };
    auto mark = [&](UINT id, bool on) {
        if (isWindow(e.toolBar)) SendMessageW(e.toolBar, TB_MARKBUTTON, id, MAKELPARAM(on, 0));
    };
    auto menu = [&](UINT id, bool on) {
        if (e.frameMenu) CheckMenuItem(e.frameMenu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    if (pf.dwMask & PFM_NUMBERING) {
        mark(ANN_RTF_BULLETS, false);
        mark(ANN_RTF_NUMBERING, false);
        const bool bullets = pf.wNumbering == PFN_BULLET, numbers = pf.wNumbering != 0 && !bullets;
        check(ANN_RTF_BULLETS, bullets);
        check(ANN_RTF_NUMBERING, numbers);
        menu(ANN_RTF_MENU_BULLETS, bullets);
        menu(ANN_RTF_MENU_NUMBERING, numbers);
    } else {
        mark(ANN_RTF_BULLETS, true);
        mark(ANN_RTF_NUMBERING, true);
        menu(ANN_RTF_MENU_BULLETS, false);
        menu(ANN_RTF_MENU_NUMBERING, false);
    }
    const UINT buttons[3] = {ANN_RTF_LEFT, ANN_RTF_CENTER, ANN_RTF_RIGHT};
    const UINT items[3] = {ANN_RTF_MENU_LEFT, ANN_RTF_MENU_CENTER, ANN_RTF_MENU_RIGHT};
    if (pf.dwMask & PFM_ALIGNMENT) {
        const int which = pf.wAlignment == PFA_LEFT ? 0 : pf.wAlignment == PFA_CENTER ? 1 : 2;
        for (int k = 0; k < 3; ++k) {
            mark(buttons[k], false);
            check(buttons[k], k == which);
            menu(items[k], k == which);
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            mark(buttons[k], true);
            check(buttons[k], false);
            menu(items[k], false);
        }
    }
}

int annRtfEditBegin(HWND host, AnnObject* automation) {
    if (!host || !automation || automation->type != ANN_TYPE_AUTOMATION || !automation->autoData) return 0;
    AnnRtfEditorState& e = automation->autoData->rtfEditor;
    AnnObject* obj = nullptr;
    if (annLockObject(automation->autoData->currentObject, &obj) != ANN_SUCCESS || obj->type != ANN_TYPE_RTF)
        return 0;
    if (isWindow(obj->editorParent) && isWindow(e.frame)) return 0;
    if (!annRichEditHidden()) {
        annRtfEditWarnNoRichEdit(host, automation);
        return 0;
    }
    // One undo step for the whole edit.
    annAutoPushUndo(automation);
    annRtfEditCreateEdit(host, automation);
    annRtfEditCreateFrame(host, automation);
    annRtfEditSyncToolbar(obj->richEdit, &e);
    return 1;
}

int annRtfEditOpen(AnnObject* automation, AnnObject* obj) {
    if (!automation || automation->type != ANN_TYPE_AUTOMATION || !automation->autoData || !obj ||
        !annIsLiveObject(obj) || obj->type != ANN_TYPE_RTF)
        return ANN_ERR_INVALID_PARAMETER;
    AnnAutomationData* ad = automation->autoData;
    AnnRtfEditorState& e = ad->rtfEditor;
    // An editor that is open for this object stays as it is.
    if (e.editedObject == obj && isWindow(obj->editorParent) && isWindow(e.frame)) return ANN_ERR_INVALID_PARAMETER;
    // An editor open for another object (or left half made) keeps its
    // edits: it closes first.
    if (e.editedObject && !annRtfEditClose(automation, true)) return ANN_ERR_NO_MEMORY;
    HWND host = obj->window;
    if (!host) {
        AnnObject* root = nullptr;
        if (annLockObject(ad->container, &root) == ANN_SUCCESS) host = root->window;
    }
    ad->currentObject = annObjectHandle(obj);
    return annRtfEditBegin(host, automation) ? 1 : ANN_ERR_INVALID_PARAMETER;
}

namespace {
// readable: the edited object's record may be read even when it is no longer
// live (it is being released and is the caller).
// False when the editor stayed open because its content could not be written
// back (never while the object or the automation is released).
bool closeEditor(AnnObject* automation, bool write, bool readable) {
    if (!automation || !automation->autoData) return true;
    AnnRtfEditorState& e = automation->autoData->rtfEditor;
    AnnObject* obj = e.editedObject;
    const bool live = obj && annIsLiveObject(obj) && obj->type == ANN_TYPE_RTF;
    if (!live && !readable) obj = nullptr;
    const int written = write && live && isWindow(obj->editorParent) ? writeBack(automation, obj) : 0;
    if (written < 0 && !readable) {
        keepAfterFailedWrite(automation, obj);
        return false;
    }
    const bool changed = written > 0;
    annRtfEditCloseFindDialogs(&e);
    e.editedObject = nullptr;
    if (obj) {
        HWND edit = obj->editorParent;
        if (isWindow(edit)) {
            SetWindowLongPtrW(edit, GWLP_USERDATA, 0);
            DestroyWindow(edit);
        }
        obj->editorParent = nullptr;
        obj->richEdit = nullptr;
    }
    HWND frame = e.frame;
    annRtfEditReleaseFrame(&e, frame);
    if (isWindow(frame)) {
        SetWindowLongPtrW(frame, GWLP_USERDATA, 0);
        DestroyWindow(frame);
    }
    e.frame = nullptr;
    if (changed) {
        annNotifyObject(obj, ANN_NOTIFY_OBJECT_CHANGED);
        annNotifyObject(obj, ANN_NOTIFY_CHANGES_DONE);
    }
    return true;
}
}  // namespace

bool annRtfEditClose(AnnObject* automation, bool write) { return closeEditor(automation, write, false); }

LRESULT CALLBACK annRtfEditParentWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    // A release closes the editor at once even while a close is on its way.
    if (GetPropW(wnd, kClosingProperty) &&
        (msg == WM_ACTIVATE || msg == WM_SETFOCUS || msg == WM_SETCURSOR || msg == WM_NOTIFY))
        return 0;
    switch (msg) {
    case WM_CREATE:
        SetWindowLongPtrW(wnd, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams));
        return 0;
    case WM_DESTROY:
        setClosing(wnd, false);
        Z_KrnUntrack(ZWKRN_KIND_WINDOW, wnd);
        return 0;
    case WM_CLOSE: {
        // The window writes into its own object only.
        AnnObject* a = annRtfEditAutomationOf(wnd);
        if (a && a->autoData->rtfEditor.editedObject->editorParent == wnd) {
            annRtfEditClose(a, true);
            return 0;
        }
        SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
        return DefWindowProcW(wnd, msg, wp, lp);
    }
    case ANN_MSG_RTF_CLOSE: {
        // Sent while the object or the automation is being released: close at
        // once, so that no posted close can reach a reused handle. The
        // automation's record is readable throughout its release.
        auto* a = reinterpret_cast<AnnObject*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        if (a && a->type == ANN_TYPE_AUTOMATION && a->autoData && a->autoData->rtfEditor.editedObject &&
            a->autoData->rtfEditor.editedObject->editorParent == wnd) {
            setClosing(wnd, true);
            // A released automation writes nothing; a released object is no
            // longer live and takes nothing either.
            closeEditor(a, annIsLiveObject(a), true);
            if (IsWindow(wnd)) setClosing(wnd, false);
        } else {
            SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
            DestroyWindow(wnd);
        }
        return 0;
    }
    default:
        break;
    }
    AnnObject* a = annRtfEditAutomationOf(wnd);
    if (!a) return DefWindowProcW(wnd, msg, wp, lp);
    AnnRtfEditorState& e = a->autoData->rtfEditor;
    AnnObject* obj = e.editedObject;
    switch (msg) {
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE && !keepsEditorOpen(e, reinterpret_cast<HWND>(lp), wnd) && !e.keepOpen) {
            postClose(wnd);
            postClose(e.frame);
            setClosing(wnd, true);
        }
        return 0;
    case WM_SETFOCUS:
        if (isWindow(obj->richEdit)) SetFocus(obj->richEdit);
        return 0;
    case WM_SETCURSOR: {
        int index = ANN_CURSOR_TEXT;
        if (isWindow(obj->richEdit)) {
            const DWORD pos = GetMessagePos();
            if (SendMessageW(obj->richEdit, WM_NCHITTEST, 0, LPARAM(pos)) == HTVSCROLL) index = ANN_CURSOR_DEFAULT;
        }
        SetCursor(editorCursor(a, index));
        return 1;
    }
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr && hdr->hwndFrom == obj->richEdit && hdr->code == EN_SELCHANGE)
            annRtfEditSyncToolbar(obj->richEdit, &e);
        return 0;
    }
    default:
        return DefWindowProcW(wnd, msg, wp, lp);
    }
}

namespace {
// The automation is being freed: its editor closes at once, writing nothing,
// and what the editor keeps for the automation's life goes with it.
void releaseEditor(AnnObject* automation) {
    AnnRtfEditorState& e = automation->autoData->rtfEditor;
    if (e.editedObject && annIsLiveObject(e.editedObject) && e.editedObject->editorParent)
        SendMessageW(e.editedObject->editorParent, ANN_MSG_RTF_CLOSE, 0, 0);
    // A frame left without its edit window closes too.
    if (e.frame && IsWindow(e.frame)) SendMessageW(e.frame, ANN_MSG_RTF_CLOSE, 0, 0);
    // The editor's close released the frame's menus; what is left is the
    // button pop-up (and the menus of a frame that was never made).
    for (HMENU m : {e.buttonMenu, e.colorMenu, e.frameMenu})
        if (m && IsMenu(m)) DestroyMenu(m);
    if (e.comboFont) Z_KrnDeleteObject(e.comboFont);
}

// The rich-text object is being freed: an editor open over it closes at once.
void closeObjectEditor(AnnObject* obj) {
    if (obj->editorParent && IsWindow(obj->editorParent)) SendMessageW(obj->editorParent, ANN_MSG_RTF_CLOSE, 0, 0);
}
}  // namespace

void annInstallRtfEditorService() {
    annServices().openRtfEditor = annRtfEditOpen;
    annServices().releaseRtfEditor = releaseEditor;
    annServices().closeRtfObjectEditor = closeObjectEditor;
}
