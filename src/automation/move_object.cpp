// Moving, rotating and resizing one object. Each step computes the drag
// matrix afresh from the start point to the current point (document units),
// keeps the object inside its container when it must stay there, offers the
// step to the host, and moves the XOR feedback; the end applies the matrix.
#include "automation/move_object.h"

#include <cmath>

#include "automation/define.h"
#include "automation/define_feedback.h"
#include "automation/point_moves.h"
#include "automation/selection_frame.h"
#include "core/convert.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/points.h"
#include "core/rotate_handles.h"
#include "core/transform.h"
#include "core/tree.h"
#include "render/handle_find.h"
#include "render/measure_draw.h"
#include "zwkrn.h"

namespace {

// AnnMatrix maps x to m11*x + m12*y + dx and y to m21*x + m22*y + dy, so this one adds (dx, dy) to
// a point.
void translation(AnnMatrix* m, double dx, double dy) { *m = AnnMatrix{1, 0, 0, 1, dx, dy}; }

bool within(const AnnPointD& a, const AnnPointD& b, double t) {
    return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t;
}

// Types that may not be rotated on their own (only with the selection frame).
bool refusesRotation(uint32_t t) {
    switch (t) {
    case ANN_TYPE_AUDIO: case ANN_TYPE_BUTTON: case ANN_TYPE_HOTSPOT: case ANN_TYPE_NOTE: case ANN_TYPE_VIDEO:
    case ANN_TYPE_ENCRYPT: case ANN_TYPE_TEXTPOINTER: case ANN_TYPE_RTF:
        return true;
    default:
        return false;
    }
}

// Types whose rotation only moves their centre.
bool rotatesByCentre(uint32_t t) {
    return refusesRotation(t) || t == ANN_TYPE_POINT || t == ANN_TYPE_PUSHPIN;
}

// The point index a move drags: the text pointer's box handles resize its box.
bool textPointerBoxDrag(const AnnObject* obj) {
    if (obj->type != ANN_TYPE_TEXTPOINTER || obj->defineMode != ANN_MODE_POINT_MOVE) return false;
    // The tip's index follows those of the box handles: it is 8 after the handles 0 to 7, or 4
    // after 0 to 3. Dragging the tip is a plain move of that point.
    const uint32_t tip = (annGetOptions() & ANN_OPT_EIGHT_HANDLES) ? 8 : 4;
    return obj->defineHandleIndex != tip;
}

void computeDragMatrix(AnnObject* obj, const POINT* point) {
    if (textPointerBoxDrag(obj)) annDefineComputeResize(obj, point, nullptr);
    else annDefineComputeMove(obj, point);
}

}  // namespace

// --- matrices ---------------------------------------------------------------------------

void annDefineComputeMove(AnnObject* obj, const POINT* point) {
    obj->defineCurrent = *point;
    const AnnPointD s = annClientToDoc(obj, obj->defineStart), c = annClientToDoc(obj, *point);
    // The shift is measured from the drag's start, not from the previous step, so rounding does
    // not add up. A start at (10, 10) and a point at (25, 12) in document units give (15, 2).
    translation(&obj->defineMatrix, c.x - s.x, c.y - s.y);
    const uint32_t i = obj->defineHandleIndex;
    if (obj->type != ANN_TYPE_CROSSPRODUCT || obj->defineMode == ANN_MODE_NAME_MOVE || !obj->points ||
        obj->pointCount < 5 || !(i == 0 || i == 1 || i == 3 || i == 4))
        return;
    // An end of a cross-product line slides along its own line.
    const AnnPointD* p = obj->points;
    // b is the dragged end and a the other end of the same line: points 0 and 1 form one line, 3
    // and 4 the other. For i = 3, a is p[4] and other holds p[0] and p[1].
    const AnnPointD b = p[i];
    AnnPointD a = p[i == 0 ? 1 : i == 1 ? 0 : i == 3 ? 4 : 3];
    const AnnPointD other[2] = {i < 2 ? p[3] : p[0], i < 2 ? p[4] : p[1]};
    // The dragged line is too short to give a direction. If its end sits on p[2], the direction is
    // taken at right angles to the other line; otherwise it runs towards p[2].
    if (within(b, a, 1.9)) {
        if (within(other[0], other[1], 1.9)) return;  // both lines without length: a plain move
        if (within(b, p[2], 0.9)) annPerpendicularPoint(other, &p[2], &a);
        else a = p[2];
    }
    annSnapToLineMatrix(&obj->defineMatrix, &a, &b, &c);
}

void annDefineComputeRotate(AnnObject* obj, const POINT* point, const AnnRectD* frame, double* angle) {
    obj->defineCurrent = *point;
    const AnnPointD s = annClientToDoc(obj, obj->defineStart), c = annClientToDoc(obj, *point);
    // The pivot is the anchor if one is set, else the frame's centre if a frame is given, else the
    // object's own centre.
    AnnPointD k = obj->centre;
    if (obj->anchorSet) {
        k = obj->anchor;
    } else if (frame) {
        // The frame's centre (window pixels) in document units.
        const AnnMatrix& m = obj->fromClient;
        const double mx = (frame->left + frame->right) / 2, my = (frame->top + frame->bottom) / 2;
        k = AnnPointD{m.m11 * mx + m.m12 * my + m.dx, m.m21 * mx + m.m22 * my + m.dy};
    }
    const AnnPointD r = obj->cornerAnchorSet ? obj->cornerAnchor : s;
    // The angle at the pivot from the reference ray to the ray through the cursor. With k at (0,
    // 0), r at (10, 0) and c at (0, 10) it is a quarter turn; the distances from the pivot play no
    // part.
    const double theta = std::atan2(c.y - k.y, c.x - k.x) - std::atan2(r.y - k.y, r.x - k.x);
    if (angle) *angle = theta * 180.0 / ANN_HALF_TURN;
    annRotateMatrix(&obj->defineMatrix, &k, theta);
    // Replaces the turn by the shift it gives the centre, so the object keeps its orientation. A
    // half turn about (0, 0) takes a centre at (10, 0) to (-10, 0), a shift of (-20, 0).
    if (rotatesByCentre(obj->type)) {
        AnnPointD moved = obj->centre;
        annTransformPoints(&obj->defineMatrix, &moved, 1);
        translation(&obj->defineMatrix, moved.x - obj->centre.x, moved.y - obj->centre.y);
    }
}

void annDefineComputeResize(AnnObject* obj, const POINT* point, const AnnRectD* frame) {
    AnnObject* root = annGetRootContainer(obj);
    if ((annGetOptions() & ANN_OPT_MULTISELECT) && root->type == ANN_TYPE_CONTAINER && root->cont->multiSelShown) {
        annMultiSelDrag(obj, point);
        return;
    }
    AnnMatrix d, dInv;
    annSetIdentityMatrix(&d);
    annSetIdentityMatrix(&dInv);
    bool turned = false;
    AnnRectD box = obj->docRect;
    const AnnRect3& r3 = obj->rect3;
    // A rotation is looked for only if the three corners of rect3 are distinct; for a flat or
    // collapsed box docRect is used and d stays the identity.
    if (!within(r3.p0, r3.p1, 0.9) && !within(r3.p1, r3.p2, 0.9) && !within(r3.p0, r3.p2, 0.9)) {
        double a = 0, skew = 0;
        AnnMatrix derotate;
        annSetIdentityMatrix(&derotate);
        if (annGetRotation(obj, &a, &skew, &derotate) == ANN_SUCCESS &&
            (std::fabs(a) > 0.0001 || std::fabs(skew) > 0.0001)) {
            // d takes document points into the object's unrotated frame and dInv takes them back.
            // The box is measured in that frame, since the scaling below works along the axes
            // only.
            d = derotate;
            dInv = derotate;
            annInvertMatrix(&dInv);
            turned = true;
            AnnPointD q[4];
            annRectToQuad(&d, &r3, q);
            annPointsDocBounds(nullptr, q, 4, &box);
        }
    }
    if (point->x == obj->defineStart.x && point->y == obj->defineStart.y) {
        annSetIdentityMatrix(&obj->defineMatrix);
        return;
    }
    obj->defineCurrent = *point;
    AnnPointD s = annClientToDoc(obj, obj->defineStart), c = annClientToDoc(obj, *point);
    // Start and current point go into the same frame as the box, so that dx and dy run along the
    // object's own sides.
    if (turned) {
        annTransformPoints(&d, &s, 1);
        annTransformPoints(&d, &c, 1);
    }
    const double dx = c.x - s.x, dy = c.y - s.y;
    double x1 = box.left, y1 = box.top, x2 = box.right, y2 = box.bottom;
    if (obj->type == ANN_TYPE_POINT && obj->points && obj->clientPoints && obj->defineStart.x == obj->clientPoints[0].x &&
        obj->defineStart.y == obj->clientPoints[0].y) {
        x1 = obj->points[0].x;
        y1 = obj->points[0].y;
        x2 = x1 + 1;
        y2 = y1 + 1;
    } else if (obj->type == ANN_TYPE_TEXTPOINTER) {
        AnnPointD q[4];
        annRectToQuad(nullptr, &r3, q);
        AnnRectD b;
        annPointsDocBounds(nullptr, q, 4, &b);
        x1 = std::floor(b.left);
        y1 = std::floor(b.top);
        x2 = std::ceil(b.right);
        y2 = std::ceil(b.bottom);
    } else if (frame) {
        const AnnPointD a = annClientToDoc(obj, POINT{LONG(frame->left), LONG(frame->top)});
        const AnnPointD b = annClientToDoc(obj, POINT{LONG(frame->right), LONG(frame->bottom)});
        x1 = a.x;
        y1 = a.y;
        x2 = b.x;
        y2 = b.y;
    }
    const double w = x2 - x1, h = y2 - y1;
    const AnnPointD mid{(x1 + x2) / 2, (y1 + y2) / 2};
    double sx = 1, sy = 1;
    bool degenerate = false;
    if (w == 0 && h == 0) {
        sx = sy = 0;
    } else {
        // The side nearer the start point moves and the opposite one stays. For a box from 100 to
        // 200 dragged at its right side by 50, sx is (100 + 50) / 100 = 1.5. Scaling about 150
        // gives 75 to 225, and the shift by dx / 2 = 25 gives 100 to 250. Dragged past the
        // opposite side, the factor turns negative and the shape is mirrored.
        if (std::fabs(w) > 0.999) sx = (mid.x > s.x || obj->type == ANN_TYPE_POINT) ? (w - dx) / w : (w + dx) / w;
        else degenerate = true;
        if (std::fabs(h) > 0.999) sy = (mid.y > s.y || obj->type == ANN_TYPE_POINT) ? (h - dy) / h : (h + dy) / h;
        else degenerate = true;
    }
    AnnMatrix& out = obj->defineMatrix;
    if (!degenerate) {
        AnnMatrix scale, shift;
        annScaleMatrix(&scale, &mid, sx, sy);
        translation(&shift, dx / 2, dy / 2);
        // The order matters: into the unrotated frame, scale about the middle, shift by half the
        // drag, and back. Scaling a turned box without d would skew it.
        annCombineMatrix(&out, &d, &scale);
        annCombineMatrix(&out, &out, &shift);
        annCombineMatrix(&out, &out, &dInv);
    } else {
        // Reached when width or height is at most 0.999, as for a level line, so that axis has no
        // usable divisor. m is the start mirrored through the middle: for a drag at one end it is
        // the opposite end, which stays fixed.
        const AnnPointD m{2 * mid.x - s.x, 2 * mid.y - s.y};
        if (within(s, m, 0.9)) {
            translation(&out, dx, dy);
        } else if (within(c, m, 0.9)) {
            // The dragged end has reached the fixed one, so no direction is left to align to and
            // all points are mapped to m.
            out = AnnMatrix{0, 0, 0, 0, m.x, m.y};
        } else {
            const AnnPointD s1{s.x - m.x, s.y - m.y}, c1{c.x - m.x, c.y - m.y};
            AnnMatrix align;
            annAlignMatrix(&align, &s1, &c1);
            AnnPointD s2 = s1;
            annTransformPoints(&align, &s2, 1);
            double kx = 1, ky = 1, tx = 0, ty = 0;
            // Seen from m, these factors carry the aligned start onto c1: s2 = (10, 0) and c1 =
            // (20, 0) give kx = 2 and ky = 1. Where s2 is zero and c1 is not, no factor can reach
            // c1, so the axis is flattened and c1 is added as an offset.
            if (s2.x != 0) kx = c1.x / s2.x;
            else if (c1.x != 0) { kx = 0; tx = c1.x; }
            if (s2.y != 0) ky = c1.y / s2.y;
            else if (c1.y != 0) { ky = 0; ty = c1.y; }
            AnnMatrix toOrigin, k{kx, 0, 0, ky, tx, ty}, back;
            translation(&toOrigin, -m.x, -m.y);
            translation(&back, m.x, m.y);
            annCombineMatrix(&out, &toOrigin, &align);
            annCombineMatrix(&out, &out, &k);
            annCombineMatrix(&out, &out, &back);
            // s, c and m were taken in the unrotated frame, so this result must be wrapped in d
            // and dInv too.
            if (turned) annCombineMatrix(&out, &d, &out), annCombineMatrix(&out, &out, &dInv);
        }
    }
    // A resize of a point is reduced to the shift it gives the first point, as there is no size to
    // scale.
    if (obj->type == ANN_TYPE_POINT && obj->points && obj->pointCount) {
        AnnPointD p = obj->points[0];
        annTransformPoints(&out, &p, 1);
        translation(&out, p.x - obj->points[0].x, p.y - obj->points[0].y);
    }
}

void annDefineResizeHandleKind(AnnObject* obj, const POINT* point) {
    if (!annIsRectBasedType(obj)) return;
    // The corners are compared in window pixels, where the point was taken.
    AnnPointD q[3] = {obj->rect3.p0, obj->rect3.p1, obj->rect3.p2};
    POINT c[3];
    annPointsToClient(&obj->toClient, q, c, 3);
    // The limit of 0 asks for the very pixel of a corner; a press beside it leaves rect3
    // unchanged.
    auto hits = [&](int i) { return std::abs(c[i].x - point->x) <= 0 && std::abs(c[i].y - point->y) <= 0; };
    auto eq = [&](int i, int j) { return within(q[i], q[j], 0.9); };
    AnnRect3& r = obj->rect3;
    // With two corners coinciding the box is a mere line, and the doubled corner is moved to the
    // pressed end. For p0 = (0, 0), p1 = p2 = (50, 0) and a press on p0, p1 becomes (0, 0): the
    // line is the same, but the pair now sits where the drag begins.
    if (hits(0) && eq(1, 2) && !eq(0, 1)) r.p1 = r.p0;
    else if (hits(1) && eq(0, 2) && !eq(0, 1)) r.p0 = r.p1;
    else if (hits(2) && eq(0, 1) && !eq(1, 2)) r.p1 = r.p2;
}

void annStripRotation(const AnnObject* obj, AnnMatrix* m) {
    switch (obj->type) {
    case ANN_TYPE_AUDIO: case ANN_TYPE_BUTTON: case ANN_TYPE_HOTSPOT: case ANN_TYPE_NOTE: case ANN_TYPE_VIDEO:
    case ANN_TYPE_PUSHPIN: case ANN_TYPE_ENCRYPT: case ANN_TYPE_TEXTPOINTER: case ANN_TYPE_RTF:
        m->m12 = m->m21 = 0;
        break;
    default:
        break;
    }
}

namespace {

bool snapping(AnnObject* obj) {
    const AnnObject* a = annGetAutomation(obj);
    return a && a->autoData && (annGetOptions() & ANN_OPT_SNAP_TO_GRID) && a->autoData->gridOn &&
           a->autoData->snapGrid.snap;
}

bool insideContainer(AnnObject* obj) {
    if (!obj->parent) return true;
    uint32_t n = 0;
    // The first call only asks for the count. Without a parent, points or memory the object counts
    // as inside, so the drag is not held back.
    if (annGetObjectPoints(obj, nullptr, &n) != ANN_SUCCESS || n == 0) return true;
    AnnPointD* p = static_cast<AnnPointD*>(KRN_ALLOC(n, sizeof(AnnPointD)));
    if (!p) return true;
    annGetObjectPoints(obj, p, &n);
    AnnPointD* first = p;
    uint32_t count = n;
    // When a single point is dragged, only that point is tested, since the others stay where they
    // are.
    if (obj->defineMode == ANN_MODE_POINT_MOVE && obj->defineHandleIndex < n) {
        first = &p[obj->defineHandleIndex];
        count = 1;
    }
    annTransformPoints(&obj->defineMatrix, first, count);
    AnnRectD b;
    annPointsDocBounds(nullptr, first, count, &b);
    KRN_FREE(p);
    // A child's coordinates start at its container's top-left corner.
    const AnnRectD& d = obj->parent->docRect;
    return b.left >= 0 && b.top >= 0 && b.right <= d.right - d.left && b.bottom <= d.bottom - d.top;
}

}  // namespace

// Expects obj->defineMatrix to be computed for *point already, because the inside test uses it. A
// good point is remembered; a bad one is replaced in *point by the last good one, the cursor is
// put back there and the matrix is computed again. While the grid snaps, nothing is checked or
// remembered.
void annDefineKeepInside(AnnObject* obj, POINT* point, const AnnRectD* frame) {
    if (snapping(obj)) return;
    if (!obj->restrictToContainer || insideContainer(obj)) {
        obj->lastValidPoint = *point;
        obj->lastValidPointSet = 1;
        return;
    }
    // No good point is known yet in this drag, so the step goes through as it is. Begin steps
    // clear the mark first and so never get past here, which matters because they may set
    // defineMode only later.
    if (!obj->lastValidPointSet) return;
    *point = obj->lastValidPoint;
    if (obj->window) {
        POINT screen = *point;
        ClientToScreen(obj->window, &screen);
        SetCursorPos(screen.x, screen.y);
    }
    switch (obj->defineMode) {
    case ANN_MODE_ROTATE: case ANN_MODE_ROTATE_SELECTED:
        annDefineComputeRotate(obj, point, frame, nullptr);
        break;
    case ANN_MODE_RESIZE: case ANN_MODE_RESIZE_SELECTED:
        annDefineComputeResize(obj, point, frame);
        break;
    default:
        computeDragMatrix(obj, point);
        break;
    }
}

// While transformActive is set, the step goes into the live matrix, and the result true tells the
// caller to stop before events and feedback. Begin steps pass their own bit, 2 for a move, 4 for a
// rotation and 8 for a resize; later steps pass 0, which changes no bit.
bool annDefineCollect(AnnObject* obj, uint32_t beginBit) {
    if (!obj->transformActive) return false;
    annCombineMatrix(&obj->rare->transformLive, &obj->rare->transformLive, &obj->defineMatrix);
    obj->transformBits |= beginBit;
    return true;
}

// --- move ------------------------------------------------------------------------------

namespace {

uint32_t moveEvent(const AnnObject* obj) {
    return obj->defineMode == ANN_MODE_POINT_MOVE ? ANN_EVENT_POINT_MOVE : ANN_EVENT_MOVE;
}

// The begin steps call this so that a drag cannot fall back to a point of the one before it.
void clearLastValid(AnnObject* obj) {
    obj->lastValidPoint = POINT{0, 0};
    obj->lastValidPointSet = 0;
}

}  // namespace

int annDefineBeginMove(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    if (annIsAppliedDecryptor(obj)) return ANN_ERR_NOT_SUPPORTED;
    clearLastValid(obj);
    obj->defineStart = *point;
    if (obj->type == ANN_TYPE_CROSSPRODUCT) {
        // An index equal to the handle count means that no handle was hit. Then 5 and 6 stand for
        // the rulers of the first and second line and 7 for the rest; annDefineComputeMove gives a
        // plain shift for these.
        const int i = obj->clientPoints && obj->defaultHandles
                          ? annFindHandleAtPoint(obj->clientPoints, obj->defaultHandles, int(obj->defaultHandleCount),
                                                 *point, 0)
                          : int(obj->defaultHandleCount);
        if (i < int(obj->defaultHandleCount)) {
            obj->defineHandleIndex = uint32_t(i);
        } else if (obj->points && obj->pointCount >= 5) {
            if (annHitTestRuler(obj, *point, &obj->points[0], obj->measure->length1, &obj->measure->lengthTextRect, 0))
                obj->defineHandleIndex = 5;
            else if (annHitTestRuler(obj, *point, &obj->points[3], obj->measure->length2, &obj->measure->length2TextRect, 0))
                obj->defineHandleIndex = 6;
            else
                obj->defineHandleIndex = 7;
        } else {
            obj->defineHandleIndex = 7;
        }
    }
    POINT p = *point;
    annDefineComputeMove(obj, &p);
    annDefineKeepInside(obj, &p, nullptr);
    if (annDefineCollect(obj, 2)) return ANN_SUCCESS;
    obj->defineMode = ANN_MODE_MOVE;
    if (!annDragBefore(obj, ANN_EVENT_MOVE, ANN_STAGE_BEGIN)) return ANN_SUCCESS;
    if (annDrawDefineFeedback(&obj->defineMatrix, obj, ANN_FEEDBACK_WHOLE, 0) != ANN_SUCCESS) return ANN_SUCCESS;
    annDragAfter(obj, ANN_EVENT_MOVE, ANN_STAGE_BEGIN);
    return ANN_SUCCESS;
}

int annDefineTrackMove(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    // Needed twice: the XOR feedback was drawn with this matrix and goes away only when drawn once
    // more with it, and a refused step returns to it.
    const AnnMatrix old = obj->defineMatrix;
    POINT p = *point;
    computeDragMatrix(obj, &p);
    annDefineKeepInside(obj, &p, nullptr);
    if (annDefineCollect(obj, 0)) return ANN_SUCCESS;
    const uint32_t id = moveEvent(obj);
    if (!annDragBefore(obj, id, ANN_STAGE_TRACK)) {
        // The feedback stays where it was drawn: the matrix follows it.
        if (annIsLiveObject(obj)) obj->defineMatrix = old;
        return ANN_SUCCESS;
    }
    if (annDrawDefineFeedback(&old, obj, ANN_FEEDBACK_WHOLE, 1) != ANN_SUCCESS) return ANN_SUCCESS;
    if (annDrawDefineFeedback(&obj->defineMatrix, obj, ANN_FEEDBACK_WHOLE, 0) != ANN_SUCCESS) return ANN_SUCCESS;
    annDragAfter(obj, id, ANN_STAGE_TRACK);
    return ANN_SUCCESS;
}

int annDefineEndMove(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    if (annIsAppliedDecryptor(obj)) return ANN_ERR_NOT_SUPPORTED;
    const AnnMatrix old = obj->defineMatrix;
    POINT p = *point;
    annDefineComputeMove(obj, &p);
    annDefineKeepInside(obj, &p, nullptr);
    if (annDefineCollect(obj, 0)) {
        obj->defineMode = ANN_MODE_IDLE;
        return ANN_SUCCESS;
    }
    if (!annDragBefore(obj, ANN_EVENT_MOVE, ANN_STAGE_END)) {
        // A refused end restores the matrix and leaves defineMode as it was. The object is tested
        // first because it may not have outlived the host's handling of the event.
        if (annIsLiveObject(obj)) obj->defineMatrix = old;
        return ANN_SUCCESS;
    }
    if (annDrawDefineFeedback(&old, obj, ANN_FEEDBACK_WHOLE, 0) != ANN_SUCCESS) return ANN_SUCCESS;
    annTransformObject(&obj->defineMatrix, obj, 0, ANN_XFORM_REPAINT);
    annDragAfter(obj, ANN_EVENT_MOVE, ANN_STAGE_END);
    // Idle only after the last event, so the host still finds the drag's mode while it handles
    // that event.
    obj->defineMode = ANN_MODE_IDLE;
    return ANN_SUCCESS;
}

// --- rotate ------------------------------------------------------------------------------

int annDefineBeginRotate(AnnObject* obj, const POINT* point, const AnnRectD* frame) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    // With a frame these types are accepted, because annDefineComputeRotate then only moves their
    // centre around the pivot.
    if (!frame && refusesRotation(obj->type)) return ANN_ERR_NOT_SUPPORTED;
    clearLastValid(obj);
    obj->defineStart = *point;
    double angle = 0;
    POINT p = *point;
    annDefineComputeRotate(obj, &p, frame, &angle);
    annDefineKeepInside(obj, &p, frame);
    if (annDefineCollect(obj, 4)) return ANN_SUCCESS;
    if (!annDragBefore(obj, ANN_EVENT_ROTATE, ANN_STAGE_BEGIN, angle)) return ANN_SUCCESS;
    if (annDrawDefineFeedback(&obj->defineMatrix, obj, ANN_FEEDBACK_WHOLE, 0) != ANN_SUCCESS) return ANN_SUCCESS;
    annDragAfter(obj, ANN_EVENT_ROTATE, ANN_STAGE_BEGIN, angle);
    // Set last, so a begin step that was collected, refused or could not draw leaves the earlier
    // mode in place.
    obj->defineMode = ANN_MODE_ROTATE;
    return ANN_SUCCESS;
}

int annDefineTrackRotate(AnnObject* obj, const POINT* point, const AnnRectD* frame, double* angleOut) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    const AnnMatrix old = obj->defineMatrix;
    double angle = 0;
    POINT p = *point;
    annDefineComputeRotate(obj, &p, frame, &angle);
    annDefineKeepInside(obj, &p, frame);
    if (angleOut) *angleOut = angle;
    if (annDefineCollect(obj, 0)) return ANN_SUCCESS;
    if (!annDragBefore(obj, ANN_EVENT_ROTATE, ANN_STAGE_TRACK, angle)) {
        if (annIsLiveObject(obj)) obj->defineMatrix = old;
        return ANN_SUCCESS;
    }
    if (annDrawDefineFeedback(&old, obj, ANN_FEEDBACK_WHOLE, 1) != ANN_SUCCESS) return ANN_SUCCESS;
    if (annDrawDefineFeedback(&obj->defineMatrix, obj, ANN_FEEDBACK_WHOLE, 0) != ANN_SUCCESS) return ANN_SUCCESS;
    annDragAfter(obj, ANN_EVENT_ROTATE, ANN_STAGE_TRACK, angle);
    return ANN_SUCCESS;
}

int annDefineEndRotate(AnnObject* obj, const POINT* point, const AnnRectD* frame, double* angleOut) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    const AnnMatrix old = obj->defineMatrix;
    double angle = 0;
    POINT p = *point;
    annDefineComputeRotate(obj, &p, frame, &angle);
    annDefineKeepInside(obj, &p, frame);
    if (angleOut) *angleOut = angle;
    if (annDefineCollect(obj, 0)) {
        obj->defineMode = ANN_MODE_IDLE;
        // The anchor serves one rotation: both finishing paths drop it, or the next rotation would
        // turn about it again. A refused end keeps it.
        obj->anchorSet = 0;
        obj->anchor = AnnPointD{0, 0};
        return ANN_SUCCESS;
    }
    if (!annDragBefore(obj, ANN_EVENT_ROTATE, ANN_STAGE_END, angle)) {
        if (annIsLiveObject(obj)) obj->defineMatrix = old;
        return ANN_SUCCESS;
    }
    if (annDrawDefineFeedback(&old, obj, ANN_FEEDBACK_WHOLE, 0) != ANN_SUCCESS) return ANN_SUCCESS;
    annTransformObject(&obj->defineMatrix, obj, 0, ANN_XFORM_REPAINT);
    annDragAfter(obj, ANN_EVENT_ROTATE, ANN_STAGE_END, angle);
    obj->defineMode = ANN_MODE_IDLE;
    obj->anchorSet = 0;
    obj->anchor = AnnPointD{0, 0};
    return ANN_SUCCESS;
}

// --- resize -------------------------------------------------------------------------------

int annDefineBeginResize(AnnObject* obj, const POINT* point, const AnnRectD* frame) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    if (annIsAppliedDecryptor(obj)) return ANN_ERR_NOT_SUPPORTED;
    clearLastValid(obj);
    if (obj->type == ANN_TYPE_CROSSPRODUCT && obj->clientPoints && obj->defaultHandles) {
        const int i =
            annFindHandleAtPoint(obj->clientPoints, obj->defaultHandles, int(obj->defaultHandleCount), *point, 0);
        // Handle 2 moves the whole cross product and the other handles drag a single point, so
        // only a press off the handles goes on as a resize.
        if (i == 2) return annDefineBeginMove(obj, point);
        if (i < int(obj->defaultHandleCount)) return annDefineBeginPointMove(obj, point);
    }
    // Must run before the matrix is computed, since it may change rect3, which
    // annDefineComputeResize reads.
    annDefineResizeHandleKind(obj, point);
    obj->defineStart = *point;
    POINT p = *point;
    annDefineComputeResize(obj, &p, frame);
    annDefineKeepInside(obj, &p, frame);
    if (annDefineCollect(obj, 8)) return ANN_SUCCESS;
    obj->defineMode = ANN_MODE_RESIZE;
    if (!annDragBefore(obj, ANN_EVENT_RESIZE, ANN_STAGE_BEGIN)) return ANN_SUCCESS;
    if (annDrawDefineFeedback(&obj->defineMatrix, obj, ANN_FEEDBACK_WHOLE | ANN_FEEDBACK_KEEP_RECT, 0) != ANN_SUCCESS)
        return ANN_SUCCESS;
    annDragAfter(obj, ANN_EVENT_RESIZE, ANN_STAGE_BEGIN);
    return ANN_SUCCESS;
}

int annDefineTrackResize(AnnObject* obj, const POINT* point, const AnnRectD* frame) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    const AnnMatrix old = obj->defineMatrix;
    POINT p = *point;
    annDefineComputeResize(obj, &p, frame);
    annDefineKeepInside(obj, &p, frame);
    if (annDefineCollect(obj, 0)) return ANN_SUCCESS;
    if (!annDragBefore(obj, ANN_EVENT_RESIZE, ANN_STAGE_TRACK)) {
        if (annIsLiveObject(obj)) obj->defineMatrix = old;
        return ANN_SUCCESS;
    }
    const uint32_t flags = ANN_FEEDBACK_WHOLE | ANN_FEEDBACK_KEEP_RECT;
    if (annDrawDefineFeedback(&old, obj, flags, 1) != ANN_SUCCESS) return ANN_SUCCESS;
    // Stripped before it is drawn, so that the next step, which saves this matrix as old, erases
    // exactly what is on screen.
    annStripRotation(obj, &obj->defineMatrix);
    if (annDrawDefineFeedback(&obj->defineMatrix, obj, flags, 0) != ANN_SUCCESS) return ANN_SUCCESS;
    annDragAfter(obj, ANN_EVENT_RESIZE, ANN_STAGE_TRACK);
    return ANN_SUCCESS;
}

int annDefineEndResize(AnnObject* obj, const POINT* point, const AnnRectD* frame) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    if (annIsAppliedDecryptor(obj)) return ANN_ERR_NOT_SUPPORTED;
    const AnnMatrix old = obj->defineMatrix;
    POINT p = *point;
    annDefineComputeResize(obj, &p, frame);
    annDefineKeepInside(obj, &p, frame);
    if (annDefineCollect(obj, 0)) {
        obj->defineMode = ANN_MODE_IDLE;
        return ANN_SUCCESS;
    }
    if (!annDragBefore(obj, ANN_EVENT_RESIZE, ANN_STAGE_END)) {
        if (annIsLiveObject(obj)) obj->defineMatrix = old;
        return ANN_SUCCESS;
    }
    // The flags must equal those of the last drawing, or the XOR would not cancel it.
    if (annDrawDefineFeedback(&old, obj, ANN_FEEDBACK_WHOLE | ANN_FEEDBACK_KEEP_RECT, 0) != ANN_SUCCESS)
        return ANN_SUCCESS;
    annStripRotation(obj, &obj->defineMatrix);
    annTransformObject(&obj->defineMatrix, obj, 1, ANN_XFORM_REPAINT);
    // For these three types the rotate options are applied after the transform, so they work on
    // the resized object. The structure starts zeroed, and only its size and mask are filled in.
    if (obj->type == ANN_TYPE_POINTER || obj->type == ANN_TYPE_LINE || obj->type == ANN_TYPE_RULER) {
        AnnRotateOptions options{};
        options.size = sizeof options;
        options.mask = 2;
        annApplyRotateOptions(obj, &options, 0);
    }
    annDragAfter(obj, ANN_EVENT_RESIZE, ANN_STAGE_END);
    obj->defineMode = ANN_MODE_IDLE;
    return ANN_SUCCESS;
}
