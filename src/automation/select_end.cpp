// The end of a select-tool operation: the object's define mode ended, the
// mouse let go, the host told of what the operation changed, the rotate
// grip settled and the undo snapshot of the press kept or handed back.
#include "automation/define.h"
#include "automation/gesture.h"
#include "automation/mouse_event.h"
#include "automation/mouse_handlers.h"
#include "automation/rotate_drag.h"
#include "automation/subclass.h"
#include "core/activation.h"
#include "core/library.h"
#include "core/notify.h"
#include "core/rotate_handles.h"
#include "core/user_handles.h"
#include "core/walk.h"
#include "zwann.h"

namespace {

void announceSelected(AnnObject* container) {
    annNotifyObjects(container, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0);
}

}  // namespace

// Returns the mode the object was in before the operation ended, or idle when no current object
// locks. The early returns give the same value, so a caller gets it even when the host destroyed
// something, but the steps after that point are then left out.
int32_t annEndSelectOperation(AnnMouseEvent& m) {
    AnnAutomationData* a = m.a;
    AnnObject* obj = nullptr;
    const bool haveObject = annLockObject(a->currentObject, &obj) == ANN_SUCCESS;
    // Read before annDefineEnd, because the tests further down ask which operation has just ended,
    // not what state the object is in afterwards.
    const int32_t mode = haveObject ? obj->defineMode : ANN_MODE_IDLE;
    POINT pt = m.point();
    annAutoConstrainHandle(m.automation, &pt);
    if (haveObject) annDefineEnd(obj, &pt);
    if (!m.lives()) return mode;
    annMouseLetGo(a);
    // When the current object is the container itself, the selection is announced further down
    // instead, and only for the modes listed there.
    if (a->currentObject != annObjectHandle(m.container)) {
        announceSelected(m.container);
        if (!m.lives()) return mode;
        annSendNotify(m.window, ANN_NOTIFY_CONTAINER_CHANGED, LPARAM(annObjectHandle(m.container)));
        if (!m.lives()) return mode;
    }
    if (mode == ANN_MODE_SELECT_RECT)
        PostMessageW(m.window, ANN_MSG_NOTIFY, ANN_NOTIFY_SELECTION_CHANGED, LPARAM(annObjectHandle(m.container)));
    // A handle id other than 0 means that a rotate-handle drag has left its line on the window.
    // The object is locked anew because the host was called in between.
    if (a->gesture.rotateDragHandleId && annLockObject(a->currentObject, &obj) == ANN_SUCCESS) {
        AnnPointD line[2] = {a->gesture.rotateDragCentre, a->gesture.rotateDragPoint};
        if (a->gesture.rotateDragHandleId == ANN_ROTATE_GRIP_ID && obj != m.automation && !annGetAutomationHoldFlag(obj)) {
            AnnUserHandleList* list = obj == m.container ? &m.container->cont->multiSelRotateHandles : &obj->rotateHandles;
            if (list->count > 1 && list->handles) {
                // A copy of the grip is changed and handed over with the position flag, so the
                // list itself is altered only through annHandleListChange. The position is the
                // constrained release point in client pixels.
                AnnHandle grip = list->handles[1];
                grip.clientX = pt.x;
                grip.clientY = pt.y;
                annHandleListChange(obj, 1, list, &grip, ANN_HANDLE_POSITION, 1);
            }
        }
        if (!m.lives()) return mode;
        // The line is erased with the ends copied above, which are those last drawn. Clearing the
        // id afterwards keeps a later operation from erasing a line that is no longer there.
        annDrawRotateFeedback(obj, line, 1);
        a->gesture.rotateDragHandleId = 0;
    }
    if (a->currentObject == annObjectHandle(m.container) &&
        (mode == ANN_MODE_MOVE_SELECTED || mode == ANN_MODE_ROTATE_SELECTED || mode == ANN_MODE_RESIZE_SELECTED ||
         mode == ANN_MODE_ROTATE_CENTRE)) {
        announceSelected(m.container);
        if (!m.lives()) return mode;
    }
    annGestureSettlePressSnapshot(m.automation);
    return mode;
}
