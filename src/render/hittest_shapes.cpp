// The shape test of each object type.
#include <cmath>

#include "core/bounds.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/picture_cache.h"
#include "render/draw.h"
#include "render/hittest.h"
#include "render/measure_draw.h"
#include "render/pointer.h"
#include "render/text_layout.h"
#include "zwkrn.h"

namespace {

constexpr int kAudioMaskId = 26172;
constexpr int kVideoMaskId = 26175;
// About twenty chords for a cubic; annHitTestBezier adds the last one to the end point.
constexpr double kBezierStep = 0.05;

// A load that succeeds but brings no pixels is turned into an error, so success here means the
// mask has data to test.
int loadMask(int id, AnnBitmap* mask) {
    const int rc = annLoadResBitmap(id, mask);
    if (rc != ANN_SUCCESS) return rc;
    return (mask->flags & ZWKRN_BMF_HASDATA) ? ANN_SUCCESS : ANN_ERR_NO_IMAGE;
}

// A released mask is an empty bitmap record, as the kernel library makes one.
void releaseMask(AnnBitmap* mask, bool) {
    auto* bmp = reinterpret_cast<ZwBitmap*>(mask);
    if (bmp->flags & ZWKRN_BMF_HASDATA) Z_KrnFreeBitmap(bmp, sizeof *bmp);
    Z_KrnInitBitmap(bmp, sizeof *bmp);
}

// constinit makes the compiler reject start-up code for this object, so it can be used whatever
// the order in which other globals are initialised.
constinit AnnPictureCache<AnnBitmap, 2> g_masks({kAudioMaskId, kVideoMaskId}, loadMask, releaseMask);

// The mask, or the empty record of one that could not be loaded (the pixel
// test then finds nothing).
const AnnBitmap* maskOf(int id) {
    const AnnBitmap* mask = g_masks.get(id);
    return mask ? mask : g_masks.record(id);
}

// Hit when the region holds the point; the region is deleted. No region: no hit.
bool regionHit(HRGN region, POINT p) {
    if (!region) return false;
    const bool hit = PtInRegion(region, p.x, p.y) != FALSE;
    Z_KrnDeleteObject(region);
    return hit;
}

// Either setting is enough, so a transparent fill mode with a pattern counts as filled. The ring
// flag in hitEllipse is the exact opposite.
bool isFilled(const AnnObject* obj) {
    return obj->fillMode != ANN_FILLMODE_TRANSPARENT || obj->fillPattern != ANN_FILLPATTERN_NONE;
}

// Uses the object's own window matrix. The result can be 0 or 1 for thin lines, which the callers
// compare with 2 to choose their tests.
int scaledLineWidth(const AnnObject* obj) { return annRound(annScaleLength(obj, &obj->toClient, obj->lineWidth)); }

bool inRect(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

uint32_t pointCountOf(const AnnObject* obj) { return obj->points ? obj->pointCount : 0; }

bool hitPointer(AnnObject* obj, POINT p) {
    POINT pts[6];
    annCalcPointerArrow(&obj->toClient, obj->pointerPoints, obj->pointerArrowSize, pts);
    const int t = scaledLineWidth(obj);
    // A thin pointer is tested as lines: the shaft along points 2 and 3, and the closed head 0, 1,
    // 2, 5. A thicker one is tested by its whole outline and then its inside.
    if (t < 2) {
        if (annHitTestSegment(pts[2], pts[3], t, p)) return true;
        const POINT head[4] = {pts[0], pts[1], pts[2], pts[5]};
        return annHitTestPointList(head, 4, t, p, 1) >= 0;
    }
    if (annHitTestPointList(pts, 6, t, p, 1) >= 0) return true;
    return regionHit(Z_KrnCreatePolygonRgn(pts, 6, WINDING, __LINE__, __FILE__), p);
}

// The audio mask is the loudspeaker, which both pictures show over the left
// 7813/14982 of the rectangle (a playing object adds its sound waves to the
// right of it), so the mask is laid over that part only, playing or not.
bool hitAudio(AnnObject* obj, POINT p) {
    // A copy, so that narrowing it leaves the object's stored rectangle alone. A width of 100
    // becomes 52.
    RECT r = obj->clientShapeNameRect;
    r.right = r.left + MulDiv(r.right - r.left, 7813, 14982);
    return annHitTestBitmapPixel(&r, annAudioHitMask(), p);
}

bool hitEllipse(AnnObject* obj, POINT p) {
    // With nothing painted inside, a ring is asked for in place of the full ellipse.
    const int ring = obj->fillMode == ANN_FILLMODE_TRANSPARENT && obj->fillPattern == ANN_FILLPATTERN_NONE;
    return regionHit(annCreateEllipseRgn(obj, &obj->toClient, &obj->rect3, ring, obj->lineWidth), p);
}

// An unfilled polygon answers on its outline alone. A filled one answers inside first, and its
// outline is tried afterwards only from 2 pixels of line width on, because the outer half of a
// thick line lies beyond the region.
bool hitPolygon(AnnObject* obj, POINT p) {
    if (isFilled(obj)) {
        if (regionHit(annCreatePolygonRgn(&obj->toClient, obj->points, pointCountOf(obj)), p)) return true;
        if (scaledLineWidth(obj) < 2) return false;
    }
    return annHitTestPolyline(obj, &obj->toClient, obj->points, pointCountOf(obj), p, 1, obj->lineWidth);
}

// The region test at the end accepts the whole rectangle, so the border test adds just the part of
// the line outside it. That border counts if a line style is set and it is either switched on or
// there is no picture. Filled rectangles and text share this test.
bool hitStamp(AnnObject* obj, POINT p) {
    const bool hasPicture = (obj->bitmap.flags & ZWKRN_BMF_HASDATA) || obj->metafile.metafile;
    if (obj->lineStyle != ANN_LINESTYLE_NONE && (obj->showStampBorder || !hasPicture) &&
        annHitTestRectBorder(obj, &obj->toClient, &obj->rect3, p, obj->lineWidth))
        return true;
    return regionHit(annCreateRect3Rgn(&obj->toClient, &obj->rect3), p);
}

bool hitText(AnnObject* obj, POINT p) {
    // Unlike in hitStamp, the border counts here whatever the line style and showStampBorder say.
    if (annHitTestRectBorder(obj, &obj->toClient, &obj->rect3, p, obj->lineWidth)) return true;
    return hitStamp(obj, p);
}

bool hitPoint(AnnObject* obj, POINT p) {
    RECT rc;
    annCalcPointRect(&obj->toClient, obj, &rc);
    if (obj->pointUseBitmap) return inRect(rc, p);
    if (!obj->pointFixedSize)
        return regionHit(annCreateEllipseRgn(obj, &obj->toClient, &obj->rect3, obj->pointTransparentFill ? 1 : 0,
                                             obj->lineWidth),
                         p);
    // A fixed-size point takes its line width in pixels without scaling, cut to a whole number:
    // 3.8 gives 3, so the outer ellipse grows by 1 and the hole is 3 smaller than that on each
    // side.
    const int w = int(std::trunc(obj->lineWidth));
    RECT outer = rc;
    InflateRect(&outer, w / 2, w / 2);
    HRGN region = Z_KrnCreateEllipticRgnIndirect(&outer, __LINE__, __FILE__);
    // If the outer region could not be made, the null goes on to regionHit, which reports a miss.
    if (region && obj->pointTransparentFill) {
        RECT inner = outer;
        InflateRect(&inner, -w, -w);
        HRGN hole = Z_KrnCreateEllipticRgnIndirect(&inner, __LINE__, __FILE__);
        if (!hole) {
            // This exit bypasses regionHit, which otherwise deletes the region, so it has to be
            // freed here.
            Z_KrnDeleteObject(region);
            return false;
        }
        // The destination may be one of the sources. The hole remains a separate object and is
        // deleted here, while the combined region is left to regionHit.
        CombineRgn(region, region, hole, RGN_DIFF);
        Z_KrnDeleteObject(hole);
    }
    return regionHit(region, p);
}

bool hitPushpin(AnnObject* obj, POINT p) {
    if (!inRect(obj->clientShapeNameRect, p)) return false;
    // In design mode, or while active, the whole rectangle answers.
    if (obj->userMode == ANN_USERMODE_DESIGN || obj->activeState) return true;
    // Closed in run mode: only the closed pin's picture at the top-left corner answers.
    const AnnBitmap& pin = *obj->secondaryBitmap;
    if (!(pin.flags & ZWKRN_BMF_HASDATA)) return false;
    RECT rc;
    annRectToClientRect(&obj->toClient, &obj->rect3, &rc);
    const AnnMatrix& m = obj->toClient;
    // The picture's size goes through the matrix without its offset: with m11 = 2 and m12 = 0, a
    // width of 16 gives 32. The 5 pixel inset below stays unscaled.
    const int w = annRound(m.m11 * pin.width + m.m12 * pin.height);
    const int h = annRound(m.m21 * pin.width + m.m22 * pin.height);
    const RECT box{rc.left + 5, rc.top + 5, rc.left + 5 + w, rc.top + 5 + h};
    return inRect(box, p);
}

bool hitCurve(AnnObject* obj, POINT p) {
    // The Bezier points are compared with p as they stand, so they must already be in window
    // pixels. With no points the count is 0 and the test misses.
    return annHitTestBezier(obj->bezierPoints, obj->bezierPoints ? obj->bezierCount : 0, p, scaledLineWidth(obj),
                            kBezierStep);
}

bool hitClosedCurve(AnnObject* obj, POINT p) {
    // Same order as in hitPolygon: the inside first, then the curve itself if its line is at least
    // 2 pixels wide.
    if (isFilled(obj)) {
        if (regionHit(annCreateCurveRgn(obj, &obj->toClient, nullptr, nullptr, nullptr), p)) return true;
        if (scaledLineWidth(obj) < 2) return false;
    }
    return hitCurve(obj, p);
}

bool hitTextPointer(AnnObject* obj, POINT p) {
    // Points 2 and 3 form the line that is tested, open and apart from the text box, so at least
    // four points are needed.
    if (obj->points && obj->pointCount >= 4 &&
        annHitTestPolyline(obj, &obj->toClient, &obj->points[2], 2, p, 0, obj->lineWidth))
        return true;
    if (annHitTestRectBorder(obj, &obj->toClient, &obj->rect3, p, obj->lineWidth)) return true;
    return regionHit(annCreateRect3Rgn(&obj->toClient, &obj->rect3), p);
}

}  // namespace

const AnnBitmap* annAudioHitMask() { return maskOf(kAudioMaskId); }
const AnnBitmap* annVideoHitMask() { return maskOf(kVideoMaskId); }

// Picks the test by object type; p is in window coordinates. The rectangles read here (nameRect,
// clientShapeNameRect, updateRect) are stored on the object and not calculated, so they must be up
// to date before the call.
bool annHitTestObjectShape(AnnObject* obj, POINT p) {
    if (!obj) return false;
    // The name label comes before the type, so it answers even for types whose shape does not,
    // such as automation objects.
    if (inRect(obj->nameRect, p)) return true;
    const AnnMatrix* m = &obj->toClient;
    switch (obj->type) {
    case ANN_TYPE_CONTAINER:
        // A container inside another object does not answer; the outermost one does, over its
        // update rectangle.
        return !obj->parent && inRect(obj->updateRect, p);
    case ANN_TYPE_POINTER:
        return hitPointer(obj, p);
    case ANN_TYPE_AUDIO:
        return hitAudio(obj, p);
    case ANN_TYPE_BUTTON:
    case ANN_TYPE_HOTSPOT:
    case ANN_TYPE_NOTE:
    case ANN_TYPE_ENCRYPT:
        return inRect(obj->clientShapeNameRect, p);
    case ANN_TYPE_ELLIPSE:
        return hitEllipse(obj, p);
    case ANN_TYPE_FREEHAND:
    case ANN_TYPE_LINE:
    case ANN_TYPE_POLYLINE:
        return annHitTestPolyline(obj, m, obj->points, pointCountOf(obj), p, 0, obj->lineWidth);
    case ANN_TYPE_HILITE:
    case ANN_TYPE_REDACT:
        return regionHit(annCreateRect3Rgn(m, &obj->rect3), p);
    case ANN_TYPE_POLYGON:
        return hitPolygon(obj, p);
    case ANN_TYPE_RECTANGLE:
        if (!isFilled(obj)) return annHitTestRectBorder(obj, m, &obj->rect3, p, obj->lineWidth);
        return hitStamp(obj, p);
    case ANN_TYPE_STAMP:
        return hitStamp(obj, p);
    case ANN_TYPE_TEXT:
    case ANN_TYPE_RTF:
        return hitText(obj, p);
    case ANN_TYPE_AUTOMATION:
        return false;
    case ANN_TYPE_POINT:
        return hitPoint(obj, p);
    case ANN_TYPE_VIDEO:
        return annHitTestBitmapPixel(&obj->clientShapeNameRect, annVideoHitMask(), p);
    case ANN_TYPE_PUSHPIN:
        return hitPushpin(obj, p);
    case ANN_TYPE_FREEHANDHOTSPOT:
        // The inside counts whatever the fill settings, unlike hitPolygon.
        return regionHit(annCreatePolygonRgn(m, obj->points, pointCountOf(obj)), p);
    case ANN_TYPE_CURVE:
        return hitCurve(obj, p);
    case ANN_TYPE_CLOSEDCURVE:
        return hitClosedCurve(obj, p);
    case ANN_TYPE_TEXTPOINTER:
        return hitTextPointer(obj, p);
    case ANN_TYPE_RULER:
    case ANN_TYPE_CROSSPRODUCT:
    case ANN_TYPE_PROTRACTOR:
    case ANN_TYPE_POLYRULER:
        return annHitTestMeasureShape(obj, p);
    default:
        return false;
    }
}
