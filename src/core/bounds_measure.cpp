// Window bounds of the measurement objects (ruler, cross-product, protractor,
// poly-ruler) with their labels, and of curves.
#include <cmath>
#include <cstring>

#include "core/bounds.h"
#include "core/geometry.h"
#include "core/measurement.h"
#include "core/ruler_geometry.h"
#include "core/companions.h"
#include "zwkrn.h"

namespace {

// This scales by the matrix passed in, whereas annInflateByLineWidth uses the object's own
// toClient.
int scaledLineWidth(const AnnObject* obj, const AnnMatrix* m) {
    return annRound(annScaleLength(obj, m, obj->lineWidth));
}

// Left and top the smallest coordinates; right and bottom the largest of the
// first point's coordinate and the other points' coordinates plus 1.
void boundsPlusOne(const POINT* p, int n, RECT* out) {
    *out = RECT{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < n; ++i) {
        out->left = std::min(out->left, p[i].x);
        out->top = std::min(out->top, p[i].y);
        out->right = std::max(out->right, p[i].x + 1);
        out->bottom = std::max(out->bottom, p[i].y + 1);
    }
}

// Window y grows downwards, so 1 is upper right, 2 upper left, 3 lower left and 4 lower right.
// Ties go right and down, which puts a point equal to the centre in quadrant 4. The label table
// and the arc walk both rely on this numbering.
int quadrant(const AnnPointD& p, const AnnPointD& c) {
    if (p.x >= c.x) return p.y < c.y ? 1 : 4;
    return p.y < c.y ? 2 : 3;
}

// The point at distance r from the vertex along the arm towards `to`.
AnnPointD alongArm(const AnnPointD& v, const AnnPointD& to, double r) {
    const double dx = to.x - v.x, dy = to.y - v.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // An arm this short has no usable direction and could mean a division by zero, so the point
    // goes straight to the right. Otherwise an arm from (0, 0) to (30, 40) has length 50, and r =
    // 10 gives (6, 8).
    if (len < 0.1) return AnnPointD{v.x + r, v.y};
    return AnnPointD{v.x + dx * r / len, v.y + dy * r / len};
}

}  // namespace

void annCalcProtractorLabelRect(const AnnMatrix* m, const AnnPointD q[3], SIZE size, RECT* out, const AnnObject* obj,
                                int offset, int extra, const RECT* avoid) {
    const int q0 = quadrant(q[0], q[1]), q2 = quadrant(q[2], q[1]);
    const double a0 = annLineAngle(&q[1], &q[0]), a2 = annLineAngle(&q[1], &q[2]);
    // Rows are the quadrant of the first arm and columns that of the second; the entry is the
    // quadrant for the label. Two arms in quadrant 1 give 3, the opposite one. A 0 marks arms in
    // diagonally opposite quadrants, where the quadrants alone do not tell which side is free.
    static const int table[4][4] = {{3, 4, 0, 2}, {4, 4, 1, 0}, {0, 1, 1, 1}, {2, 0, 1, 2}};
    int l = table[q0 - 1][q2 - 1];
    // For diagonal arms the angle from one to the other decides: whether it exceeds half a turn
    // tells on which side of the nearly straight line the wider space lies.
    if (l == 0) {
        if (q0 == 1) l = (a2 - a0 > ANN_HALF_TURN) ? 4 : 2;
        else if (q0 == 2) l = (a2 - a0 <= ANN_HALF_TURN) ? 3 : 1;
        else if (q0 == 3) l = (a0 - a2 > ANN_HALF_TURN) ? 4 : 2;
        else l = (a0 - a2 <= ANN_HALF_TURN) ? 3 : 1;
    }
    const LONG x = LONG(q[1].x), y = LONG(q[1].y);
    const int w = size.cx, h = size.cy;
    // The gap is half the line width but at least 3 pixels, so a thin line does not touch the
    // text.
    const int mm = std::max(int(offset * 0.5), 3);
    // With the acute flag the arc lies between the arms, away from the label. Otherwise it runs
    // round the label's side, so the radius is added to move the text past it.
    const int e = obj->protractorAcute ? 0 : extra;
    int dx, dy;
    // Each case moves the label fully into its quadrant, subtracting its width or height where it
    // lies left of or above the vertex. In quadrant 4, with a gap of 3, no radius and the vertex
    // at (100, 100), a 40 x 12 label gives (103, 103, 143, 115).
    switch (l) {
    case 1: dx = mm; dy = -(h + mm + e); break;
    case 2: dx = -(w + mm + e); dy = -(h + mm); break;
    case 3: dx = -(w + mm + e); dy = mm; break;
    default: dx = mm + e; dy = mm; break;
    }
    *out = RECT{x + dx, y + dy, x + dx + w, y + dy + h};
    AnnLabelContainer c;
    // Without a container the label stays where it was just placed.
    if (annLabelContainerOf(obj, &c)) {
        // Only the local copy of the container loses its translation here; the container object is
        // not changed.
        if (obj->fixed) c.toClient.dx = c.toClient.dy = 0;
        annFitLabelRect(out, m, &c, avoid);
    }
}

void annGetRulerClientRect(const AnnMatrix* m, AnnObject* obj, RECT* out, RECT* labelRect, const wchar_t* labelText,
                           const AnnPointD* points, uint32_t count, uint32_t flags, const AnnMeasurement* length) {
    *out = RECT{0, 0, 0, 0};
    if (labelRect) *labelRect = RECT{0, 0, 0, 0};
    if (!points || count < 2) return;
    POINT seg[2];
    // A gauge length below 1 counts as no gauge. In both branches seg ends up as the measured line
    // in window pixels, which the label placement below needs; with a gauge its ends are taken
    // from g[2] and g[3].
    if (obj->gaugeLength >= 1.0 && (obj->showFlags & ANN_RULERSHOW_GAUGE)) {
        POINT g[6];
        annCalcRulerGauge(m, points[0], points[1], g, annRound(annScaleLength(obj, m, obj->gaugeLength)));
        boundsPlusOne(g, 6, out);
        seg[0] = g[2];
        seg[1] = g[3];
    } else {
        // The 1 added to right and bottom keeps a level or upright line from being empty, which
        // annUnionRect would ignore: (10, 10) to (10, 50) gives (10, 10, 11, 51).
        annPointsToClient(m, points, seg, 2);
        *out = RECT{std::min(seg[0].x, seg[1].x), std::min(seg[0].y, seg[1].y), std::max(seg[0].x, seg[1].x) + 1,
                    std::max(seg[0].y, seg[1].y) + 1};
    }
    bool reverse;
    // The label belongs to seg[1], so the order of the ends decides its place.
    // ANN_BOUNDS_KEEP_ORDER wins if both flags are given. With neither, the right end is used, or
    // the lower end of an upright line: a ruler drawn from x = 200 to x = 50 is swapped and
    // labelled at 200.
    if (flags & ANN_BOUNDS_KEEP_ORDER) reverse = false;
    else if (flags & ANN_BOUNDS_LABEL_AT_FIRST) reverse = true;
    else reverse = seg[0].x > seg[1].x || (seg[0].x == seg[1].x && seg[0].y > seg[1].y);
    if (reverse) std::swap(seg[0], seg[1]);
    if (!(flags & ANN_BOUNDS_NO_LABELS) && labelText && (obj->showFlags & ANN_RULERSHOW_LENGTH)) {
        SIZE extent;
        annGetObjectTextExtent(m, obj, labelText, &extent);
        RECT local;
        // The local rectangle stands in when the caller wants no label position, so the label
        // still enlarges the bounds.
        RECT* label = labelRect ? labelRect : &local;
        annPlaceLabelRect(m, seg, extent, obj, label, scaledLineWidth(obj, m), nullptr);
        annUnionRect(out, label);
    }
    if (obj->ticMarkLength >= 1.0 && (obj->showFlags & ANN_RULERSHOW_TICMARKS)) {
        RECT r;
        uint32_t tics = 0;
        if (obj->gaugeLength >= 1.0 && (obj->showFlags & ANN_RULERSHOW_GAUGE)) tics |= ANN_RULER_NO_FIRST_TIC;
        if (flags & ANN_BOUNDS_LABEL_AT_FIRST) tics |= ANN_RULER_TICS_FROM_END;
        // The tic marks use the document points in their given order, so the swap made for the
        // label does not change where they start.
        annTicMarksBounds(obj, m, points[0], points[1], length ? *length : obj->measure->length1, tics, &r);
        annUnionRect(out, &r);
    }
}

void annCrossProductClientRect(const AnnMatrix* m, AnnObject* obj, RECT* out, uint32_t flags, bool storeLabels) {
    *out = RECT{0, 0, 0, 0};
    if (!obj->points || obj->pointCount < 5) return;
    RECT r;
    // The first ruler runs through points 0 and 1 and the second through points 3 and 4; point 2
    // is not read here.
    if (!(flags & ANN_BOUNDS_SKIP_LINE1)) {
        annGetRulerClientRect(m, obj, &r, storeLabels ? &obj->measure->lengthTextRect : nullptr, obj->measure->lengthText, obj->points, 2,
                              flags);
        annUnionRect(out, &r);
    }
    if (!(flags & ANN_BOUNDS_SKIP_LINE2)) {
        // The second length is passed explicitly because the ruler would otherwise take its tic
        // marks from length1.
        annGetRulerClientRect(m, obj, &r, storeLabels ? &obj->measure->length2TextRect : nullptr, obj->measure->length2Text,
                              obj->points + 3, 2, flags, &obj->measure->length2);
        annUnionRect(out, &r);
    }
}

void annPolyRulerClientRect(const AnnMatrix* m, AnnObject* obj, RECT* out, uint32_t flags, bool storeLabel) {
    *out = RECT{0, 0, 0, 0};
    if (!obj->points || obj->pointCount < 2) return;
    RECT r;
    // The check above keeps this subtraction from wrapping round. Four points make three segments,
    // the last one starting at points[2].
    const uint32_t n = obj->pointCount - 1;
    for (uint32_t i = 0; i < n; ++i) {
        // Labels are suppressed for the single segments. The last segment is measured again after
        // the loop with the total label, which does no harm as a union does not change when the
        // same area is added twice.
        annGetRulerClientRect(m, obj, &r, nullptr, nullptr, obj->points + i, 2, flags | ANN_BOUNDS_NO_LABELS,
                              obj->measure->segmentLengths ? &obj->measure->segmentLengths[i] : nullptr);
        annUnionRect(out, &r);
    }
    // The total length is labelled at the end of the last segment.
    annGetRulerClientRect(m, obj, &r, storeLabel ? &obj->measure->lengthTextRect : nullptr, obj->measure->lengthText,
                          obj->points + n - 1, 2, flags | ANN_BOUNDS_KEEP_ORDER,
                          obj->measure->segmentLengths ? &obj->measure->segmentLengths[n - 1] : nullptr);
    annUnionRect(out, &r);
}

void annFormatProtractorAngle(const AnnMatrix* m, AnnObject* obj, double* angle, wchar_t** angleText) {
    // With fewer than three points both outputs keep their earlier values.
    if (!obj->points || obj->pointCount < 3) return;
    AnnPointD q[3] = {obj->points[0], obj->points[1], obj->points[2]};
    // The angle is taken between the transformed arms, so a matrix that stretches x and y
    // differently changes the value shown.
    annTransformPoints(m, q, 3);
    const double a1 = annLineAngle(&q[1], &q[0]), a2 = annLineAngle(&q[1], &q[2]);
    double d = std::fabs(a1 - a2);
    // The difference is folded to the smaller angle first, and only then turned into the larger
    // one if the acute flag is off. Arms at 350 and 20 degrees differ by 330, which folds to 30,
    // or becomes 330 again without the flag.
    if (d > ANN_HALF_TURN) d = ANN_FULL_TURN - d;
    if (!obj->protractorAcute) d = ANN_FULL_TURN - d;
    // Unit 0 shows degrees; for other units the value stays in the unit of annLineAngle.
    if (obj->protractorUnit == 0) d = d / ANN_HALF_TURN * 180;
    *angle = d;
    wchar_t text[ANN_LABEL_CHARS];
    annFormatFixed(d, obj->protractorPrecision, text, ANN_LABEL_CHARS);
    if (obj->protractorAbbrev) {
        const size_t n = wcslen(text);
        // The count includes the terminator, so an abbreviation that is too long is cut off
        // instead of running past the buffer.
        lstrcpynW(text + n, obj->protractorAbbrev, int(ANN_LABEL_CHARS - n));
    }
    // The old label is released first, so angleText must hold null or a string owned by the
    // object. If the copy fails it is set to null, so that the freed string is not used again.
    annFreeString(angleText);
    if (!annDupString(text, angleText)) *angleText = nullptr;
}

void annArcClientRect(const AnnPointD* a, const AnnPointD* c, const AnnPointD* b, uint32_t acute, double r,
                      RECT* out) {
    double left = std::fmin(a->x, b->x), right = std::fmax(a->x, b->x);
    double top = std::fmin(a->y, b->y), bottom = std::fmax(a->y, b->y);
    const int qa = quadrant(*a, *c), qb = quadrant(*b, *c);
    // This counts the quadrant borders crossed going counterclockwise, kept non-negative by adding
    // 4: from 1 to 3 it is 2, and from 4 to 1 it is (-3 + 4) % 4 = 1.
    const int steps = ((qb - qa) % 4 + 4) % 4;
    // With both ends in one quadrant, a short arc stays within the box of its ends, while the
    // large arc goes round through all four extremes and needs the box of the full circle.
    if (steps == 0) {
        if (!acute) {
            left = c->x - r;
            right = c->x + r;
            top = c->y - r;
            bottom = c->y + r;
        }
    } else {
        // Leaving quadrant q counterclockwise passes: 1 the top, 2 the left,
        // 3 the bottom, 4 the right.
        for (int i = 0, q = qa; i < steps; ++i, q = q % 4 + 1) {
            // An arc from quadrant 1 to quadrant 3 takes two steps and so sets the top and then
            // the left extreme; its other sides come from the end points.
            switch (q) {
            case 1: top = c->y - r; break;
            case 2: left = c->x - r; break;
            case 3: bottom = c->y + r; break;
            default: right = c->x + r; break;
            }
        }
        // For neighbouring quadrants the side facing the centre is drawn out to the centre line.
        // From 1 to 2 the arc passes over the top, and the bottom moves down to c->y.
        if (steps == 1) {
            switch (qa) {
            case 1: bottom = c->y; break;
            case 2: right = c->x; break;
            case 3: top = c->y; break;
            default: left = c->x; break;
            }
        }
    }
    *out = RECT{LONG(left), LONG(top), LONG(right + 0.9), LONG(bottom + 0.9)};
}

void annGetProtractorClientRect(const AnnMatrix* m, AnnObject* obj, RECT* out, RECT* labels[3], uint32_t flags) {
    *out = RECT{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (labels && labels[i]) *labels[i] = RECT{0, 0, 0, 0};
    if (!obj->points || obj->pointCount < 2) return;
    const uint32_t n = obj->pointCount < 3 ? obj->pointCount : 3;
    // With any show flag the arms are measured as rulers. With none, only the box of the points is
    // taken and the two length labels stay empty.
    if (obj->showFlags) {
        RECT r;
        // The first arm is passed tip first and the second vertex first. Together with the two
        // label flags, this puts both length labels at the outer ends, away from the angle label
        // at the vertex.
        annGetRulerClientRect(m, obj, &r, labels ? labels[0] : nullptr, obj->measure->lengthText, obj->points, 2,
                              flags | ANN_BOUNDS_LABEL_AT_FIRST);
        annUnionRect(out, &r);
        if (n >= 3) {
            annGetRulerClientRect(m, obj, &r, labels ? labels[1] : nullptr, obj->measure->length2Text, obj->points + 1, 2,
                                  flags | ANN_BOUNDS_KEEP_ORDER, &obj->measure->length2);
            annUnionRect(out, &r);
        }
    } else {
        annPointsClientRect(m, obj->points, n, out);
    }
    // A box without width or height would be dropped by the later unions, so it is widened to one
    // pixel.
    if (out->right == out->left) ++out->right;
    if (out->bottom == out->top) ++out->bottom;
    if (n < 3) return;
    AnnPointD q[3] = {obj->points[0], obj->points[1], obj->points[2]};
    annTransformPoints(m, q, 3);
    const double radius = annIsIdentityMatrix(m) ? obj->protractorRadius
                                                 : annScaleLength(obj, m, obj->protractorRadius);
    if (labels && labels[2] && obj->measure->angleText && !(flags & ANN_BOUNDS_NO_LABELS)) {
        SIZE extent;
        annGetObjectTextExtent(m, obj, obj->measure->angleText, &extent);
        // The angle label needs the radius to clear the arc, so the radius is worked out before
        // this step even when no arc is drawn.
        annCalcProtractorLabelRect(m, q, extent, labels[2], obj, scaledLineWidth(obj, m), annRound(radius), nullptr);
        annUnionRect(out, labels[2]);
    }
    if (radius > 1.0) {
        // The result is the index of the arm where the arc starts, 0 or 2, and 2 - side is the
        // other arm. The order matters because annArcClientRect walks counterclockwise from its
        // first point to its last.
        const int side = annProtractorArcSide(&q[0], &q[1], &q[2], obj->protractorAcute);
        const AnnPointD e1 = alongArm(q[1], q[side], radius), e2 = alongArm(q[1], q[2 - side], radius);
        RECT arc;
        annArcClientRect(&e1, &q[1], &e2, obj->protractorAcute, radius, &arc);
        annUnionRect(out, &arc);
    }
}

void annCurveClientRect(const AnnMatrix* m, const AnnObject* obj, RECT* out) {
    *out = RECT{0, 0, 0, 0};
    const uint32_t n = obj->points ? obj->pointCount : 0;
    if (n < 2) return;
    // Without the display interface, or when an allocation fails, the rectangle stays empty.
    const AnnDisplayApi* dis = annDisplay();
    if (!dis) return;
    POINT* pts = annAllocClientPoints(m, obj->points, n);
    if (!pts) return;
    // The chain of Bezier points the curve drawer strokes: every segment
    // lies inside the box of its four points.
    ZwCurveRequest request{};
    request.size = ZWDIS_CURVE_REQUEST_SIZE;
    request.kind = ZWDIS_CURVE_CARDINAL;
    request.count = int32_t(n);
    request.points = pts;
    request.tension = 0.5;
    request.closed = obj->type == ANN_TYPE_CURVE ? 0 : 1;
    uint32_t count = 0;
    POINT* chain = nullptr;
    // The first call passes no buffer and only asks for the number of points. Fewer than four
    // cannot form a single Bezier segment.
    if (dis->computeCurve(&request, &count, nullptr) == 1 && count >= 4 &&
        (chain = static_cast<POINT*>(KRN_ALLOC(count, sizeof(POINT))))) {
        uint32_t filled = count;
        // On the second call filled goes in as the capacity and comes back as the number written,
        // and a count above the allocation is refused before the points are read.
        if (dis->computeCurve(&request, &filled, chain) == 1 && filled <= count && filled >= 4) {
            RECT b{chain[0].x, chain[0].y, chain[0].x, chain[0].y};
            for (uint32_t i = 1; i < filled; ++i) {
                b.left = std::min(b.left, chain[i].x);
                b.top = std::min(b.top, chain[i].y);
                b.right = std::max(b.right, chain[i].x);
                b.bottom = std::max(b.bottom, chain[i].y);
            }
            *out = b;
        }
        KRN_FREE(chain);
    }
    KRN_FREE(pts);
}
