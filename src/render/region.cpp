// Regions of objects' shapes and the number of pixels they cover.
#include <windows.h>

#include "core/bounds.h"
#include "core/companions.h"
#include "core/geometry.h"
#include "render/draw.h"
#include "render/drawing_state.h"
#include "zwann/transform.h"
#include "zwkrn.h"

namespace {

// The matrix of a region mapping: scale and offset, then the orientation
// about the centre of the object's client rectangle under them.
int xformMatrix(AnnObject* obj, const AnnRgnXform* x, AnnMatrix* out) {
    switch (x->orientation) {
    case ANN_RGN_NONE: case ANN_RGN_FLIP: case ANN_RGN_QUARTER: case ANN_RGN_THREE_QUARTERS: break;
    default: return ANN_ERR_INVALID_PARAMETER;
    }
    // A zero denominator would make every coordinate infinite.
    if (x->xScaleDen == 0 || x->yScaleDen == 0) return ANN_ERR_INVALID_PARAMETER;
    *out = AnnMatrix{double(x->xScaleNum) / x->xScaleDen, 0, 0, double(x->yScaleNum) / x->yScaleDen,
                     double(x->xOffset), double(x->yOffset)};
    if (x->orientation == ANN_RGN_NONE) return ANN_SUCCESS;
    RECT r;
    annGetObjectClientRect(obj, out, &r, nullptr, 0);
    const AnnPointD c{(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0};
    AnnMatrix turn;
    if (x->orientation == ANN_RGN_FLIP) annFlipMatrix(&turn, &c);
    else annRotateMatrix(&turn, &c, x->orientation == ANN_RGN_QUARTER ? 1.570796326794895 : 4.712388980384685);
    annCombineMatrix(out, out, &turn);
    return ANN_SUCCESS;
}

bool filled(const AnnObject* obj) {
    return obj->fillMode != ANN_FILLMODE_TRANSPARENT || obj->fillPattern != ANN_FILLPATTERN_NONE;
}

// The region of the shape through the matrix (null: document units); *out
// is null on failure.
int shapeRegion(AnnObject* obj, const AnnMatrix* m, HRGN* out) {
    *out = nullptr;
    switch (obj->type) {
    case ANN_TYPE_BUTTON: case ANN_TYPE_HILITE: case ANN_TYPE_HOTSPOT: case ANN_TYPE_NOTE:
    case ANN_TYPE_RECTANGLE: case ANN_TYPE_REDACT: case ANN_TYPE_STAMP: case ANN_TYPE_TEXT:
    case ANN_TYPE_ENCRYPT: case ANN_TYPE_TEXTPOINTER: case ANN_TYPE_RTF: {
        AnnPointD q[4];
        annRectToQuad(nullptr, &obj->rect3, q);
        *out = annCreatePolygonRgn(m, q, 4);
        break;
    }
    case ANN_TYPE_ELLIPSE:
        *out = annCreateEllipseRgn(obj, m, &obj->rect3, !filled(obj), obj->lineWidth);
        break;
    case ANN_TYPE_FREEHAND: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE: case ANN_TYPE_FREEHANDHOTSPOT:
    case ANN_TYPE_POLYRULER:
        if (!obj->points || obj->pointCount == 0) return ANN_ERR_NO_POINTS;
        *out = annCreatePolygonRgn(m, obj->points, obj->pointCount);
        break;
    case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE:
        if (!obj->points || obj->pointCount == 0) return ANN_ERR_NO_POINTS;
        if (!annDisplay()) return ANN_ERR_DISPLAY_UNAVAILABLE;
        *out = annCreateCurveRgn(obj, m, nullptr, nullptr, nullptr);
        break;
    default:
        return ANN_ERR_INVALID_PARAMETER;
    }
    return *out ? ANN_SUCCESS : ANN_ERR_NO_MEMORY;
}

}  // namespace

extern "C" int ZWANN_API Z_AnnGetRgnHandle(HANDLE object, const AnnRgnXform* xform, HRGN* region) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !region) return ANN_ERR_INVALID_PARAMETER;
    *region = nullptr;
    AnnMatrix m{1, 0, 0, 1, 0, 0};
    if (xform) {
        const int rc = xformMatrix(obj, xform, &m);
        if (rc != ANN_SUCCESS) return rc;
    }
    HRGN rgn;
    const int rc = shapeRegion(obj, xform ? &m : nullptr, &rgn);
    if (rc != ANN_SUCCESS) return rc;
    // The host owns it now and frees it with DeleteObject.
    Z_KrnUntrack(ZWKRN_KIND_OBJECT, rgn);
    *region = rgn;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetArea(HANDLE object, uint32_t* pixels) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS || !pixels) return ANN_ERR_INVALID_PARAMETER;
    *pixels = 0;
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    HRGN rgn;
    int rc = shapeRegion(obj, nullptr, &rgn);
    if (rc != ANN_SUCCESS) return rc;
    RECT box;
    GetRgnBox(rgn, &box);
    // A 1-bit record without image data over the region's box holds the
    // region, moved to the box's origin, while its pixels are counted.
    ZwBitmap counter;
    Z_KrnInitBitmap(&counter, sizeof counter);
    counter.width = box.right - box.left;
    counter.height = box.bottom - box.top;
    counter.bitsPerPixel = 1;
    const XFORM shift{1, 0, 0, 1, FLOAT(-box.left), FLOAT(-box.top)};
    rc = display->setBitmapRegionRgn(&counter, &shift, rgn, 1);
    Z_KrnDeleteObject(rgn);
    if (rc != 1) return rc;
    rc = display->getBitmapRegionArea(&counter, pixels);
    display->freeBitmapRegion(&counter);
    return rc < 0 ? rc : ANN_SUCCESS;
}
