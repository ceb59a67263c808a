// An object's rectangle: the setter and the two exports.
#include "core/finite.h"
#include "core/rect.h"

#include "core/geometry.h"
#include "core/handles.h"
#include "core/update.h"
#include "zwkrn.h"
#include "zwann/geometry.h"
#include "zwann/transform.h"

namespace {

bool takesRect(uint32_t type) {
    switch (type) {
    case ANN_TYPE_CONTAINER: case ANN_TYPE_POINTER: case ANN_TYPE_AUDIO: case ANN_TYPE_BUTTON:
    case ANN_TYPE_ELLIPSE: case ANN_TYPE_HILITE: case ANN_TYPE_HOTSPOT: case ANN_TYPE_LINE:
    case ANN_TYPE_NOTE: case ANN_TYPE_RECTANGLE: case ANN_TYPE_REDACT: case ANN_TYPE_STAMP:
    case ANN_TYPE_TEXT: case ANN_TYPE_VIDEO: case ANN_TYPE_PUSHPIN: case ANN_TYPE_ENCRYPT:
    case ANN_TYPE_RTF:
        return true;
    default:
        return false;
    }
}

// Two points, 8 client points and 8 default handles, replacing whatever
// arrays the object had; nothing changes when one cannot be made.
int makeTwoPointArrays(AnnObject* obj) {
    auto* points = static_cast<AnnPointD*>(KRN_ALLOCZ(2, sizeof(AnnPointD)));
    auto* client = static_cast<POINT*>(KRN_ALLOCZ(8, sizeof(POINT)));
    if (!points || !client) {
        if (points) KRN_FREE(points);
        if (client) KRN_FREE(client);
        return ANN_ERR_NO_MEMORY;
    }
    if (obj->points) KRN_FREE(obj->points);
    if (obj->clientPoints) KRN_FREE(obj->clientPoints);
    annFreeDefaultHandles(obj);
    obj->points = points;
    obj->clientPoints = client;
    obj->defaultHandles = annSharedDefaultHandles();
    obj->pointCount = 2;
    obj->defaultHandleCount = 0;
    return ANN_SUCCESS;
}

}  // namespace

int annSetObjectRect(AnnObject* obj, const AnnRectD* rect) {
    if (!obj || !rect || !takesRect(obj->type)) return ANN_ERR_INVALID_PARAMETER;
    const double l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    if (!obj->points || obj->pointCount == 0) {
        const int rc = makeTwoPointArrays(obj);
        if (rc != ANN_SUCCESS) return rc;
    }
    if (obj->type == ANN_TYPE_POINTER) {
        obj->pointerPoints[0] = AnnPointD{l, t};
        obj->pointerPoints[1] = AnnPointD{r, b};
    }
    obj->rect3.p0 = AnnPointD{l, t};
    obj->rect3.p2 = AnnPointD{r, b};
    // p1 is the corner below p0 in the rectangle's own orientation: with one
    // axis reversed the rectangle is mirrored and p1 moves to (r, t).
    obj->rect3.p1 = ((b > t) != (r > l)) ? AnnPointD{r, t} : AnnPointD{l, b};
    obj->points[0] = AnnPointD{l, t};
    obj->points[1] = AnnPointD{r, b};
    // New points: the rotate handles are placed for them (a degenerate
    // rectangle still gets its fallback handles).
    annBuildRotateHandles(obj, 0);
    return annUpdateObject(obj, ANN_UPDATE_REPAINT);
}

int annSetRect(HANDLE object, const AnnRectD* rect) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (rect && !annIsFiniteRect(*rect)) return ANN_ERR_INVALID_PARAMETER;
    return annSetObjectRect(obj, rect);
}

extern "C" int ZWANN_API Z_AnnSetRect(HANDLE object, const AnnRectD* rect) { return annSetRect(object, rect); }

extern "C" int ZWANN_API Z_AnnGetRect(HANDLE object, AnnRectD* rect, AnnRectD* nameRect) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (rect) *rect = obj->docRect;
    if (nameRect) {
        *nameRect = AnnRectD{0, 0, 0, 0};
        // An empty label (no name text) stays zeroed rather than becoming
        // the window origin mapped into document units.
        if (obj->showName && !IsRectEmpty(&obj->nameRect)) {
            AnnMatrix inverse = obj->toClient;
            annInvertMatrix(&inverse);
            AnnPointD c[2] = {{double(obj->nameRect.left), double(obj->nameRect.top)},
                              {double(obj->nameRect.right), double(obj->nameRect.bottom)}};
            annTransformPoints(&inverse, c, 2);
            *nameRect = AnnRectD{c[0].x, c[0].y, c[1].x, c[1].y};
        }
    }
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetBoundingRect(HANDLE object, RECT* bounds, RECT* nameRect) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if (bounds) *bounds = obj->clientBounds;
    if (nameRect) *nameRect = obj->showName ? obj->nameRect : RECT{0, 0, 0, 0};
    return ANN_SUCCESS;
}
