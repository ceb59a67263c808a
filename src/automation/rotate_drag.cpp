// The rotate-handle drag of the automation: its start on the centre or the
// grip, and the rubber line from the centre to the grip, drawn in XOR while
// the user drags either end.
#include "automation/rotate_drag.h"

#include <cmath>

#include "automation/define.h"
#include "automation/mouse_handlers.h"
#include "core/convert.h"
#include "core/gdi.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/notify.h"
#include "core/rotate_handles.h"
#include "core/tree.h"
#include "render/dashes.h"
#include "render/drawing_state.h"
#include "zwkrn.h"

// The line is removed by drawing it again in XOR, so an erasing call must pass the same two points
// as the call that drew it. Any other points leave the old line standing and add a second one.
int annDrawRotateFeedback(AnnObject* obj, const AnnPointD points[2], int erase) {
    if (!obj || !points) return ANN_ERR_INVALID_PARAMETER;
    HWND window = obj->window;
    const AnnObject* automation = annGetAutomation(obj);
    // Only erasing takes this path; a first draw goes on to the XOR line below even when
    // rubberBand is clear. The repaint runs at once inside UpdateWindow, so host code may run
    // there and the object is looked up again before success is reported.
    if (erase && automation && automation->autoData && !automation->autoData->rubberBand) {
        if (window) {
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);
        }
        return annIsLiveObject(obj) ? ANN_SUCCESS : ANN_ERR_INVALID_PARAMETER;
    }
    if (!window) return ANN_SUCCESS;  // nothing shows the object: nothing to draw on
    // The pen is declared first so that it is deleted last, once the DC that
    // had it selected is restored and given back.
    AnnGdiOwner<HPEN> pen;
    AnnWindowDC dc(window);
    if (!dc) return ANN_ERR_NO_MEMORY;
    AnnSavedDC saved(dc.get());
    // The line is clipped to the update rectangle of the object's parent, or to the object's own
    // when it has no parent.
    const AnnObject* container = obj->parent ? obj->parent : obj;
    const RECT& clip = container->updateRect;
    IntersectClipRect(dc.get(), clip.left, clip.top, clip.right, clip.bottom);
    // The line width follows the object's scale but never falls below one pixel: a width that
    // scales to 0.3 rounds to 0 and is raised to 1.
    int width = annRound(annScaleLength(obj, &obj->toClient, obj->lineWidth));
    if (width < 1) width = 1;
    pen.reset(annCreateHilightPen(obj, width));
    AnnSelectGuard selectPen(dc.get(), pen.get());
    // With an XOR pen the second pass over the same pixels gives back what was there before, so
    // nothing has to be saved.
    SetROP2(dc.get(), R2_XORPEN);
    AnnSelectGuard selectBrush(dc.get(), GetStockObject(NULL_BRUSH));
    POINT client[2];
    annPointsToClient(&obj->toClient, points, client, 2);
    // The record and the client array it points at live on this stack, so the host may use them
    // only while it answers.
    AnnDrawNotifyRecord record{sizeof(AnnDrawNotifyRecord), nullptr, uint32_t(erase ? 1 : 0), 2, client, window, 0};
    annSendNotify(window, ANN_NOTIFY_DRAW, reinterpret_cast<LPARAM>(&record));
    // The host may have destroyed the object while it answered.
    if (!annIsLiveObject(obj)) return ANN_ERR_INVALID_PARAMETER;
    annDashedPolyline(dc.get(), client, 2);
    return ANN_SUCCESS;
}

int annAutoRotateDrag(AnnObject* automation, const POINT* mouse) {
    if (!automation || !mouse || automation->type != ANN_TYPE_AUTOMATION || !automation->autoData)
        return ANN_ERR_INVALID_PARAMETER;
    AnnAutomationData* a = automation->autoData;
    AnnObject* current;
    // The object is found again from its handle at each move, so one destroyed between two moves
    // ends in an error and not in a stale pointer.
    if (annLockObject(a->currentObject, &current) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The ends as last drawn are copied before the gesture changes, because the erasing pass needs
    // exactly these points.
    AnnPointD line[2] = {a->gesture.rotateDragCentre, a->gesture.rotateDragPoint};
    annDrawRotateFeedback(current, line, 1);
    if (!annIsLiveObject(current) || !annIsLiveObject(automation)) return ANN_ERR_INVALID_PARAMETER;
    // The mouse in the object's own document units (for a fixed object these
    // are window pixels from its container's origin).
    const AnnPointD m = annClientToDoc(current, *mouse);
    // Dragging the grip leaves the centre alone; the grip's end is simply the mouse position, at
    // any distance from the centre.
    if (a->gesture.rotateDragHandleId == ANN_ROTATE_GRIP_ID) {
        a->gesture.rotateDragPoint = m;
    } else if (a->gesture.rotateDragHandleId == ANN_ROTATE_CENTRE_ID) {
        // The shift is measured from the stored handles, not from the last drawn line, so moves do
        // not add up. With the centre handle at (10,10), the grip handle at (10,40) and the mouse
        // at (25,12), the centre becomes (25,12) and the grip (25,42). Without both handles the
        // ends stay and the same line is drawn again.
        const AnnUserHandleList* list = annActiveRotateHandles(current);
        if (list->handles && list->points && list->count > 1) {
            const AnnHandle &c = list->handles[0], &g = list->handles[1];
            a->gesture.rotateDragCentre = m;
            a->gesture.rotateDragPoint = AnnPointD{g.x + (m.x - c.x), g.y + (m.y - c.y)};
        }
    }
    line[0] = a->gesture.rotateDragCentre;
    line[1] = a->gesture.rotateDragPoint;
    return annDrawRotateFeedback(current, line, 0);
}

// The current object and the container must both lock, whichever of the two owns the handles. The
// line's ends go into the gesture, where annAutoRotateDrag and annEndSelectOperation find them
// again.
int annAutoBeginRotateDrag(HWND window, AnnObject* automation, AnnMousePoint* mp, uint32_t code,
                           const AnnHitTestInfo* info, uint32_t count) {
    if (!automation || !automation->autoData || !mp || !info) return ANN_ERR_INVALID_PARAMETER;
    AnnAutomationData* a = automation->autoData;
    AnnObject *obj, *container;
    if (annLockObject(a->currentObject, &obj) != ANN_SUCCESS || annLockObject(a->container, &container) != ANN_SUCCESS)
        return ANN_ERR_INVALID_PARAMETER;
    // A hit on the multi-selection's rotate handle takes the container's list; any other code
    // takes the object's own. In both, entry 0 is the centre and entry 1 the grip.
    const AnnUserHandleList& list = code == ANN_HIT_MULTI_ROTATE ? container->cont->multiSelRotateHandles : obj->rotateHandles;
    const bool twoHandles = list.handles && list.count > 1;
    AnnGesture& g = a->gesture;
    // Without two handles both ends fall to (0,0), which gives a line of no length and a distance
    // of 0.
    g.rotateDragCentre = twoHandles ? AnnPointD{list.handles[0].x, list.handles[0].y} : AnnPointD{0, 0};
    g.rotateDragPoint = twoHandles ? AnnPointD{list.handles[1].x, list.handles[1].y} : AnnPointD{0, 0};
    // This is the straight distance between the ends at the press: a centre at (10,10) and a grip
    // at (13,14) give 5. annAutoRotateDrag does not update it.
    g.rotateDragDistance = std::hypot(g.rotateDragPoint.x - g.rotateDragCentre.x, g.rotateDragPoint.y - g.rotateDragCentre.y);
    AnnPointD line[2] = {g.rotateDragCentre, g.rotateDragPoint};
    annDrawRotateFeedback(obj, line, 0);
    g.rotateDragHandleId = info->handleId;
    POINT pt{mp->x, mp->y};
    int rc = ANN_SUCCESS;
    // Moving the centre turns nothing, so only the mode is set and no rotation is begun through
    // annDefine.
    if (info->handleId == ANN_ROTATE_CENTRE_ID) {
        obj->defineMode = ANN_MODE_ROTATE_CENTRE;
    } else if (info->handleId == ANN_ROTATE_GRIP_ID) {
        // The centre is stored as the anchor before annDefine is called, so it is already in place
        // when the rotation begins.
        obj->anchor = g.rotateDragCentre;
        obj->anchorSet = 1;
        rc = annDefine(obj, &pt, count > 1 ? ANN_DEFINE_BEGIN_ROTATE_SELECTED : ANN_DEFINE_BEGIN_ROTATE);
    }
    a->autoFlags |= ANN_AUTO_DEFINING;
    // With the capture held, the moves and the release reach this window even when the mouse
    // leaves it.
    SetCapture(window);
    return rc;
}
