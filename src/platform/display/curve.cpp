// The spline routine: a cardinal spline through a list of points, as the
// chain of cubic Bezier segments that GDI's PolyBezier draws. The tangent at
// point i is the tension times (P(i+1) - P(i-1)); the ends of an open curve
// take their own point for the missing neighbour, a closed curve wraps around.
#include <cmath>

#include "zwdis.h"

namespace {
constexpr int64_t kMaxPoints = 0x0FFFFFFF;

LONG roundCoord(double v) {
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return LONG(-2147483647 - 1);
    return LONG(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The chain length of a request, or -1 when the request is not one we take.
int64_t chainLength(const ZwCurveRequest* r) {
    if (!r || r->size != ZWDIS_CURVE_REQUEST_SIZE || r->kind != ZWDIS_CURVE_CARDINAL || r->count < 1 || !r->points ||
        (r->closed != 0 && r->closed != 1) || !std::isfinite(r->tension))
        return -1;
    const int64_t n = r->count;
    const int64_t len = r->closed ? 3 * n + 1 : 3 * (n - 1) + 1;
    return len > kMaxPoints ? -1 : len;
}
}  // namespace

extern "C" int ZWDIS_API Z_DisComputeCurve(const ZwCurveRequest* request, uint32_t* count, POINT* buffer) {
    const int64_t len = chainLength(request);
    if (len < 0 || !count) return ZWDIS_ERR_PARAM;
    if (!buffer) {
        *count = uint32_t(len);
        return ZWDIS_OK;
    }
    if (*count < len) return ZWDIS_ERR_PARAM;  // never past the caller's buffer

    const int n = request->count;
    const POINT* p = request->points;
    const bool closed = request->closed == 1;
    const double k = request->tension / 3.0;
    // Point i with the ends' rule (open: clamped; closed: modulo n).
    auto at = [&](int i) -> const POINT& {
        if (closed) return p[((i % n) + n) % n];
        return p[i < 0 ? 0 : i >= n ? n - 1 : i];
    };
    const int segments = closed ? n : n - 1;
    buffer[0] = p[0];
    for (int i = 0; i < segments; ++i) {
        const POINT& a = at(i);
        const POINT& b = at(i + 1);
        const POINT& before = at(i - 1);
        const POINT& after = at(i + 2);
        POINT* out = buffer + 3 * i;
        out[1] = POINT{roundCoord(a.x + k * (double(b.x) - before.x)), roundCoord(a.y + k * (double(b.y) - before.y))};
        out[2] = POINT{roundCoord(b.x - k * (double(after.x) - a.x)), roundCoord(b.y - k * (double(after.y) - a.y))};
        out[3] = b;
    }
    *count = uint32_t(len);
    return ZWDIS_OK;
}
