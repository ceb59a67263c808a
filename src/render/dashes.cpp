// The library's own dash generator and the dashed drawers built on it.
#include "render/dashes.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/gdi.h"
#include "core/library.h"
#include "zwkrn.h"

namespace {

// Open AnnGdiDashScopes (drawing happens on the host's thread only).
int gdiScopeDepth = 0;
int wmfRecordingDepth = 0;

// A halving deeper than this is taken as flat: integer coordinates never need
// more, and it bounds the recursion whatever the input.
constexpr int kMaxWalkDepth = 48;

// The pen selected in the DC as an extended description (entries included
// up to the buffer); false when it cannot be read.
struct PenInfo {
    EXTLOGPEN pen;
    DWORD more[16];  // room for the style entries beyond the first
};

bool readSelectedPen(HDC dc, PenInfo* info) {
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    if (!pen) return false;
    ZeroMemory(info, sizeof(*info));
    if (GetObjectType(pen) == OBJ_EXTPEN) {
        const int need = GetObjectW(pen, 0, nullptr);
        if (need <= 0) return false;
        if (need > int(sizeof(*info))) {
            // More entries than any pattern takes: read the head only to learn
            // the style and the count (drawn solid).
            EXTLOGPEN head{};
            if (GetObjectW(pen, sizeof(head), &head) <= 0) return false;
            info->pen = head;
            return true;
        }
        return GetObjectW(pen, sizeof(*info), info) > 0;
    }
    LOGPEN lp{};
    if (GetObjectW(pen, sizeof(lp), &lp) <= 0) return false;
    info->pen.elpPenStyle = lp.lopnStyle;
    info->pen.elpWidth = DWORD(lp.lopnWidth.x);
    info->pen.elpColor = lp.lopnColor;
    info->pen.elpNumEntries = 0;
    return true;
}

// What a drawer does with the selected pen.
enum class PenUse { Null, Stepper, Failed };

// Reads the pen and makes a stepper for it; Null for a PS_NULL pen (nothing
// to draw), Failed when the stepper cannot be made.
PenUse makeStepper(HDC dc, AnnDashPen* stepper) {
    PenInfo info;
    uint32_t entries[ANN_DASH_MAX_ENTRIES] = {};
    uint32_t count = 0;
    if (readSelectedPen(dc, &info)) {
        if ((info.pen.elpPenStyle & PS_STYLE_MASK) == PS_NULL) return PenUse::Null;
        count = annBuildDashPattern(entries, &info.pen, annDashKindFromPenStyle(info.pen.elpPenStyle));
    }
    return annDashInit(stepper, dc, entries, count) ? PenUse::Stepper : PenUse::Failed;
}

inline int stepOf(int v) { return v < 0 ? -1 : 1; }

void advanceEntry(AnnDashPen* pen) {
    pen->index = (pen->index + 1) % pen->count;
    pen->left = int32_t(pen->pattern[pen->index]);
}

double dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

void walk(const double b[8], double* target, double* param, double* walked, double tol, int depth) {
    if (*target <= 0) return;
    const double len = dist(b[0], b[1], b[2], b[3]) + dist(b[2], b[3], b[4], b[5]) + dist(b[4], b[5], b[6], b[7]);
    const double chord = dist(b[0], b[1], b[6], b[7]);
    if ((len - chord <= tol && *walked + len <= *target + tol) || depth >= kMaxWalkDepth) {
        *walked += len;
        *param += std::ldexp(1.0, -depth);
        if (std::fabs(*walked - *target) <= tol) *target = 0;
        return;
    }
    double l[8], r[8];
    annBezierSplit(b, l, r);
    walk(l, target, param, walked, tol, depth + 1);
    if (*target != 0) walk(r, target, param, walked, tol, depth + 1);
}

inline LONG roundHalfUp(double v) { return LONG(std::trunc(v + 0.5)); }

// PolyBezierTo of one piece, or its flattened lines while a Windows metafile
// is recorded.
void bezierTo(HDC dc, POINT from, const POINT three[3]) {
    if (wmfRecordingDepth == 0) {
        PolyBezierTo(dc, three, 3);
        return;
    }
    POINT pts[ANN_FLAT_PIECE_MAX];
    const uint32_t n = annFlattenBezier(from, three, pts);
    for (uint32_t i = 0; i < n; ++i) LineTo(dc, pts[i].x, pts[i].y);
}

}  // namespace

bool annOwnDashesActive() { return (annGetOptions() & ANN_OPT_OWN_DASHES) && gdiScopeDepth == 0; }

uint32_t annFlattenBezier(POINT from, const POINT three[3], POINT out[ANN_FLAT_PIECE_MAX]) {
    const POINT q[4] = {from, three[0], three[1], three[2]};
    double length = 0;
    for (int k = 0; k < 3; ++k) length += std::hypot(double(q[k + 1].x - q[k].x), double(q[k + 1].y - q[k].y));
    const uint32_t steps = uint32_t(std::clamp(std::ceil(length / 4), 1.0, double(ANN_FLAT_PIECE_MAX)));
    for (uint32_t j = 1; j <= steps; ++j) {
        const double t = double(j) / steps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out[j - 1] = POINT{roundHalfUp(a * q[0].x + b * q[1].x + c * q[2].x + d * q[3].x),
                           roundHalfUp(a * q[0].y + b * q[1].y + c * q[2].y + d * q[3].y)};
    }
    return steps;
}

bool annWmfRecording() { return wmfRecordingDepth > 0; }
AnnWmfRecordingScope::AnnWmfRecordingScope() { ++wmfRecordingDepth; }
AnnWmfRecordingScope::~AnnWmfRecordingScope() { --wmfRecordingDepth; }

AnnGdiDashScope::AnnGdiDashScope() { ++gdiScopeDepth; }
AnnGdiDashScope::~AnnGdiDashScope() { --gdiScopeDepth; }

// --- pattern ----------------------------------------------------------------------

int annDashKindFromPenStyle(DWORD style) {
    switch (style & PS_STYLE_MASK) {
    case PS_DASH: return ANN_DASH_DASH;
    case PS_DOT: return ANN_DASH_DOT;
    case PS_DASHDOT: return ANN_DASH_DASHDOT;
    case PS_DASHDOTDOT: return ANN_DASH_DASHDOTDOT;
    case PS_USERSTYLE: return ANN_DASH_USER;
    default: return ANN_DASH_SOLID;
    }
}

uint32_t annBuildDashPattern(uint32_t e[ANN_DASH_MAX_ENTRIES], const EXTLOGPEN* pen, int kind) {
    if (!pen) return 0;
    const uint32_t w = pen->elpWidth ? pen->elpWidth : 1;
    switch (kind) {
    case ANN_DASH_DASH:
        e[0] = e[1] = 2 * w;
        return 2;
    case ANN_DASH_DOT:
        e[0] = 1;
        e[1] = 2 * w;
        return 2;
    case ANN_DASH_DASHDOT:
        e[0] = e[1] = e[3] = 2 * w;
        e[2] = 1;
        return 4;
    case ANN_DASH_DASHDOTDOT:
        e[0] = e[1] = e[3] = e[5] = 2 * w;
        e[2] = e[4] = 1;
        return 6;
    case ANN_DASH_USER: {
        const uint32_t n = pen->elpNumEntries;
        if (n > ANN_DASH_MAX_ENTRIES) return 0;
        // A zero entry would never end: it counts as one pixel.
        for (uint32_t i = 0; i < n; ++i) e[i] = pen->elpStyleEntry[i] ? pen->elpStyleEntry[i] : 1;
        return n;
    }
    default: return 0;
    }
}

// --- stepper ----------------------------------------------------------------------

bool annDashInit(AnnDashPen* pen, HDC dc, const uint32_t* entries, uint32_t count) {
    *pen = AnnDashPen{dc, 0, 0, 0, nullptr, 0, 0};
    if (count == 0) return true;
    pen->pattern = static_cast<uint32_t*>(KRN_ALLOC(count, sizeof(uint32_t)));
    if (!pen->pattern) return false;
    for (uint32_t i = 0; i < count; ++i) pen->pattern[i] = entries[i] ? entries[i] : 1;
    pen->count = count;
    pen->left = int32_t(pen->pattern[0]);
    return true;
}

void annDashFree(AnnDashPen* pen) {
    if (pen->pattern) KRN_FREE(pen->pattern);
    pen->pattern = nullptr;
    pen->count = 0;
}

void annDashMoveTo(AnnDashPen* pen, POINT p) {
    pen->index = 0;
    pen->left = pen->count ? int32_t(pen->pattern[0]) : 0;
    pen->x = p.x;
    pen->y = p.y;
    MoveToEx(pen->dc, p.x, p.y, nullptr);
}

namespace {
// The pattern position after k more pixels, as k single steps would leave it:
// an entry that is used up gives way to the next at once.
void advancePattern(AnnDashPen* pen, uint64_t k) {
    if (k < uint64_t(pen->left)) {
        pen->left -= int32_t(k);
        return;
    }
    k -= uint64_t(pen->left);
    advanceEntry(pen);
    uint64_t period = 0;
    for (uint32_t i = 0; i < pen->count; ++i) period += pen->pattern[i];
    k %= period;  // whole periods come back to the same entry
    while (k >= uint64_t(pen->left)) {
        k -= uint64_t(pen->left);
        advanceEntry(pen);
    }
    pen->left -= int32_t(k);
}

// The steps of a segment whose pixels can touch the DC's clip box (widened by
// the pen): [*first, *last) of the n steps; all of them when the box cannot
// be read.
void visibleSteps(const AnnDashPen* pen, int64_t dx, int64_t dy, uint64_t n, uint64_t* first, uint64_t* last) {
    *first = 0;
    *last = n;
    RECT box;
    if (n == 0 || GetClipBox(pen->dc, &box) == ERROR) return;
    PenInfo info;
    const double margin = 4.0 + (readSelectedPen(pen->dc, &info) ? double(info.pen.elpWidth) : 0.0);
    // Pixel s (1..n) lies at start + s / n * (dx, dy), within a pixel of the line.
    double lo = 0, hi = double(n);
    auto clipAxis = [&](double start, double delta, double min, double max) {
        min -= margin;
        max += margin;
        if (delta == 0) {
            if (start < min || start > max) hi = -1;
            return;
        }
        double a = (min - start) / delta * double(n), b = (max - start) / delta * double(n);
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    clipAxis(pen->x, double(dx), box.left, box.right);
    clipAxis(pen->y, double(dy), box.top, box.bottom);
    if (hi < lo) {
        *first = *last = n;
        return;
    }
    *first = uint64_t(std::max(0.0, std::floor(lo) - 2));
    *last = uint64_t(std::min(double(n), std::ceil(hi) + 2));
}
}  // namespace

void annDashLineTo(AnnDashPen* pen, int x, int y) {
    if (pen->count == 0) {
        LineTo(pen->dc, x, y);
        pen->x = x;
        pen->y = y;
        return;
    }
    const int64_t dx = int64_t(x) - pen->x, dy = int64_t(y) - pen->y;
    const bool steep = (dx < 0 ? -dx : dx) < (dy < 0 ? -dy : dy);
    const int64_t major = steep ? dy : dx, minor = steep ? dx : dy;
    const uint64_t n = uint64_t(major < 0 ? -major : major), aminor = uint64_t(minor < 0 ? -minor : minor);
    const int majorStep = major < 0 ? -1 : 1, minorStep = minor < 0 ? -1 : 1;
    int32_t& mj = steep ? pen->y : pen->x;
    int32_t& mn = steep ? pen->x : pen->y;
    const int32_t mj0 = mj, mn0 = mn;
    // Only the steps near the clip box are walked pixel by pixel; the pattern
    // and the line position skip over the others in one go, so a far end
    // costs what the visible part costs.
    uint64_t first, last;
    visibleSteps(pen, dx, dy, n, &first, &last);
    // The line's place after k steps (as the stepping below leaves it).
    auto place = [&](uint64_t k, int64_t* err) {
        const uint64_t m = n ? k * aminor / n : 0;
        mj = int32_t(mj0 + int64_t(k) * majorStep);
        mn = int32_t(mn0 + int64_t(m) * minorStep);
        *err = int64_t(n) - int64_t(k * aminor - m * n);
    };
    int64_t err = int64_t(n);
    if (first > 0) {
        advancePattern(pen, first);
        place(first, &err);
        MoveToEx(pen->dc, pen->x, pen->y, nullptr);  // a dash under way goes on from here
    }
    for (uint64_t i = first; i < last; ++i) {
        err -= int64_t(aminor);
        if (err < 1) {
            mn += minorStep;
            err += int64_t(n);
        }
        mj += majorStep;
        if (--pen->left <= 0) {
            advanceEntry(pen);
            if (pen->index & 1) LineTo(pen->dc, pen->x, pen->y);  // a gap starts: the dash ends here
            else MoveToEx(pen->dc, pen->x, pen->y, nullptr);       // a dash starts
        }
    }
    if (last < n) {
        if (!(pen->index & 1)) LineTo(pen->dc, pen->x, pen->y);  // the visible part of a dash under way
        advancePattern(pen, n - last);
        place(n, &err);
        MoveToEx(pen->dc, pen->x, pen->y, nullptr);
    }
    if (!(pen->index & 1)) LineTo(pen->dc, pen->x, pen->y);
}

namespace {
// Steps the pattern along one cubic piece from its start (b[0], b[1]),
// drawing the dashes as Bezier pieces when `draw` is set; without it only the
// pattern and the pen's point move on, exactly as the drawing walk moves them.
void walkBezier(AnnDashPen* pen, double b[8], bool draw) {
    for (;;) {
        double target = double(uint32_t(pen->left));
        double k = 0;
        if (pen->left == 1 || pen->left == 2) {
            // Short remainders: correct for the rounding of the start point.
            const double rx = std::trunc(b[0] + 0.5), ry = std::trunc(b[1] + 0.5);
            k = dist(b[0], b[1], b[6], b[7]) - dist(rx, ry, b[6], b[7]);
            target += k;
        }
        double t = 0, walked = 0;
        annBezierWalk(b, &target, &t, &walked, 0.5);
        if (t > 1) t = 1;
        pen->left -= int32_t(std::trunc(walked - k + 0.5));
        if (pen->left < 0) pen->left = 0;  // overshot within the tolerance: the entry is used up

        const double u = 1 - t;
        const double p0x = b[0], p0y = b[1], p1x = b[2], p1y = b[3], p2x = b[4], p2y = b[5], p3x = b[6], p3y = b[7];
        const double ax = u * p0x + t * p1x, ay = u * p0y + t * p1y;
        const double bx = u * u * p0x + 2 * t * u * p1x + t * t * p2x, by = u * u * p0y + 2 * t * u * p1y + t * t * p2y;
        const double mx = u * u * u * p0x + 3 * u * u * t * p1x + 3 * u * t * t * p2x + t * t * t * p3x;
        const double my = u * u * u * p0y + 3 * u * u * t * p1y + 3 * u * t * t * p2y + t * t * t * p3y;
        const double cx = u * u * p1x + 2 * t * u * p2x + t * t * p3x, cy = u * u * p1y + 2 * t * u * p2y + t * t * p3y;
        const double dx = u * p2x + t * p3x, dy = u * p2y + t * p3y;

        const POINT part[3] = {{roundHalfUp(ax), roundHalfUp(ay)},
                               {roundHalfUp(bx), roundHalfUp(by)},
                               {roundHalfUp(mx), roundHalfUp(my)}};
        pen->x = part[2].x;
        pen->y = part[2].y;
        if (draw) {
            if (!(pen->index & 1)) bezierTo(pen->dc, POINT{roundHalfUp(p0x), roundHalfUp(p0y)}, part);
            else MoveToEx(pen->dc, part[2].x, part[2].y, nullptr);
        }

        if (pen->left != 0) return;
        advanceEntry(pen);
        const double rest[8] = {mx, my, cx, cy, dx, dy, p3x, p3y};
        for (int i = 0; i < 8; ++i) b[i] = rest[i];
        if (t >= 1) {
            // The segment ended exactly with the entry: the next entry starts
            // at the next segment.
            if (draw && !(pen->index & 1)) MoveToEx(pen->dc, pen->x, pen->y, nullptr);
            return;
        }
    }
}

double bezierLength(const double b[8]) {
    const double chord = dist(b[0], b[1], b[6], b[7]);
    const double polygon = dist(b[0], b[1], b[2], b[3]) + dist(b[2], b[3], b[4], b[5]) + dist(b[4], b[5], b[6], b[7]);
    return (chord + polygon) / 2;
}

// The length of a piece, measured over its eighths.
double arcLength(const double b[8], int depth = 0) {
    if (depth == 3) return bezierLength(b);
    double l[8], r[8];
    annBezierSplit(b, l, r);
    return arcLength(l, depth + 1) + arcLength(r, depth + 1);
}

// Pieces wider than this are halved before they are walked, whatever the
// clip box: a walk then never covers more than this much of a curve that
// reaches far beyond the view.
constexpr double kWalkSpan = 1024;

// The pattern position `distance` pixels after (index, left).
void placePattern(AnnDashPen* pen, uint32_t index, int32_t left, double distance) {
    pen->index = index;
    pen->left = left;
    const double k = std::trunc(distance + 0.5);
    if (k > 0) advancePattern(pen, uint64_t(std::min(k, 1e18)));
}

// Walks one piece as the halving tree of the piece alone: a piece no wider
// than kWalkSpan is walked whole; a wider one is halved, and each half starts
// where the pattern stands after the measured length of what precedes it
// from (index, left), the pattern's position at the start of the outermost
// piece at `distance` 0. So every walked piece starts with the same pattern
// whatever the clip box, and a piece wholly outside the widened clip box
// (the curve stays within its control points) is passed over without being
// walked; only the very last one is walked, unseen, so that the pattern
// leaves the piece as a full walk leaves it.
void clippedBezier(AnnDashPen* pen, double b[8], const RECT& box, double margin, int depth, uint32_t index,
                   int32_t left, double distance, bool last) {
    double l = b[0], r = b[0], t = b[1], bt = b[1];
    for (int i = 2; i < 8; i += 2) {
        l = std::min(l, b[i]);
        r = std::max(r, b[i]);
        t = std::min(t, b[i + 1]);
        bt = std::max(bt, b[i + 1]);
    }
    const bool unseen = r < box.left - margin || l > box.right + margin || bt < box.top - margin ||
                        t > box.bottom + margin;
    if (unseen && !last) return;
    if (depth >= kMaxWalkDepth || std::max(r - l, bt - t) <= kWalkSpan) {
        if (depth > 0) {
            placePattern(pen, index, left, distance);
            pen->x = roundHalfUp(b[0]);
            pen->y = roundHalfUp(b[1]);
            MoveToEx(pen->dc, pen->x, pen->y, nullptr);
        }
        walkBezier(pen, b, !unseen);
        if (unseen) MoveToEx(pen->dc, pen->x, pen->y, nullptr);
        return;
    }
    double lh[8], rh[8];
    annBezierSplit(b, lh, rh);
    const double half = arcLength(lh);  // measured before the walk uses lh up
    clippedBezier(pen, lh, box, margin, depth + 1, index, left, distance, false);
    clippedBezier(pen, rh, box, margin, depth + 1, index, left, distance + half, last);
}
}  // namespace

void annDashBezierTo(AnnDashPen* pen, const POINT three[3]) {
    if (pen->count == 0) {
        bezierTo(pen->dc, POINT{pen->x, pen->y}, three);
        pen->x = three[2].x;
        pen->y = three[2].y;
        return;
    }
    double b[8] = {double(pen->x), double(pen->y), double(three[0].x), double(three[0].y),
                   double(three[1].x), double(three[1].y), double(three[2].x), double(three[2].y)};
    RECT box;
    if (GetClipBox(pen->dc, &box) == ERROR) box = RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    PenInfo info;
    const double margin = 4.0 + (readSelectedPen(pen->dc, &info) ? double(info.pen.elpWidth) : 0.0);
    clippedBezier(pen, b, box, margin, 0, pen->index, pen->left, 0, true);
}

void annBezierSplit(const double b[8], double l[8], double r[8]) {
    double m01[2], m12[2], m23[2], a[2], c[2], mid[2];
    for (int i = 0; i < 2; ++i) {
        m01[i] = (b[i] + b[2 + i]) / 2;
        m12[i] = (b[2 + i] + b[4 + i]) / 2;
        m23[i] = (b[4 + i] + b[6 + i]) / 2;
        a[i] = (m01[i] + m12[i]) / 2;
        c[i] = (m12[i] + m23[i]) / 2;
        mid[i] = (a[i] + c[i]) / 2;
        l[i] = b[i];
        l[2 + i] = m01[i];
        l[4 + i] = a[i];
        l[6 + i] = mid[i];
        r[i] = mid[i];
        r[2 + i] = c[i];
        r[4 + i] = m23[i];
        r[6 + i] = b[6 + i];
    }
}

void annBezierWalk(const double bezier[8], double* target, double* param, double* walked, double tolerance) {
    walk(bezier, target, param, walked, tolerance, 0);
}

// --- drawers ----------------------------------------------------------------------

int annDashedLineTo(HDC dc, int x, int y) {
    if (!annOwnDashesActive()) return LineTo(dc, x, y) ? 1 : 0;
    POINT from{};
    GetCurrentPositionEx(dc, &from);
    AnnDashStepper stepper;
    AnnDashPen* pen = &stepper.pen;
    switch (makeStepper(dc, pen)) {
    case PenUse::Null: MoveToEx(dc, x, y, nullptr); return 1;
    case PenUse::Failed: return 0;
    case PenUse::Stepper: break;
    }
    annDashMoveTo(pen, from);
    annDashLineTo(pen, x, y);
    MoveToEx(dc, x, y, nullptr);
    return 1;
}

int annDashedPolyline(HDC dc, const POINT* points, uint32_t count) {
    if (!annOwnDashesActive()) return Polyline(dc, points, int(count)) ? 1 : 0;
    if (!points || count < 2) return 1;
    AnnDashStepper stepper;
    AnnDashPen* pen = &stepper.pen;
    switch (makeStepper(dc, pen)) {
    case PenUse::Null: return 1;
    case PenUse::Failed: return 0;
    case PenUse::Stepper: break;
    }
    annDashMoveTo(pen, points[0]);
    for (uint32_t i = 1; i < count; ++i) annDashLineTo(pen, points[i].x, points[i].y);
    return 1;
}

int annDashedPolyBezier(HDC dc, const POINT* points, uint32_t count) {
    if (!annOwnDashesActive() && wmfRecordingDepth == 0) return PolyBezier(dc, points, DWORD(count)) ? 1 : 0;
    if (!points || count < 2) return 1;
    if (!annOwnDashesActive()) {
        // Flat: the pieces as lines, the current position kept as PolyBezier keeps it.
        POINT was;
        MoveToEx(dc, points[0].x, points[0].y, &was);
        for (uint32_t g = 0; g < (count - 1) / 3; ++g) bezierTo(dc, points[3 * g], points + 1 + 3 * g);
        MoveToEx(dc, was.x, was.y, nullptr);
        return 1;
    }
    AnnDashStepper stepper;
    AnnDashPen* pen = &stepper.pen;
    switch (makeStepper(dc, pen)) {
    case PenUse::Null: return 1;
    case PenUse::Failed: return 0;
    case PenUse::Stepper: break;
    }
    annDashMoveTo(pen, points[0]);
    // Only whole groups of three: a chain of another length never reads past its end.
    const uint32_t groups = (count - 1) / 3;
    for (uint32_t g = 0; g < groups; ++g) annDashBezierTo(pen, points + 1 + 3 * g);
    return 1;
}

int annDashedRectangle(HDC dc, int left, int top, int right, int bottom, int outline) {
    if (!annOwnDashesActive()) {
        if (outline == 1) return Rectangle(dc, left, top, right, bottom);
        AnnSelectGuard nullPen(dc, GetStockObject(NULL_PEN));
        return Rectangle(dc, left, top, right, bottom);
    }
    BOOL r;
    {
        AnnSelectGuard nullPen(dc, GetStockObject(NULL_PEN));
        r = Rectangle(dc, left, top, right, bottom);
    }
    if (outline != 1) return r ? 1 : 0;
    const POINT border[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
    return annDashedPolyline(dc, border, 5);
}

int annDashedPolygon(HDC dc, const POINT* points, uint32_t count) {
    if (!annOwnDashesActive()) return Polygon(dc, points, int(count)) ? 1 : 0;
    if (!points || count == 0) return 0;
    {
        AnnSelectGuard nullPen(dc, GetStockObject(NULL_PEN));
        Polygon(dc, points, int(count));
    }
    const int r = annDashedPolyline(dc, points, count);
    if (!r || count < 2) return r;
    // The closing side starts a pattern run of its own.
    MoveToEx(dc, points[count - 1].x, points[count - 1].y, nullptr);
    return annDashedLineTo(dc, points[0].x, points[0].y);
}
