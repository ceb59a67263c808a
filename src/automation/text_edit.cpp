// In-place text editing: a child EDIT laid over a note, text, pushpin or
// text pointer, subclassed so that Enter, Esc, a click outside and the loss of
// focus end it. The editor keeps the object's handle and checks it before it
// writes, so an object that went away meanwhile is never touched.
#include <cwchar>

#include "zwann/types.h"
#include "automation/commands.h"
#include "automation/subclass.h"
#include "automation/undo.h"
#include "core/bounds.h"
#include "core/cursors.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/menu_items.h"
#include "core/notify.h"
#include "core/properties.h"
#include "core/services.h"
#include "core/tree.h"
#include "core/update.h"
#include "core/walk.h"
#include "render/drawing_state.h"
#include "zwann/commands.h"
#include "zwann/values/text.h"
#include "zwkrn.h"

namespace {

// Posted by the editor to itself when a menu closed, to take the capture back.
constexpr WPARAM kRecapture = 256;
constexpr UINT_PTR kFocusTimer = 1;

// One record for each editor, kept in the EDIT's user data and freed with its font at
// WM_NCDESTROY. The automation and object pointers may outlive what they point to, so they are
// followed only after annIsSameLiveObject has matched them with their handles.
struct AnnInplaceEdit {
    WNDPROC oldProc;
    AnnObject* automation;
    HANDLE automationHandle;
    AnnObject* object;
    HANDLE objectHandle;
    HFONT font;
    uint32_t pressedOutside;
    uint32_t ending;  // closing: focus and capture changes no longer end it
};

LRESULT CALLBACK editProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);

AnnInplaceEdit* recordOf(HWND edit) {
    // The user data is taken for a record only when the window runs editProc; in another EDIT the
    // same slot could hold anything.
    if (!edit || reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC)) != editProc) return nullptr;
    return reinterpret_cast<AnnInplaceEdit*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
}

bool outsideClient(HWND edit, LPARAM lParam) {
    RECT client;
    GetClientRect(edit, &client);
    // While the mouse is captured, positions left of or above the editor are negative: the word
    // 0xFFFB must be read as -5.
    const POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
    return !PtInRect(&client, p);
}

HCURSOR editCursor(AnnInplaceEdit* rec, int index) {
    HCURSOR c = nullptr;
    if (annIsSameLiveObject(rec->automationHandle, rec->automation)) c = rec->automation->autoData->cursors[index];
    if (!c) c = annGetProcessCursor(index);
    if (!c) c = LoadCursorW(nullptr, IDC_ARROW);
    return c;
}

// Stores the editor's text into the object, when it is still there.
void keepText(HWND edit, AnnInplaceEdit* rec) {
    if (!annIsSameLiveObject(rec->objectHandle, rec->object)) return;
    AnnObject* obj = rec->object;
    // The undo step is taken before the text changes, so that it can hold the old text.
    if (annIsSameLiveObject(rec->automationHandle, rec->automation)) annAutoPushUndo(rec->automation);
    const int length = GetWindowTextLengthW(edit);
    // An empty editor leaves the object without a string rather than with an empty one.
    if (length <= 0) {
        annFreeString(&obj->text);
    } else {
        // One more character for the terminating zero: a text of 3 takes 4.
        auto* text = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(length) + 1, sizeof(wchar_t)));
        // Without memory for the copy the old text stays.
        if (text) {
            GetWindowTextW(edit, text, length + 1);
            if (obj->text) KRN_FREE(obj->text);
            obj->text = text[0] ? text : nullptr;
            if (!text[0]) KRN_FREE(text);
        }
    }
    annUpdateObject(obj, ANN_UPDATE_REPAINT);
    annNotifyObjects(obj, 0, 0);
}

// Closes the editor for good, with or without storing its text. The record is freed before this
// returns, so callers must not touch rec afterwards.
void endEdit(HWND edit, AnnInplaceEdit* rec, bool save) {
    if (!rec || rec->ending) return;
    // Set before anything else, because the calls below send messages back into editProc. Without
    // it, the focus loss while the window is destroyed would save a text that Esc had just
    // discarded.
    rec->ending = 1;
    KillTimer(edit, kFocusTimer);
    if (save) keepText(edit, rec);
    // The control lets go of the font before WM_NCDESTROY deletes it.
    SendMessageW(edit, WM_SETFONT, 0, 0);
    if (GetCapture() == edit) ReleaseCapture();
    // WM_NCDESTROY frees the record and the font.
    Z_KrnDestroyWindow(edit);
}

// Replaces the selection, if there is one, and can be undone in the control.
void breakLine(HWND edit) { SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(L"\r\n")); }

LRESULT CALLBACK editProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* rec = reinterpret_cast<AnnInplaceEdit*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
    if (!rec) return DefWindowProcW(edit, msg, wParam, lParam);
    // Read up front, since WM_NCDESTROY still needs it after the record is freed.
    const WNDPROC old = rec->oldProc;
    switch (msg) {
    case WM_NCDESTROY: {
        // The procedure and user data are put back before the record is freed, so no later message
        // or recordOf can reach freed memory.
        SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(old));
        SetWindowLongPtrW(edit, GWLP_USERDATA, 0);
        if (rec->font) Z_KrnDeleteObject(rec->font);
        KRN_FREE(rec);
        return CallWindowProcW(old, edit, msg, wParam, lParam);
    }
    case WM_TIMER:
        if (wParam == kFocusTimer) {
            // The timer fires once. Focus brings the keys, and the capture brings clicks made
            // outside the editor, which would otherwise go to other windows.
            KillTimer(edit, kFocusTimer);
            SetFocus(edit);
            SetCapture(edit);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (!rec->ending) {
            // Windows sends no WM_SETCURSOR while the mouse is captured, so the cursor is set here
            // by hand.
            SetCursor(editCursor(rec, outsideClient(edit, lParam) ? ANN_CURSOR_DEFAULT : ANN_CURSOR_TEXT));
            if (GetCapture() != edit) SetCapture(edit);
        }
        break;
    case WM_LBUTTONDOWN:
        rec->pressedOutside = outsideClient(edit, lParam) ? 1 : 0;
        break;
    case WM_LBUTTONUP:
        // Press and release must both lie outside: dragging a text selection past the border does
        // not close the editor.
        if (outsideClient(edit, lParam) && rec->pressedOutside) {
            endEdit(edit, rec, true);
            return DefWindowProcW(edit, msg, wParam, lParam);
        } else {
            const LRESULT r = CallWindowProcW(old, edit, msg, wParam, lParam);
            // The EDIT control releases the capture itself on button up, so it is taken again.
            if (!rec->ending) SetCapture(edit);
            return r;
        }
    case WM_KILLFOCUS:
        if (!rec->ending) {
            // Losing the focus saves the text, unlike Esc.
            endEdit(edit, rec, true);
            return DefWindowProcW(edit, msg, wParam, lParam);
        }
        break;
    case WM_MENUSELECT:
        // This pair of values is how Windows reports a closed menu. The message is posted, so the
        // capture is taken only after the menu's own handling is done.
        if (HIWORD(wParam) == 0xFFFF && lParam == 0) PostMessageW(edit, ANN_MSG_NOTIFY, kRecapture, 0);
        break;
    case ANN_MSG_NOTIFY:
        if (wParam == kRecapture) {
            if (!rec->ending) SetCapture(edit);
            return 0;
        }
        break;
    case WM_CHAR:
        // Line breaks are made by the key handling below, never twice.
        if (wParam == L'\r' || wParam == L'\n') return 0;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            endEdit(edit, rec, false);
            return 0;
        }
        if (wParam == VK_RETURN) {
            const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
            bool newlineOnEnter = false;
            if (annIsSameLiveObject(rec->automationHandle, rec->automation))
                newlineOnEnter = (rec->automation->autoData->autoFlags & ANN_AUTO_ENTER_NEWLINE) != 0;
            // With the flag off, Enter saves and closes and Ctrl+Enter breaks the line; with the
            // flag on, the two change places. If the automation is gone, the flag counts as off.
            if (ctrl == newlineOnEnter) endEdit(edit, rec, true);
            else breakLine(edit);
            return 0;
        }
        break;
    default:
        break;
    }
    return CallWindowProcW(old, edit, msg, wParam, lParam);
}

struct FindContext {
    const AnnObject* obj;
    HWND found;
};

BOOL CALLBACK findEditor(HWND child, LPARAM lParam) {
    auto* ctx = reinterpret_cast<FindContext*>(lParam);
    wchar_t cls[16];
    if (GetClassNameW(child, cls, 16) && _wcsicmp(cls, L"EDIT") == 0) {
        AnnInplaceEdit* rec = recordOf(child);
        // An editor that is already closing is passed over, so it neither blocks a new one nor
        // gets ended twice.
        if (rec && rec->object == ctx->obj && !rec->ending) {
            ctx->found = child;
            return FALSE;
        }
    }
    return TRUE;
}

bool isEditableType(uint32_t type) {
    return type == ANN_TYPE_TEXT || type == ANN_TYPE_NOTE || type == ANN_TYPE_PUSHPIN || type == ANN_TYPE_TEXTPOINTER;
}

}  // namespace

HWND annFindTextEdit(const AnnObject* obj) {
    if (!obj || !obj->window || !IsWindow(obj->window)) return nullptr;
    FindContext ctx{obj, nullptr};
    EnumChildWindows(obj->window, findEditor, LPARAM(&ctx));
    return ctx.found;
}

// Discards what was typed: the object keeps its text and no undo step is made.
void annCancelTextEditOf(AnnObject* obj) {
    if (!obj || !isEditableType(obj->type)) return;
    if (HWND edit = annFindTextEdit(obj)) endEdit(edit, recordOf(edit), false);
}

bool annBeginTextEdit(HWND window, AnnObject* automation) {
    if (!automation || !automation->autoData || !IsWindow(window)) return false;
    AnnObject* obj;
    if (annLockObject(automation->autoData->currentObject, &obj) != ANN_SUCCESS) return false;
    if (!isEditableType(obj->type)) return false;
    // Editing is allowed only while the automation offers an enabled text menu item for this
    // object.
    const wchar_t* item = annGetAutoTextIfEnabled(automation, obj, ANN_MENU_TEXT);
    if (!item || !*item) return false;
    if (annFindTextEdit(obj)) return false;  // one editor an object
    // Zeroed memory matters: pressedOutside and ending must start at 0.
    auto* rec = static_cast<AnnInplaceEdit*>(KRN_ALLOCZ(1, sizeof(AnnInplaceEdit)));
    if (!rec) return false;
    rec->automation = automation;
    rec->automationHandle = annObjectHandle(automation);
    rec->object = obj;
    rec->objectHandle = annObjectHandle(obj);
    RECT r;
    if (obj->type == ANN_TYPE_TEXTPOINTER) {
        const AnnRect3& q = obj->rect3;
        // The fourth corner completes the parallelogram as p0 + p2 - p1: from (0,0), (10,0) and
        // (10,5) comes (0,5).
        const AnnPointD corners[4] = {q.p0, q.p1, q.p2, {q.p0.x + q.p2.x - q.p1.x, q.p0.y + q.p2.y - q.p1.y}};
        annPointsClientRect(&obj->toClient, corners, 4, &r);
        annInflateByLineWidth(obj, &r);
    } else {
        r = obj->clientShapeHandlesRect;
    }
    rec->font = annCreateObjectFont(&obj->toClient, obj, 0);
    const int height = r.bottom - r.top;
    HWND edit = Z_KrnCreateWindowEx(0, L"EDIT", obj->text ? obj->text : L"",
                                    WS_CHILD | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, r.left, r.top,
                                    r.right - r.left, height < 0 ? -height : height, window, nullptr,
                                    annModuleInstance() ? annModuleInstance() : GetModuleHandleW(nullptr), nullptr,
                                    __LINE__, __FILE__);
    if (!edit) {
        // No window owns the record yet, so WM_NCDESTROY won't free it and it is done here.
        if (rec->font) Z_KrnDeleteObject(rec->font);
        KRN_FREE(rec);
        return false;
    }
    rec->oldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
    // The record goes in before the procedure: editProc without a record hands messages to
    // DefWindowProcW, bypassing the EDIT control.
    SetWindowLongPtrW(edit, GWLP_USERDATA, LONG_PTR(rec));
    SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(editProc));
    if (rec->font) SendMessageW(edit, WM_SETFONT, WPARAM(rec->font), 0);
    // The whole text is selected, so typing replaces it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    ShowWindow(edit, SW_SHOW);
    // Focus and capture wait for the timer message, which is handled only when the caller is back
    // in its message loop and done with the click or command that opened the editor.
    SetTimer(edit, kFocusTimer, 5, nullptr);
    return true;
}

extern "C" int ZWANN_API Z_AnnTextEdit(HANDLE object) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (!isEditableType(obj->type) && obj->type != ANN_TYPE_RTF) return ANN_ERR_INVALID_PARAMETER;
    // Looked up by the window's property, so an automation that is bound but not attached will do
    // as well.
    AnnObject* automation = annAutoPropertyOf(obj->window);
    if (!automation) return ANN_ERR_NO_AUTOMATION;
    if (!obj->selected) {
        AnnObject* top = annGetRootContainer(obj);
        if (!top) return ANN_ERR_INVALID_PARAMETER;
        // The whole tree is deselected first, leaving this object as the only one selected.
        annSetSelected(top, 0, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
        annSetSelected(obj, 1, 0);
        PostMessageW(obj->window, ANN_MSG_NOTIFY, ANN_NOTIFY_SELECTION_CHANGED,
                     LPARAM(automation->autoData->container));
    }
    // annBeginTextEdit takes its object from currentObject, so this must be set before the call;
    // it stays set even if no editor opens.
    automation->autoData->currentObject = annObjectHandle(obj);
    if (obj->type == ANN_TYPE_RTF)
        return annServices().openRtfEditor(automation, obj) == ANN_SUCCESS ? ANN_SUCCESS : ANN_ERR_INVALID_PARAMETER;
    return annBeginTextEdit(obj->window, automation) ? ANN_SUCCESS : ANN_ERR_INVALID_PARAMETER;
}
