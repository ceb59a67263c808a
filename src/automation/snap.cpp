// Snapping the automation's mouse points to its grid.
#include "automation/snap.h"

#include <cmath>

#include "core/geometry.h"
#include "core/snap_grid.h"
#include "core/tree.h"
#include "render/hittest.h"

namespace {
constexpr uint32_t kToolSelect = 0, kToolFreehand = 7, kToolFreehandHotspot = 22;
// Define modes the snapping looks at.
constexpr int32_t kModeNone = -1, kModeRotate = 2, kModeSelectRect = 4, kModePointMove = 11, kModeRotateCentre = 18;

// The nearest multiple of the length, halves away from zero.
double snapValue(double v, double length) {
    // With length 20, 27 gives q 1.35 and goes to 20, while -30 gives q -1.5 and goes to -40; a
    // plain floor(q + 0.5) would pull it to -20. The length must not be zero.
    const double q = v / length;
    return (q >= 0 ? std::floor(q + 0.5) : std::ceil(q - 0.5)) * length;
}

// Snapping is worked out in document units, so the grid stays fixed to the document whatever scale
// or offset the container's matrices hold; toClient is the way back and ends on whole pixels.
AnnPointD toDocument(const AnnObject* container, int x, int y) {
    const POINT p{x, y};
    AnnPointD d;
    annPointsToDouble(&container->fromClient, &p, &d, 1);
    return d;
}

POINT toClient(const AnnObject* container, double x, double y) {
    const AnnPointD d{x, y};
    POINT p;
    annPointsToClient(&container->toClient, &d, &p, 1);
    return p;
}

// A press on any handle grabs the handle where it is.
bool pressOnHandle(AnnObject* container, const AnnMousePoint* point) {
    POINT p{point->x, point->y};
    // The result of annHitTest is not looked at, so the code starts as no hit: if the test leaves
    // it unwritten, the press counts as being off the handles.
    uint32_t code = ANN_HIT_NONE;
    HANDLE hit = nullptr;
    AnnHitTestInfo info{sizeof(AnnHitTestInfo), -1, 0, 0};
    annHitTest(container, &p, &code, &hit, &info);
    return code == ANN_HIT_HANDLE || code == ANN_HIT_USER_HANDLE || code == ANN_HIT_ROTATE_HANDLE ||
           code == ANN_HIT_MULTI_HANDLE || code == ANN_HIT_MULTI_ROTATE;
}

void snapPoint(const AnnObject* container, AnnMousePoint* point, double length) {
    const AnnPointD d = toDocument(container, point->x, point->y);
    const POINT p = toClient(container, snapValue(d.x, length), snapValue(d.y, length));
    point->x = p.x;
    point->y = p.y;
}

// Keeps one axis of the snapped rectangle inside the container's, the
// moved rectangle's extent w kept.
void clampAxis(double& lo, double& hi, double w, double cLo, double cHi) {
    // lo and hi are two separate candidates, each standing for the whole rectangle placed by that
    // edge. In a container of 0 to 100 with w 30, candidates 80 and 120 become 70 and 100, and
    // either one puts the rectangle at 70 to 100. The upper limit is checked last, so it wins when
    // w is wider than the container.
    if (lo < cLo) lo = cLo;
    if (hi - w < cLo) hi = cLo + w;
    if (lo + w > cHi) lo = cHi - w;
    if (hi > cHi) hi = cHi;
}

// The point moves so that the nearer edge on each axis of the dragged
// object's moved rectangle lies on the grid.
void snapEdges(const AnnObject* container, const AnnObject* obj, AnnMousePoint* point, int mode, double length) {
    // At a press the reference is the point itself, so the shift is zero and docRect is judged
    // where it lies. Otherwise the shift is counted from defineStart, which is in client pixels
    // like the point.
    const POINT refClient = mode ? POINT{point->x, point->y} : obj->defineStart;
    const AnnPointD ref = toDocument(container, refClient.x, refClient.y);
    const AnnPointD now = toDocument(container, point->x, point->y);
    const double dx = now.x - ref.x, dy = now.y - ref.y;
    const AnnRectD moved{obj->docRect.left + dx, obj->docRect.top + dy, obj->docRect.right + dx,
                         obj->docRect.bottom + dy};
    AnnRectD s{snapValue(moved.left, length), snapValue(moved.top, length), snapValue(moved.right, length),
               snapValue(moved.bottom, length)};
    if (obj->restrictToContainer) {
        const AnnRectD& c = container->docRect;
        clampAxis(s.left, s.right, moved.right - moved.left, c.left, c.right);
        clampAxis(s.top, s.bottom, moved.bottom - moved.top, c.top, c.bottom);
    }
    if (s.left == moved.left && s.top == moved.top && s.right == moved.right && s.bottom == moved.bottom) return;
    // The edge that needs the smaller correction wins.
    const bool right = std::fabs(s.left - moved.left) > std::fabs(s.right - moved.right);
    const bool bottom = std::fabs(s.top - moved.top) > std::fabs(s.bottom - moved.bottom);
    // With length 20 and an object from 27 to 63, the left edge needs 7 to reach 20 and the right
    // edge 3 to reach 60, so the right edge leads. A tie goes to the left or top edge.
    const POINT from = toClient(container, right ? moved.right : moved.left, bottom ? moved.bottom : moved.top);
    const POINT to = toClient(container, right ? s.right : s.left, bottom ? s.bottom : s.top);
    // Only the edge's correction in pixels is added, so the mouse keeps its place relative to the
    // object and does not jump to the grid line.
    point->x += to.x - from.x;
    point->y += to.y - from.y;
}
}  // namespace

void annSnapToGrid(AnnObject* automation, AnnMousePoint* point, int mode) {
    if (!automation || automation->type != ANN_TYPE_AUTOMATION || !automation->autoData || !point) return;
    const AnnAutomationData* a = automation->autoData;
    uint32_t on = 0;
    AnnSnapGrid grid = {};
    grid.size = sizeof grid;
    grid.mask = ANN_GRID_ALL;
    if (annGetSnapGrid(annObjectHandle(automation), &on, &grid) != ANN_SUCCESS || !on || !grid.snap) return;
    AnnObject* container;
    if (annLockObject(a->container, &container) != ANN_SUCCESS) return;
    if (annGetRootContainer(container)->userMode == ANN_USERMODE_RUN) return;
    if (a->tool == kToolFreehand || a->tool == kToolFreehandHotspot) return;

    AnnObject* current = nullptr;
    // A current object that can't be locked, or that is the automation itself, counts as none:
    // drawing tools then still snap, the select tool does not.
    if (annLockObject(a->currentObject, &current) != ANN_SUCCESS || current == automation) current = nullptr;
    if (a->tool == kToolSelect) {
        // From here on the select tool has a current object, which the unchecked current->type in
        // the choice at the end relies on.
        if (!current || current->type == ANN_TYPE_CONTAINER || current->defineMode == kModeSelectRect) return;
        if ((current->type == ANN_TYPE_FREEHAND || current->type == ANN_TYPE_FREEHANDHOTSPOT) &&
            current->defineMode == kModePointMove)
            return;
    }
    if (current) {
        // The handle test is made only while no define mode is set; once an operation has one, its
        // later points can snap even if they pass over a handle.
        if (current->defineMode == kModeNone && pressOnHandle(container, point)) return;
        if (current->defineMode == kModeRotate || current->defineMode == kModeRotateCentre) return;
    }

    // Working copies: the zoom adjustment changes these, not the grid values read from the
    // automation.
    uint32_t length = grid.gridLength, spacing = grid.lineSpacing;
    if (grid.changeOnZoom) annGridSpacingForZoom(container, &spacing, &length);
    // A zero length would be divided by in snapValue.
    if (length == 0) return;
    if (a->tool != kToolSelect || current->type == ANN_TYPE_POINT)
        snapPoint(container, point, double(length));
    else
        snapEdges(container, current, point, mode, double(length));
}
