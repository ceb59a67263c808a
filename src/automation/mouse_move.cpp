// Mouse moves in the automation's window: the pressed look of run-mode
// buttons, and in design mode the drag or drawing under way, ended when its
// button was let go unseen.
#include "automation/commands.h"
#include "automation/define.h"
#include "automation/handlers.h"
#include "automation/mouse_event.h"
#include "automation/mouse_handlers.h"
#include "automation/mouse_services.h"
#include "automation/rotate_drag.h"
#include "automation/snap.h"
#include "automation/subclass.h"
#include "core/activation.h"
#include "core/cursors.h"
#include "core/library.h"
#include "core/notify.h"
#include "render/hittest.h"
#include "zwann.h"

namespace {

// The automation's own cursor wins over the process's, and the system arrow stands in when both
// are null. The id indexes the array unchecked, so it must be one of the cursor constants.
void setCursorOf(AnnAutomationData* a, int id) {
    HCURSOR c = a->cursors[id];
    if (!c) c = annGetProcessCursor(id);
    if (!c) c = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(c);
}

}  // namespace

void annAutoOnMouseMove(HWND window, int x, int y, UINT keys) {
    AnnMouseEvent m;
    if (!annMouseLookUp(window, WM_MOUSEMOVE, x, y, keys, &m)) return;
    AnnAutomationData* a = m.a;
    if (!m.container->visible) {
        m.passOn();
        return;
    }
    if (m.container->userMode == ANN_USERMODE_RUN) {
        // In run mode runPress sets this flag just for a pressed button or hotspot; without it the
        // move belongs to the host.
        if (!(a->autoFlags & ANN_AUTO_DEFINING)) {
            m.passOn();
            return;
        }
        // A held button or hotspot looks pressed only while the mouse is over it.
        POINT pt = m.point();
        uint32_t code = ANN_HIT_NONE;
        HANDLE hit = nullptr;
        annHitTest(m.container, &pt, &code, &hit, nullptr);
        AnnObject* obj;
        if (annLockObject(a->currentObject, &obj) != ANN_SUCCESS) return;
        // Comparing handles keeps the button from looking pressed while the mouse is over a
        // different object.
        const bool over = code != ANN_HIT_NONE && hit == a->currentObject;
        setCursorOf(a, over ? ANN_CURSOR_RUN_ACTIVE : ANN_CURSOR_DEFAULT);
        annSetActiveState(obj, over ? 1 : 0);
        return;
    }
    // Runs before the notification, so the host hears the constrained point and not the raw one.
    annAutoConstrainPoint(m.automation, &m.mp);
    annNotifyMousePoint(window, ANN_NOTIFY_MOUSE_MOVE, &m.mp, m.mp.x, m.mp.y);
    if (!m.lives()) return;
    if (!(a->autoFlags & ANN_AUTO_DEFINING)) {
        m.passOn();
        return;
    }
    annSnapToGrid(m.automation, &m.mp, 0);
    const uint32_t tool = a->tool;
    AnnObject* obj = nullptr;
    // A null currentObject does not count as lost; a handle that no longer locks does.
    const bool lost = a->currentObject && annLockObject(a->currentObject, &obj) != ANN_SUCCESS;
    if (lost) obj = nullptr;
    // The drawing tools do not look at the button, because click-by-click drawings are tracked
    // with it up. They go on while the current object is of the tool's type.
    const bool goesOn = tool == ANN_TOOL_SELECT ? (keys & MK_LBUTTON) != 0 : annToolDrawsObject(tool, obj);
    // Esc sets the hold flag while something is being defined, so the next move ends the drawing
    // here. obj is not null at that test, since goesOn is true for a drawing tool just when there
    // is an object.
    if (!goesOn || lost || (tool != ANN_TOOL_SELECT && annGetAutomationHoldFlag(obj))) {
        POINT pt = m.point();
        if (annEndsAsCreation(m, tool, obj))
            annAutoEndCreate(window, m.automation, &pt);
        else if (tool == ANN_TOOL_SELECT || obj)
            annEndSelectOperation(m);
        else
            annMouseLetGo(a);
        m.passOn();
        return;
    }
    if (!obj) return;
    POINT pt = m.point();
    // Kept because the host may change currentObject during a notification; the checks below must
    // ask about the object this move worked on.
    const HANDLE current = a->currentObject;
    if (tool == ANN_TOOL_SELECT) {
        if (a->gesture.rotateDragHandleId) annAutoRotateDrag(m.automation, &pt);
        if (!m.lives(current)) return;
        annAutoConstrainHandle(m.automation, &pt);
    }
    switch (tool) {
    case ANN_TOOL_POLYLINE: case ANN_TOOL_POLYGON: case ANN_TOOL_PROTRACTOR: case ANN_TOOL_CURVE:
    case ANN_TOOL_CLOSED_CURVE: case ANN_TOOL_TEXT_POINTER: case ANN_TOOL_POLYRULER:
        pt = m.point();
        // Tracking adds no vertex. For the poly tools and the protractor continuePress appends one
        // per click, and appending here would add one per mouse message.
        annDefineTrack(obj, &pt);
        break;
    default:
        // A press on a user handle captures the mouse without starting an annDefine operation, so
        // the object can still be idle here.
        if (obj->defineMode != ANN_MODE_IDLE) annDefineAppend(obj, &pt);
        break;
    }
    if (!m.lives(current)) return;
    a->rubberBand = 1;
}
