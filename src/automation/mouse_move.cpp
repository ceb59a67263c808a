// Mouse moves, the left-button release and the right-button press in the
// automation's window, the start of a rotate-handle drag and the handle
// constraint of eight-handle resizing.
#include <cmath>

#include "automation/commands.h"
#include "automation/define.h"
#include "automation/gesture.h"
#include "automation/handlers.h"
#include "automation/mouse_handlers.h"
#include "automation/mouse_services.h"
#include "automation/rotate_drag.h"
#include "automation/snap.h"
#include "automation/subclass.h"
#include "automation/undo.h"
#include "core/activation.h"
#include "core/convert.h"
#include "core/cursors.h"
#include "core/library.h"
#include "core/notify.h"
#include "core/rotate_handles.h"
#include "core/tree.h"
#include "core/user_handles.h"
#include "core/walk.h"
#include "render/hittest.h"
#include "zwann.h"

namespace {

struct Mouse {
    HWND window;
    AnnObject* automation;
    AnnAutomationData* a;
    AnnObject* container;
    WNDPROC host;
    UINT message;
    AnnMousePoint mp;

    void passOn() const {
        if (host) CallWindowProcW(host, window, message, mp.keys, MAKELPARAM(mp.x, mp.y));
    }
    POINT point() const { return POINT{mp.x, mp.y}; }
};

bool lookUp(HWND window, UINT message, int x, int y, UINT keys, Mouse* m) {
    AnnObject* automation = annAutoFromWindow(window);
    if (!automation) return false;
    AnnObject* container;
    if (annLockObject(automation->autoData->container, &container) != ANN_SUCCESS) return false;
    *m = Mouse{window, automation, automation->autoData, container, automation->autoData->oldWndProc, message,
               AnnMousePoint{0, x, y, keys, 0}};
    return true;
}

// After the host heard something: true while the automation, its root and
// the object (when given) live; otherwise the gesture is ended and the caller
// touches nothing more.
bool stillAttached(const Mouse& m, HANDLE object = nullptr) {
    if (annGestureLives(m.window, m.automation, m.container, object)) return true;
    annGestureAbort(m.window, m.automation);
    return false;
}

void setCursorOf(AnnAutomationData* a, int id) {
    HCURSOR c = a->cursors[id];
    if (!c) c = annGetProcessCursor(id);
    if (!c) c = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(c);
}

void letGo(AnnAutomationData* a) {
    ReleaseCapture();
    ClipCursor(nullptr);
    a->autoFlags &= ~uint32_t(ANN_AUTO_DEFINING);
}

// The tool still draws the current object.
bool toolDraws(uint32_t tool, const AnnObject* obj) {
    return obj && annToolObjectType(tool) == int(obj->type);
}

void announceSelected(AnnObject* container) {
    annNotifyObjects(container, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, 0);
}

// The select tool's end of an operation at the point (the release, or a move
// after the release was lost). The mode the current object was in.
int32_t endSelectOperation(Mouse& m) {
    AnnAutomationData* a = m.a;
    AnnObject* obj = nullptr;
    const bool haveObject = annLockObject(a->currentObject, &obj) == ANN_SUCCESS;
    const int32_t mode = haveObject ? obj->defineMode : ANN_MODE_IDLE;
    POINT pt = m.point();
    annAutoConstrainHandle(m.automation, &pt);
    if (haveObject) annDefineEnd(obj, &pt);
    if (!stillAttached(m)) return mode;
    letGo(a);
    if (a->currentObject != annObjectHandle(m.container)) {
        announceSelected(m.container);
        if (!stillAttached(m)) return mode;
        annSendNotify(m.window, ANN_NOTIFY_CONTAINER_CHANGED, LPARAM(annObjectHandle(m.container)));
        if (!stillAttached(m)) return mode;
    }
    if (mode == ANN_MODE_SELECT_RECT)
        PostMessageW(m.window, ANN_MSG_NOTIFY, ANN_NOTIFY_SELECTION_CHANGED, LPARAM(annObjectHandle(m.container)));
    if (a->rotateDragHandleId && annLockObject(a->currentObject, &obj) == ANN_SUCCESS) {
        AnnPointD line[2] = {a->rotateDragCentre, a->rotateDragPoint};
        if (a->rotateDragHandleId == ANN_ROTATE_GRIP_ID && obj != m.automation && !annGetAutomationHoldFlag(obj)) {
            AnnUserHandleList* list = obj == m.container ? &m.container->cont.multiSelRotateHandles : &obj->rotateHandles;
            if (list->count > 1 && list->handles) {
                AnnHandle grip = list->handles[1];
                grip.clientX = pt.x;
                grip.clientY = pt.y;
                annHandleListChange(obj, 1, list, &grip, ANN_HANDLE_POSITION, 1);
            }
        }
        if (!stillAttached(m)) return mode;
        annDrawRotateFeedback(obj, line, 1);
        a->rotateDragHandleId = 0;
    }
    if (a->currentObject == annObjectHandle(m.container) &&
        (mode == ANN_MODE_MOVE_SELECTED || mode == ANN_MODE_ROTATE_SELECTED || mode == ANN_MODE_RESIZE_SELECTED ||
         mode == ANN_MODE_ROTATE_CENTRE)) {
        announceSelected(m.container);
        if (!stillAttached(m)) return mode;
    }
    annGestureSettlePressSnapshot(m.automation);
    return mode;
}

// The gesture under way ends as a new drawing's creation: the tool is a
// drawing tool and its object a new one (still of the type the tool draws, or
// still being created after the tool was changed half-way). Anything else, a
// select rectangle on the container or a move of an object, ends as the
// select tool's operation: a changed tool never finishes it as a drawing.
bool endsAsCreation(const Mouse& m, uint32_t tool, const AnnObject* obj) {
    return tool != ANN_TOOL_SELECT && obj && obj != m.container &&
           (toolDraws(tool, obj) || obj->defineMode == ANN_MODE_CREATE);
}

}  // namespace

int annAutoBeginRotateDrag(HWND window, AnnObject* automation, AnnMousePoint* mp, uint32_t code,
                           const AnnHitTestInfo* info, uint32_t count) {
    if (!automation || !automation->autoData || !mp || !info) return ANN_ERR_INVALID_PARAMETER;
    AnnAutomationData* a = automation->autoData;
    AnnObject *obj, *container;
    if (annLockObject(a->currentObject, &obj) != ANN_SUCCESS || annLockObject(a->container, &container) != ANN_SUCCESS)
        return ANN_ERR_INVALID_PARAMETER;
    const AnnUserHandleList& list = code == ANN_HIT_MULTI_ROTATE ? container->cont.multiSelRotateHandles : obj->rotateHandles;
    const bool twoHandles = list.handles && list.count > 1;
    a->rotateDragCentre = twoHandles ? AnnPointD{list.handles[0].x, list.handles[0].y} : AnnPointD{0, 0};
    a->rotateDragPoint = twoHandles ? AnnPointD{list.handles[1].x, list.handles[1].y} : AnnPointD{0, 0};
    a->rotateDragDistance =
        std::hypot(a->rotateDragPoint.x - a->rotateDragCentre.x, a->rotateDragPoint.y - a->rotateDragCentre.y);
    AnnPointD line[2] = {a->rotateDragCentre, a->rotateDragPoint};
    annDrawRotateFeedback(obj, line, 0);
    a->rotateDragHandleId = info->handleId;
    POINT pt{mp->x, mp->y};
    int rc = ANN_SUCCESS;
    if (info->handleId == ANN_ROTATE_CENTRE_ID) {
        obj->defineMode = ANN_MODE_ROTATE_CENTRE;
    } else if (info->handleId == ANN_ROTATE_GRIP_ID) {
        obj->anchor = a->rotateDragCentre;
        obj->anchorSet = 1;
        rc = annDefine(obj, &pt, count > 1 ? ANN_DEFINE_BEGIN_ROTATE_SELECTED : ANN_DEFINE_BEGIN_ROTATE);
    }
    a->autoFlags |= ANN_AUTO_DEFINING;
    SetCapture(window);
    return rc;
}

int annAutoConstrainHandle(AnnObject* automation, POINT* point) {
    if (!automation || !automation->autoData || !point) return ANN_ERR_INVALID_PARAMETER;
    AnnAutomationData* a = automation->autoData;
    if (!(annGetOptions() & ANN_OPT_EIGHT_HANDLES)) return ANN_SUCCESS;
    AnnObject* obj;
    if (annLockObject(a->currentObject, &obj) != ANN_SUCCESS) return ANN_SUCCESS;
    if (!(annIsRectBasedType(obj) || obj->type == ANN_TYPE_TEXTPOINTER)) return ANN_SUCCESS;
    const int32_t i = a->dragHandleIndex;
    if (i < 0 || i > 7) return ANN_SUCCESS;
    if (i >= 4) {
        const AnnPointD anchor{double(a->dragAnchor.x), double(a->dragAnchor.y)};
        AnnPointD p{double(point->x), double(point->y)};
        const int rc = Z_AnnAdjustPoint(&anchor, &p, a->dragAngle, (i == 4 || i == 6) ? 1 : 2);
        if (rc != ANN_SUCCESS) return rc;
        point->x = LONG(p.x);
        point->y = LONG(p.y);
        return ANN_SUCCESS;
    }
    AnnObject* container;
    if (annLockObject(a->container, &container) != ANN_SUCCESS) return ANN_SUCCESS;
    AnnPointD dragged, opposite;
    const int j = (i + 2) % 4;
    if (obj == container) {
        const AnnUserHandleList& list = container->cont.multiSelHandles;
        if (!list.handles || list.count <= (i > j ? i : j)) return ANN_SUCCESS;
        dragged = AnnPointD{list.handles[i].x, list.handles[i].y};
        opposite = AnnPointD{list.handles[j].x, list.handles[j].y};
    } else {
        if (!obj->clientPoints) return ANN_SUCCESS;
        dragged = annClientToDoc(obj, obj->clientPoints[i]);
        opposite = annClientToDoc(obj, obj->clientPoints[j]);
    }
    AnnPointD p = annClientToDoc(obj, *point);
    const double angle = std::atan2(dragged.y - opposite.y, dragged.x - opposite.x);
    const int rc = Z_AnnAdjustPoint(&opposite, &p, angle, 1);
    if (rc != ANN_SUCCESS) return rc;
    *point = annDocToClient(obj, p);
    return ANN_SUCCESS;
}

void annAutoOnMouseMove(HWND window, int x, int y, UINT keys) {
    Mouse m;
    if (!lookUp(window, WM_MOUSEMOVE, x, y, keys, &m)) return;
    AnnAutomationData* a = m.a;
    if (!m.container->visible) {
        m.passOn();
        return;
    }
    if (m.container->userMode == ANN_USERMODE_RUN) {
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
        const bool over = code != ANN_HIT_NONE && hit == a->currentObject;
        setCursorOf(a, over ? ANN_CURSOR_RUN_ACTIVE : ANN_CURSOR_DEFAULT);
        annSetActiveState(obj, over ? 1 : 0);
        return;
    }
    annAutoConstrainPoint(m.automation, &m.mp);
    annNotifyMousePoint(window, ANN_NOTIFY_MOUSE_MOVE, &m.mp, m.mp.x, m.mp.y);
    if (!stillAttached(m)) return;
    if (!(a->autoFlags & ANN_AUTO_DEFINING)) {
        m.passOn();
        return;
    }
    annSnapToGrid(m.automation, &m.mp, 0);
    const uint32_t tool = a->tool;
    AnnObject* obj = nullptr;
    const bool lost = a->currentObject && annLockObject(a->currentObject, &obj) != ANN_SUCCESS;
    if (lost) obj = nullptr;
    const bool goesOn = tool == ANN_TOOL_SELECT ? (keys & MK_LBUTTON) != 0 : toolDraws(tool, obj);
    if (!goesOn || lost || (tool != ANN_TOOL_SELECT && annGetAutomationHoldFlag(obj))) {
        POINT pt = m.point();
        if (endsAsCreation(m, tool, obj))
            annAutoEndCreate(window, m.automation, &pt);
        else if (tool == ANN_TOOL_SELECT || obj)
            endSelectOperation(m);
        else
            letGo(a);
        m.passOn();
        return;
    }
    if (!obj) return;
    POINT pt = m.point();
    const HANDLE current = a->currentObject;
    if (tool == ANN_TOOL_SELECT) {
        if (a->rotateDragHandleId) annAutoRotateDrag(m.automation, &pt);
        if (!stillAttached(m, current)) return;
        annAutoConstrainHandle(m.automation, &pt);
    }
    switch (tool) {
    case ANN_TOOL_POLYLINE: case ANN_TOOL_POLYGON: case ANN_TOOL_PROTRACTOR: case ANN_TOOL_CURVE:
    case ANN_TOOL_CLOSED_CURVE: case ANN_TOOL_TEXT_POINTER: case ANN_TOOL_POLYRULER:
        pt = m.point();
        annDefineTrack(obj, &pt);
        break;
    default:
        if (obj->defineMode != ANN_MODE_IDLE) annDefineAppend(obj, &pt);
        break;
    }
    if (!stillAttached(m, current)) return;
    a->rubberBand = 1;
}

void annAutoOnLButtonUp(HWND window, int x, int y, UINT keys) {
    Mouse m;
    if (!lookUp(window, WM_LBUTTONUP, x, y, keys, &m)) return;
    AnnAutomationData* a = m.a;
    if (!m.container->visible) {
        m.passOn();
        return;
    }
    if (m.container->userMode == ANN_USERMODE_RUN) {
        if (a->autoFlags & ANN_AUTO_DEFINING) {
            AnnObject* obj;
            const HANDLE pressed = a->currentObject;
            const bool have = annLockObject(pressed, &obj) == ANN_SUCCESS;
            if (have) annSetActiveState(obj, 0);
            letGo(a);
            POINT pt = m.point();
            uint32_t code = ANN_HIT_NONE;
            HANDLE hit = nullptr;
            annHitTest(m.container, &pt, &code, &hit, nullptr);
            if (have && code != ANN_HIT_NONE && hit == pressed && annLockObject(pressed, &obj) == ANN_SUCCESS) {
                annRunHyperlink(window, pressed);
                if (annLockObject(pressed, &obj) == ANN_SUCCESS) annSendNotify(window, ANN_NOTIFY_RUN_CLICK, LPARAM(pressed));
            }
        }
        m.passOn();
        return;
    }
    annAutoConstrainPoint(m.automation, &m.mp);
    annNotifyMousePoint(window, ANN_NOTIFY_MOUSE_UP, &m.mp, m.mp.x, m.mp.y);
    if (!stillAttached(m)) return;
    annSnapToGrid(m.automation, &m.mp, 0);
    if (!(a->autoFlags & ANN_AUTO_DEFINING)) {
        m.passOn();
        return;
    }
    const uint32_t tool = a->tool;
    POINT pt = m.point();
    AnnObject* obj = nullptr;
    if (annLockObject(a->currentObject, &obj) != ANN_SUCCESS) obj = nullptr;
    if (tool == ANN_TOOL_SELECT || (obj && !endsAsCreation(m, tool, obj))) {
        endSelectOperation(m);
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

void annAutoOnRButtonDown(HWND window, int x, int y, UINT keys) {
    Mouse m;
    if (!lookUp(window, WM_RBUTTONDOWN, x, y, keys, &m)) return;
    AnnAutomationData* a = m.a;
    const POINT original{x, y};
    annAutoConstrainPoint(m.automation, &m.mp);
    // The right button is announced with the release code; the host may move it.
    annNotifyMousePoint(window, ANN_NOTIFY_MOUSE_UP, &m.mp, m.mp.x, m.mp.y);
    if (!stillAttached(m)) return;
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
        PostMessageW(window, WM_COMMAND, 111, 0);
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
            annAutoSelect(obj, obj->selected ? 0 : 1, 0);
            PostMessageW(window, ANN_MSG_NOTIFY, ANN_NOTIFY_SELECTION_CHANGED, LPARAM(containerHandle));
        }
    } else if (!obj->selected && !frameCode) {
        annAutoSelect(m.container, 0, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
        if (!stillAttached(m, hit)) return;
        if (obj != m.container) {
            annAutoSelect(obj, 1, 0);
            PostMessageW(window, ANN_MSG_NOTIFY, ANN_NOTIFY_SELECTION_CHANGED, LPARAM(containerHandle));
        }
        if (!stillAttached(m)) return;
        annNotifyChanged(m.container);
    }
    UpdateWindow(window);
    if (!stillAttached(m)) return;
    if (!annAutoShowContextMenu(window, m.automation, m.mp.x, m.mp.y)) m.passOn();
}
