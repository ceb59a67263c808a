// Geometry kernel: matrices, points, rectangles and their conversions.
//
// Its numbers are those of IEEE double arithmetic: trunc(0.7 x 10) is 7
// and v + 0.5 is rounded to a double before it is truncated. The i686 default
// of x87 arithmetic keeps 64-bit mantissas in registers (0.7 x 10 then
// truncates to 6), so this file computes with SSE2 whatever the build flags.
#pragma GCC target("sse2,fpmath=sse")

#include "core/geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/object.h"
#include "zwkrn.h"

namespace {

// Members run in the order m11, m12, m21, m22, dx, dy. The matrix builders below fill their
// initialisers in the same order, so reordering the struct would change what each of them means.
constexpr AnnMatrix kIdentity = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

// Truncation toward zero. Out of range and NaN give INT_MIN (what x86's
// cvttsd2si gives), so that no conversion is undefined.
int truncToInt(double v) {
    // The lower bound is one below INT_MIN because truncation goes toward zero: -2147483648.5
    // still becomes -2147483648, which fits. NaN fails both comparisons and so takes the fallback.
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int>(v);
    return INT_MIN;
}

int floorToInt(double v) { return truncToInt(std::floor(v)); }
int ceilToInt(double v) { return truncToInt(std::ceil(v)); }

// A bound far beyond any window, yet with room for the insets and widths
// added to a bounding rectangle: bounds of farther shapes stop there, so
// that what can be seen of them is still inside.
constexpr double kBoundsLimit = 1 << 30;
// NaN fails both tests and passes through unchanged; the later truncToInt turns it into INT_MIN.
double toBounds(double v) { return v < -kBoundsLimit ? -kBoundsLimit : v > kBoundsLimit ? kBoundsLimit : v; }

// Applies m (not null) to one point.
AnnPointD apply(const AnnMatrix& m, double x, double y) {
    // Points are column vectors: the first matrix row makes x and the second makes y.
    // annCombineMatrix relies on this convention for its order of multiplication.
    return AnnPointD{m.m11 * x + m.m12 * y + m.dx, m.m21 * x + m.m22 * y + m.dy};
}

// Both coordinates within the side tolerance.
bool nearPoint(const AnnPointD& a, const AnnPointD& b) {
    return std::fabs(a.x - b.x) <= ANN_SIDE_TOLERANCE && std::fabs(a.y - b.y) <= ANN_SIDE_TOLERANCE;
}

// angle(V) of the vector alignment: atan2(V.y, V.x), or ±quarter turn by the
// sign of V.y (V.y >= 0 positive) when V.x is exactly 0.
double vectorAngle(const AnnPointD& v) {
    // The exact test also catches the zero vector, which therefore counts as pointing a positive
    // quarter turn; atan2(0, 0) would give 0.
    if (v.x == 0.0) return v.y >= 0.0 ? ANN_QUARTER_TURN : -ANN_QUARTER_TURN;
    return std::atan2(v.y, v.x);
}

AnnPointD fourthCorner(const AnnRect3& r) {
    // Completes the parallelogram with p1 as the corner between p0 and p2. For p0 (0,0), p1 (0,10)
    // and p2 (20,10) this gives (20,0). It also holds for turned or sheared rectangles.
    return AnnPointD{r.p0.x + r.p2.x - r.p1.x, r.p0.y + r.p2.y - r.p1.y};
}

void setRect(RECT* r, int left, int top, int right, int bottom) {
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

bool rectsMeet(const RECT& a, const RECT& b) {
    // Right and bottom edges are exclusive, so rectangles that merely share an edge do not meet,
    // and an empty rectangle meets nothing.
    return a.left < a.right && a.top < a.bottom && b.left < b.right && b.top < b.bottom &&
           a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void offsetRect(RECT* r, int dx, int dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

// Common foot computation of annPerpendicularFoot and annSnapToLineMatrix.
AnnPointD footOf(const AnnPointD& a, const AnnPointD& b, const AnnPointD& p) {
    // The vertical test comes first, so two coinciding points count as a vertical line and p keeps
    // its y. Together the two early returns also keep both divisions below away from zero.
    if (std::fabs(a.x - b.x) <= ANN_SIDE_TOLERANCE) return AnnPointD{a.x, p.y};  // vertical
    if (std::fabs(a.y - b.y) <= ANN_SIDE_TOLERANCE) return AnnPointD{p.x, a.y};  // horizontal
    const double dx = b.x - a.x, dy = b.y - a.y;
    // This is a.y + t * dy with t = ((p - a) . d) / |d|^2, multiplied out. For a (0,0), b (2,2)
    // and p (2,0) it gives y = 8 / 8 = 1, and the next line then finds x = 1 from the slope.
    const double y = ((a.y * b.x - b.y * a.x + p.x * dy) * dx + p.y * dy * dy) / (dx * dx + dy * dy);
    const double x = (y - a.y) * dx / dy + a.x;
    return AnnPointD{x, y};
}

// The slanted cases of annTransformRectOrtho: R and S are turned about the
// midpoint of R.p1 and R.p2 so that p1-p2 is vertical, the rule is applied,
// and R is turned back.
template <class Rule>
void inVerticalFrame(AnnRect3* r, AnnRect3* s, Rule rule) {
    // The midpoint and angle must be taken before r is turned, since the calls below overwrite the
    // corners they come from.
    const AnnPointD mid{(r->p1.x + r->p2.x) / 2, (r->p1.y + r->p2.y) / 2};
    AnnMatrix turn;
    // With p1 - p2 = (3,4) the sine is 3/5 and the cosine 4/5, so the difference turns into (0,5):
    // p1 ends up straight along positive y from p2.
    annRotateMatrix(&turn, &mid, std::atan2(r->p1.x - r->p2.x, r->p1.y - r->p2.y));
    annTransformRect3(&turn, r);
    annTransformRect3(&turn, s);
    rule(r, s);
    // Only r is turned back; s stays in the turned frame and must not be used as a result
    // afterwards. The return value can be ignored because a rotation has determinant 1, up to
    // rounding.
    annInvertMatrix(&turn);
    annTransformRect3(&turn, r);
}

}  // namespace

// --- matrices --------------------------------------------------------------------

bool annIsIdentityMatrix(const AnnMatrix* m) {
    // Null counts as identity throughout this file, and callers use this test before they
    // dereference a matrix. The comparison is exact, so a matrix that is off by a rounding error
    // is still applied.
    return !m || (m->m11 == 1.0 && m->m12 == 0.0 && m->m21 == 0.0 && m->m22 == 1.0 && m->dx == 0.0 && m->dy == 0.0);
}

void annSetIdentityMatrix(AnnMatrix* out) {
    if (out) *out = kIdentity;
}

double annMatrixScale(const AnnMatrix* m) {
    if (annIsIdentityMatrix(m)) return 1.0;
    // The geometric mean of the two diagonal factors: 2 and 8 give 4. The absolute value lets a
    // mirrored axis, with a negative factor, yield the same scale as an unmirrored one.
    return std::sqrt(std::fabs(m->m11 * m->m22));
}

int annRound(double v) {
    // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3, and mirrored shapes round
    // symmetrically. NaN takes the second branch and ends as INT_MIN.
    return v >= 0.0 ? truncToInt(v + 0.5) : truncToInt(v - 0.5);
}

// The result applies first and then second, that is, the product second * first. A shift by 5
// followed by a doubling gives dx = 2 * 5 = 10; the other order would leave 5.
void annCombineMatrix(AnnMatrix* out, const AnnMatrix* first, const AnnMatrix* second) {
    if (!out) return;
    // An identity operand leaves the other one as it is, bit for bit.
    if (annIsIdentityMatrix(first)) {
        *out = second ? *second : kIdentity;
        return;
    }
    if (annIsIdentityMatrix(second)) {
        *out = *first;
        return;
    }
    // Both operands are copied before out is written, so out may be the same matrix as either of
    // them. annLabelLimitRect depends on this when it accumulates into one matrix.
    const AnnMatrix A = *first, B = *second;
    out->m11 = B.m11 * A.m11 + B.m12 * A.m21;
    out->m12 = B.m11 * A.m12 + B.m12 * A.m22;
    out->m21 = B.m21 * A.m11 + B.m22 * A.m21;
    out->m22 = B.m21 * A.m12 + B.m22 * A.m22;
    out->dx = B.m11 * A.dx + B.m12 * A.dy + B.dx;
    out->dy = B.m21 * A.dx + B.m22 * A.dy + B.dy;
}

// Returns 1 when m was replaced by its inverse, and 0 with m untouched when it is null or its
// determinant is exactly 0.
int annInvertMatrix(AnnMatrix* m) {
    if (!m) return 0;
    const AnnMatrix a = *m;
    const double det = a.m11 * a.m22 - a.m12 * a.m21;
    if (det == 0.0) return 0;
    m->m11 = a.m22 / det;
    m->m12 = -a.m12 / det;
    m->m21 = -a.m21 / det;
    m->m22 = a.m11 / det;
    // The shift is undone through the inverted linear part. For a scale of 2 with dx = 6 the
    // determinant is 4, m11 becomes 0.5 and dx becomes -12 / 4 = -3, so 2x + 6 turns into 0.5x -
    // 3.
    m->dx = (a.dy * a.m12 - a.dx * a.m22) / det;
    m->dy = (a.dx * a.m21 - a.dy * a.m11) / det;
    return 1;
}

void annFlipMatrix(AnnMatrix* out, const AnnPointD* p) {
    if (!out) return;
    *out = AnnMatrix{1.0, 0.0, 0.0, -1.0, 0.0, p ? 2 * p->y : 0.0};
}

// The counterpart of annFlipMatrix for x: mirrors about the vertical line through p, or about x =
// 0 when p is null.
void annReverseMatrix(AnnMatrix* out, const AnnPointD* p) {
    if (!out) return;
    *out = AnnMatrix{-1.0, 0.0, 0.0, 1.0, p ? 2 * p->x : 0.0, 0.0};
}

// The angle is in radians, and a positive quarter turn takes (1,0) to (0,1). The shift is p minus
// the turned p, which keeps p itself in place; a null p means the origin.
void annRotateMatrix(AnnMatrix* out, const AnnPointD* p, double angle) {
    if (!out) return;
    const double c = std::cos(angle), s = std::sin(angle);
    const double px = p ? p->x : 0.0, py = p ? p->y : 0.0;
    *out = AnnMatrix{c, -s, s, c, px - px * c + py * s, py - px * s - py * c};
}

// The shift keeps p in place while everything else moves away from it or toward it. With sx = 2
// and p.x = 10, dx is -10, so 10 stays at 10 and 15 goes to 20.
void annScaleMatrix(AnnMatrix* out, const AnnPointD* p, double sx, double sy) {
    if (!out) return;
    const double px = p ? p->x : 0.0, py = p ? p->y : 0.0;
    *out = AnnMatrix{sx, 0.0, 0.0, sy, px - sx * px, py - sy * py};
}

// --- lines and vectors -------------------------------------------------------------

double annLineAngle(const AnnPointD* a, const AnnPointD* b) {
    // Coinciding points give a positive quarter turn, the same convention as vectorAngle has for a
    // zero vector.
    if (b->x == a->x) return b->y >= a->y ? ANN_QUARTER_TURN : -ANN_QUARTER_TURN;
    return std::atan2(b->y - a->y, b->x - a->x);
}

// Chooses by which vector is near zero, testing a first. A near-zero a has no direction, so the
// matrix only shifts by b - a; a near-zero b collapses every point onto b. Otherwise it is a pure
// turn about the origin that matches directions but not lengths: a = (1,0) and b = (0,5) take a to
// (0,1).
void annAlignMatrix(AnnMatrix* out, const AnnPointD* a, const AnnPointD* b) {
    if (!out) return;
    const double t = ANN_SIDE_TOLERANCE;
    if (a->x >= -t && a->x <= t && a->y >= -t && a->y <= t) {
        *out = AnnMatrix{1.0, 0.0, 0.0, 1.0, b->x - a->x, b->y - a->y};
    } else if (b->x >= -t && b->x <= t && b->y >= -t && b->y <= t) {
        *out = AnnMatrix{0.0, 0.0, 0.0, 0.0, b->x, b->y};
    } else {
        annRotateMatrix(out, nullptr, vectorAngle(*b) - vectorAngle(*a));
    }
}

void annPerpendicularFoot(const AnnPointD* a, const AnnPointD* b, const AnnPointD* p, AnnPointD* out) {
    // The foot lies on the infinite line through a and b and may fall outside the segment. It is
    // computed before the store, so out may be one of the input points.
    if (out) *out = footOf(*a, *b, *p);
}

void annSnapToLineMatrix(AnnMatrix* out, const AnnPointD* a, const AnnPointD* b, const AnnPointD* p) {
    if (!out) return;
    // The shift carries b onto the foot of p, so b slides along its own line. For a (0,0), b
    // (10,0) and p (4,7) the foot is (4,0) and the shift is (-6,0).
    const AnnPointD foot = footOf(*a, *b, *p);
    *out = AnnMatrix{1.0, 0.0, 0.0, 1.0, foot.x - b->x, foot.y - b->y};
}

// The direction across line A-B is (1, -dx/dy) with dx = B.x - A.x and
// dy = B.y - A.y; (1, dx/dy) would only be across it at right angles for
// some slopes, and for a diagonal it would lie on the line itself.
void annPerpendicularPoint(const AnnPointD line[2], const AnnPointD* p, AnnPointD* out) {
    if (!out) return;
    const AnnPointD& a = line[0];
    const AnnPointD& b = line[1];
    // A level line would make the division below run into a zero or tiny dy, so it gets a plain
    // step in y. In both branches only the direction from p matters; the distance is not
    // normalised. A line along (2,1) steps by (1,-2), whose dot product with it is 0.
    if (std::fabs(a.y - b.y) <= ANN_SIDE_TOLERANCE) {
        *out = AnnPointD{p->x, p->y + 1};
    } else {
        *out = AnnPointD{p->x + 1, p->y - (a.x - b.x) / (a.y - b.y)};
    }
}

// --- point arrays ------------------------------------------------------------------

void annTransformPoints(const AnnMatrix* m, AnnPointD* points, uint32_t count) {
    if (!points || annIsIdentityMatrix(m)) return;
    for (uint32_t i = 0; i < count; ++i) points[i] = apply(*m, points[i].x, points[i].y);
}

void annPointsToDouble(const AnnMatrix* m, const POINT* points, AnnPointD* out, uint32_t count) {
    if (!points || !out) return;
    // Tested once for the whole array. It also guards apply, which must not be given a null
    // matrix.
    const bool plain = annIsIdentityMatrix(m);
    for (uint32_t i = 0; i < count; ++i) {
        const double x = points[i].x, y = points[i].y;
        out[i] = plain ? AnnPointD{x, y} : apply(*m, x, y);
    }
}

void annPointsToClient(const AnnMatrix* m, const AnnPointD* points, POINT* out, uint32_t count) {
    if (!points || !out) return;
    const bool plain = annIsIdentityMatrix(m);
    for (uint32_t i = 0; i < count; ++i) {
        const AnnPointD p = plain ? points[i] : apply(*m, points[i].x, points[i].y);
        out[i].x = annRound(p.x);
        out[i].y = annRound(p.y);
    }
}

// On entry count is the number of source points, on return the number written. Step is how many
// points are passed over between two that are taken. The first and last points are always kept, so
// out needs room for at most the incoming count.
void annPointsToClientStrided(const AnnMatrix* m, const AnnPointD* points, POINT* out, uint32_t* count, uint32_t step) {
    if (!count) return;
    uint32_t n = *count;
    *count = 0;
    if (!points || !out) return;
    uint32_t i = 0;
    while (n > 0) {
        annPointsToClient(m, points + i, out + *count, 1);
        ++*count;
        if (n == 1) break;  // that was the last point
        // Clamping the skip makes the final stride land on the last point. At least two points
        // remain here, so n - 2 cannot wrap. Six points with step 2 take indices 0, 3 and then 5,
        // because the second skip is cut to 1.
        const uint32_t skip = step < n - 2 ? step : n - 2;
        i += 1 + skip;
        n -= 1 + skip;
    }
}

// The caller owns the returned array and must free it, for instance through AnnClientPoints. Null
// means that there were no points or that the allocation failed.
POINT* annAllocClientPoints(const AnnMatrix* m, const AnnPointD* points, uint32_t count) {
    if (count == 0 || !points) return nullptr;
    auto* out = static_cast<POINT*>(KRN_ALLOC(count, sizeof(POINT)));
    if (!out) return nullptr;
    annPointsToClient(m, points, out, count);
    return out;
}

void annPointsClientRect(const AnnMatrix* m, const AnnPointD* points, uint32_t count, RECT* out) {
    if (!out) return;
    setRect(out, 0, 0, 0, 0);
    // Fewer than two points leave the rectangle all zero, whereas annPointsDocBounds accepts a
    // single point.
    if (!points || count < 2) return;
    const bool plain = annIsIdentityMatrix(m);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const AnnPointD p = plain ? points[i] : apply(*m, points[i].x, points[i].y);
        // The first point seeds all four extremes; without that, the initial zeros would pull the
        // box toward the origin.
        if (i == 0 || p.x < minX) minX = p.x;
        if (i == 0 || p.y < minY) minY = p.y;
        if (i == 0 || p.x > maxX) maxX = p.x;
        if (i == 0 || p.y > maxY) maxY = p.y;
    }
    // Low sides are floored and high sides raised, so the rectangle never cuts into the exact
    // bounds: 1.2 to 3.7 becomes 1 to 4. Clamping comes first because huge values would otherwise
    // all convert to INT_MIN, on the high sides too.
    setRect(out, floorToInt(toBounds(minX)), floorToInt(toBounds(minY)), ceilToInt(toBounds(maxX)),
            ceilToInt(toBounds(maxY)));
}

void annPointsDocBounds(const AnnMatrix* m, const AnnPointD* points, uint32_t count, AnnRectD* out) {
    if (!out) return;
    *out = AnnRectD{0.0, 0.0, 0.0, 0.0};
    if (!points || count == 0) return;
    const bool plain = annIsIdentityMatrix(m);
    for (uint32_t i = 0; i < count; ++i) {
        const AnnPointD p = plain ? points[i] : apply(*m, points[i].x, points[i].y);
        if (i == 0 || p.x < out->left) out->left = p.x;
        if (i == 0 || p.y < out->top) out->top = p.y;
        if (i == 0 || p.x > out->right) out->right = p.x;
        if (i == 0 || p.y > out->bottom) out->bottom = p.y;
    }
}

void annTransform2Points(const AnnMatrix* m, AnnPointD two[2], AnnPointD* points, uint32_t count) {
    // Both arrays end up holding the transformed pair. Two is the source and the old contents of
    // points are discarded; any count other than 2 leaves both alone.
    if (!two || !points || count != 2) return;
    points[0] = two[0];
    points[1] = two[1];
    annTransformPoints(m, points, 2);
    two[0] = points[0];
    two[1] = points[1];
}

// Points 0 and 1 are one line, 3 and 4 the ends of the line across it, and 2 the point that line
// is rebuilt through. A matrix that shears or scales unevenly can spoil the right angle, so the
// second line is set up again afterwards, keeping the distances of its ends from point 2.
void annCrossProductUpdate(const AnnMatrix* m, AnnPointD points[5]) {
    if (!points) return;
    annTransformPoints(m, points, 5);
    const AnnPointD& p0 = points[0];
    const AnnPointD& p1 = points[1];
    const AnnPointD& p2 = points[2];
    const double dot = (p0.x - p1.x) * (points[3].x - points[4].x) + (p0.y - p1.y) * (points[3].y - points[4].y);
    // A dot product below the tolerance means that the lines are still perpendicular and the plain
    // transform stands. The negated comparison makes NaN return here as well.
    if (!(std::fabs(dot) >= ANN_PERPENDICULAR_TOLERANCE)) return;
    // |p0 - p1| > 0 here, since the dot product is not 0.
    const double lx = p1.x - p0.x, ly = p1.y - p0.y;
    const double len = std::sqrt(lx * lx + ly * ly);
    const double nx = -ly / len, ny = lx / len;  // unit normal of line 1
    const double d3 = std::hypot(points[3].x - p2.x, points[3].y - p2.y);
    const double d4 = std::hypot(points[4].x - p2.x, points[4].y - p2.y);
    // p4 stays on its side of line 1 (the normal's side when it lies on the line).
    const double side = (points[4].x - p0.x) * nx + (points[4].y - p0.y) * ny;
    const double sgn = side < 0.0 ? -1.0 : 1.0;
    points[4] = AnnPointD{p2.x + sgn * d4 * nx, p2.y + sgn * d4 * ny};
    points[3] = AnnPointD{p2.x - sgn * d3 * nx, p2.y - sgn * d3 * ny};
}

void annPointerClientRect(const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2], RECT* out) {
    // A null argument leaves out as it was, unlike annPointsClientRect, which zeroes it.
    if (!out || !pointerPoints || !arrowSize) return;
    POINT pt[6];
    annCalcPointerArrow(m, pointerPoints, arrowSize, pt);
    RECT r{pt[0].x, pt[0].y, pt[0].x, pt[0].y};
    for (int i = 1; i < 6; ++i) {
        if (pt[i].x < r.left) r.left = pt[i].x;
        if (pt[i].y < r.top) r.top = pt[i].y;
        if (pt[i].x + 1 > r.right) r.right = pt[i].x + 1;
        if (pt[i].y + 1 > r.bottom) r.bottom = pt[i].y + 1;
    }
    *out = r;
}

double annSnapNearInteger(double v) {
    const double up = std::ceil(v), down = std::floor(v);
    // The upper neighbour is tried first, and the distance must be strictly below the tolerance.
    // Values near neither neighbour come back unchanged, fraction included.
    if (up - v < ANN_SNAP_TOLERANCE) return up;
    if (v - down < ANN_SNAP_TOLERANCE) return down;
    return v;
}

// --- three-corner rectangles ---------------------------------------------------------

void annTransformRect3(const AnnMatrix* m, AnnRect3* r) {
    if (!r || annIsIdentityMatrix(m)) return;
    r->p0 = apply(*m, r->p0.x, r->p0.y);
    r->p1 = apply(*m, r->p1.x, r->p1.y);
    r->p2 = apply(*m, r->p2.x, r->p2.y);
}

const AnnRect3* annTransformRect3Copy(const AnnMatrix* m, const AnnRect3* r, AnnRect3* buffer) {
    // Returns r itself when there is nothing to transform, or when there is no buffer to transform
    // into. The buffer is then not written, so callers must read through the returned pointer,
    // which may alias r.
    if (annIsIdentityMatrix(m) || !r || !buffer) return r;
    *buffer = *r;
    annTransformRect3(m, buffer);
    return buffer;
}

void annRectToQuad(const AnnMatrix* m, const AnnRect3* r, AnnPointD out[4]) {
    if (!r || !out) return;
    out[0] = r->p0;
    out[1] = r->p1;
    out[2] = r->p2;
    // Appending the fourth corner last makes the four points run round the outline. It can be
    // derived before the transform because an affine matrix keeps a parallelogram a parallelogram.
    out[3] = fourthCorner(*r);
    annTransformPoints(m, out, 4);
}

// Transforms a rectangle, with special handling when two of its corners coincide. A plain
// transform would keep such corners together and the rectangle could never open, so one corner is
// taken from the result of m and the others are rebuilt around it with axis-aligned or turned
// right angles.
void annTransformRectOrtho(const AnnMatrix* m, AnnRect3* r, const AnnMatrix* second, uint32_t keepAxis) {
    if (!r) return;
    if (annIsIdentityMatrix(m) && annIsIdentityMatrix(second)) return;
    const bool h = nearPoint(r->p0, r->p1);  // side p0-p1
    const bool w = nearPoint(r->p1, r->p2);  // side p1-p2
    const bool g = nearPoint(r->p0, r->p2);  // diagonal p0-p2
    // 1. No degenerate side.
    if (!h && !w && !g) {
        annTransformRect3(m, r);
        return;
    }
    // 2. A degenerate w is brought to p0-p1.
    if (w) {
        // The order matters: p2 must take the far corner from p0 before p0 is overwritten. The
        // flags h, w and g keep describing the original shape.
        r->p2 = r->p0;
        r->p0 = r->p1;
    }
    // 3. S: the corners through m; R through the second matrix, if any.
    AnnRect3 s = *r;
    annTransformRect3(m, &s);
    if (second) annTransformRect3(second, r);
    // 4. Only the diagonal degenerate: a folded rectangle.
    if (g && !h && !w) {
        const bool horizontal = std::fabs(r->p0.y - r->p1.y) <= ANN_SIDE_TOLERANCE;
        const bool vertical = std::fabs(r->p0.x - r->p1.x) <= ANN_SIDE_TOLERANCE;
        // A level or upright fold always keeps its axis; only a slanted one follows the caller's
        // keepAxis.
        if (horizontal || vertical) keepAxis = 1;
        r->p0 = s.p0;
        r->p1 = s.p1;
        if (!keepAxis) return;
        if (horizontal)
            r->p2.x = r->p0.x;
        else
            r->p2.y = s.p0.y;
        return;
    }
    // 5. The side p0-p1 is degenerate.
    const bool H = std::fabs(r->p0.y - r->p2.y) <= ANN_SIDE_TOLERANCE;
    const bool V = std::fabs(r->p0.x - r->p2.x) <= ANN_SIDE_TOLERANCE;
    // Tells which end is being moved. If p2 lands in the same place in both results, it is the
    // anchor and p0 follows m; otherwise p1 is the anchor and p2 supplies the new extents.
    const bool p2Fixed = nearPoint(s.p2, r->p2);
    // With p2 at (0,10) and S.p0 at (6,2), p0 becomes (6,2) and p1 becomes (0,2), which puts the
    // right angle at p1.
    auto fixedVertical = [](AnnRect3* R, AnnRect3* S) {
        R->p0 = S->p0;
        R->p1.y = S->p0.y;
    };
    // With p0 and p1 at (0,0) and S.p2 at (6,12), p0 becomes (6,0) and p2 becomes (0,12). The
    // moved point sets width and height while p1 stays.
    auto movedVertical = [](AnnRect3* R, AnnRect3* S) {
        R->p0.x = S->p2.x;
        R->p2.y = S->p2.y;
    };
    if (p2Fixed) {
        if (H) {
            r->p0 = s.p0;
            r->p1.x = s.p0.x;
        } else if (V) {
            fixedVertical(r, &s);
        } else {
            inVerticalFrame(r, &s, fixedVertical);
        }
    } else {
        // All three corners coincide, so there is no side to take a direction from. The box is
        // spanned from p0 to the moved point: from (0,0) with s.p1 at (4,3) it gets corners (0,0),
        // (4,0) and (4,3).
        if (H && V) {
            r->p1.x = s.p1.x;
            r->p2 = AnnPointD{s.p1.x, s.p1.y};
        } else if (V) {
            movedVertical(r, &s);
        } else if (H) {
            r->p2.x = s.p2.x;
            r->p0.y = s.p2.y;
        } else {
            inVerticalFrame(r, &s, movedVertical);
        }
    }
}

namespace {
// The translation c' - c of annMoveRect3ByCentre; false for an identity.
bool centreShift(const AnnMatrix* m, const AnnRect3& r, double* dx, double* dy) {
    // On false, dx and dy stay unset, so callers must return without using them.
    if (annIsIdentityMatrix(m)) return false;
    AnnPointD q[4];
    annRectToQuad(nullptr, &r, q);
    double l = q[0].x, t = q[0].y, rt = q[0].x, b = q[0].y;
    for (int i = 1; i < 4; ++i) {
        if (q[i].x < l) l = q[i].x;
        if (q[i].y < t) t = q[i].y;
        if (q[i].x > rt) rt = q[i].x;
        if (q[i].y > b) b = q[i].y;
    }
    const AnnPointD c{(l + rt) / 2, (t + b) / 2};
    const AnnPointD c2 = apply(*m, c.x, c.y);
    *dx = c2.x - c.x;
    *dy = c2.y - c.y;
    return true;
}

void shiftPoint(AnnPointD* p, double dx, double dy) {
    p->x += dx;
    p->y += dy;
}
}  // namespace

// Moves r without changing its size or angle, while savedRect3 receives the fully transformed
// rectangle. Doubling about the origin takes the centre of a 10 by 20 box from (5,10) to (10,20):
// r is shifted by (5,10) and the saved copy measures 20 by 40. An identity writes nothing, and the
// flag is set here but never cleared.
void annMoveRect3ByCentre(const AnnMatrix* m, AnnRect3* r, AnnRect3* savedRect3, uint32_t* savedRect3Set) {
    if (!r) return;
    double dx, dy;
    if (!centreShift(m, *r, &dx, &dy)) return;
    if (savedRect3) {
        *savedRect3 = *r;
        annTransformRect3(m, savedRect3);
        if (savedRect3Set) *savedRect3Set = 1;
    }
    shiftPoint(&r->p0, dx, dy);
    shiftPoint(&r->p1, dx, dy);
    shiftPoint(&r->p2, dx, dy);
}

void annMoveTextPointerByCentre(AnnPointD* points, uint32_t count, const AnnMatrix* m, AnnRect3* r,
                                AnnRect3* savedRect3, uint32_t* savedRect3Set) {
    if (!r) return;
    double dx, dy;
    // The shift must be found before the next call moves r; afterwards the centre would already be
    // displaced and the points would get a different shift from the rectangle.
    if (!centreShift(m, *r, &dx, &dy)) return;
    annMoveRect3ByCentre(m, r, savedRect3, savedRect3Set);
    if (!points) return;
    for (uint32_t i = 0; i < count; ++i) shiftPoint(&points[i], dx, dy);
}

void annMoveTextPointerByCentre(AnnObject* obj, const AnnMatrix* m, AnnRect3* r, AnnRect3* savedRect3,
                                uint32_t* savedRect3Set) {
    if (!obj) return;
    annMoveTextPointerByCentre(obj->points, obj->pointCount, m, r, savedRect3, savedRect3Set);
}

void annSetRectFromLine(AnnObject* obj) {
    if (obj) annSetRectFromLine(obj->points, obj->pointCount, &obj->rect3);
}

void annSetRectFromLine(const AnnPointD* points, uint32_t count, AnnRect3* rect3) {
    // Only the first two points count. They are taken as a diagonal in either direction: (8,1) and
    // (2,5) give p0 (2,1), p1 (2,5) and p2 (8,5), so p0-p1 is always the vertical side.
    if (!points || !rect3 || count < 2) return;
    const double minX = std::fmin(points[0].x, points[1].x), maxX = std::fmax(points[0].x, points[1].x);
    const double minY = std::fmin(points[0].y, points[1].y), maxY = std::fmax(points[0].y, points[1].y);
    rect3->p0 = AnnPointD{minX, minY};
    rect3->p1 = AnnPointD{minX, maxY};
    rect3->p2 = AnnPointD{maxX, maxY};
}

// --- window rectangles and labels ----------------------------------------------------

void annKeepRectInside(RECT* r, const RECT* b) {
    if (!r || !b) return;
    int dx = 0, dy = 0;
    // Shifts first and clips afterwards, so a rectangle that fits keeps its size. Within 0 to 100,
    // a span of 90 to 130 moves to 60 to 100. One that is too wide, 50 to 170, is aligned to the
    // left edge as 0 to 120 and then cut to 0 to 100.
    if (r->left < b->left)
        dx = b->left - r->left;
    else if (r->right > b->right)
        dx = std::max(b->right - r->right + r->left, b->left) - r->left;
    const int height = std::abs(r->bottom - r->top);
    if (r->top < b->top)
        dy = b->top - r->top;
    else if (r->bottom > b->bottom)
        dy = std::max(b->bottom - height, b->top) - r->top;
    offsetRect(r, dx, dy);
    const RECT x{std::max(r->left, b->left), std::max(r->top, b->top), std::min(r->right, b->right),
                 std::min(r->bottom, b->bottom)};
    if (x.left < x.right && x.top < x.bottom)
        *r = x;
    else
        setRect(r, 0, 0, 0, 0);
}

void annLabelLimitRect(const AnnMatrix* m, const AnnLabelContainer* container, RECT* out) {
    if (!out) return;
    if (!container) {
        setRect(out, 0, 0, ANN_LABEL_LIMIT, ANN_LABEL_LIMIT);
        return;
    }
    // Only a null matrix uses the stored client bounds; an identity matrix still goes through the
    // computation below.
    if (!m) {
        *out = container->clientBounds;
        return;
    }
    AnnMatrix through;
    // The container's corners go through m, then fromClient, then toClient. The quad is taken
    // untransformed because annPointsClientRect applies the combined matrix.
    annCombineMatrix(&through, m, &container->fromClient);
    annCombineMatrix(&through, &through, &container->toClient);
    AnnPointD quad[4];
    annRectToQuad(nullptr, &container->rect3, quad);
    annPointsClientRect(&through, quad, 4, out);
}

void annFitLabelRect(RECT* label, const AnnMatrix* m, const AnnLabelContainer* container, const RECT* avoid) {
    if (!label) return;
    RECT limit;
    annLabelLimitRect(m, container, &limit);
    if (container) annKeepRectInside(label, &limit);
    if (!avoid || !rectsMeet(*label, *avoid)) return;
    // An overlap is resolved only when the label shares its left or top edge with the rectangle to
    // avoid; other overlaps are left as they are.
    if (label->left != avoid->left && label->top != avoid->top) return;
    // Tries directly above first and directly below if that would cross the upper limit. With both
    // spanning 100 to 120, the label goes to 80 to 100, or to 120 to 140 when the limit starts at
    // 90. Without a container the limit's top is 0 and still applies here.
    int dy = avoid->top - label->bottom;
    if (label->top + dy < limit.top) dy = avoid->bottom - label->top;
    offsetRect(label, 0, dy);
    if (container) annKeepRectInside(label, &limit);
}

bool annLabelContainerOf(const AnnObject* obj, AnnLabelContainer* out) {
    if (!obj || !obj->parent || !out) return false;
    const AnnObject* c = obj->parent;
    out->rect3 = c->rect3;
    // This matrix comes from the object itself, while the other three values come from its parent.
    // On false, out is not written.
    out->fromClient = obj->fromClient;
    out->toClient = c->toClient;
    out->clientBounds = c->clientBounds;
    return true;
}

void annPlaceLabelRect(const AnnMatrix* m, const POINT segment[2], SIZE label, const AnnObject* obj, RECT* out,
                       int gapBase, const RECT* avoid) {
    AnnLabelContainer c;
    const bool has = annLabelContainerOf(obj, &c);
    annPlaceLabelRectIn(m, segment, label, has ? &c : nullptr, out, gapBase, avoid);
}

void annPlaceLabelRectIn(const AnnMatrix* m, const POINT segment[2], SIZE label, const AnnLabelContainer* container,
                         RECT* out, int gapBase, const RECT* avoid) {
    if (!out || !segment) return;
    const int x0 = segment[0].x, y0 = segment[0].y, x1 = segment[1].x, y1 = segment[1].y;
    const int w = label.cx, h = label.cy;
    // 1. Direction class.
    const bool right = x1 >= x0;
    // In window coordinates a smaller y is higher. The strict test sends level segments to the
    // other branch, where they are centred.
    const bool up = y1 < y0;
    // 2. Start and gap.
    setRect(out, x1, y1, x1 + w, y1 + h);
    // The gap is 70 percent of gapBase but at least 3: a base of 10 gives 7, and a base of 4 gives
    // 2 and is raised to 3.
    const int d = std::max(truncToInt(0.7 * gapBase), 3);
    // 3. Offset.
    int ox, oy;
    // The label starts with its top-left corner on the segment's end and is pushed onward in the
    // segment's direction. Going left or up, its own width or height is added to the gap so that
    // the near edge clears the end. A level segment centres it vertically.
    if (up) {
        ox = right ? d : -(w + d);
        oy = -(h + d);
    } else {
        ox = right ? d : -(w + d);
        oy = y0 == y1 ? -h / 2 : d;
    }
    offsetRect(out, ox, oy);
    // 4 and 5. Limits and the RECT to avoid.
    annFitLabelRect(out, m, container, avoid);
}

void annCalcPointerArrow(const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2],
                         POINT out[6]) {
    // Works on a copy so that the caller's points stay as they are. The arrow size is applied
    // after the transform and is therefore in window units, not scaled by m.
    AnnPointD p[2] = {pointerPoints[0], pointerPoints[1]};
    annTransformPoints(m, p, 2);
    const double a = arrowSize[0], b = arrowSize[1];
    const double dx = p[0].x - p[1].x, dy = p[0].y - p[1].y;
    const double len = std::sqrt(dx * dx + dy * dy);
    double c = 1.0, s = 0.0;  // a pointer of zero length keeps the unturned frame
    if (len != 0.0) {
        c = dx / len;
        s = dy / len;
    }
    // The head template has its tip at the origin and its x axis along the
    // pointer; it is turned by the pointer's direction and moved to the tip.
    auto place = [&](double u, double v) { return AnnPointD{p[0].x + c * u - s * v, p[0].y + s * u + c * v}; };
    // Index 0 is the tip and index 1 the tail; a is the head's length and b its full width. The
    // notch appears twice so that one closed outline runs out to the tail and back. A tip at
    // (10,0), tail at (0,0), a = 4 and b = 2 give wings (6,1) and (6,-1) and notch (8,0).
    const AnnPointD wing1 = place(-a, b / 2), notch = place(-a / 2, 0.0), wing2 = place(-a, -b / 2);
    const AnnPointD six[6] = {p[0], wing1, notch, p[1], notch, wing2};
    for (int i = 0; i < 6; ++i) out[i] = POINT{annRound(six[i].x), annRound(six[i].y)};
}

int annProtractorArcSide(const AnnPointD* a, const AnnPointD* v, const AnnPointD* b, int acute) {
    double d = annLineAngle(v, a) - annLineAngle(v, b);
    // Each angle lies within half a turn of zero, so a single correction brings the difference
    // into the range from 0 up to a full turn.
    if (d < 0) d += ANN_FULL_TURN;
    else if (d >= ANN_FULL_TURN) d -= ANN_FULL_TURN;
    // Rays that nearly coincide, from either side of the wrap, have no meaningful arc side and
    // give 1.
    if (d >= 6.28218530717958 || d <= 0.001) return 1;
    // With v at the origin, a at (0,1) and b at (1,0), d is a quarter turn: acute gives 0,
    // otherwise 2. Swapping a and b makes d three quarters of a turn and exchanges the two
    // results.
    if (acute) return d <= ANN_HALF_TURN ? 0 : 2;
    return d <= ANN_HALF_TURN ? 2 : 0;
}
