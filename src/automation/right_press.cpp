// The right-button press in the automation's window: the end of a
// multi-click drawing, the selection under the mouse and the context menu.
#include "automation/commands.h"
#include "automation/handlers.h"
#include "automation/mouse_event.h"
#include "automation/mouse_handlers.h"
#include "automation/mouse_services.h"
#include "automation/snap.h"
#include "automation/subclass.h"
#include "core/notify.h"
#include "core/properties.h"
#include "render/hittest.h"
#include "zwann.h"

void annAutoOnRButtonDown(HWND window, int x, int y, UINT keys) {
    AnnMouseEvent m;
    if (!annMouseLookUp(window, WM_RBUTTONDOWN, x, y, keys, &m)) return;
    AnnAutomationData* a = m.a;
    const POINT original{x, y};
    annAutoConstrainPoint(m.automation, &m.mp);
    // The right button is announced with the release code; the host may move it.
    annNotifyMousePoint(window, ANN_NOTIFY_MOUSE_UP, &m.mp, m.mp.x, m.mp.y);
    if (!m.lives()) return;
    annSnapToGrid(m.automation, &m.mp, 1);
    if (m.container->userMode == ANN_USERMODE_RUN) {
        m.passOn();
        return;
    }
    SetFocus(window);
    if (a->autoFlags & ANN_AUTO_DEFINING) {
        if (annIsPolyTool(a->tool)) {
            POINT pt = m.point();
            annAutoEndCreate(window, m.automation, &pt);
        }
        m.passOn();
        return;
    }
    if (a->contextMenu) {
        // A press while the menu shows closes it and comes again at its own
        // client point.
        PostMessageW(window, WM_COMMAND, ANN_CMD_MENU_CLOSED, 0);
        PostMessageW(window, WM_RBUTTONDOWN, keys, MAKELPARAM(original.x, original.y));
        return;
    }
    POINT pt = m.point();
    uint32_t code = ANN_HIT_NONE;
    HANDLE hit = nullptr;
    annHitTest(m.container, &pt, &code, &hit, nullptr);
    a->currentObject = hit;
    AnnObject* obj;
    if (code == ANN_HIT_NONE || annLockObject(hit, &obj) != ANN_SUCCESS) {
        m.passOn();
        return;
    }
    const bool frameCode = code == ANN_HIT_MULTI_HANDLE || code == ANN_HIT_MULTI_ROTATE || code == ANN_HIT_MULTI_FRAME;
    const HANDLE containerHandle = annObjectHandle(m.container);
    if (keys & MK_SHIFT) {
        if (obj != m.container) {
            annSetSelected(obj, obj->selected ? 0 : 1, 0);
            PostMessageW(window, ANN_MSG_NOTIFY, ANN_NOTIFY_SELECTION_CHANGED, LPARAM(containerHandle));
        }
    } else if (!obj->selected && !frameCode) {
        annSetSelected(m.container, 0, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
        if (!m.lives(hit)) return;
        if (obj != m.container) {
            annSetSelected(obj, 1, 0);
            PostMessageW(window, ANN_MSG_NOTIFY, ANN_NOTIFY_SELECTION_CHANGED, LPARAM(containerHandle));
        }
        if (!m.lives()) return;
        annNotifyChanged(m.container);
    }
    UpdateWindow(window);
    if (!m.lives()) return;
    if (!annAutoShowContextMenu(window, m.automation, m.mp.x, m.mp.y)) m.passOn();
}
