// The geometric shapes: rectangles (upright or turned), polygons, polylines
// and ellipses, drawn through the dashed-line drawers with the pen and brush
// the caller selected, and filled translucently for fill mode 3.
#include <cmath>

#include "core/geometry.h"
#include "core/library.h"
#include "render/cut.h"
#include "render/dashes.h"
#include "render/draw.h"
#include "zwkrn.h"

namespace {

bool alphaFilled(const AnnObject* obj) { return obj && obj->fillMode == ANN_FILLMODE_ALPHA; }

// Half the quarter-circle Bezier constant 4(sqrt(2) - 1)/3.
constexpr double kHalfBezierCircle = 0.2761423749154;

// A turned ellipse in window pixels: centre and the two half axes.
struct TurnedEllipse {
    AnnPointD c, a, b;
};
TurnedEllipse turnedEllipse(const AnnMatrix* m, const AnnRect3* r) {
    TurnedEllipse e{{(r->p0.x + r->p2.x) / 2, (r->p0.y + r->p2.y) / 2},
                    {(r->p2.x - r->p1.x) / 2, (r->p2.y - r->p1.y) / 2},
                    {(r->p0.x - r->p1.x) / 2, (r->p0.y - r->p1.y) / 2}};
    if (!annIsIdentityMatrix(m)) {
        const AnnPointD c = e.c, a = e.a, b = e.b;
        e.c = AnnPointD{m->m11 * c.x + m->m12 * c.y + m->dx, m->m21 * c.x + m->m22 * c.y + m->dy};
        e.a = AnnPointD{m->m11 * a.x + m->m12 * a.y, m->m21 * a.x + m->m22 * a.y};
        e.b = AnnPointD{m->m11 * b.x + m->m12 * b.y, m->m21 * b.x + m->m22 * b.y};
    }
    return e;
}

// An ellipse far larger than what the DC can show: its polygon of one point
// per pixel (and the system's own ellipse) would cost its whole outline, so it
// is drawn as four Bezier arcs instead, whose dashes are stepped only where
// they can be seen.
bool hugeEllipse(HDC dc, const AnnMatrix* m, const AnnRect3* r) {
    const TurnedEllipse e = turnedEllipse(m, r);
    const double chord = std::hypot(e.b.x - e.a.x, e.b.y - e.a.y);
    auto within = [chord](const RECT& box) {
        return chord <= 16 * std::hypot(double(box.right - box.left), double(box.bottom - box.top)) + 1024;
    };
    // The surface box holds the clip box: an ellipse small beside the clip
    // box is small beside the surface, which is then not read.
    RECT box;
    if (GetClipBox(dc, &box) == ERROR || within(box)) return false;
    if (!annSurfaceBox(dc, &box)) return false;
    return !within(box);  // NaN counts as huge
}

int drawHugeEllipse(HDC dc, const AnnMatrix* m, const AnnRect3* r, AnnObject* obj) {
    const TurnedEllipse e = turnedEllipse(m, r);
    // The unit circle as four cubic arcs, carried onto the ellipse.
    constexpr double k = 2 * kHalfBezierCircle;
    const double unit[13][2] = {{1, 0},  {1, k},   {k, 1},   {0, 1},  {-k, 1}, {-1, k}, {-1, 0},
                                {-1, -k}, {-k, -1}, {0, -1}, {k, -1}, {1, -k}, {1, 0}};
    constexpr double kLimit = 1 << 30;  // beyond it a pixel coordinate cannot be formed
    POINT chain[13];
    for (int i = 0; i < 13; ++i) {
        const double x = e.c.x + unit[i][0] * e.a.x + unit[i][1] * e.b.x;
        const double y = e.c.y + unit[i][0] * e.a.y + unit[i][1] * e.b.y;
        if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit)) return 0;
        chain[i] = POINT{annRound(x), annRound(y)};
    }
    if (alphaFilled(obj)) {
        annAlphaFillObject(dc, obj, ANN_ALPHA_BEZIER, chain, 13);
    } else {
        AnnGdiDashScope gdi;
        BeginPath(dc);
        MoveToEx(dc, chain[0].x, chain[0].y, nullptr);
        PolyBezierTo(dc, chain + 1, 12);
        CloseFigure(dc);
        EndPath(dc);
        FillPath(dc);
    }
    MoveToEx(dc, chain[0].x, chain[0].y, nullptr);
    return annDashedPolyBezier(dc, chain, 13);
}
}  // namespace

int annDrawRect3(HDC dc, const AnnMatrix* m, const AnnRect3* r, AnnDrawNotifyRecord* record, AnnObject* obj,
                 int outline) {
    if (!r) return 0;
    RECT rc;
    if (annRectToClientRect(m, r, &rc)) {
        if (!annCutClientRect(dc, m, r, &rc)) return 1;  // wholly beyond what can show
        POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
        annSendDrawNotify(record, corners, 2);
        if (alphaFilled(obj)) annAlphaFillObject(dc, obj, ANN_ALPHA_RECT, &rc, 1);
        return annDashedRectangle(dc, rc.left, rc.top, rc.right, rc.bottom, outline);
    }
    // A turned rectangle is a polygon of its four corners, always outlined.
    const AnnPointD quad[4] = {r->p0, r->p1, r->p2,
                               {r->p0.x + r->p2.x - r->p1.x, r->p0.y + r->p2.y - r->p1.y}};
    return annDrawPolygonPoints(dc, m, quad, 4, record, obj);
}

int annDrawPolygonPoints(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count,
                         AnnDrawNotifyRecord* record, AnnObject* obj) {
    if (!points || count == 0) return 0;
    AnnCutPoints pts;
    if (!annCutPolygon(dc, m, points, count, &pts)) return 0;
    if (pts.count == 0) return 1;  // wholly beyond what can show
    annSendDrawNotify(record, pts.points, pts.count);
    if (alphaFilled(obj)) annAlphaFillObject(dc, obj, ANN_ALPHA_POLYGON, pts.points, pts.count);
    return annDashedPolygon(dc, pts.points, pts.count);
}

int annDrawPolylinePoints(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count,
                          AnnDrawNotifyRecord* record) {
    if (!points || count == 0) return 0;
    AnnCutPoints pts;
    if (!annCutPolyline(dc, m, points, count, &pts)) return 0;
    annSendDrawNotify(record, pts.points, pts.count);
    return annDrawCutPolyline(dc, pts);
}

int annDrawCutPolyline(HDC dc, const AnnCutPoints& pts) {
    if (pts.count == 0) return 1;  // wholly beyond what can show
    if (!pts.runs) return annDashedPolyline(dc, pts.points, pts.count);
    int r = 1;
    const POINT* p = pts.points;
    for (uint32_t i = 0; i < pts.runCount; p += pts.runs[i++])
        if (!annDashedPolyline(dc, p, pts.runs[i])) r = 0;
    return r;
}

int annDrawEllipse(HDC dc, const AnnMatrix* m, const AnnRect3* r, AnnDrawNotifyRecord* record, AnnObject* obj) {
    if (!r) return 0;
    if (hugeEllipse(dc, m, r)) return drawHugeEllipse(dc, m, r, obj);
    RECT rc;
    const bool upright = annRectToClientRect(m, r, &rc) != 0;
    // Windows 9x cannot trace an ellipse into the path of the translucent fill.
    const bool asPolygon = !upright || (annIsWindows9x() && alphaFilled(obj));
    if (!asPolygon) {
        POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
        annSendDrawNotify(record, corners, 2);
        if (alphaFilled(obj)) annAlphaFillObject(dc, obj, ANN_ALPHA_ELLIPSE, &rc, 1);
        if (!annOwnDashesActive()) return Ellipse(dc, rc.left, rc.top, rc.right, rc.bottom) ? 1 : 0;
        {
            AnnSelectGuard nullPen(dc, GetStockObject(NULL_PEN));
            Ellipse(dc, rc.left, rc.top, rc.right, rc.bottom);
        }
        // The outline as four quarter arcs, so that its dashes follow the curve.
        const int l = rc.left, t = rc.top, rt = rc.right - 1, b = rc.bottom - 1;
        const int kx = int(std::trunc((rt - l) * kHalfBezierCircle));
        const int ky = int(std::trunc((b - t) * kHalfBezierCircle));
        const int cx = (l + rt) / 2, cy = (t + b) / 2;
        const POINT chain[13] = {{l, cy},           {l, cy - ky}, {cx - kx, t}, {cx, t},      {cx + kx, t},
                                 {rt, cy - ky},     {rt, cy},     {rt, cy + ky}, {cx + kx, b}, {cx, b},
                                 {cx - kx, b},      {l, cy + ky}, {l, cy}};
        return annDashedPolyBezier(dc, chain, 13);
    }
    uint32_t n = 0;
    AnnClientPoints pts(annEllipseToPoints(m, r, &n));
    if (!pts) return 0;
    if (alphaFilled(obj)) annAlphaFillObject(dc, obj, ANN_ALPHA_POLYGON, pts.get(), n);
    return annDashedPolygon(dc, pts.get(), n);
}

// --- regions ----------------------------------------------------------------------

HRGN annCreatePolygonRgn(const AnnMatrix* m, const AnnPointD* points, uint32_t count) {
    if (!points || count == 0) return nullptr;
    AnnClientPoints pts(annAllocClientPoints(m, points, count));
    if (!pts) return nullptr;
    return Z_KrnCreatePolygonRgn(pts.get(), int(count), WINDING, __LINE__, __FILE__);
}

HRGN annCreateCurveRgn(AnnObject* obj, const AnnMatrix* m, const RECT* clip, POINT** cache, uint32_t* cacheCount) {
    if (!obj) return nullptr;
    AnnWindowDC dc(obj->window);
    if (!dc) return nullptr;
    AnnObjectDC set(dc.get(), clip, obj, m);
    // The path must be one continuous outline: plain GDI, not own dashes.
    AnnGdiDashScope gdi;
    BeginPath(dc.get());
    annComputeCurveDoc(dc.get(), m, obj->points, obj->points ? obj->pointCount : 0, 1, cache, cacheCount, nullptr,
                       nullptr, nullptr);
    EndPath(dc.get());
    return Z_KrnPathToRegion(dc.get(), __LINE__, __FILE__);
}

HRGN annCreateEllipseRgn(AnnObject* obj, const AnnMatrix* m, const AnnRect3* r, int ring, double lineWidth) {
    if (!r) return nullptr;
    // The hit band: the scaled line width, at least 3 pixels.
    int band = annRound(obj ? annScaleLength(obj, m, lineWidth) : lineWidth);
    if (band < 4) band = 3;

    RECT rc;
    if (annRectToClientRect(m, r, &rc)) {
        InflateRect(&rc, band / 2, band / 2);
        HRGN outer = Z_KrnCreateEllipticRgnIndirect(&rc, __LINE__, __FILE__);
        if (!outer || !ring) return outer;
        RECT in = rc;
        InflateRect(&in, -band, -band);
        HRGN inner = Z_KrnCreateEllipticRgnIndirect(&in, __LINE__, __FILE__);
        if (inner) {
            CombineRgn(outer, outer, inner, RGN_DIFF);
            Z_KrnDeleteObject(inner);
        }
        return outer;
    }

    // Turned: the ellipse's polygon scaled about the centre of its window box.
    AnnPointD quad[4];
    annRectToQuad(nullptr, r, quad);
    RECT box;
    annPointsClientRect(m, quad, 4, &box);
    const double w = box.right - box.left, h = std::fabs(double(box.bottom - box.top));
    const AnnPointD centre{(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0};
    auto scaledPolygon = [&](double sx, double sy) -> HRGN {
        AnnMatrix scale, through;
        annScaleMatrix(&scale, &centre, sx, sy);
        annCombineMatrix(&through, m, &scale);
        uint32_t n = 0;
        AnnClientPoints pts(annEllipseToPoints(&through, r, &n));
        if (!pts || n == 0) return nullptr;
        return Z_KrnCreatePolygonRgn(pts.get(), int(n), WINDING, __LINE__, __FILE__);
    };
    HRGN outer = scaledPolygon(w > 0 ? (w + band) / w : 1.0, h > 0 ? (h + band) / h : 1.0);
    if (!outer || !ring) return outer;
    const int k = (band + 1) / 2 + 1;
    HRGN inner = scaledPolygon(w > 0 ? std::fmax(w - k, 0.0) / w : 1.0, h > 0 ? std::fmax(h - k, 0.0) / h : 1.0);
    if (inner) {
        CombineRgn(outer, outer, inner, RGN_DIFF);
        Z_KrnDeleteObject(inner);
    }
    return outer;
}
