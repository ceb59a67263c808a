// Dragging one point of an object, a corner of a rectangle-based object
// (which turns and scales the box about its anchor), the name label, and the
// transform preview through which drags are collected into one matrix.
#include "automation/point_moves.h"

#include <cmath>

#include "automation/define.h"
#include "automation/define_feedback.h"
#include "automation/move_object.h"
#include "core/convert.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/rotate_handles.h"
#include "core/transform.h"
#include "core/tree.h"
#include "core/update.h"
#include "render/handle_find.h"
#include "render/textpointer.h"

namespace {

// Reshapes an object by one dragged point. Point-based objects remember the grabbed index at begin
// and change that point at the end; rectangle-based ones run a resize and a rotate step whose
// matrices are collected in transformLive while transformActive is set, and are transformed once
// at the end. The matrix last drawn is kept through each step, because XOR feedback is erased by
// drawing it again. Before events let the host refuse a step, after events report it. A name drag
// changes only the label's offset. Begin has to come first, as it sets the start point and the
// preview state.
bool textPointerTip(const AnnObject* obj) {
    const uint32_t tip = (annGetOptions() & ANN_OPT_EIGHT_HANDLES) ? 8 : 4;
    return obj->defineHandleIndex == tip;
}

// The tip of a text pointer, index 4 or 8 depending on the number of box handles, is translated
// like an ordinary point; its other handles resize the box.
void computePointMatrix(AnnObject* obj, const POINT* point) {
    if (obj->type == ANN_TYPE_TEXTPOINTER && !textPointerTip(obj)) annDefineComputeResize(obj, point, nullptr);
    else annDefineComputeMove(obj, point);
}

// The point that an end of the drag moves: for a text pointer its handles
// are not points; every other index is bounded by the point count.
bool validPointIndex(const AnnObject* obj) {
    // A pointer needs no bound because its end step only asks whether the index is zero, and a
    // text pointer rewrites its four points as a whole.
    if (obj->type == ANN_TYPE_TEXTPOINTER || obj->type == ANN_TYPE_POINTER) return true;
    return obj->points && obj->defineHandleIndex < obj->pointCount;
}

void identity(AnnMatrix* m) { annSetIdentityMatrix(m); }

}  // namespace

// --- point move ------------------------------------------------------------------------

int annDefineBeginPointMove(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    obj->lastValidPoint = POINT{0, 0};
    obj->lastValidPointSet = 0;
    // Stored before the types part ways, since both routes measure the drag from this point.
    obj->defineStart = *point;
    if (annIsRectBasedType(obj)) return annDefineBeginRectPointMove(obj, point, nullptr);
    if (!obj->clientPoints || !obj->defaultHandles) return ANN_ERR_INVALID_PARAMETER;
    const int count = int(obj->defaultHandleCount);
    int i = annFindHandleAtPoint(obj->clientPoints, obj->defaultHandles, count, *point, 1);
    // A result of count or more means that no handle lies under the point; the drag is then
    // refused before the mode or index changes.
    if (i >= count) return ANN_ERR_INVALID_PARAMETER;
    uint32_t index = uint32_t(i);
    if (obj->nodeGap && i > 0 && obj->type != ANN_TYPE_TEXTPOINTER && obj->type != ANN_TYPE_POINTER) {
        // With a node gap only some points have handles, so the handle number is turned into a
        // point number. With a gap of 2, 11 points and 5 handles, handle 3 is point 9, while the
        // last handle is point 10 and not 12.
        index = i == count - 1 ? obj->pointCount - 1 : uint32_t(i) * (obj->nodeGap + 1);
    }
    obj->defineHandleIndex = index;
    if (!validPointIndex(obj)) return ANN_ERR_INVALID_PARAMETER;
    obj->defineMode = ANN_MODE_POINT_MOVE;
    // Computed ahead of the event and the first drawing; the end step later erases the feedback
    // with the matrix left here.
    computePointMatrix(obj, point);
    if (!annDragBefore(obj, ANN_EVENT_POINT_MOVE, ANN_STAGE_BEGIN)) return ANN_SUCCESS;
    annDragAfter(obj, ANN_EVENT_POINT_MOVE, ANN_STAGE_BEGIN);
    annDrawDefineFeedback(&obj->defineMatrix, obj, ANN_FEEDBACK_WHOLE, 0);
    return ANN_SUCCESS;
}

// Builds the matrix that turns and stretches a two-point object about its fixed end, as used to
// carry the rotate handles along. With the fixed end at (0,0), no rotation, and a drag from (10,0)
// to (0,20), the factor is 2 and theta a quarter turn.
int annDefineApplyPointMove(AnnObject* obj, const POINT* point, AnnMatrix* out) {
    if (!obj || !point || !out || !obj->points || obj->pointCount < 2) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t i = obj->defineHandleIndex;
    // Picks the other end: index 1 gives point 0, and index 0 wraps around as an unsigned value
    // and gives point 1.
    const AnnPointD p = obj->points[(i - 1) & 1];
    obj->defineCurrent = *point;
    const AnnPointD s = annClientToDoc(obj, obj->defineStart), c = annClientToDoc(obj, *point);
    const double ls = std::hypot(s.x - p.x, s.y - p.y);
    // The factor divides by this length, so a start point on the fixed end is refused; the callers
    // then leave the rotate handles where they are.
    if (ls < 0.0001) return ANN_ERR_INVALID_PARAMETER;
    const double theta = std::atan2(c.y - p.y, c.x - p.x) - std::atan2(s.y - p.y, s.x - p.x);
    const double factor = std::hypot(c.x - p.x, c.y - p.y) / ls;
    double phi = 0;
    annGetRotation(obj, &phi, nullptr, nullptr);
    // The order matters: the fixed end goes to the origin, the object's rotation is undone so that
    // the stretch acts along its own axis only, then the old and new rotation are applied together
    // and the origin is moved back.
    AnnMatrix m{1, 0, 0, 1, -p.x, -p.y}, step;
    annRotateMatrix(&step, nullptr, -phi);
    annCombineMatrix(&m, &m, &step);
    annScaleMatrix(&step, nullptr, factor, 1);
    annCombineMatrix(&m, &m, &step);
    annRotateMatrix(&step, nullptr, phi + theta);
    annCombineMatrix(&m, &m, &step);
    step = AnnMatrix{1, 0, 0, 1, p.x, p.y};
    annCombineMatrix(out, &m, &step);
    return ANN_SUCCESS;
}

int annDefineEndPointMove(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    const AnnMatrix old = obj->defineMatrix;
    POINT p = *point;
    // May replace p by the last valid point, so the matrix is computed from p afterwards and not
    // from the caller's point.
    annDefineKeepInside(obj, &p, nullptr);
    computePointMatrix(obj, &p);
    if (!annDragBefore(obj, ANN_EVENT_POINT_MOVE, ANN_STAGE_END)) {
        // The host's handler may have deleted the object, hence the test. The old matrix is
        // restored because it is the one still drawn on the screen.
        if (annIsLiveObject(obj)) obj->defineMatrix = old;
        return ANN_SUCCESS;
    }
    if (annDrawDefineFeedback(&old, obj, ANN_FEEDBACK_WHOLE, 0) != ANN_SUCCESS) return ANN_SUCCESS;
    if (annGetAutomationHoldFlag(obj)) return ANN_SUCCESS;
    const uint32_t i = obj->defineHandleIndex;
    // Checked again because the host's handler has run since begin and may have changed the
    // points.
    if (!validPointIndex(obj)) {
        obj->defineMode = ANN_MODE_IDLE;
        return ANN_ERR_INVALID_PARAMETER;
    }
    AnnMatrix carried;
    const AnnMatrix& m = obj->defineMatrix;
    switch (obj->type) {
    case ANN_TYPE_POINTER: {
        // Taken before the end moves, since the matrix depends on the object's rotation and on the
        // points as they were during the drag.
        const bool made = annDefineApplyPointMove(obj, &p, &carried) == ANN_SUCCESS;
        AnnPointD& end = obj->pointerPoints[i ? 1 : 0];
        annTransformPoints(&m, &end, 1);
        // pointerPoints holds the ends of a pointer; the general point array is brought into line
        // with it.
        if (obj->points && obj->pointCount >= 2) {
            obj->points[0] = obj->pointerPoints[0];
            obj->points[1] = obj->pointerPoints[1];
        }
        if (made) {
            annSetRotateHandlePos(obj, &carried, 1);
            annSetRotateHandlePos(obj, &carried, 0);
        }
        break;
    }
    case ANN_TYPE_LINE:
    case ANN_TYPE_RULER: {
        const bool made = annDefineApplyPointMove(obj, &p, &carried) == ANN_SUCCESS;
        annTransformPoints(&m, &obj->points[i], 1);
        if (made) {
            annSetRotateHandlePos(obj, &carried, 1);
            annSetRotateHandlePos(obj, &carried, 0);
        }
        break;
    }
    case ANN_TYPE_PROTRACTOR:
        annTransformPoints(&m, &obj->points[i], 1);
        // Only point 1 takes the rotate handles along, and by a plain shift; the other points
        // leave them in place.
        if (i == 1) {
            annOffsetRotateHandle(obj, 1, m.dx, m.dy);
            annOffsetRotateHandle(obj, 0, m.dx, m.dy);
        }
        break;
    case ANN_TYPE_TEXTPOINTER: {
        if (!obj->points || obj->pointCount < 4) break;
        AnnPointD line[4];
        // A text pointer gets all four line points anew from the drag matrix, and its rectangle is
        // then derived from them.
        annTextPointerGetDragLine(obj, &m, line);
        for (int k = 0; k < 4; ++k) obj->points[k] = line[k];
        annSetRectFromLine(obj);
        break;
    }
    default:
        annTransformPoints(&m, &obj->points[i], 1);
        break;
    }
    // The cached client point takes the accepted position, which may differ from the mouse point
    // after the keep-inside rule.
    if (obj->clientPoints && i < obj->pointCount) obj->clientPoints[i] = p;
    obj->defineMode = ANN_MODE_IDLE;
    // Has to follow the change of the point and precede the repaint, so that the object is drawn
    // from updated points.
    if (obj->type == ANN_TYPE_CROSSPRODUCT && obj->points && obj->pointCount >= 5)
        annCrossProductUpdate(nullptr, obj->points);
    annUpdateObject(obj, ANN_UPDATE_REPAINT);
    annDragAfter(obj, ANN_EVENT_POINT_MOVE, ANN_STAGE_END);
    return ANN_SUCCESS;
}

// --- corner move ----------------------------------------------------------------------

namespace {

// A corner move that could not begin leaves no preview behind.
int abandonCornerMove(AnnObject* obj, int rc) {
    obj->transformActive = 0;
    obj->transformBits = 0;
    obj->cornerAnchorSet = 0;
    obj->defineMode = ANN_MODE_IDLE;
    return rc;
}

}  // namespace

int annDefineBeginRectPointMove(AnnObject* obj, const POINT* point, const AnnPointD* documentPoint) {
    if (!obj || (!point && !documentPoint)) return ANN_ERR_INVALID_PARAMETER;
    obj->defineMode = ANN_MODE_POINT_MOVE;
    POINT p{0, 0};
    if (documentPoint) {
        // The exact document corner is kept because the client point below is rounded to whole
        // pixels; the direction from the anchor is later taken from it. If both points are given,
        // this one wins.
        obj->cornerAnchorSet = 1;
        obj->cornerAnchor = *documentPoint;
        AnnObject* root = annGetRootContainer(obj);
        AnnPointD d = *documentPoint;
        annTransformPoints(&root->toClient, &d, 1);
        p = POINT{annRound(d.x), annRound(d.y)};
    } else {
        p = *point;
    }
    AnnRarePart* r = annOwnRarePart(obj);
    if (!r) return abandonCornerMove(obj, ANN_ERR_NO_MEMORY);
    identity(&r->transformLive);
    // Switched on before the two begin steps, so that they run as parts of a preview. Resize comes
    // before rotate here, in track and in end, because the product of the two matrices depends on
    // their order.
    obj->transformActive = 1;
    obj->transformBits = 0;
    int rc = annDefineBeginResize(obj, &p, nullptr);
    if (rc != ANN_SUCCESS) return abandonCornerMove(obj, rc);
    rc = annDefineBeginRotate(obj, &p, nullptr);
    if (rc != ANN_SUCCESS) return abandonCornerMove(obj, rc);
    obj->defineMode = ANN_MODE_POINT_MOVE;
    if (!annDragBefore(obj, ANN_EVENT_CORNER_MOVE, ANN_STAGE_BEGIN, 0.0)) return abandonCornerMove(obj, ANN_SUCCESS);
    annDefineExtDraw(obj);
    annDragAfter(obj, ANN_EVENT_CORNER_MOVE, ANN_STAGE_BEGIN, 0.0);
    return ANN_SUCCESS;
}

// Separates stretching from turning: the result lies in the corner's original direction from the
// anchor, at the mouse's distance from it. With the anchor at (100,100), the corner straight to
// its right and the mouse at (100,150), the result is (150,100), and the rotate step supplies the
// quarter turn.
POINT annDefineGetAnchorClient(AnnObject* obj, const POINT* point) {
    const AnnPointD a = obj->anchorSet ? obj->anchor : obj->centre;
    AnnPointD ac = a;
    annTransformPoints(&obj->toClient, &ac, 1);
    const POINT acp{annRound(ac.x), annRound(ac.y)};
    const double d = std::hypot(double(point->x - acp.x), double(point->y - acp.y));
    AnnPointD v;
    if (obj->cornerAnchorSet) {
        v = AnnPointD{obj->cornerAnchor.x - a.x, obj->cornerAnchor.y - a.y};
    } else {
        const AnnPointD s = annClientToDoc(obj, obj->defineStart);
        v = AnnPointD{s.x - a.x, s.y - a.y};
    }
    // The arguments are swapped on purpose: the angle is measured from the y axis, which is why x
    // uses the sine and y the cosine.
    const double ang = std::atan2(v.x, v.y);
    return POINT{acp.x + LONG(std::trunc(d * std::sin(ang))), acp.y + LONG(std::trunc(d * std::cos(ang)))};
}

int annDefineTrackRectPointMove(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    if (!obj->transformActive) return ANN_ERR_INVALID_PARAMETER;
    const POINT anchorPoint = annDefineGetAnchorClient(obj, point);
    obj->defineMode = ANN_MODE_RESIZE;
    // The resize gets the projected point and the rotation the real mouse point, so the turn is
    // not counted twice. Each step runs in its own mode.
    annDefineTrackResize(obj, &anchorPoint, nullptr);
    obj->defineMode = ANN_MODE_ROTATE;
    double angle = 0;
    annDefineTrackRotate(obj, point, nullptr, &angle);
    obj->defineMode = ANN_MODE_POINT_MOVE;
    if (!annDragBefore(obj, ANN_EVENT_CORNER_MOVE, ANN_STAGE_TRACK, angle)) {
        // Drops what this step collected, so that it does not add to the next one; transformPrev
        // still describes the feedback on the screen.
        identity(&obj->rare->transformLive);
        return ANN_SUCCESS;
    }
    annDefineExtRefresh(obj, 1);
    annDragAfter(obj, ANN_EVENT_CORNER_MOVE, ANN_STAGE_TRACK, angle);
    return ANN_SUCCESS;
}

int annDefineEndRectPointMove(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    if (!obj->transformActive) {
        obj->defineMode = ANN_MODE_IDLE;
        return ANN_ERR_INVALID_PARAMETER;
    }
    // Computed first, because it depends on the corner anchor, which is released further down.
    const POINT anchorPoint = annDefineGetAnchorClient(obj, point);
    obj->defineMode = ANN_MODE_RESIZE;
    annDefineEndResize(obj, &anchorPoint, nullptr);
    double angle = 0;
    obj->defineMode = ANN_MODE_ROTATE;
    annDefineEndRotate(obj, point, nullptr, &angle);
    obj->cornerAnchorSet = 0;
    obj->defineMode = ANN_MODE_IDLE;
    if (!annDragBefore(obj, ANN_EVENT_CORNER_MOVE, ANN_STAGE_END, angle)) {
        obj->transformActive = 0;
        obj->transformBits = 0;
        return ANN_SUCCESS;
    }
    annDefineExtEnd(obj, 1);
    annDragAfter(obj, ANN_EVENT_CORNER_MOVE, ANN_STAGE_END, angle);
    return ANN_SUCCESS;
}

// --- name move -----------------------------------------------------------------------------

int annDefineBeginNameMove(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    obj->defineMode = ANN_MODE_NAME_MOVE;
    obj->lastValidPoint = POINT{0, 0};
    obj->lastValidPointSet = 0;
    obj->defineStart = *point;
    // Only the shift of this matrix counts for a label; the object's own points are not touched.
    annDefineComputeMove(obj, point);
    if (!annDragBefore(obj, ANN_EVENT_NAME_MOVE, ANN_STAGE_BEGIN)) return ANN_SUCCESS;
    OffsetRect(&obj->nameRect, 3, 3);
    annDrawNameFeedback(&obj->defineMatrix, obj);
    annDragAfter(obj, ANN_EVENT_NAME_MOVE, ANN_STAGE_BEGIN);
    return ANN_SUCCESS;
}

int annDefineTrackNameMove(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    const AnnMatrix old = obj->defineMatrix;
    annDefineComputeMove(obj, point);
    if (!annDragBefore(obj, ANN_EVENT_NAME_MOVE, ANN_STAGE_TRACK)) {
        if (annIsLiveObject(obj)) obj->defineMatrix = old;
        return ANN_SUCCESS;
    }
    // Drawing the old matrix again erases it, and the second call draws the new position.
    annDrawNameFeedback(&old, obj);
    annDrawNameFeedback(&obj->defineMatrix, obj);
    annDragAfter(obj, ANN_EVENT_NAME_MOVE, ANN_STAGE_TRACK);
    return ANN_SUCCESS;
}

int annDefineEndNameMove(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    const AnnMatrix old = obj->defineMatrix;
    annDefineComputeMove(obj, point);
    if (!annDragBefore(obj, ANN_EVENT_NAME_MOVE, ANN_STAGE_END)) {
        if (annIsLiveObject(obj)) obj->defineMatrix = old;
        return ANN_SUCCESS;
    }
    annDrawNameFeedback(&old, obj);
    // A held drag leaves the offset as it was, but still ends the mode, repaints and reports the
    // end. Otherwise shifts add up over drags: 5 and then 3 units make 8.
    if (!annGetAutomationHoldFlag(obj)) {
        obj->nameOffset.x += obj->defineMatrix.dx;
        obj->nameOffset.y += obj->defineMatrix.dy;
    }
    obj->defineMode = ANN_MODE_IDLE;
    annUpdateObject(obj, ANN_UPDATE_REPAINT);
    annDragAfter(obj, ANN_EVENT_NAME_MOVE, ANN_STAGE_END);
    return ANN_SUCCESS;
}

// --- transform preview --------------------------------------------------------------------

int annDefineExtBegin(AnnObject* obj) {
    AnnRarePart* r = annOwnRarePart(obj);
    if (!r) return ANN_ERR_NO_MEMORY;
    // transformPrev is not set here; the first drawing fills it, so annDefineExtDraw has to come
    // before a refresh.
    identity(&r->transformLive);
    obj->transformActive = 1;
    obj->transformBits = 0;
    return ANN_SUCCESS;
}

int annDefineExtDraw(AnnObject* obj) {
    AnnRarePart* r = annOwnRarePart(obj);
    if (!r) return ANN_ERR_NO_MEMORY;
    if (annDrawDefineFeedback(&r->transformLive, obj, ANN_FEEDBACK_WHOLE | ANN_FEEDBACK_KEEP_RECT, 0) != ANN_SUCCESS)
        return ANN_SUCCESS;
    // Recorded only after a successful drawing, so that it matches what has to be erased later.
    r->transformPrev = r->transformLive;
    return ANN_SUCCESS;
}

int annDefineExtRefresh(AnnObject* obj, uint32_t redraw) {
    const uint32_t flags = ANN_FEEDBACK_WHOLE | ANN_FEEDBACK_KEEP_RECT;
    AnnRarePart* r = annOwnRarePart(obj);
    if (!r) return ANN_ERR_NO_MEMORY;
    if (annDrawDefineFeedback(&r->transformPrev, obj, flags, 1) != ANN_SUCCESS) return ANN_SUCCESS;
    obj->defineMatrix = r->transformLive;
    if (redraw && annDrawDefineFeedback(&obj->defineMatrix, obj, flags, 0) != ANN_SUCCESS) return ANN_SUCCESS;
    r->transformPrev = r->transformLive;
    // Each drag matrix is measured from the start point, so the collection starts anew: shifts of
    // 10 and then 25 units would otherwise add up to 35.
    identity(&r->transformLive);
    return ANN_SUCCESS;
}

// The rare part must exist, so a preview has to have begun. As each refresh empties transformLive,
// the last step must collect its matrix before this call; with apply 0 the object stays unchanged.
int annDefineExtEnd(AnnObject* obj, uint32_t apply) {
    if (annDrawDefineFeedback(&obj->rare->transformPrev, obj, ANN_FEEDBACK_WHOLE | ANN_FEEDBACK_KEEP_RECT, 0) !=
        ANN_SUCCESS)
        return ANN_SUCCESS;
    if (apply) annTransformObject(&obj->rare->transformLive, obj, 0, ANN_XFORM_REPAINT);
    obj->transformActive = 0;
    obj->transformBits = 0;
    return ANN_SUCCESS;
}
