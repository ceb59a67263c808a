// Define feedback: the outline of an object under a drag matrix drawn in XOR
// with the hilight pen (or solid in the object's colour while a new shape's
// committed segments are laid down), the select rectangle, and the name
// label's inverted rectangle. Outlines are drawn with a null brush and never
// with a translucent fill, so that drawing them twice restores the window.
#include "automation/define_feedback.h"

#include <cmath>

#include "core/bounds.h"
#include "core/convert.h"
#include "core/gdi.h"
#include "core/geometry.h"
#include "core/notify.h"
#include "core/transform.h"
#include "core/tree.h"
#include "render/draw.h"
#include "render/drawing_state.h"
#include "render/textpointer.h"
#include "zwann/define.h"

namespace {

// Sends ANN_NOTIFY_DRAW with the points about to be drawn: false when the
// host destroyed the object while it answered. Nothing more of an object
// that went away is drawn or read; every drawer below passes the false on.
bool notifyPoints(AnnDrawNotifyRecord* record, POINT* points, uint32_t count) {
    return annSendDrawNotify(record, points, count);
}

// The host hears of the points before the line goes down, so a false return means that nothing of
// this line reached the window.
bool drawPolyline(HDC dc, AnnDrawNotifyRecord* record, POINT* p, uint32_t n) {
    if (!notifyPoints(record, p, n)) return false;
    annDashedPolyline(dc, p, n);
    return true;
}

// A document point list through the matrix as one polyline (closed: back to
// the first point).
bool drawPointList(HDC dc, const AnnMatrix* m, const AnnPointD* pts, uint32_t n, bool closed,
                   AnnDrawNotifyRecord* record) {
    // An empty list counts as success, since false is kept for an object that went away; the
    // callers stop at once on false.
    if (!pts || n == 0) return true;
    // The closing point needs a slot of its own: a closed list of 4 points takes 5 entries, the
    // last a copy of the first in client coordinates.
    const uint32_t total = closed ? n + 1 : n;
    POINT* p = static_cast<POINT*>(KRN_ALLOC(total, sizeof(POINT)));
    // A failed allocation only loses this outline; the object still exists, so the answer stays
    // true.
    if (!p) return true;
    annPointsToClient(m, pts, p, n);
    if (closed) p[n] = p[0];
    const bool lives = drawPolyline(dc, record, p, total);
    // The buffer is local to this call, so it is released whether or not the object survived the
    // notification.
    KRN_FREE(p);
    return lives;
}

// The rectangle outline: two corners for an axis-aligned box, else the quad.
bool drawRect3(HDC dc, const AnnMatrix* m, const AnnRect3& r, AnnDrawNotifyRecord* record, bool ellipse) {
    RECT box;
    if (annRectToClientRect(m, &r, &box)) {
        // The host gets just the two corners here, for the box and for the ellipse inside it
        // alike.
        POINT two[2] = {{box.left, box.top}, {box.right, box.bottom}};
        if (!notifyPoints(record, two, 2)) return false;
        if (ellipse) Ellipse(dc, box.left, box.top, box.right, box.bottom);
        else annDashedRectangle(dc, box.left, box.top, box.right, box.bottom, 1);
        return true;
    }
    // Ellipse() can only draw along the axes, so a turned ellipse is drawn as a polygon. The point
    // buffer is released here on both outcomes.
    if (ellipse) {
        uint32_t n = 0;
        POINT* p = annEllipseToPoints(m, &r, &n);
        bool lives = true;
        if (p) {
            lives = notifyPoints(record, p, n);
            if (lives) Polygon(dc, p, int(n));
            KRN_FREE(p);
        }
        return lives;
    }
    // The corners have already gone through the matrix when they are rounded to client points,
    // hence the null matrix below. The fifth corner repeats the first to close the outline.
    AnnPointD q[5];
    annRectToQuad(m, &r, q);
    q[4] = q[0];
    POINT p[5];
    annPointsToClient(nullptr, q, p, 5);
    return drawPolyline(dc, record, p, 5);
}

bool isPolyType(uint32_t t) {
    return t == ANN_TYPE_FREEHAND || t == ANN_TYPE_LINE || t == ANN_TYPE_POLYLINE || t == ANN_TYPE_POLYGON ||
           t == ANN_TYPE_FREEHANDHOTSPOT || t == ANN_TYPE_RULER || t == ANN_TYPE_POLYRULER;
}
// The closed curve is absent because its closing is passed to the curve drawing as an argument
// instead.
bool isClosedPoly(uint32_t t) { return t == ANN_TYPE_POLYGON || t == ANN_TYPE_FREEHANDHOTSPOT; }

// The dragged point of a point move with its neighbours: the neighbours
// through toClient only, the dragged one through the drag matrix too.
bool drawPointMove(HDC dc, AnnObject* obj, const AnnMatrix* c, AnnDrawNotifyRecord* record, bool closed) {
    const uint32_t n = obj->pointCount, i = obj->defineHandleIndex;
    // The handle index may lie beyond the points; then there is no dragged point, and nothing is
    // drawn.
    if (!obj->points || i >= n) return true;
    AnnPointD q[3];
    POINT p[3];
    uint32_t k = 0;
    // For a closed shape the neighbours wrap around: with 4 points and i = 0 the list is points 3,
    // 0, 1, and with i = 3 it is 2, 3, 0. With only 2 points both neighbours would be the same
    // one, and the segment drawn twice would cancel itself in XOR, so n > 2 is required.
    if (i > 0) q[k++] = obj->points[i - 1];
    else if (closed && n > 2) q[k++] = obj->points[n - 1];
    // Taken before the point is added, this is 0 when there is no previous neighbour and 1
    // otherwise.
    const uint32_t dragged = k;
    q[k++] = obj->points[i];
    if (i + 1 < n) q[k++] = obj->points[i + 1];
    else if (closed && n > 2) q[k++] = obj->points[0];
    // All points are first converted at rest, then the dragged one is overwritten with its
    // position under the combined matrix.
    annPointsToClient(&obj->toClient, q, p, k);
    annPointsToClient(c, &q[dragged], &p[dragged], 1);
    return drawPolyline(dc, record, p, k);
}

// The newest segment of a freehand shape drawn with a thick pen, traced with
// a one-pixel solid line as well.
void drawFreehandTail(AnnObject* obj, HDC dc, const AnnMatrix* c, uint32_t flags) {
    if (obj->type != ANN_TYPE_FREEHAND && obj->type != ANN_TYPE_FREEHANDHOTSPOT) return;
    // Only the solid pass may be traced over: in XOR a second stroke on the same pixels would
    // change the first one instead of reinforcing it. The count check also keeps the index of the
    // last two points from wrapping below zero.
    if (!(flags & ANN_FEEDBACK_SOLID) || obj->pointCount < 2) return;
    if (annScaleLength(obj, &obj->toClient, obj->lineWidth) <= 1.0) return;
    // The pen is declared before the guard that selects it, so it is destroyed after the guard.
    AnnGdiOwner<HPEN> pen(Z_KrnCreatePen(PS_SOLID, 1, obj->foreColor, __LINE__, __FILE__));
    AnnSelectGuard select(dc, pen.get());
    POINT p[2];
    annPointsToClient(c, &obj->points[obj->pointCount - 2], p, 2);
    annDashedPolyline(dc, p, 2);
}

// False when the host destroyed the object while it answered a drawing
// record (registered: the object was live when the drawing began).
bool drawByType(HDC dc, AnnObject* obj, const AnnMatrix* drag, const AnnMatrix* c, uint32_t flags,
                AnnDrawNotifyRecord* record, bool registered) {
    const uint32_t t = obj->type;
    // Without this flag an open or closed poly shape draws only its newest segment, which is what
    // the creation steps rely on: the earlier segments are already on the window.
    const bool whole = (flags & ANN_FEEDBACK_WHOLE) != 0;
    const bool pointMove = obj->defineMode == ANN_MODE_POINT_MOVE;
    if (annIsRectBasedType(t)) {
        // The drag is tried on a copy, so the object's own rectangle stays as it was until the
        // step is really carried out.
        AnnRect3 r = obj->rect3;
        if (flags & ANN_FEEDBACK_KEEP_RECT) {
            const uint32_t keepAxis = t == ANN_TYPE_NOTE || t == ANN_TYPE_BUTTON;
            annTransformRectOrtho(drag, &r, nullptr, keepAxis);
            return drawRect3(dc, &obj->toClient, r, record, t == ANN_TYPE_ELLIPSE);
        }
        return drawRect3(dc, c, r, record, t == ANN_TYPE_ELLIPSE);
    }
    switch (t) {
    case ANN_TYPE_POINTER: {
        if (pointMove) {
            AnnPointD ends[2] = {obj->pointerPoints[0], obj->pointerPoints[1]};
            // Handle i sits on pointer point i: 0 the tip, 1 the tail.
            AnnPointD& moved = ends[obj->defineHandleIndex ? 1 : 0];
            // Only the dragged end takes the drag. Both ends are then drawn through toClient,
            // because the combined matrix would move the other end too.
            annTransformPoints(drag, &moved, 1);
            annDrawPointer(dc, &obj->toClient, ends, obj->pointerArrowSize, record);
        } else {
            annDrawPointer(dc, c, obj->pointerPoints, obj->pointerArrowSize, record);
        }
        // The drawing call's result is not used here, so the object is looked up again. An object
        // that was not registered at the start is taken as alive, as the lookup could tell nothing
        // about it.
        return !registered || annIsLiveObject(obj);
    }
    case ANN_TYPE_POINT: {
        if (!obj->points || obj->pointCount < 1) return true;
        POINT p;
        annPointsToClient(c, obj->points, &p, 1);
        // A radius of 0 means 4 pixels. Ellipse() leaves out the right and bottom edges, hence the
        // extra 1: a centre at x = 50 gives 46 to 55, which covers 46 to 54 evenly around it.
        const int r = obj->pointRadius ? int(obj->pointRadius) : 4;
        POINT two[2] = {{p.x - r, p.y - r}, {p.x + r + 1, p.y + r + 1}};
        if (!notifyPoints(record, two, 2)) return false;
        Ellipse(dc, two[0].x, two[0].y, two[1].x, two[1].y);
        return true;
    }
    case ANN_TYPE_CURVE:
    case ANN_TYPE_CLOSEDCURVE: {
        if (!obj->points) return true;
        const int closed = t == ANN_TYPE_CLOSEDCURVE && whole;
        if (pointMove) {
            if (!whole || obj->defineHandleIndex >= obj->pointCount) return true;
            // The whole curve is recomputed from a copy in which one point is dragged. The drag is
            // already in the copy, so it is drawn through toClient and not through the combined
            // matrix.
            AnnPointD* copy = static_cast<AnnPointD*>(KRN_ALLOC(obj->pointCount, sizeof(AnnPointD)));
            if (!copy) return true;
            for (uint32_t i = 0; i < obj->pointCount; ++i) copy[i] = obj->points[i];
            annTransformPoints(drag, &copy[obj->defineHandleIndex], 1);
            annComputeCurveDoc(dc, &obj->toClient, copy, obj->pointCount, closed, nullptr, nullptr, nullptr, record,
                               nullptr);
            KRN_FREE(copy);
        } else {
            annComputeCurveDoc(dc, c, obj->points, obj->pointCount, closed, nullptr, nullptr, nullptr, record,
                               nullptr);
        }
        return !registered || annIsLiveObject(obj);
    }
    case ANN_TYPE_CROSSPRODUCT: {
        if (!obj->points) return true;
        if (pointMove) return drawPointMove(dc, obj, c, record, false);
        const bool oneLine = obj->defineMode == ANN_MODE_MOVE &&
                             (obj->defineHandleIndex == 5 || obj->defineHandleIndex == 6);
        for (uint32_t line = 0; line < 2; ++line) {
            const uint32_t first = line == 0 ? 0 : 3;
            // The second line needs all 5 points; point 2, the midpoint, belongs to neither pair.
            if (obj->pointCount < first + 2) break;
            const bool moved = !oneLine || obj->defineHandleIndex == 5 + line;
            if (!drawPointList(dc, moved ? c : &obj->toClient, &obj->points[first], 2, false, record)) return false;
        }
        return true;
    }
    case ANN_TYPE_PROTRACTOR: {
        if (!obj->points) return true;
        if (pointMove) return drawPointMove(dc, obj, c, record, false);
        return drawPointList(dc, c, obj->points, obj->pointCount < 3 ? obj->pointCount : 3, false, record);
    }
    case ANN_TYPE_TEXTPOINTER: {
        if (!obj->points || obj->pointCount < 2) return true;
        AnnPointD line[4];
        const AnnMatrix* m = c;
        if (pointMove) {
            // The drag is worked into the line's points here, so the drawing below must use
            // toClient alone or it would count twice.
            annTextPointerGetDragLine(obj, drag, line);
            m = &obj->toClient;
        } else if (obj->defineMode == ANN_MODE_CREATE && obj->createPhase == 0) {
            return drawRect3(dc, c, obj->rect3, record, false);
        } else if (obj->defineMode == ANN_MODE_CREATE && obj->createPhase == 2) {
            for (uint32_t i = 0; i < 4 && i < obj->pointCount; ++i) line[i] = obj->points[i];
            if (obj->pointCount < 3) return true;
            // Point 3 is not set by the tracking steps; it is derived on the local copy, so the
            // object's points stay untouched. Only the line is drawn in this phase, not the box.
            annTextPointerNearestCorner(line);
            return drawPointList(dc, c, &line[2], 2, false, record);
        } else {
            if (obj->pointCount < 4) return true;
            annTextPointerGetLine(obj, nullptr, line);
        }
        // Points 0 and 1 are the box's opposite corners, points 2 and 3 the ends of its line.
        AnnRect3 box;
        annSetRectFromLine(line, 2, &box);
        // The matrix may be the object's own: it is copied before the host hears.
        const AnnMatrix through = *m;
        // The order matters: if the host destroys the object during the box, the line is skipped.
        // Both use local data only.
        return drawRect3(dc, &through, box, record, false) && drawPointList(dc, &through, &line[2], 2, false, record);
    }
    case ANN_TYPE_RULER: {
        // The ruler's line or gauge bars; its label is left to the repaint.
        if (!obj->points || obj->pointCount < 2) return true;
        AnnPointD ends[2] = {obj->points[0], obj->points[1]};
        const AnnMatrix* m = c;
        if (pointMove) {
            // Only the two ends can be dragged; another handle index would run past the local
            // array.
            if (obj->defineHandleIndex > 1) return true;
            annTransformPoints(drag, &ends[obj->defineHandleIndex], 1);
            m = &obj->toClient;
        }
        POINT p[2];
        annPointsToClient(m, ends, p, 2);
        if (!notifyPoints(record, p, 2)) return false;
        annDrawRuler(dc, m, obj, ends, obj->measure->length1, nullptr, 0, nullptr);
        return true;
    }
    default:
        break;
    }
    if (!isPolyType(t) || !obj->points) return true;
    if (pointMove) return !whole || drawPointMove(dc, obj, c, record, isClosedPoly(t));
    if (whole) return drawPointList(dc, c, obj->points, obj->pointCount, isClosedPoly(t), record);
    // The last two points form the newest segment. With XOR the same call removes it again,
    // provided the points have not changed in between.
    if (obj->pointCount >= 2 && !drawPointList(dc, c, &obj->points[obj->pointCount - 2], 2, false, record))
        return false;
    drawFreehandTail(obj, dc, c, flags);
    return true;
}

}  // namespace

// The rectangle is its own eraser: a second call with the same defineStart and defineCurrent
// removes it, so it has to be called before defineCurrent changes and again after.
void annDrawSelectRectFeedback(AnnObject* root) {
    if (!root || !root->window) return;
    AnnGdiOwner<HPEN> pen(annCreateHilightPen(root, 1));
    if (!pen) return;
    AnnWindowDC dc(root->window);
    if (!dc) return;
    AnnSelectGuard selectPen(dc.get(), pen.get());
    AnnSelectGuard selectBrush(dc.get(), GetStockObject(NULL_BRUSH));
    const int oldRop = SetROP2(dc.get(), R2_XORPEN);
    const POINT a = root->defineStart, b = root->defineCurrent;
    // The corners are sorted because the mouse may go any way: a start of (80, 60) and a current
    // point of (20, 90) give 20, 60, 80, 90.
    Rectangle(dc.get(), a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
    SetROP2(dc.get(), oldRop);
}

// A missing window or device context still gives success. An error means the object went away
// while the host answered, so the caller must not touch it afterwards. The drag may be null, as it
// is during creation.
int annDrawDefineFeedback(const AnnMatrix* drag, AnnObject* obj, uint32_t flags, uint32_t erase) {
    if (!obj) return ANN_SUCCESS;
    HWND window = obj->window;
    // Without a rubber band the feedback is removed by repainting. The
    // automation is found through the root, so that members of a group
    // follow the same rule as the group's siblings.
    const AnnObject* automation = annGetAutomation(obj);
    // Noted before anything can reach the host, so that a later failed lookup means the object was
    // destroyed in between.
    const bool registered = annIsLiveObject(obj);
    if (erase && automation && automation->autoData && !automation->autoData->rubberBand) {
        // UpdateWindow paints before it returns, and that can run host code; the window handle is
        // therefore held in a local, and the object is looked up again before success is reported.
        if (window) {
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);
        }
        return !registered || annIsLiveObject(obj) ? ANN_SUCCESS : ANN_ERR_INVALID_PARAMETER;
    }
    const uint32_t t = obj->type;
    // These types draw from their point list, and a single point has no segment yet. The others
    // draw from a rectangle, pointer ends or one point.
    const bool pointGeometry = !annIsRectBasedType(t) && t != ANN_TYPE_POINTER && t != ANN_TYPE_POINT;
    if (pointGeometry && obj->pointCount < 2) return ANN_SUCCESS;
    if (!window) return ANN_SUCCESS;
    // Declared ahead of the device context and the guards, so it is destroyed after them.
    AnnGdiOwner<HPEN> pen;
    AnnWindowDC dc(window);
    if (!dc) return ANN_SUCCESS;
    AnnSavedDC saved(dc.get());
    AnnMatrix c;
    // The drag works in document coordinates and comes first, then the object's own mapping to the
    // window.
    annCombineMatrix(&c, drag, &obj->toClient);
    if (obj->parent) {
        const RECT& clip = obj->parent->updateRect;
        IntersectClipRect(dc.get(), clip.left, clip.top, clip.right, clip.bottom);
    }
    int width = annObjectPenWidth(obj, &obj->toClient);
    if (width < 1) width = 1;
    // A solid outline keeps the normal raster mode, so drawing it again does not remove it; that
    // is how committed segments stay on the window.
    if (flags & ANN_FEEDBACK_SOLID) {
        pen.reset(Z_KrnCreatePen(PS_SOLID, width, obj->foreColor, __LINE__, __FILE__));
    } else {
        pen.reset(annCreateHilightPen(obj, width));
        SetROP2(dc.get(), R2_XORPEN);
    }
    AnnSelectGuard selectPen(dc.get(), pen.get());
    AnnSelectGuard selectBrush(dc.get(), GetStockObject(NULL_BRUSH));
    AnnDrawNotifyRecord record{sizeof(AnnDrawNotifyRecord), annObjectHandle(obj), erase ? 1u : 0u, 0, nullptr,
                               window, 0};
    if (!drawByType(dc.get(), obj, drag, &c, flags, &record, registered)) return ANN_ERR_INVALID_PARAMETER;
    return ANN_SUCCESS;
}

// The derived geometry is rebuilt from the points on each call. A creation step therefore erases
// first, changes the points, and then draws; changing them first would make the XOR miss the old
// outline.
int annDefineRefreshFeedback(AnnObject* obj, uint32_t solid, uint32_t erase) {
    const uint32_t t = obj->type;
    if (t == ANN_TYPE_POINTER && obj->points && obj->pointCount >= 1) {
        // During creation point 0 is the tail, where the drawing began; annDefineEndCreate swaps
        // the two afterwards. With one point the tip and tail coincide.
        obj->pointerPoints[1] = obj->points[0];  // tail
        obj->pointerPoints[0] = obj->pointCount >= 2 ? obj->points[1] : obj->points[0];
        const double w = annScaleLength(obj, &obj->toClient, obj->lineWidth);
        // The size grows with the line width in client units and is cut to whole pixels: width 2,
        // factor 2.6 and offset 1 give 6.2, so 6.
        const double size = std::trunc(w * obj->pointerArrowFactor + obj->pointerArrowOffset);
        obj->pointerArrowSize[0] = obj->pointerArrowSize[1] = size;
    } else if ((annIsRectBasedType(t) || t == ANN_TYPE_TEXTPOINTER) && obj->points && obj->pointCount >= 1) {
        if (obj->pointCount >= 2) {
            annSetRectFromLine(obj->points, 2, &obj->rect3);
        } else {
            // With one point the rectangle has no size, but rect3 is still valid to draw from.
            obj->rect3 = AnnRect3{obj->points[0], obj->points[0], obj->points[0]};
        }
    }
    return annDrawDefineFeedback(nullptr, obj, solid ? uint32_t(ANN_FEEDBACK_SOLID) : 0u, erase);
}

// Inverting twice restores the window, so a label is removed by calling this again with the same
// drag.
void annDrawNameFeedback(const AnnMatrix* drag, AnnObject* obj) {
    if (!obj || !obj->window) return;
    AnnWindowDC dc(obj->window);
    if (!dc) return;
    AnnSavedDC saved(dc.get());
    if (obj->parent) {
        const RECT& clip = obj->parent->updateRect;
        IntersectClipRect(dc.get(), clip.left, clip.top, clip.right, clip.bottom);
    }
    RECT r = obj->nameRect;
    if (drag) {
        const AnnMatrix& m = obj->toClient;
        // The drag's shift is a distance, not a position, so toClient's own offset is left out: a
        // scale of 2 without rotation turns a shift of (10, 5) into (20, 10) pixels. The fractions
        // are cut towards zero.
        OffsetRect(&r, int(m.m11 * drag->dx + m.m12 * drag->dy), int(m.m21 * drag->dx + m.m22 * drag->dy));
    }
    // The clamp comes after the shift, so a dragged label stops at the parent's edges. The
    // parent's corners are already in client coordinates when their bounds are taken.
    if (obj->parent && obj->nameAutoAdjust) {
        AnnPointD q[4];
        annRectToQuad(&obj->parent->toClient, &obj->parent->rect3, q);
        RECT bounds;
        annPointsClientRect(nullptr, q, 4, &bounds);
        annKeepRectInside(&r, &bounds);
    }
    InvertRect(dc.get(), &r);
}
