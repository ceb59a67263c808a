// Curves through points: the Bezier chain, its bounds, its drawing and the
// object's cache of it.
#include "render/curves.h"

#include "core/companions.h"
#include "core/gdi.h"
#include "core/geometry.h"
#include "render/dashes.h"
#include "zwkrn.h"

namespace {

// A null object counts as not alpha filled, which lets callers ask for the line alone by passing
// none.
bool alphaFilled(const AnnObject* obj) { return obj && obj->fillMode == ANN_FILLMODE_ALPHA; }

}  // namespace

// The request keeps the pointer, not a copy, so the points must outlive each call that uses it.
// Clearing it first leaves no field undefined.
void annFillCurveRequest(ZwCurveRequest* request, const POINT* points, uint32_t count, int closed) {
    *request = ZwCurveRequest{};
    request->size = ZWDIS_CURVE_REQUEST_SIZE;
    request->kind = ZWDIS_CURVE_CARDINAL;
    request->count = int32_t(count);
    request->points = points;
    request->tension = 0.5;
    request->closed = closed;
}

// Asks the spline routine for the chain length, then for the chain, and either measures it (bounds
// given) or draws it. Returns 1 on success, 0 for bad input, an empty chain or failed memory, or
// the code of the first spline call.
int annComputeCurve(HDC dc, const POINT* points, uint32_t count, int closed, POINT** cache, uint32_t* cacheCount,
                    RECT* bounds, AnnDrawNotifyRecord* record, AnnObject* obj) {
    if (!points || (closed != 0 && closed != 1)) return 0;
    ZwCurveRequest request;
    annFillCurveRequest(&request, points, count, closed);
    // A false answer ends the call as a success with nothing computed: bounds and cache keep their
    // old contents.
    if (!annSendDrawNotify(record, const_cast<POINT*>(points), count)) return 1;

    const AnnDisplayApi* dis = annDisplay();
    if (!dis) return ANN_ERR_DISPLAY_UNAVAILABLE;
    uint32_t n = 0;
    int rc = dis->computeCurve(&request, &n, nullptr);
    if (rc != 1) return rc;
    if (n == 0) return 0;
    AnnClientPoints owned(static_cast<POINT*>(KRN_ALLOC(n, sizeof(POINT))));
    if (!owned) return 0;
    POINT* chain = owned.get();
    uint32_t filled = n;
    rc = dis->computeCurve(&request, &filled, chain);
    // A count above the allocated length cannot be trusted for the loops below. A smaller one is
    // fine and becomes the length.
    if (rc != 1 || filled > n) return 0;
    n = filled;

    if (bounds) {
        // A cubic segment needs four points; with fewer, bounds is left as it was. The box spans
        // control points too, so it holds the curve but may exceed it: heights 0, 30, 30, 0 give
        // 30, while the curve peaks at 22.5.
        if (n >= 4) {
            RECT b{chain[0].x, chain[0].y, chain[0].x, chain[0].y};
            for (uint32_t i = 1; i < n; ++i) {
                if (chain[i].x < b.left) b.left = chain[i].x;
                if (chain[i].y < b.top) b.top = chain[i].y;
                if (chain[i].x > b.right) b.right = chain[i].x;
                if (chain[i].y > b.bottom) b.bottom = chain[i].y;
            }
            *bounds = b;
        }
    } else {
        // The fill goes first so that the line stays visible on top of it.
        if (alphaFilled(obj)) annAlphaFillObject(dc, obj, ANN_ALPHA_BEZIER, chain, n);
        annDashedPolyBezier(dc, chain, n);
    }

    if (cache && cacheCount) {
        // The old chain must be null or come from the same allocator. It is freed only now, so a
        // failure above leaves the cache intact.
        if (*cache) KRN_FREE(*cache);
        *cache = owned.release();
        *cacheCount = n;
    }
    return 1;
}

int annComputeCurveDoc(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count, int closed,
                       POINT** cache, uint32_t* cacheCount, RECT* bounds, AnnDrawNotifyRecord* record,
                       AnnObject* obj) {
    if (!points || count == 0) return 0;
    AnnClientPoints pts(annAllocClientPoints(m, points, count));
    if (!pts) return 0;
    return annComputeCurve(dc, pts.get(), count, closed, cache, cacheCount, bounds, record, obj);
}

int annDrawCurveObject(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    if (!obj) return 0;
    AnnObjectDC set(dc, paint, obj, m);
    // Pointer and count are cleared before the check for points, so an object that has lost its
    // points keeps no stale chain.
    if (obj->bezierPoints) KRN_FREE(obj->bezierPoints);
    obj->bezierPoints = nullptr;
    obj->bezierCount = 0;
    if (!obj->points || obj->pointCount == 0) return 0;
    const int closed = obj->type == ANN_TYPE_CLOSEDCURVE ? 1 : 0;
    if (closed && obj->fillMode != ANN_FILLMODE_ALPHA) {
        // The interior: the closed curve traced as one continuous path and
        // filled with the object's brush.
        {
            AnnGdiDashScope gdi;
            // Until EndPath, GDI records the drawing calls instead of painting them, so the line
            // drawer doubles as the path tracer.
            BeginPath(dc);
            // No object is passed, which keeps the alpha fill out of the path. The chain cached
            // here is freed and replaced by the last call.
            annComputeCurveDoc(dc, m, obj->points, obj->pointCount, 1, &obj->bezierPoints, &obj->bezierCount,
                               nullptr, nullptr, nullptr);
            EndPath(dc);
        }
        FillPath(dc);
    }
    // The outline is drawn after the interior so it is not covered, and its result alone is
    // returned.
    return annComputeCurveDoc(dc, m, obj->points, obj->pointCount, closed, &obj->bezierPoints, &obj->bezierCount,
                              nullptr, nullptr, obj);
}
