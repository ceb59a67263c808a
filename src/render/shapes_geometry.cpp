// Geometry shared by the shape drawers: the window rectangle of a three-corner
// rectangle, the polygon of an ellipse, offsets turned onto a line, the
// mirror test of a rectangle and the side of a protractor's arc.
#include <cmath>
#include <cstdint>

#include "core/geometry.h"
#include "core/library.h"
#include "render/draw.h"
#include "zwkrn.h"

namespace {

inline bool near09(double a, double b) { return std::fabs(a - b) <= ANN_SIDE_TOLERANCE; }

// Window coordinates stop far beyond any window (with room for what is
// added to them), so that what can be seen of a farther shape stays inside.
inline LONG truncSnap(double v) {
    constexpr double kLimit = 1 << 30;
    v = v < -kLimit ? -kLimit : v > kLimit ? kLimit : v;
    return LONG(std::trunc(annSnapNearInteger(v)));
}

}  // namespace

int annRectToClientRect(const AnnMatrix* m, const AnnRect3* r, RECT* out) {
    if (!r || !out) return 0;
    AnnPointD q[4];
    annRectToQuad(m, r, q);
    double minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::fmin(minX, q[i].x);
        maxX = std::fmax(maxX, q[i].x);
        minY = std::fmin(minY, q[i].y);
        maxY = std::fmax(maxY, q[i].y);
    }
    out->left = truncSnap(minX);
    out->top = truncSnap(minY);
    // Right and bottom are exclusive: a corner at 10.0 ends before 11.
    out->right = truncSnap(maxX + 1.0 + ANN_SIDE_TOLERANCE);
    out->bottom = truncSnap(maxY + 1.0 + ANN_SIDE_TOLERANCE);
    const bool upright = near09(q[0].x, q[1].x) && near09(q[1].y, q[2].y) && near09(q[2].x, q[3].x) &&
                         near09(q[3].y, q[0].y);
    const bool sideways = near09(q[0].y, q[1].y) && near09(q[1].x, q[2].x) && near09(q[2].y, q[3].y) &&
                          near09(q[3].x, q[0].x);
    if (!upright && !sideways) return 0;
    if (annIsWindows9x()) {
        // GDI of Windows 9x takes 16-bit coordinates only.
        const RECT limit{-32000, -32000, 32000, 32000};
        IntersectRect(out, out, &limit);
    }
    return 1;
}

POINT* annEllipseToPoints(const AnnMatrix* m, const AnnRect3* r, uint32_t* count) {
    if (count) *count = 0;
    if (!r || !count) return nullptr;
    AnnPointD c{(r->p0.x + r->p2.x) / 2, (r->p0.y + r->p2.y) / 2};
    AnnPointD a{(r->p2.x - r->p1.x) / 2, (r->p2.y - r->p1.y) / 2};
    AnnPointD b{(r->p0.x - r->p1.x) / 2, (r->p0.y - r->p1.y) / 2};
    if (!annIsIdentityMatrix(m)) {
        c = AnnPointD{m->m11 * c.x + m->m12 * c.y + m->dx, m->m21 * c.x + m->m22 * c.y + m->dy};
        a = AnnPointD{m->m11 * a.x + m->m12 * a.y, m->m21 * a.x + m->m22 * a.y};
        b = AnnPointD{m->m11 * b.x + m->m12 * b.y, m->m21 * b.x + m->m22 * b.y};
    }
    // About one point per pixel of the chord between the half axes' ends.
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(chord) || !std::isfinite(c.x) || !std::isfinite(c.y)) return nullptr;
    const double step = (ANN_QUARTER_TURN) / std::fmax(chord, 1.0);
    const double slots = std::trunc(2 * ANN_HALF_TURN / step) + 1;
    if (slots > double(UINT32_MAX / sizeof(POINT))) return nullptr;
    const uint32_t capacity = uint32_t(slots);
    POINT* pts = static_cast<POINT*>(KRN_ALLOC(capacity, sizeof(POINT)));
    if (!pts) return nullptr;
    uint32_t n = 0;
    // The parameter is bounded by the capacity as well: rounding of t must
    // never add a point beyond the array.
    for (uint32_t i = 0; i < capacity; ++i) {
        const double t = i * step;
        if (!(t < ANN_FULL_TURN)) break;
        const double ct = std::cos(t), st = std::sin(t);
        const POINT p{annRound(c.x + ct * a.x + st * b.x), annRound(c.y + ct * a.y + st * b.y)};
        if (n > 0 && pts[n - 1].x == p.x && pts[n - 1].y == p.y) continue;
        pts[n++] = p;
    }
    *count = n;
    return pts;
}

void annRotateToLine(const AnnPointD line[2], AnnPointD out[2], double a, double b) {
    out[0] = AnnPointD{0, a};
    out[1] = AnnPointD{0, b};
    const double dx = line[0].x - line[1].x, dy = line[0].y - line[1].y;
    const double len = std::hypot(dx, dy);
    if (len < 0.001 || (dx / len == 1.0 && dy / len == 0.0)) return;
    const double cs = dx / len, sn = dy / len;
    out[0] = AnnPointD{-sn * a, cs * a};
    out[1] = AnnPointD{-sn * b, cs * b};
}

int annIsRect3Mirrored(const AnnObject* obj) {
    if (!obj) return 0;
    switch (obj->type) {
    case ANN_TYPE_ELLIPSE:
    case ANN_TYPE_HILITE:
    case ANN_TYPE_RECTANGLE:
    case ANN_TYPE_REDACT:
    case ANN_TYPE_STAMP:
    case ANN_TYPE_TEXT: break;
    default: return 0;
    }
    const AnnRect3& r = obj->rect3;
    const double cross = (r.p2.y - r.p1.y) * (r.p0.x - r.p1.x) - (r.p2.x - r.p1.x) * (r.p0.y - r.p1.y);
    return cross < 0 ? 1 : 0;
}

int annDrawArc(HDC dc, const AnnMatrix* m, const AnnPointD points[3], double radius, int acute) {
    if (!(radius >= 1)) return 1;
    POINT p[3];
    annPointsToClient(m, points, p, 3);
    const AnnPointD d[3] = {{double(p[0].x), double(p[0].y)}, {double(p[1].x), double(p[1].y)},
                            {double(p[2].x), double(p[2].y)}};
    const int side = annProtractorArcSide(&d[0], &d[1], &d[2], acute);
    if (acute && side == 1) return 1;
    const int r = int(radius);
    const POINT& v = p[1];
    const POINT& start = p[side];
    const POINT& end = p[2 - side];
    return Arc(dc, v.x - r, v.y - r, v.x + r, v.y + r, start.x, start.y, end.x, end.y) ? 1 : 0;
}
