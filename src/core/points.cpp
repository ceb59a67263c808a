// Point arrays: setting and reading the points of objects.
#include "core/finite.h"
#include "core/points.h"

#include <cmath>
#include <cstring>

#include "core/finish.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/multiselect.h"
#include "core/transform.h"
#include "core/update.h"
#include "zwann/define.h"
#include "zwann/transform.h"
#include "zwkrn.h"

namespace {

// The number of points a type takes: -1 any, 0 the type has no point list.
int requiredCount(uint32_t type) {
    switch (type) {
    case ANN_TYPE_POINTER: case ANN_TYPE_LINE: case ANN_TYPE_RULER: return 2;
    case ANN_TYPE_CROSSPRODUCT: return 5;
    case ANN_TYPE_POINT: return 1;
    case ANN_TYPE_PROTRACTOR: case ANN_TYPE_TEXTPOINTER: return 3;
    case ANN_TYPE_FREEHAND: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE: case ANN_TYPE_FREEHANDHOTSPOT:
    case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE: case ANN_TYPE_POLYRULER:
        return -1;
    default:
        return 0;
    }
}

// A cross-product given with a second line that is not perpendicular to the
// first: p4 is moved so that it is, and the intersection p2 is found again.
void correctCrossProduct(AnnPointD p[5]) {
    const double dot = (p[0].x - p[1].x) * (p[3].x - p[4].x) + (p[0].y - p[1].y) * (p[3].y - p[4].y);
    if (std::fabs(dot) >= 0.001) {
        const double length = std::hypot(p[4].x - p[3].x, p[4].y - p[3].y);
        if (std::fabs(p[0].y - p[1].y) > 0.001) p[4].y = p[3].y + (p[3].x - p[4].x) * (p[0].x - p[1].x) / (p[0].y - p[1].y);
        else p[4].x = p[3].x;  // line 1 horizontal: line 2 becomes vertical, keeping its height
        if (std::hypot(p[4].x - p[3].x, p[4].y - p[3].y) < 0.001) {
            // Line 2 ran parallel to an axis that collapses it: it is rebuilt
            // on the normal of line 1 with its former length.
            const double lx = p[1].x - p[0].x, ly = p[1].y - p[0].y, l = std::hypot(lx, ly);
            const double d = length > 0 ? length : 1;
            p[4] = l > 0 ? AnnPointD{p[3].x - d * ly / l, p[3].y + d * lx / l} : AnnPointD{p[3].x, p[3].y + d};
        }
    }
    const bool coincide = std::fabs(p[0].x - p[1].x) <= ANN_SIDE_TOLERANCE && std::fabs(p[0].y - p[1].y) <= ANN_SIDE_TOLERANCE;
    if (coincide) annPerpendicularFoot(&p[3], &p[4], &p[1], &p[2]);
    else annPerpendicularFoot(&p[0], &p[1], &p[3], &p[2]);
}

// A poly-ruler keeps one segment measurement per point; the set is made anew
// with the points (by the fix-up that follows), so it never holds fewer.
void dropSegmentLengths(AnnObject* obj) {
    if (obj->type != ANN_TYPE_POLYRULER || !obj->measure->segmentLengths) return;
    KRN_FREE(obj->measure->segmentLengths);
    obj->measure->segmentLengths = nullptr;
}

}  // namespace

int annSetPointArrays(AnnObject* obj, const AnnPointD* source, uint32_t n, uint32_t handles) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    // Own records are kept as far as they go; shared ones are all defaults.
    const uint32_t oldHandles =
        obj->defaultHandles && !annHasSharedDefaultHandles(obj) ? obj->defaultHandleCount : 0;
    // A new object being drawn whose arrays are replaced is drawn no further:
    // its creation steps rely on the arrays they allocated.
    if (obj->defineMode == ANN_MODE_CREATE) obj->defineMode = ANN_MODE_IDLE;
    if (obj->points) KRN_FREE(obj->points);
    if (obj->clientPoints) KRN_FREE(obj->clientPoints);
    obj->points = nullptr;
    obj->clientPoints = nullptr;
    obj->pointCount = 0;
    // No own handle is read again before the recompute has counted them anew.
    obj->defaultHandleCount = 0;
    if (!source || n == 0) return ANN_SUCCESS;
    if (n > 0x00FFFFFF) return ANN_ERR_NO_MEMORY;
    const uint32_t clientRoom = n > 9 ? n : 9;
    const uint32_t handleRoom = handles > 8 ? handles : 8;
    auto* points = static_cast<AnnPointD*>(KRN_ALLOC(n, sizeof(AnnPointD)));
    auto* client = static_cast<POINT*>(KRN_ALLOCZ(clientRoom, sizeof(POINT)));
    const uint32_t keep = oldHandles < handleRoom ? oldHandles : handleRoom;
    AnnHandle* const shared = annSharedDefaultHandles();
    auto* records = keep == 0 && handleRoom <= ANN_SHARED_DEFAULT_HANDLES
                        ? shared
                        : static_cast<AnnHandle*>(KRN_ALLOC(handleRoom, sizeof(AnnHandle)));
    if (!points || !client || !records) {
        if (points) KRN_FREE(points);
        if (client) KRN_FREE(client);
        if (records && records != shared) KRN_FREE(records);
        return ANN_ERR_NO_MEMORY;
    }
    std::memcpy(points, source, sizeof(AnnPointD) * n);
    if (records != shared) {
        annInitHandles(records, int(handleRoom));
        std::memcpy(records, obj->defaultHandles, sizeof(AnnHandle) * keep);
    }
    annFreeDefaultHandles(obj);
    obj->points = points;
    obj->pointCount = n;
    obj->clientPoints = client;
    obj->defaultHandles = records;
    return ANN_SUCCESS;
}

int annGetObjectPoints(const AnnObject* obj, AnnPointD* out, uint32_t* count) {
    if (!obj || !count) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t type = obj->type;
    if (type == ANN_TYPE_CONTAINER || type == ANN_TYPE_AUTOMATION || !annIsKnownType(obj)) return ANN_ERR_NOT_SUPPORTED;
    if (annIsRectBasedType(type) || type == ANN_TYPE_TEXTPOINTER) {
        if (type == ANN_TYPE_TEXTPOINTER && (!obj->points || obj->pointCount < 3)) return ANN_ERR_NO_POINTS;
        *count = type == ANN_TYPE_TEXTPOINTER ? 5 : 4;
        if (out) {
            annRectToQuad(nullptr, &obj->rect3, out);
            if (type == ANN_TYPE_TEXTPOINTER) out[4] = obj->points[2];
        }
        return ANN_SUCCESS;
    }
    if (!obj->points || obj->pointCount == 0) return ANN_ERR_NO_POINTS;
    *count = obj->pointCount;
    if (out) std::memcpy(out, obj->points, sizeof(AnnPointD) * obj->pointCount);
    return ANN_SUCCESS;
}

// --- exports ------------------------------------------------------------------------

extern "C" int ZWANN_API Z_AnnGetPointCount(HANDLE object, uint32_t* count) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !count) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t type = obj->type;
    if (type == ANN_TYPE_CONTAINER || type == ANN_TYPE_AUTOMATION || !annIsKnownType(obj)) return ANN_ERR_NOT_SUPPORTED;
    if (type == ANN_TYPE_TEXTPOINTER) *count = 5;
    else if (annIsRectBasedType(type)) *count = 4;
    else *count = obj->points ? obj->pointCount : 0;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetPoints(HANDLE object, AnnPointD* points) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !points) return ANN_ERR_INVALID_PARAMETER;
    uint32_t n = 0;
    return annGetObjectPoints(obj, points, &n);
}

extern "C" int ZWANN_API Z_AnnSetPoints(HANDLE object, const AnnPointD* points, uint32_t count) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // Objects whose geometry is a rectangle (and the automation) have no
    // point list to replace: their arrays must keep room for their own handles.
    const int required = requiredCount(obj->type);
    if (required == 0) return ANN_ERR_NOT_SUPPORTED;
    if (required > 0 && count != uint32_t(required)) return ANN_ERR_INVALID_PARAMETER;
    if (!points && count > 0) return ANN_ERR_INVALID_PARAMETER;
    if (points && !annArePointsFinite(points, count)) return ANN_ERR_INVALID_PARAMETER;

    AnnPointD textPointer[4];
    const AnnPointD* source = points;
    uint32_t n = count, handles = count;
    if (obj->type == ANN_TYPE_TEXTPOINTER) {
        std::memcpy(textPointer, points, sizeof(AnnPointD) * 3);
        textPointer[3] = AnnPointD{0, 0};
        source = textPointer;
        n = 4;
        handles = 9;
    }
    // The area the object covers now: the rebuilding of its rotate handles
    // below recomputes it before the repaint would see the old one.
    const RECT oldArea = obj->updateRect;
    if (obj->window && obj->visible) InvalidateRect(obj->window, &oldArea, FALSE);

    const int rc = annSetPointArrays(obj, source, n, handles);
    if (rc == ANN_SUCCESS && obj->points) {
        switch (obj->type) {
        case ANN_TYPE_POINTER:
            obj->pointerPoints[0] = obj->points[0];
            obj->pointerPoints[1] = obj->points[1];
            break;
        case ANN_TYPE_TEXTPOINTER:
            // The box from the two corners given in any order; points 0 and 1
            // then hold its top-left and bottom-right corners.
            annSetRectFromLine(obj);
            obj->points[0] = obj->rect3.p0;
            obj->points[1] = obj->rect3.p2;
            annTextPointerNearestCorner(obj->points);
            break;
        case ANN_TYPE_CROSSPRODUCT:
            correctCrossProduct(obj->points);
            break;
        default:
            break;
        }
    }
    dropSegmentLengths(obj);
    annFixupLoadedObject(obj);
    annBuildRotateHandles(obj, 0);
    annUpdateObject(obj, ANN_UPDATE_REPAINT);
    annMultiSelUpdate(obj, ANN_MULTISEL_REBUILD | ANN_MULTISEL_REPAINT);
    return rc;
}
