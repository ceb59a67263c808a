#include "core/ruler_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/bounds.h"
#include "core/geometry.h"

namespace {

// Scale families of the tic marks.
enum { kDecimal = 1, kYards = 2, kFeet = 3, kInches = 4, kQuarters = 6, kEighths = 7 };

// At most this many marks are made on one segment; a scale that would give
// more (a resolution far beyond what the image shows) gives none.
constexpr double kMaxMarks = 100000;

// The divisor of the mark's length by its index in the final family.
int lengthDivisor(int family, uint32_t i) {
    switch (family) {
    case kFeet: return i % 3 == 0 ? 1 : 2;
    case kInches: return i % 12 == 0 ? 1 : 2;
    case kQuarters: {
        static const int c[4] = {1, 4, 2, 4};
        return c[i % 4];
    }
    case kEighths: {
        static const int c[8] = {1, 8, 4, 8, 2, 8, 4, 8};
        return c[i % 8];
    }
    default: return i % 10 == 0 ? 1 : (i % 5 == 0 ? 2 : 4);
    }
}

}  // namespace

void annCalcRulerGauge(const AnnMatrix* m, const AnnPointD& a, const AnnPointD& b, POINT out[6], int gauge) {
    AnnPointD p = a, q = b;
    annTransformPoints(m, &p, 1);
    annTransformPoints(m, &q, 1);
    // Offsets (0, -g/2) and (0, g/2) turned onto the line's direction.
    double ox = 0, oy = gauge / 2.0;
    const double dx = p.x - q.x, dy = p.y - q.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len >= 0.001) {
        const double c = dx / len, s = dy / len;
        const double x = 0, y = gauge / 2.0;
        ox = c * x - s * y;
        oy = s * x + c * y;
    }
    const AnnPointD pts[6] = {{p.x - ox, p.y - oy}, {p.x + ox, p.y + oy}, p, q, {q.x - ox, q.y - oy},
                              {q.x + ox, q.y + oy}};
    annPointsToClient(nullptr, pts, out, 6);
}

int annForEachTicMark(const AnnObject* obj, const AnnMatrix* m, const AnnPointD& a, const AnnPointD& b,
                      const AnnMeasurement& length, uint32_t flags, AnnTicVisitor visit, void* context,
                      const RECT* within) {
    const double D = std::hypot(b.x - a.x, b.y - a.y);
    if (!(D > 0) || !std::isfinite(D)) return 0;
    double k = length.value != 0 ? D / length.value : 0;
    k = annScaleLength(obj, m, k);
    if (!(k > 0) || !std::isfinite(k)) return 0;

    int family = kDecimal;
    switch (length.valueUnit) {
    case ANN_UNIT_INCH: family = kInches; break;
    case ANN_UNIT_FEET: family = kFeet; break;
    case ANN_UNIT_YARD: family = kYards; break;
    default: break;
    }
    // Finer while the marks stand too far apart: a tenth, or down the
    // English scale to eighths of an inch, where refining stops.
    double M = 1;
    while (std::floor(k) > 12) {
        double d;
        switch (family) {
        case kYards: d = 3; family = kFeet; break;
        case kFeet: d = 12; family = kInches; break;
        case kInches: d = 4; family = kQuarters; break;
        case kQuarters: d = 2; family = kEighths; break;
        case kEighths: d = 0; break;
        default: d = 10; break;
        }
        if (d == 0) break;
        M *= d;
        k /= d;
    }
    // Coarser while they stand too close: ten times, or up the English
    // scale to yards, where coarsening stops.
    double G = 1;
    while (std::floor(k) < 8) {
        double f;
        switch (family) {
        case kEighths: f = 2; family = kQuarters; break;
        case kQuarters: f = 4; family = kInches; break;
        case kInches: f = 12; family = kFeet; break;
        case kFeet: f = 3; family = kYards; break;
        case kYards: f = 0; break;
        default: f = 10; break;
        }
        if (f == 0) break;
        G *= f;
        k *= f;
    }
    const double N = M * length.value / G;
    if (!(N > 0) || !std::isfinite(N) || N > kMaxMarks) return 0;
    int64_t last = int64_t(N);
    if (double(last) == N) --last;
    const int64_t first = (flags & ANN_RULER_NO_FIRST_TIC) ? 1 : 0;

    AnnPointD s = a, e = b;
    if (flags & ANN_RULER_TICS_FROM_END) std::swap(s, e);
    annTransformPoints(m, &s, 1);
    annTransformPoints(m, &e, 1);
    const double tl = annScaleLength(obj, m, obj->ticMarkLength);
    const double ex = e.x - s.x, ey = e.y - s.y;
    const double el = std::hypot(ex, ey);
    // The unit normal of the line in the window.
    const double nx = el > 0 ? -ey / el : 0, ny = el > 0 ? ex / el : 1;
    int64_t from = first, to = last;
    if (within) {
        // The part [t0, t1] of the line within the box widened by the
        // longest mark; the marks outside it cannot be seen.
        const double pad = std::fabs(tl) + 2;
        double t0 = 0, t1 = 1;
        const double d[2] = {ex, ey}, p0[2] = {s.x, s.y};
        const double lo[2] = {within->left - pad, within->top - pad}, hi[2] = {within->right + pad, within->bottom + pad};
        for (int k = 0; k < 2; ++k) {
            if (d[k] == 0) {
                if (p0[k] < lo[k] || p0[k] > hi[k]) return 1;
                continue;
            }
            double u = (lo[k] - p0[k]) / d[k], v = (hi[k] - p0[k]) / d[k];
            if (u > v) std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
        }
        if (!(t0 <= t1)) return 1;
        from = std::max(first, int64_t(std::floor(t0 * N)) - 1);
        to = std::min(last, int64_t(std::ceil(t1 * N)) + 1);
    }
    for (int64_t i = from; i <= to; ++i) {
        const double t = double(i) / N;
        const double px = s.x + t * ex, py = s.y + t * ey;
        const double half = tl / lengthDivisor(family, uint32_t(i)) / 2;
        const POINT from{annRound(px - nx * half), annRound(py - ny * half)};
        const POINT to{annRound(px + nx * half), annRound(py + ny * half)};
        if (!visit(context, uint32_t(i), from, to)) break;
    }
    return 1;
}

int annTicMarksBounds(const AnnObject* obj, const AnnMatrix* m, const AnnPointD& a, const AnnPointD& b,
                      const AnnMeasurement& length, uint32_t flags, RECT* out) {
    *out = RECT{0, 0, 0, 0};
    struct Ctx {
        RECT* r;
        bool any;
    } ctx{out, false};
    return annForEachTicMark(
        obj, m, a, b, length, flags,
        [](void* c, uint32_t, POINT p, POINT q) {
            auto* x = static_cast<Ctx*>(c);
            const RECT t{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x) + 1, std::max(p.y, q.y) + 1};
            if (!x->any) *x->r = t;
            else annUnionRect(x->r, &t);
            x->any = true;
            return true;
        },
        &ctx);
}
