// Pixel and document conversions, object-to-container mapping, rotation of
// objects, and the exports built on them.
#include "core/finite.h"
#include "core/convert.h"

#include <cmath>

#include "core/geometry.h"
#include "zwann/transform.h"

int annConvertPoints(const AnnObject* obj, POINT* client, AnnPointD* document, int32_t count, uint32_t mode) {
    if (!obj || !client || !document) return ANN_ERR_INVALID_PARAMETER;
    if (mode != ANN_CONVERT_TO_DOCUMENT && mode != ANN_CONVERT_TO_CLIENT) return ANN_ERR_INVALID_PARAMETER;
    // An empty or negative count succeeds without touching either array, but the pointers and the
    // mode must be valid even then. The test also keeps a negative count from becoming a huge
    // unsigned one.
    if (count < 1) return ANN_SUCCESS;
    if (mode == ANN_CONVERT_TO_DOCUMENT) annPointsToDouble(&obj->fromClient, client, document, uint32_t(count));
    else annPointsToClient(&obj->toClient, document, client, uint32_t(count));
    return ANN_SUCCESS;
}

POINT annDocToClient(const AnnObject* obj, const AnnPointD& p) {
    POINT out;
    // Goes through the array routine with a count of 1, so single points and arrays convert alike.
    // obj must not be null here, nor in annClientToDoc.
    annPointsToClient(&obj->toClient, &p, &out, 1);
    return out;
}

AnnPointD annClientToDoc(const AnnObject* obj, POINT p) {
    AnnPointD out;
    annPointsToDouble(&obj->fromClient, &p, &out, 1);
    return out;
}

int annMapRectToBitmap(const AnnObject* obj, AnnPointD points[2], int direction) {
    if (!obj || !points) return ANN_ERR_INVALID_PARAMETER;
    if (direction != ANN_MAP_TO_OBJECT && direction != ANN_MAP_TO_CONTAINER) return ANN_ERR_INVALID_PARAMETER;
    // Both matrices are copies, so inverting them below does not alter the objects. Without a
    // parent the container stays the identity, and the container side is then plain client
    // coordinates.
    AnnMatrix own = obj->toClient, container{1, 0, 0, 1, 0, 0};
    if (obj->parent) container = obj->parent->toClient;
    AnnMatrix m;
    if (direction == ANN_MAP_TO_CONTAINER) {
        annInvertMatrix(&container);
        // Client space is the common ground: own leads into it and the inverted container leads
        // out. With scales of 2 and 4, an object x of 10 becomes 20 in client space and 5 in the
        // container.
        annCombineMatrix(&m, &own, &container);
    } else {
        annInvertMatrix(&own);
        annCombineMatrix(&m, &container, &own);
    }
    annTransformPoints(&m, points, 2);
    return ANN_SUCCESS;
}

int annGetRotateKind(const AnnObject* obj) {
    // Null gets the same answer as any type not listed below.
    if (!obj) return 3;
    switch (obj->type) {
    case ANN_TYPE_POINTER: case ANN_TYPE_ELLIPSE: case ANN_TYPE_HILITE: case ANN_TYPE_LINE:
    case ANN_TYPE_RECTANGLE: case ANN_TYPE_REDACT: case ANN_TYPE_STAMP: case ANN_TYPE_TEXT:
    case ANN_TYPE_RULER:
        return 2;
    case ANN_TYPE_FREEHAND: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE: case ANN_TYPE_CROSSPRODUCT:
    case ANN_TYPE_PROTRACTOR: case ANN_TYPE_FREEHANDHOTSPOT: case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE:
    case ANN_TYPE_POLYRULER:
        return 1;
    default:
        return 3;
    }
}

int annGetRotation(const AnnObject* obj, double* angle, double* skew, AnnMatrix* derotate) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    double a = 0, s = 0;
    switch (obj->type) {
    case ANN_TYPE_POINTER: case ANN_TYPE_LINE: case ANN_TYPE_RULER: {
        const AnnPointD* p = obj->type == ANN_TYPE_POINTER ? obj->pointerPoints : obj->points;
        // The angle is in radians from the first point to the second. It stays 0 when the points
        // are missing or, for a line or ruler, fewer than two.
        if (p && (obj->type == ANN_TYPE_POINTER || obj->pointCount >= 2)) a = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
        if (angle) *angle = a;
        if (skew) *skew = 0;
        return ANN_SUCCESS;
    }
    case ANN_TYPE_FREEHAND: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE: case ANN_TYPE_AUTOMATION:
    case ANN_TYPE_CROSSPRODUCT: case ANN_TYPE_POINT: case ANN_TYPE_PROTRACTOR: case ANN_TYPE_FREEHANDHOTSPOT:
    case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE: case ANN_TYPE_POLYRULER:
        // These types report no rotation. As in the case above, derotate is not written; only the
        // rectangle path below fills it.
        if (angle) *angle = 0;
        if (skew) *skew = 0;
        return ANN_SUCCESS;
    default:
        break;
    }
    // r is a copy that the steps below straighten, leaving the object's own rectangle as it is. A
    // container must have its cont record, since it is read without a test.
    AnnRect3 r = obj->type == ANN_TYPE_CONTAINER ? obj->cont->multiSelFrame : obj->rect3;
    // The angle of the bottom edge p1 -> p2 (y grows downwards).
    const double bottom = std::atan2(r.p1.y - r.p2.y, r.p2.x - r.p1.x);
    AnnMatrix d{1, 0, 0, 1, 0, 0};
    if (std::fabs(bottom) >= 0.0001) {
        // The sign is turned to match the angle of lines. With p1 at (0, 0) and p2 at (10, 10),
        // bottom is -45 degrees and a is +45.
        a = -bottom;
        AnnPointD q[4];
        annRectToQuad(nullptr, &r, q);
        RECT box;
        annPointsClientRect(nullptr, q, 4, &box);
        // The halves are integer divisions, so edges 10 and 21 give 15. The centre affects only
        // where the straightened rectangle lands, not its angle or skew.
        const AnnPointD c{double((box.left + box.right) / 2), double((box.top + box.bottom) / 2)};
        annRotateMatrix(&d, &c, bottom);
    } else {
        a = bottom;
    }
    annTransformRect3(&d, &r);
    // With the bottom edge level, p0 and p1 share an x unless the rectangle is skewed.
    if (std::fabs(r.p1.x - r.p0.x) > 0.0001) {
        // Sheared: with p1 at the origin, the shear that puts p0 above it.
        const AnnMatrix t{1, 0, 0, 1, -r.p1.x, -r.p1.y};
        annTransformRect3(&t, &r);
        annCombineMatrix(&d, &d, &t);
        // A rectangle without height would divide by 0, so its skew stays 0.
        if (r.p0.y != 0) {
            // Chosen so that p0.x + s * p0.y is 0. For p0 at (5, -10), s is 0.5.
            s = -r.p0.x / r.p0.y;
            const AnnMatrix shear{1, s, 0, 1, 0, 0};
            annCombineMatrix(&d, &d, &shear);
        }
    }
    if (angle) *angle = a;
    if (skew) *skew = s;
    // For a skewed rectangle this also holds the move of p1 to the origin.
    if (derotate) *derotate = d;
    return ANN_SUCCESS;
}

// --- exports ------------------------------------------------------------------------

extern "C" int ZWANN_API Z_AnnConvert(HANDLE object, POINT* client, AnnPointD* document, int32_t count,
                                      uint32_t mode) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annConvertPoints(obj, client, document, count, mode);
}

extern "C" int ZWANN_API Z_AnnGetRotateAngle(HANDLE object, double* angle) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !angle) return ANN_ERR_INVALID_PARAMETER;
    // The angle is optional in annGetRotation but required by this export, which asks for neither
    // skew nor matrix.
    return annGetRotation(obj, angle, nullptr, nullptr);
}

int annAdjustPoint(const AnnPointD* anchor, AnnPointD* point, double angle, uint32_t mode) {
    if (!anchor || !point) return ANN_ERR_INVALID_PARAMETER;
    if (!annIsFinitePoint(*anchor) || !annIsFinitePoint(*point) || !annIsFinite(angle))
        return ANN_ERR_INVALID_PARAMETER;
    AnnMatrix r;
    // Turns the point about the anchor into a frame where the given angle lies level, so the cases
    // below can work on plain x and y.
    annRotateMatrix(&r, anchor, -angle);
    annTransformPoints(&r, point, 1);
    switch (mode) {
    // At angle 0, an anchor of (10, 20) and a point of (50, 27) give (50, 20).
    case ANN_ADJUST_HORIZONTAL: point->y = anchor->y; break;
    case ANN_ADJUST_VERTICAL: point->x = anchor->x; break;
    case ANN_ADJUST_DIAGONAL: point->y = point->x; break;
    case ANN_ADJUST_DIAGONAL_X: point->x = point->y; break;
    default: break;
    }
    // Turns the adjusted point back. A mode outside the four cases therefore returns the point
    // where it was, apart from rounding.
    if (annInvertMatrix(&r)) annTransformPoints(&r, point, 1);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnAdjustPoint(const AnnPointD* anchor, AnnPointD* point, double angle, uint32_t mode) {
    return annAdjustPoint(anchor, point, angle, mode);
}
