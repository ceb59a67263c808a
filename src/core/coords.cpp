// The recompute of an object's derived coordinates, and handle mapping.
#include "core/coords.h"

#include "core/bounds.h"
#include "core/fields.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/library.h"
#include "core/measurement.h"
#include "core/selection.h"
#include "core/update.h"
#include "zwkrn.h"

namespace {

// Own handles of a rectangle: the corners p0, p1, p2, p3, and with eight
// handles the middles of p0-p1, p1-p2, p2-p3, p3-p0. Returns the count.
uint32_t rectHandles(const AnnObject* obj, POINT* out) {
    // With a null matrix the corners stay in document units, so the middles are halved there and
    // each handle is rounded to pixels once, in the final conversion.
    AnnPointD q[8];
    annRectToQuad(nullptr, &obj->rect3, q);
    uint32_t n = 4;
    if (annHandleCount() == 8) {
        // The remainder closes the ring: for i = 3 the partner is (3 + 1) % 4 = 0, so q[7] is the
        // middle of p3-p0.
        for (int i = 0; i < 4; ++i)
            q[4 + i] = AnnPointD{(q[i].x + q[(i + 1) % 4].x) / 2, (q[i].y + q[(i + 1) % 4].y) / 2};
        n = 8;
    }
    annPointsToClient(&obj->toClient, q, out, n);
    return n;
}

// Node handles of a point object: none while nodes are hidden, else every
// point or, with a node gap, every (gap + 1)-th point and the last.
void nodeHandles(AnnObject* obj) {
    // The count alone tells how many entries of clientPoints are current. Hiding the nodes sets it
    // to 0 and leaves the old pixels in the array.
    if (!obj->showNodes || !obj->points || !obj->clientPoints) {
        obj->defaultHandleCount = 0;
        return;
    }
    if (obj->nodeGap > 0) {
        // count goes in as the number of points and is read back as the number of handles, which
        // the gap makes smaller.
        uint32_t count = obj->pointCount;
        annPointsToClientStrided(&obj->toClient, obj->points, obj->clientPoints, &count, obj->nodeGap);
        obj->defaultHandleCount = count;
    } else {
        annPointsToClient(&obj->toClient, obj->points, obj->clientPoints, obj->pointCount);
        obj->defaultHandleCount = obj->pointCount;
    }
}

// Handles for the types whose points stay visible whatever showNodes and nodeGap say: each point
// becomes one handle, in point order.
void allPointHandles(AnnObject* obj) {
    if (!obj->points || !obj->clientPoints) {
        obj->defaultHandleCount = 0;
        return;
    }
    annPointsToClient(&obj->toClient, obj->points, obj->clientPoints, obj->pointCount);
    obj->defaultHandleCount = obj->pointCount;
}

// A cross-product has exactly five own handles. Arrays made by creation or
// copy already hold 8; others are replaced by arrays of 8, the least every
// object's arrays hold.
void ensureFiveHandles(AnnObject* obj) {
    // Past this line the object has points, fewer than five handles and at least one of its two
    // arrays missing.
    if (!obj->points || obj->defaultHandleCount >= 5 || (obj->clientPoints && obj->defaultHandles)) return;
    // The new array is requested before the old ones go, but they go even if the request fails.
    // clientPoints is then null and the count 0, which is why calcClientBounds tests clientPoints
    // again before it writes five handles.
    auto* points = static_cast<POINT*>(KRN_ALLOCZ(8, sizeof(POINT)));
    if (obj->clientPoints) KRN_FREE(obj->clientPoints);
    annFreeDefaultHandles(obj);
    obj->clientPoints = nullptr;
    obj->defaultHandleCount = 0;
    if (!points) return;
    obj->clientPoints = points;
    obj->defaultHandles = annSharedDefaultHandles();
}

// Sets clientBounds, the own handles in clientPoints and defaultHandleCount by type. It needs a
// current toClient, and so runs after annCalcObjectMatrices. Bounds start empty and stay so for a
// type without a case, or for one that lacks its points, such as a line. The line width is not
// included yet; recalcOne adds it afterwards.
void calcClientBounds(AnnObject* obj) {
    const AnnMatrix* m = &obj->toClient;
    RECT& b = obj->clientBounds;
    b = RECT{0, 0, 0, 0};
    const uint32_t type = obj->type;
    if (annIsRectBasedType(type)) {
        // The quad is already in window coordinates here, hence the null matrix in the next call.
        // Bounds come from all four corners because a turned rectangle's extremes can lie at any
        // of them.
        AnnPointD q[4];
        annRectToQuad(m, &obj->rect3, q);
        annPointsClientRect(nullptr, q, 4, &b);
        obj->defaultHandleCount = rectHandles(obj, obj->clientPoints);
        return;
    }
    switch (type) {
    case ANN_TYPE_POINTER: {
        const double w = annScaleLength(obj, m, obj->lineWidth);
        // The cast drops the fraction, so the arrow has a whole number of pixels: a scaled width
        // of 2.5 with factor 3 and offset 1 gives 8.5, stored as 8.
        const double size = double(int(w * obj->pointerArrowFactor + obj->pointerArrowOffset));
        obj->pointerArrowSize[0] = obj->pointerArrowSize[1] = size;
        annPointerClientRect(m, obj->pointerPoints, obj->pointerArrowSize, &b);
        annPointsToClient(m, obj->pointerPoints, obj->clientPoints, 2);
        obj->defaultHandleCount = 2;
        return;
    }
    case ANN_TYPE_FREEHAND: case ANN_TYPE_LINE: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE:
    case ANN_TYPE_FREEHANDHOTSPOT:
        if (obj->points) annPointsClientRect(m, obj->points, obj->pointCount, &b);
        nodeHandles(obj);
        return;
    case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE:
        annCurveClientRect(m, obj, &b);
        nodeHandles(obj);
        return;
    case ANN_TYPE_POLYRULER:
        // The segment lengths and the total's label follow the points, so
        // that the bounds hold the label as it will be drawn.
        annPolyRulerUpdateLengths(obj);
        // Without a segment there is nothing to add up, so the old total is cleared rather than
        // left to widen the bounds.
        if (annPolyRulerSegmentCount(obj)) annPolyRulerUpdateLabel(obj);
        else annSetString(&obj->measure->lengthText, nullptr);
        annPolyRulerClientRect(m, obj, &b, 0, true);
        nodeHandles(obj);
        return;
    case ANN_TYPE_RULER:
        // The length is measured first because the next call takes lengthText to work out the
        // label's part of the bounds. Missing points are passed with a count of 0, whatever
        // pointCount says.
        annMeasureSegment(m, obj, &obj->measure->length1, obj->points, obj->points ? obj->pointCount : 0, &obj->measure->lengthText);
        annGetRulerClientRect(m, obj, &b, &obj->measure->lengthTextRect, obj->measure->lengthText, obj->points,
                              obj->points ? obj->pointCount : 0, 0);
        allPointHandles(obj);
        return;
    case ANN_TYPE_CROSSPRODUCT:
        // Points 0-1 form the first measured line and points 3-4 the second. Point 2 belongs to
        // neither: recalcOne takes it as the centre.
        if (obj->points && obj->pointCount >= 5) {
            annMeasureSegment(m, obj, &obj->measure->length1, obj->points, 2, &obj->measure->lengthText);
            annMeasureSegment(m, obj, &obj->measure->length2, obj->points + 3, 2, &obj->measure->length2Text);
        }
        annCrossProductClientRect(m, obj, &b, 0, true);
        ensureFiveHandles(obj);
        // Five handles are written even if the object has more points, and none if
        // ensureFiveHandles could not get its array.
        if (obj->points && obj->pointCount >= 5 && obj->clientPoints) {
            annPointsToClient(m, obj->points, obj->clientPoints, 5);
            obj->defaultHandleCount = 5;
        }
        return;
    case ANN_TYPE_POINT:
        annCalcPointRect(m, obj, &b);
        allPointHandles(obj);
        return;
    case ANN_TYPE_PROTRACTOR: {
        // The two arms share point 1: the first runs from point 0 to 1, the second from 1 to 2.
        // With just two points the first arm is still measured.
        if (obj->points && obj->pointCount >= 2)
            annMeasureSegment(m, obj, &obj->measure->length1, obj->points, 2, &obj->measure->lengthText);
        if (obj->points && obj->pointCount >= 3)
            annMeasureSegment(m, obj, &obj->measure->length2, obj->points + 1, 2, &obj->measure->length2Text);
        annFormatProtractorAngle(m, obj, &obj->measure->angle, &obj->measure->angleText);
        RECT* labels[3] = {&obj->measure->lengthTextRect, &obj->measure->length2TextRect, &obj->measure->angleTextRect};
        annGetProtractorClientRect(m, obj, &b, labels, 0);
        allPointHandles(obj);
        return;
    }
    case ANN_TYPE_TEXTPOINTER:
        // Point 2 is read below, so any count other than four ends here with empty bounds and no
        // handles.
        if (obj->pointCount != 4 || !obj->points) {
            obj->defaultHandleCount = 0;
            return;
        }
        annTextPointerClientRect(m, obj, &b, false);
        obj->defaultHandleCount = rectHandles(obj, obj->clientPoints);
        // The extra handle follows the rectangle's own, at index 4 or 8 according to
        // annHandleCount. With eight it is the ninth entry, which is why a text pointer's arrays
        // must hold 9.
        annPointsToClient(m, &obj->points[2], &obj->clientPoints[obj->defaultHandleCount], 1);
        ++obj->defaultHandleCount;
        return;
    default:
        return;
    }
}

// Recomputes one object, each step building on the one before: document rectangle, matrices,
// window bounds, label, update rectangle. The container must already be current, since its
// docRect, toClient and updateRect are read here.
void recalcOne(AnnObject* obj) {
    // The hit-test layout keeps each object's bounds and label: only a change
    // of either is told to it.
    const RECT bounds = obj->clientBounds, name = obj->nameRect;
    AnnObject* container = obj->parent;
    // 1-4: document rectangle, centre, matrices.
    annCalcObjectRect(obj, &obj->docRect);
    const AnnRectD& d = obj->docRect;
    // These two types have a centre given by a point of their own, which need not be the middle of
    // docRect.
    if (obj->type == ANN_TYPE_CROSSPRODUCT && obj->points && obj->pointCount > 2)
        obj->centre = obj->points[2];
    else if (obj->type == ANN_TYPE_PROTRACTOR && obj->points && obj->pointCount >= 2)
        obj->centre = obj->points[1];
    else
        obj->centre = AnnPointD{(d.left + d.right) / 2, (d.top + d.bottom) / 2};
    annCalcObjectMatrices(obj);

    // 5-8: client bounds and own handles, user and rotate handles, hatch
    // origin, line-width margin.
    calcClientBounds(obj);
    annMapUserHandles(obj, &obj->userHandles);
    annMapUserHandles(obj, &obj->rotateHandles);
    obj->brushOriginX = obj->clientBounds.left % 8;
    obj->brushOriginY = obj->clientBounds.top % 8;
    annInflateByLineWidth(obj, &obj->clientBounds);

    // 9: name label.
    obj->nameRect = RECT{0, 0, 0, 0};
    if (obj->showName && obj->nameText && obj->nameText[0]) {
        SIZE extent;
        annGetNameTextExtent(&obj->toClient, obj, obj->nameText, &extent);
        annCalcNameRect(container ? &container->toClient : nullptr, obj, extent, container, &obj->nameRect,
                        &obj->nameOffset, obj->nameAutoAdjust, &obj->clientBounds);
    }

    // 10-12: shape and handle rectangles, update rectangle.
    obj->clientShapeRect = obj->clientBounds;
    annAddHandleSquares(obj, &obj->userHandles);
    obj->clientShapeHandlesRect = obj->clientBounds;
    if (annGetOptions() & ANN_OPT_ROTATE_HANDLES) annAddHandleSquares(obj, &obj->rotateHandles);
    obj->updateRect = obj->clientBounds;
    annUnionRect(&obj->updateRect, &obj->nameRect);
    if (obj->selected) {
        obj->updateRect.right += 4;
        obj->updateRect.bottom += 4;
    }
    if (container) {
        RECT clipped;
        // A child is repainted only where its container is. If the two do not overlap,
        // IntersectRect yields an empty rectangle and so the child's updateRect is empty.
        IntersectRect(&clipped, &obj->updateRect, &container->updateRect);
        obj->updateRect = clipped;
    }
    obj->clientShapeNameRect = obj->clientShapeRect;
    annUnionRect(&obj->clientShapeNameRect, &obj->nameRect);
    if (!EqualRect(&bounds, &obj->clientBounds) || !EqualRect(&name, &obj->nameRect))
        annLayoutObjectMoved(obj, bounds, name);
}

}  // namespace

void annCalcObjectMatrices(AnnObject* obj) {
    const double l = obj->docRect.left, t = obj->docRect.top;
    // Maps x to left + offsetX + scalarX * (x - left), so zooming keeps the top-left corner in
    // place. With left 10, scale 2 and offset 3 the last term is 10 + 3 - 20 = -7: x = 10 goes to
    // 13 and x = 15 to 23.
    AnnMatrix local{obj->scalarX, 0, 0, obj->scalarY, l + obj->offsetX - obj->scalarX * l,
                    t + obj->offsetY - obj->scalarY * t};
    if (AnnObject* c = obj->parent) {
        // A child's points count from its container's top-left corner, so this shift has to come
        // before the container's own matrix, which expects the container's document coordinates.
        const AnnMatrix shift{1, 0, 0, 1, c->docRect.left, c->docRect.top};
        annCombineMatrix(&local, &local, &shift);
        if (obj->fixed) annSetIdentityMatrix(&obj->parentMatrix);
        else obj->parentMatrix = c->toClient;
        annCombineMatrix(&local, &local, &obj->parentMatrix);
    }
    obj->toClient = local;
    obj->fromClient = local;
    annInvertMatrix(&obj->fromClient);
}

// Goes from container to children, because recalcOne reads the parent's results. With allSiblings
// 0 just obj and its subtree are recomputed; below obj the siblings are always included.
void annRecalcObjects(AnnObject* obj, int allSiblings) {
    for (; obj; obj = allSiblings ? obj->nextSibling : nullptr) {
        recalcOne(obj);
        if (obj->firstChild) annRecalcObjects(obj->firstChild, 1);
    }
}

int annMapUserHandles(AnnObject* obj, AnnUserHandleList* list) {
    if (!obj || !list) return ANN_ERR_INVALID_PARAMETER;
    if (list->count <= 0 || !list->handles || !list->points) return ANN_SUCCESS;
    for (int i = 0; i < list->count; ++i) {
        AnnHandle& h = list->handles[i];
        if (h.flags & ANN_HANDLE_DOCUMENT) {
            const AnnPointD doc{h.x, h.y};
            annPointsToClient(&obj->toClient, &doc, &list->points[i], 1);
        } else {
            // The given pixel is kept exactly and the document position derived from it. The flag
            // set below makes later calls go the other way, so the handle follows the zoom: at
            // scale 2 without offset, pixel 40 becomes 20 units, and at scale 3 those give pixel
            // 60.
            list->points[i] = POINT{h.clientX, h.clientY};
            AnnPointD doc;
            annPointsToDouble(&obj->fromClient, &list->points[i], &doc, 1);
            h.x = doc.x;
            h.y = doc.y;
        }
        h.flags = ANN_HANDLE_DOCUMENT;
    }
    return ANN_SUCCESS;
}

void annInvalidateHandleSquare(HWND window, POINT p, BOOL erase) {
    // InvalidateRect with a null window would repaint every window on the desktop.
    if (!window) return;
    // Right and bottom are exclusive, so p.x = 10 covers pixels 7 to 13, seven in all.
    RECT sq{p.x - 3, p.y - 3, p.x + 4, p.y + 4};
    InvalidateRect(window, &sq, erase);
}

int annInvalidateUserHandles(AnnObject* obj, AnnUserHandleList* list) {
    const int rc = annMapUserHandles(obj, list);
    if (rc != ANN_SUCCESS) return rc;
    // annMapUserHandles also reports success for a list without arrays, so they are tested again
    // before the loop.
    if (!obj->window || !list->handles || !list->points) return ANN_SUCCESS;
    for (int i = 0; i < list->count; ++i)
        if (list->handles[i].visible) annInvalidateHandleSquare(obj->window, list->points[i], FALSE);
    return ANN_SUCCESS;
}
