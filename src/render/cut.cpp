// Cutting window geometry to the reach of a DC's clip box.
#include "render/cut.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "zwkrn.h"

namespace {

struct PointD {
    double x, y;
};

PointD toWindow(const AnnMatrix* m, const AnnPointD& p) {
    if (annIsIdentityMatrix(m)) return PointD{p.x, p.y};
    return PointD{m->m11 * p.x + m->m12 * p.y + m->dx, m->m21 * p.x + m->m22 * p.y + m->dy};
}

// Coordinates within the reach always fit a LONG.
POINT rounded(const PointD& p) { return POINT{annRound(p.x), annRound(p.y)}; }

int selectedPenWidth(HDC dc) {
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    if (!pen) return 0;
    if (GetObjectType(pen) == OBJ_EXTPEN) {
        EXTLOGPEN head{};
        // A pen with style entries does not fit the head: its width is read all the same.
        if (GetObjectW(pen, sizeof head, &head) <= 0 && head.elpWidth == 0) return 0;
        return int(std::min<DWORD>(head.elpWidth, ANN_MAX_PEN_PIXELS));
    }
    LOGPEN lp{};
    if (GetObjectW(pen, sizeof lp, &lp) <= 0) return 0;
    return std::min(int(lp.lopnWidth.x), ANN_MAX_PEN_PIXELS);
}

// One side of the reach for Sutherland-Hodgman: inside and the crossing.
struct Side {
    int axis;      // 0: x, 1: y
    double limit;
    bool below;    // inside is coordinate >= limit
    bool inside(const PointD& p) const {
        const double v = axis ? p.y : p.x;
        return below ? v >= limit : v <= limit;
    }
    PointD cross(const PointD& a, const PointD& b) const {
        const double va = axis ? a.y : a.x, vb = axis ? b.y : b.x;
        const double t = (limit - va) / (vb - va);
        return axis ? PointD{a.x + t * (b.x - a.x), limit} : PointD{limit, a.y + t * (b.y - a.y)};
    }
};

// A growable tracked array of window points.
struct Points {
    POINT* p = nullptr;
    uint32_t n = 0, capacity = 0;
    bool ok = true;
    ~Points() {
        if (p) KRN_FREE(p);
    }
    void push(POINT q) {
        if (!ok) return;
        if (n == capacity) {
            const uint32_t more = capacity ? capacity * 2 : 16;
            auto* grown = static_cast<POINT*>(KRN_ALLOC(more, sizeof(POINT)));
            if (!grown) {
                ok = false;
                return;
            }
            if (p) {
                std::copy(p, p + n, grown);
                KRN_FREE(p);
            }
            p = grown;
            capacity = more;
        }
        p[n++] = q;
    }
    POINT* release() {
        POINT* r = p;
        p = nullptr;
        return r;
    }
};

bool allWithin(const AnnReach& reach, const AnnMatrix* m, const AnnPointD* points, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const PointD q = toWindow(m, points[i]);
        if (!reach.contains(q.x, q.y)) return false;  // NaN is never within
    }
    return true;
}

// A box the reach always holds, read with one call: the surface box holds
// the clip box and its reach pads it at least as much. False when the clip
// box is empty or cannot be read.
bool innerReach(HDC dc, AnnReach* out) {
    RECT clip;
    const int kind = GetClipBox(dc, &clip);
    if (kind == ERROR || kind == NULLREGION || IsRectEmpty(&clip)) return false;
    const double size = std::max(double(clip.right - clip.left), double(clip.bottom - clip.top));
    const double pad = 16 * size + 1024;
    *out = AnnReach{clip.left - pad, clip.top - pad, clip.right + pad, clip.bottom + pad};
    return true;
}

// True when the points are known to lie within the reach without the
// surface being read (the usual case: a shape near its paint rectangle).
bool surelyWithin(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count) {
    AnnReach inner;
    return innerReach(dc, &inner) && allWithin(inner, m, points, count);
}

bool plainCopy(const AnnMatrix* m, const AnnPointD* points, uint32_t count, AnnCutPoints* out) {
    out->points = annAllocClientPoints(m, points, count);
    out->count = out->points ? count : 0;
    return out->points != nullptr;
}

}  // namespace

AnnCutPoints::~AnnCutPoints() {
    if (points) KRN_FREE(points);
    if (runs) KRN_FREE(runs);
}

bool annSurfaceBox(HDC dc, RECT* out) {
    RECT clip;
    if (GetClipBox(dc, &clip) == ERROR) return false;
    *out = clip;
    int w, h;
    BITMAP bm{};
    HGDIOBJ bitmap = GetObjectType(dc) == OBJ_MEMDC ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
    if (bitmap && GetObjectW(bitmap, sizeof bm, &bm)) {
        w = bm.bmWidth;
        h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    } else {
        w = GetDeviceCaps(dc, HORZRES);
        h = GetDeviceCaps(dc, VERTRES);
    }
    POINT c[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    if (w <= 0 || h <= 0 || !DPtoLP(dc, c, 4)) return true;
    RECT surface{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const POINT& p : c) {
        surface.left = std::min(surface.left, p.x);
        surface.top = std::min(surface.top, p.y);
        surface.right = std::max(surface.right, p.x);
        surface.bottom = std::max(surface.bottom, p.y);
    }
    UnionRect(out, &surface, &clip);
    return true;
}

bool annReachOf(HDC dc, AnnReach* out) {
    RECT box;
    if (!annSurfaceBox(dc, &box)) return false;
    const double size = std::max(double(box.right - box.left), double(box.bottom - box.top));
    const double pad = 16 * size + 1024 + selectedPenWidth(dc);
    *out = AnnReach{box.left - pad, box.top - pad, box.right + pad, box.bottom + pad};
    return true;
}

bool annCutPolygon(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count, AnnCutPoints* out) {
    if (!points || count == 0) return false;
    if (surelyWithin(dc, m, points, count)) return plainCopy(m, points, count, out);
    AnnReach reach;
    if (!annReachOf(dc, &reach) || allWithin(reach, m, points, count)) return plainCopy(m, points, count, out);
    // Sutherland-Hodgman against the four sides, in doubles.
    const Side sides[4] = {{0, reach.left, true}, {0, reach.right, false}, {1, reach.top, true}, {1, reach.bottom, false}};
    // A side keeps the corners inside and adds two crossings for each run of
    // corners outside, which are at most as many as those inside: one and a
    // half times the corners at most, four times over.
    uint64_t capacity = count;
    for (int i = 0; i < 4; ++i) capacity += capacity / 2 + 1;
    if (capacity > UINT32_MAX / sizeof(PointD)) return false;
    PointD* a = static_cast<PointD*>(KRN_ALLOC(uint32_t(capacity), sizeof(PointD)));
    PointD* b = static_cast<PointD*>(KRN_ALLOC(uint32_t(capacity), sizeof(PointD)));
    if (!a || !b) {
        if (a) KRN_FREE(a);
        if (b) KRN_FREE(b);
        return false;
    }
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const PointD q = toWindow(m, points[i]);
        if (std::isfinite(q.x) && std::isfinite(q.y)) a[n++] = q;
    }
    for (const Side& s : sides) {
        uint32_t k = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const PointD& cur = a[i];
            const PointD& prev = a[(i + n - 1) % n];
            const bool in = s.inside(cur), prevIn = s.inside(prev);
            if (in != prevIn) b[k++] = s.cross(prev, cur);
            if (in) b[k++] = cur;
        }
        std::swap(a, b);
        n = k;
    }
    Points result;
    for (uint32_t i = 0; i < n; ++i) result.push(rounded(a[i]));
    KRN_FREE(a);
    KRN_FREE(b);
    if (!result.ok) return false;
    out->count = result.n;
    out->points = result.release();
    return true;
}

bool annCutPolyline(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count, AnnCutPoints* out) {
    if (!points || count == 0) return false;
    if (surelyWithin(dc, m, points, count)) return plainCopy(m, points, count, out);
    AnnReach reach;
    if (!annReachOf(dc, &reach) || allWithin(reach, m, points, count)) return plainCopy(m, points, count, out);
    Points result;
    Points runs;  // run lengths, kept in the x of each entry
    uint32_t runStart = 0;
    bool open = false;  // the last point pushed ends a run that goes on
    auto endRun = [&] {
        if (open && result.n - runStart >= 2) runs.push(POINT{LONG(result.n - runStart), 0});
        else result.n = runStart;  // a lone point draws nothing
        runStart = result.n;
        open = false;
    };
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const PointD a = toWindow(m, points[i]), b = toWindow(m, points[i + 1]);
        // Liang-Barsky: the part [t0, t1] of a -> b within the reach.
        double t0 = 0, t1 = 1;
        const double d[2] = {b.x - a.x, b.y - a.y}, s[2] = {a.x, a.y};
        const double lo[2] = {reach.left, reach.top}, hi[2] = {reach.right, reach.bottom};
        bool seen = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
        for (int k = 0; k < 2 && seen; ++k) {
            if (d[k] == 0) {
                if (s[k] < lo[k] || s[k] > hi[k]) seen = false;
                continue;
            }
            double u = (lo[k] - s[k]) / d[k], v = (hi[k] - s[k]) / d[k];
            if (u > v) std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
            if (t0 > t1) seen = false;
        }
        if (!seen) {
            endRun();
            continue;
        }
        const PointD from{a.x + t0 * d[0], a.y + t0 * d[1]}, to{a.x + t1 * d[0], a.y + t1 * d[1]};
        if (!open || t0 > 0) {
            endRun();
            result.push(t0 > 0 ? rounded(from) : rounded(a));
        }
        result.push(t1 < 1 ? rounded(to) : rounded(b));
        open = true;
        if (t1 < 1) endRun();
    }
    endRun();
    if (!result.ok || !runs.ok) return false;
    out->count = result.n;
    out->points = result.release();
    out->runCount = runs.n;
    if (runs.n == 0) return true;
    out->runs = static_cast<uint32_t*>(KRN_ALLOC(runs.n, sizeof(uint32_t)));
    if (!out->runs) return false;
    for (uint32_t i = 0; i < runs.n; ++i) out->runs[i] = uint32_t(runs.p[i].x);
    return true;
}

bool annCutClientRect(HDC dc, const AnnMatrix* m, const AnnRect3* r, RECT* rc) {
    AnnPointD q[4];
    annRectToQuad(m, r, q);
    if (surelyWithin(dc, nullptr, q, 4)) return true;
    AnnReach reach;
    if (!annReachOf(dc, &reach)) return true;
    bool within = true;
    for (const AnnPointD& p : q) within = within && reach.contains(p.x, p.y);
    if (within) return true;
    double l = q[0].x, t = q[0].y, rt = q[0].x, b = q[0].y;
    for (const AnnPointD& p : q) l = std::fmin(l, p.x), t = std::fmin(t, p.y), rt = std::fmax(rt, p.x), b = std::fmax(b, p.y);
    l = std::fmax(l, reach.left);
    t = std::fmax(t, reach.top);
    rt = std::fmin(rt, reach.right);
    b = std::fmin(b, reach.bottom);
    if (!(l < rt && t < b)) return false;
    *rc = RECT{LONG(std::floor(l)), LONG(std::floor(t)), LONG(std::floor(rt)) + 1, LONG(std::floor(b)) + 1};
    return true;
}
