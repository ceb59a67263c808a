// Tolerance primitives of the hit tests: segments, point lists, polylines,
// rectangle borders, mask pictures, Bezier chains and the protractor's arc.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/bounds.h"
#include "core/gdi.h"
#include "core/geometry.h"
#include "render/draw.h"
#include "render/hittest.h"
#include "zwkrn.h"

namespace {

// The border band: the scaled width rounded, 3 when that is below 4.
int borderBand(const AnnObject* obj, const AnnMatrix* m, double width) {
    // The lower limit keeps thin borders easy to grab: a scaled width of 1.2 gives a band of 3,
    // while 3.6 rounds to 4 and stays 4.
    const int band = annRound(annScaleLength(obj, m, width));
    return band < 4 ? 3 : band;
}

// Bezier point of the cubic with control points q at t, truncated.
POINT bezierAt(const POINT* q, double t) {
    // The four weights add up to 1, so t = 0 gives q[0] and t = 1 gives q[3]; at t = 0.5 they are
    // 0.125, 0.375, 0.375 and 0.125.
    const double u = 1.0 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    const double x = b0 * q[0].x + b1 * q[1].x + b2 * q[2].x + b3 * q[3].x;
    const double y = b0 * q[0].y + b1 * q[1].y + b2 * q[2].y + b3 * q[3].y;
    return POINT{LONG(std::trunc(x)), LONG(std::trunc(y))};
}

}  // namespace

bool annHitTestSegment(POINT a, POINT b, int width, POINT p) {
    // Widths up to 3 give a tolerance of 2 pixels, a width of 8 gives 5.
    const int t = std::max(width, 3) / 2 + 1;
    const LONG dx = b.x - a.x, dy = b.y - a.y;
    // Upright and level lines, and a segment of one point, become a box test, which also keeps a
    // zero divisor out of the MulDiv calls below. Right and bottom are exclusive: an upright line
    // at x = 10 with t = 2 answers for x from 8 to 11.
    if (dx == 0 || dy == 0) {
        const LONG l = std::min(a.x, b.x) - t, r = std::max(a.x, b.x) + t;
        const LONG top = std::min(a.y, b.y) - t, bottom = std::max(a.y, b.y) + t;
        return l <= p.x && p.x < r && top <= p.y && p.y < bottom;
    }
    if (std::labs(dy) > std::labs(dx)) {
        // Steep: x as a function of y, from the top end.
        const POINT& top = a.y < b.y ? a : b;
        const POINT& bottom = a.y < b.y ? b : a;
        if (p.y < top.y - t || p.y > bottom.y + t) return false;
        // The gap is measured along x, not at right angles to the line. From (0,0) to (10,20), a
        // point at y = 10 gives x = 5, so with t = 2 the columns 3 to 7 hit.
        const int x = MulDiv(p.y - top.y, bottom.x - top.x, bottom.y - top.y) + top.x;
        return std::abs(p.x - x) <= t;
    }
    // Flat: y as a function of x, from the left end.
    const POINT& left = a.x < b.x ? a : b;
    const POINT& right = a.x < b.x ? b : a;
    if (p.x < left.x - t || p.x > right.x + t) return false;
    const int y = MulDiv(p.x - left.x, right.y - left.y, right.x - left.x) + left.y;
    return std::abs(p.y - y) <= t;
}

// Returns the index of the first segment hit, or -1. The closing segment has the index count - 1.
// A single point hits only when closed is set, as a segment from the point to itself.
int annHitTestPointList(const POINT* points, uint32_t count, int width, POINT p, int closed) {
    if (!points || count == 0) return -1;
    for (uint32_t i = 0; i + 1 < count; ++i)
        if (annHitTestSegment(points[i], points[i + 1], width, p)) return int(i);
    if (closed && annHitTestSegment(points[count - 1], points[0], width, p)) return int(count - 1);
    return -1;
}

bool annHitTestPolyline(const AnnObject* obj, const AnnMatrix* m, const AnnPointD* points, uint32_t count, POINT p,
                        int closed, double width) {
    if (!points || count == 0) return false;
    AnnClientPoints pts(annAllocClientPoints(m, points, count));
    if (!pts) return false;
    const int w = annRound(annScaleLength(obj, m, width));
    return annHitTestPointList(pts.get(), count, w, p, closed) >= 0;
}

bool annHitTestRectBorder(const AnnObject* obj, const AnnMatrix* m, const AnnRect3* r, POINT p, double width) {
    if (!r) return false;
    const int band = borderBand(obj, m, width);
    RECT outer;
    if (annRectToClientRect(m, r, &outer)) {
        InflateRect(&outer, band / 2, band / 2);
        // The band is laid half outside the rectangle and the rest inside: a band of 5 reaches 2
        // pixels out and 3 in. When the rectangle is too small for the inner one to have an area,
        // the whole outer rectangle answers.
        RECT inner = outer;
        InflateRect(&inner, -band, -band);
        return PtInRect(&outer, p) && !PtInRect(&inner, p);
    }
    // The fourth corner completes the parallelogram as p0 + p2 - p1: (0,0), (4,0), (4,3) give
    // (0,3).
    const AnnPointD quad[4] = {r->p0, r->p1, r->p2, {r->p0.x + r->p2.x - r->p1.x, r->p0.y + r->p2.y - r->p1.y}};
    return annHitTestPolyline(obj, m, quad, 4, p, 1, double(band));
}

bool annHitTestBitmapPixel(const RECT* r, const AnnBitmap* bitmap, POINT p) {
    if (!r || !PtInRect(r, p)) return false;
    // Without pixel data the rectangle alone decides, so a point inside it is a hit.
    if (!bitmap || !(bitmap->flags & ZWKRN_BMF_HASDATA)) return true;
    // MulDiv rounds, so a point near the far edge maps one past the last
    // pixel: clamp to the mask.
    const int column =
        std::clamp(MulDiv(p.x - r->left, bitmap->width, r->right - r->left), 0, int(bitmap->width) - 1);
    int row = std::clamp(MulDiv(p.y - r->top, bitmap->height, std::abs(int(r->bottom - r->top))), 0,
                         int(bitmap->height) - 1);
    // The row was counted from the top, while a bottom-up bitmap stores its last row first: of 10
    // rows, row 0 becomes 9.
    if (bitmap->viewPerspective == ZWKRN_VIEW_BOTTOMUP) row = bitmap->height - row - 1;
    const int32_t color =
        Z_KrnGetPixelColor(reinterpret_cast<const ZwBitmap*>(bitmap), sizeof(ZwBitmap), row, column);
    return color == 0 || color == int32_t(ZWKRN_PALETTE_INDEX);
}

bool annHitTestSegmentDistance(POINT a, POINT b, POINT p, int width) {
    const int t = std::max(width / 2, 1);
    // The distance below is to the endless line through a and b, so this box is what limits the
    // hit to the segment. It also settles a segment of zero length, where the division would fail.
    if (p.x < std::min(a.x, b.x) - t || p.x > std::max(a.x, b.x) + t || p.y < std::min(a.y, b.y) - t ||
        p.y > std::max(a.y, b.y) + t)
        return false;
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) return true;
    // Cross product over length. For (0,0) to (30,40) and the point (15,25) it is 150 / 50 = 3, a
    // hit at width 6 (t = 3) and a miss at width 4 (t = 2).
    const double distance = std::fabs(dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x)) / length;
    return distance <= t;
}

bool annHitTestBezier(const POINT* points, uint32_t count, POINT p, int width, double step) {
    // A step of zero or less would keep the sampling loop from ending; the negated comparison
    // turns NaN away as well.
    if (!points || count < 4 || !(step > 0)) return false;
    // Neighbouring cubics share an end point, hence the advance by 3: 4 points make one curve, 7
    // make two. Trailing points that do not complete a curve are ignored.
    for (uint32_t i = 0; i + 3 < count; i += 3) {
        const POINT* q = points + i;
        POINT prev = bezierAt(q, 0.0);
        for (double t = 0.0; t <= 1.0; t += step) {
            const POINT s = bezierAt(q, t);
            if (annHitTestSegmentDistance(prev, s, p, width)) return true;
            prev = s;
        }
        // The samples may stop short of t = 1, as with a step of 0.3 that ends near 0.9, so a last
        // chord runs to the true end point.
        if (annHitTestSegmentDistance(prev, q[3], p, width)) return true;
    }
    return false;
}

bool annHitTestProtractor(const AnnObject* obj, POINT p) {
    if (!obj || !obj->points || obj->pointCount < 3) return false;
    const AnnMatrix* m = &obj->toClient;
    // At least 3 pixels on either side of the arc count, however thin the line.
    const double tol = std::max(annScaleLength(obj, m, obj->lineWidth), 6.0) / 2;
    const double r = annScaleLength(obj, m, obj->protractorRadius);
    AnnPointD q[3] = {obj->points[0], obj->points[1], obj->points[2]};
    annTransformPoints(m, q, 3);
    const AnnPointD pt{double(p.x), double(p.y)};
    const double d = std::hypot(pt.x - q[1].x, pt.y - q[1].y);
    if (d < r - tol || d > r + tol) return false;
    const double a0 = annLineAngle(&q[1], &q[0]);
    const double a2 = annLineAngle(&q[1], &q[2]);
    const double ap = annLineAngle(&q[1], &pt);
    // First true for directions met when turning from a2 up to a0, past the wrap when a0 is the
    // smaller. The next test flips it if that span exceeds half a turn, so it then means the
    // smaller sector; without protractorAcute it is flipped again to the larger. In degrees, a0 =
    // 350 and a2 = 10 span 340, so direction 0 starts as false and becomes true.
    bool on = a0 >= a2 ? (a2 <= ap && ap <= a0) : (ap <= a0 || ap >= a2);
    double sweep = a0 - a2;
    if (sweep < 0) sweep += 2 * ANN_HALF_TURN;
    if (sweep > ANN_HALF_TURN) on = !on;
    if (!obj->protractorAcute) on = !on;
    return on;
}
