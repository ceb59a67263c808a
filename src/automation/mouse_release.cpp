// The left-button release in the automation's window: the run-mode click,
// the end of a select-tool operation and the end of a drawing.
#include "automation/commands.h"
#include "automation/define.h"
#include "automation/handlers.h"
#include "automation/mouse_event.h"
#include "automation/mouse_handlers.h"
#include "automation/mouse_services.h"
#include "automation/snap.h"
#include "automation/subclass.h"
#include "core/activation.h"
#include "core/library.h"
#include "core/notify.h"
#include "render/hittest.h"
#include "zwann.h"

// Ends what the left press began and then hands the message on. In run mode a release counts as a
// click only on the object that was pressed. Otherwise the point is constrained, shown to the host
// and snapped to the grid, in that order, and the current operation then ends as a selection or is
// treated as a drawing.
void annAutoOnLButtonUp(HWND window, int x, int y, UINT keys) {
    AnnMouseEvent m;
    if (!annMouseLookUp(window, WM_LBUTTONUP, x, y, keys, &m)) return;
    AnnAutomationData* a = m.a;
    if (!m.container->visible) {
        m.passOn();
        return;
    }
    if (m.container->userMode == ANN_USERMODE_RUN) {
        if (a->autoFlags & ANN_AUTO_DEFINING) {
            AnnObject* obj;
            // Copied before annMouseLetGo, because the hit test below is compared with the object
            // that was pressed, whatever is current by then.
            const HANDLE pressed = a->currentObject;
            const bool have = annLockObject(pressed, &obj) == ANN_SUCCESS;
            if (have) annSetActiveState(obj, 0);
            annMouseLetGo(a);
            POINT pt = m.point();
            uint32_t code = ANN_HIT_NONE;
            HANDLE hit = nullptr;
            annHitTest(m.container, &pt, &code, &hit, nullptr);
            if (have && code != ANN_HIT_NONE && hit == pressed && annLockObject(pressed, &obj) == ANN_SUCCESS) {
                annRunHyperlink(window, pressed);
                // The handle is locked anew after the hyperlink, so that no notification names an
                // object that is gone by then.
                if (annLockObject(pressed, &obj) == ANN_SUCCESS) annSendNotify(window, ANN_NOTIFY_RUN_CLICK, LPARAM(pressed));
            }
        }
        m.passOn();
        return;
    }
    annAutoConstrainPoint(m.automation, &m.mp);
    annNotifyMousePoint(window, ANN_NOTIFY_MOUSE_UP, &m.mp, m.mp.x, m.mp.y);
    // The notification is a SendMessage that runs host code, so the automation must be known to
    // exist before it is used again.
    if (!m.lives()) return;
    annSnapToGrid(m.automation, &m.mp, 0);
    if (!(a->autoFlags & ANN_AUTO_DEFINING)) {
        m.passOn();
        return;
    }
    const uint32_t tool = a->tool;
    POINT pt = m.point();
    AnnObject* obj = nullptr;
    if (annLockObject(a->currentObject, &obj) != ANN_SUCCESS) obj = nullptr;
    if (tool == ANN_TOOL_SELECT || (obj && !annEndsAsCreation(m, tool, obj))) {
        annEndSelectOperation(m);
        m.passOn();
        return;
    }
    const bool polyClick = (annGetOptions() & ANN_OPT_POLY_CLICK) != 0;
    if (annIsPolyTool(tool) || tool == ANN_TOOL_PROTRACTOR) {
        if (polyClick) annIsClickWithoutMove(m.automation, &m.mp);
    } else if (tool == ANN_TOOL_TEXT_POINTER) {
        if (polyClick && annIsClickWithoutMove(m.automation, &m.mp)) {
            annAutoEndCreate(window, m.automation, &pt);
        } else if (annLockObject(a->currentObject, &obj) == ANN_SUCCESS && obj->createPhase == 0) {
            // The first release only places the point and moves to phase 1; the drawing goes on,
            // and this branch is not taken again while the phase stays 1.
            annDefineTrack(obj, &pt);
            obj->createPhase = 1;
        }
    } else if (!annIsClickWithoutMove(m.automation, &m.mp)) {
        annAutoEndCreate(window, m.automation, &pt);
    }
    // Under the cancel flag the object goes; after a discard nothing is current.
    if (annLockObject(a->currentObject, &obj) == ANN_SUCCESS && annGetAutomationHoldFlag(obj))
        annAutoEndCreate(window, m.automation, &pt);
    m.passOn();
}
