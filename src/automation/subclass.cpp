// The automation's subclass of its container's window and the dispatch of
// the window's messages to the editor's handlers.
#include "automation/subclass.h"

#include <mmsystem.h>

#include <initializer_list>

#include "automation/gesture.h"
#include "automation/handlers.h"
#include "core/audio.h"
#include "core/library.h"
#include "zwann/types.h"

namespace {

// Where our procedure stays beneath another subclass while no automation is
// attached (the automation was freed, or the window is being destroyed), the
// window keeps the host's procedure under this name, and ours passes every
// message straight to it.
const wchar_t kHostProcProperty[] = L"ZWANN11NHOSTPROC";

HANDLE automationProperty(HWND window) {
    const ATOM atom = annPropertyAtom();
    return atom ? GetPropW(window, MAKEINTATOM(atom)) : nullptr;
}

WNDPROC procedureOf(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)); }

bool oursOnTop(HWND window) { return procedureOf(window) == annAutoWndProc; }

WNDPROC keptHostProcedure(HWND window) { return reinterpret_cast<WNDPROC>(GetPropW(window, kHostProcProperty)); }

// The automation's own window hears that it took or gave back its window.
void notifyOwnWindow(AnnObject* automation, uint32_t code) {
    if (automation->window)
        SendMessageW(automation->window, ANN_MSG_NOTIFY, code, reinterpret_cast<LPARAM>(annObjectHandle(automation)));
}

void markDetached(AnnObject* automation) {
    // A gesture in progress ends with the window's link (also while the
    // automation is being freed, when it no longer counts as live).
    if (automation->autoData->autoFlags & ANN_AUTO_DEFINING)
        annGestureAbort(automation->autoData->attachedWindow, automation);
    automation->activeState = 0;
    automation->autoData->attachedWindow = nullptr;
}

int attach(AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    if (automation->activeState) return ANN_SUCCESS;
    AnnObject* container;
    if (annLockObject(a->container, &container) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    HWND window = container->window;
    if (!window || !IsWindow(window)) return ANN_ERR_INVALID_PARAMETER;
    // One automation a window: a second would pass the window's messages to
    // a procedure it never saw.
    if (AnnObject* other = annAutoFromWindow(window); other && other != automation) return ANN_ERR_INVALID_PARAMETER;
    const WNDPROC current = procedureOf(window);
    if (!current) return ANN_ERR_INVALID_PARAMETER;
    const WNDPROC kept = keptHostProcedure(window);
    WNDPROC host = a->oldWndProc;
    if (current == annAutoWndProc) {
        // Our procedure is still on top: the host's procedure beneath it is the
        // one the window kept, else the one this automation saved.
        if (kept) host = kept;
        if (!host) return ANN_ERR_INVALID_PARAMETER;
    } else {
        // Ours lies beneath another subclass: a second one on top would hand
        // every message to the editor twice.
        if (kept) return ANN_ERR_INVALID_PARAMETER;
        host = current;
    }
    if (!SetPropW(window, MAKEINTATOM(annPropertyAtom()), annObjectHandle(automation))) return ANN_ERR_NO_MEMORY;
    RemovePropW(window, kHostProcProperty);
    a->oldWndProc = host;
    if (current != annAutoWndProc) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(annAutoWndProc));
    automation->activeState = 1;
    a->attachedWindow = window;
    notifyOwnWindow(automation, ANN_NOTIFY_ACTIVATED);
    return ANN_SUCCESS;
}

int detach(AnnObject* automation) {
    AnnAutomationData* a = automation->autoData;
    if (!automation->activeState) return ANN_SUCCESS;
    HWND window = a->attachedWindow;
    if (window && IsWindow(window)) {
        // Taking our procedure out from under another subclass would cut that
        // one off too.
        if (!oursOnTop(window) && !annIsWindows9x()) return ANN_ERR_INVALID_PARAMETER;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(a->oldWndProc));
    }
    // The property stays: the in-place editor still finds the automation by it.
    markDetached(automation);
    notifyOwnWindow(automation, ANN_NOTIFY_DEACTIVATED);
    return ANN_SUCCESS;
}

// Gives the window back where our procedure is on top; beneath another
// subclass ours stays and passes everything to the host's procedure.
void letGo(HWND window, WNDPROC host) {
    if (!host) return;
    if (oursOnTop(window))
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(host));
    else
        SetPropW(window, kHostProcProperty, reinterpret_cast<HANDLE>(host));
}

// WM_DESTROY of an attached window: always detached, so that the automation
// is never left attached to a window that is gone.
void detachOnDestroy(HWND window, AnnObject* automation) {
    letGo(window, automation->autoData->oldWndProc);
    markDetached(automation);
    notifyOwnWindow(automation, ANN_NOTIFY_DEACTIVATED);
}

}  // namespace

int annAutoAttachWindow(AnnObject* automation, uint32_t attach_) {
    if (!automation || automation->type != ANN_TYPE_AUTOMATION || !automation->autoData)
        return ANN_ERR_INVALID_PARAMETER;
    if (attach_ == 1) return attach(automation);
    if (attach_ == 0) return detach(automation);
    return ANN_ERR_INVALID_PARAMETER;
}

void annAutoReleaseWindow(AnnObject* automation) {
    if (!automation || !automation->autoData) return;
    AnnAutomationData* a = automation->autoData;
    HWND window = a->attachedWindow;
    if (automation->activeState && window && IsWindow(window)) letGo(window, a->oldWndProc);
    // A property naming this automation would name a freed handle.
    const HANDLE self = annObjectHandle(automation);
    const ATOM atom = annPropertyAtom();
    AnnObject* container;
    HWND shown = annLockObject(a->container, &container) == ANN_SUCCESS ? container->window : nullptr;
    for (HWND w : {window, shown})
        if (atom && w && IsWindow(w) && GetPropW(w, MAKEINTATOM(atom)) == self) RemovePropW(w, MAKEINTATOM(atom));
    markDetached(automation);
}

AnnObject* annAutoFromWindow(HWND window) {
    if (!window) return nullptr;
    AnnObject* automation;
    if (annLockAutomation(automationProperty(window), &automation) != ANN_SUCCESS || !automation->activeState ||
        automation->autoData->attachedWindow != window)
        return nullptr;
    return automation;
}

AnnObject* annAutoPropertyOf(HWND window) {
    if (!window) return nullptr;
    AnnObject* automation;
    AnnObject* container;
    if (annLockAutomation(automationProperty(window), &automation) != ANN_SUCCESS ||
        annLockObject(automation->autoData->container, &container) != ANN_SUCCESS || container->window != window)
        return nullptr;
    return automation;
}

bool annAutoOnMciNotify(AnnObject* automation, WPARAM flags, LPARAM deviceId) {
    AnnObject* container;
    if (!automation || !automation->autoData || annLockObject(automation->autoData->container, &container) != ANN_SUCCESS ||
        container->type != ANN_TYPE_CONTAINER)
        return false;
    // The end of the tree's own sound switches the object off; the aborted
    // notice of a device closed earlier (whose id a new sound may reuse)
    // changes nothing.
    annAudioOnMciNotify(container, flags, deviceId);
    return true;
}

LRESULT CALLBACK annAutoWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    AnnObject* automation = annAutoFromWindow(window);
    if (!automation) {
        if (WNDPROC host = keptHostProcedure(window)) {
            const LRESULT r = CallWindowProcW(host, window, message, wParam, lParam);
            if (message == WM_NCDESTROY) RemovePropW(window, kHostProcProperty);
            return r;
        }
    }
    // The host's procedure as it was when the message came: a handler may
    // detach the automation, and the message still goes where it belongs.
    const WNDPROC host = automation ? automation->autoData->oldWndProc : nullptr;
    auto passOn = [&]() -> LRESULT { return host ? CallWindowProcW(host, window, message, wParam, lParam) : 0; };
    const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
    const UINT keys = UINT(wParam);

    switch (message) {
    case WM_DESTROY:
        if (automation) detachOnDestroy(window, automation);
        passOn();
        return 0;
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CONTEXTMENU:
    case WM_RBUTTONUP:
        passOn();
        return 0;
    case WM_SETCURSOR:
        return annAutoSetCursor(window, wParam, LOWORD(lParam), HIWORD(lParam));
    case WM_KEYDOWN:
        annAutoOnKeyDown(window, UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_KEYUP:
        // Shift let go during a drag: the drag is worked out again at the
        // cursor without the Shift constraint.
        if (automation && wParam == VK_SHIFT && (automation->autoData->autoFlags & ANN_AUTO_DEFINING)) {
            POINT p;
            if (GetCursorPos(&p) && ScreenToClient(window, &p)) annAutoOnMouseMove(window, p.x, p.y, MK_LBUTTON);
        }
        passOn();
        return 0;
    case WM_COMMAND:
        annAutoOnCommand(window, LOWORD(wParam), lParam, HIWORD(wParam));
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The window's content moves: feedback can no longer be erased by
        // drawing it again, so its removal repaints instead.
        if (automation) automation->autoData->rubberBand = 0;
        passOn();
        return 0;
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
        if (automation && automation->autoData->contextMenu) return 0;
        passOn();
        return 0;
    case WM_MOUSEMOVE:
        annAutoOnMouseMove(window, x, y, keys);
        return 0;
    case WM_LBUTTONDOWN:
        annAutoOnLButtonDown(window, 0, x, y, keys);
        return 0;
    case WM_LBUTTONDBLCLK:
        annAutoOnLButtonDown(window, 1, x, y, keys);
        return 0;
    case WM_LBUTTONUP:
        annAutoOnLButtonUp(window, x, y, keys);
        return 0;
    case WM_RBUTTONDOWN:
        annAutoOnRButtonDown(window, x, y, keys);
        return 0;
    case MM_MCINOTIFY:
        return annAutoOnMciNotify(automation, wParam, lParam) ? passOn() : 0;
    case ANN_MSG_NOTIFY:
        if (automation && wParam == ANN_NOTIFY_INSERTED && (automation->autoData->autoFlags & ANN_AUTO_INSERTING))
            annApplyAutoDefaults(automation, reinterpret_cast<HANDLE>(lParam));
        return passOn();
    default:
        return automation ? passOn() : DefWindowProcW(window, message, wParam, lParam);
    }
}
