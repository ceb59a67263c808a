/*
 * Draws rulers, cross-products, protractors and poly-rulers with their gauge bars, tic marks and
 * labels. The work centres on annDrawRuler, which draws one segment, chooses the label's anchor
 * and hands over to drawLabel and annDrawTicMarks; the other objects call it for their segments.
 * Points are in document units and are placed through the drawing matrix m, whereas lengths are
 * measured through the object's own toClient. Measured lengths, label texts and label rectangles
 * are kept in obj->measure, so drawing also updates the object and a later call can depend on an
 * earlier one.
 */
#include "render/measure_draw.h"

#include <cmath>
#include <cwchar>

#include "core/bounds.h"
#include "core/fields.h"
#include "core/geometry.h"
#include "core/measurement.h"
#include "core/ruler_geometry.h"
#include "render/draw.h"
#include "render/drawing_state.h"
#include "render/hittest.h"
#include "zwkrn.h"

namespace {

// Both are needed, a gauge length of at least 1 and the show flag. Otherwise annDrawRuler draws
// the plain line.
bool gaugeShown(const AnnObject* obj) { return obj->gaugeLength >= 1.0 && (obj->showFlags & ANN_RULERSHOW_GAUGE); }

bool twoPointLine(HDC dc, POINT a, POINT b) {
    const POINT p[2] = {a, b};
    return Polyline(dc, p, 2) != FALSE;
}

// Draws the label text at the top-left of the box placed for it beyond the
// anchor's second point.
void drawLabel(HDC dc, const AnnMatrix* m, AnnObject* obj, const POINT anchor[2], const wchar_t* label,
               uint32_t flags, RECT* labelRect) {
    const bool inverted = (flags & ANN_RULER_INVERTED) != 0;
    // An inverted label is sized by the object's own matrix and placed without one, whatever
    // matrix the drawing uses.
    AnnGdiOwner<HFONT> font(annCreateObjectFont(inverted ? &obj->toClient : m, obj, 0));
    if (!font) return;
    const int length = int(std::wcslen(label));
    const int offset = annRound(annScaleLength(obj, m, obj->lineWidth));
    AnnSelectGuard select(dc, font.get());
    // TextOutW reads its position according to the DC's alignment, and the box holds the top-left
    // corner. The old setting is put back at the end because the DC belongs to the caller.
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    SIZE size{0, 0};
    annGetTextExtentSafe(dc, font.get(), label, length, &size);
    RECT box;
    annPlaceLabelRect(inverted ? nullptr : m, anchor, size, obj, &box, offset, nullptr);
    if (inverted) {
        // The rectangle is reported for inverted labels only; a normal one leaves the caller's
        // value unchanged.
        if (labelRect) *labelRect = box;
        annDrawInvertedText(dc, box.left, box.top, label, length, font.get(), size);
    } else {
        TextOutW(dc, box.left, box.top, label, length);
    }
    SetTextAlign(dc, oldAlign);
}

// What visitTic needs for one walk over the marks. dc, hit and bounds may each be null, which
// turns that use off; any tells whether bounds already holds a mark.
struct TicDraw {
    HDC dc;
    int* hit;
    POINT p;
    int width;
    RECT* bounds;
    bool any;
};

// Called for one tic mark from a to b. After a hit it returns false, as further marks cannot
// change the answer.
bool visitTic(void* context, uint32_t, POINT a, POINT b) {
    auto* t = static_cast<TicDraw*>(context);
    if (t->dc) twoPointLine(t->dc, a, b);
    if (t->hit && annHitTestSegment(a, b, t->width, t->p)) {
        *t->hit = 1;
        return false;
    }
    if (t->bounds) {
        // Right and bottom are exclusive, so the added 1 gives an upright mark some width: both
        // ends at x = 10 give left 10 and right 11.
        const RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
        // The first mark replaces the zero rectangle; a union with it could pull the window's
        // origin into the bounds.
        if (!t->any) *t->bounds = r;
        else annUnionRect(t->bounds, &r);
        t->any = true;
    }
    return true;
}

}  // namespace

// One walk over the marks serves for drawing, hit testing and measuring bounds, depending on which
// of dc, hit and bounds are given. The results are reset first, so with no marks hit is 0 and
// bounds is empty.
int annDrawTicMarks(HDC dc, AnnObject* obj, const AnnMatrix* m, const AnnPointD points[2], AnnMeasurement length,
                    uint32_t flags, RECT* bounds, int* hit, POINT p) {
    if (!obj || !points) return 0;
    if (hit) *hit = 0;
    if (bounds) *bounds = RECT{0, 0, 0, 0};
    const int scaled = annRound(annScaleLength(obj, m, obj->lineWidth));
    TicDraw t{dc, hit, p, scaled > 3 ? scaled : 3, bounds, false};
    // Drawn, only the marks the clip box can show.
    RECT box;
    // Hit tests and bounds need the marks outside the clip box too, so the box is passed on only
    // when the call does nothing but draw.
    const bool clipped = dc && !hit && !bounds && GetClipBox(dc, &box) != ERROR;
    return annForEachTicMark(obj, m, points[0], points[1], length, flags, visitTic, &t, clipped ? &box : nullptr);
}

int annDrawInvertedText(HDC dc, int x, int y, const wchar_t* text, int length, HFONT font, SIZE size) {
    HDC mem = Z_KrnCreateCompatibleDC(dc, __LINE__, __FILE__);
    if (!mem) return ANN_ERR_INVALID_PARAMETER;
    // Compatible with the memory DC, so monochrome.
    HBITMAP bitmap = Z_KrnCreateCompatibleBitmap(mem, size.cx > 0 ? size.cx : 1, size.cy > 0 ? size.cy : 1,
                                                 __LINE__, __FILE__);
    if (!bitmap) {
        Z_KrnDeleteDC(mem);
        return ANN_ERR_NO_MEMORY;
    }
    {
        // The inner block ends before the clean-up, so the guards take the bitmap out of the DC
        // before it is deleted and release the caller's font.
        AnnSelectGuard selBitmap(mem, bitmap);
        AnnSelectGuard selBrush(mem, GetStockObject(WHITE_BRUSH));
        AnnSelectGuard selPen(mem, GetStockObject(NULL_PEN));
        AnnSelectGuard selFont(mem, font);
        // A new bitmap's contents are undefined, so it is filled first. With a null pen Rectangle
        // comes out one pixel smaller each way, hence the + 1.
        Rectangle(mem, 0, 0, size.cx + 1, size.cy + 1);
        TextOutW(mem, 0, 0, text, length);
        BitBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, 0x990066);
    }
    Z_KrnDeleteObject(bitmap);
    Z_KrnDeleteDC(mem);
    return ANN_SUCCESS;
}

// Draws one segment as a plain line or a gauge, then its label and tic marks. Returns 0 on
// unusable input or when a line fails to draw; failures of the label or the tic marks do not show
// in the result.
int annDrawRuler(HDC dc, const AnnMatrix* m, AnnObject* obj, const AnnPointD points[2], AnnMeasurement length,
                 const wchar_t* label, uint32_t flags, RECT* labelRect) {
    if (!obj || !points || obj->pointCount < 2) return 0;
    int result = 1;
    const bool gauge = gaugeShown(obj);
    POINT line[2];
    if (gauge) {
        // The scaled gauge length is kept on the object. Without this flag the value stored by an
        // earlier call is used, so one call with the flag has to come first.
        if (flags & ANN_RULER_SCALE_GAUGE) obj->gaugeLengthCopy = annScaleLength(obj, m, obj->gaugeLength);
        POINT g[6];
        // The six points are three lines. The pair 2 and 3 takes the place of the ruler's line and
        // carries the label. They are calculated for a label-only call as well, since the anchor
        // depends on them.
        annCalcRulerGauge(m, points[0], points[1], g, annRound(obj->gaugeLengthCopy));
        if (!(flags & ANN_RULER_LABEL_ONLY)) {
            if (!twoPointLine(dc, g[0], g[1])) result = 0;
            if (!twoPointLine(dc, g[2], g[3])) result = 0;
            if (!twoPointLine(dc, g[4], g[5])) result = 0;
        }
        line[0] = g[2];
        line[1] = g[3];
    } else {
        annPointsToClient(m, points, line, 2);
        if (!(flags & ANN_RULER_LABEL_ONLY) && !annDashedPolyline(dc, line, 2)) result = 0;
    }

    // drawLabel puts the text beyond anchor[1]. ANN_RULER_LABEL_AT_FIRST swaps the ends and wins
    // if both flags are set; ANN_RULER_LABEL_AT_SECOND keeps them. With neither, a line from
    // (50,10) to (20,10) is swapped, so the label goes beyond x = 50.
    POINT anchor[2] = {line[0], line[1]};
    if (flags & ANN_RULER_LABEL_AT_FIRST) {
        anchor[0] = line[1];
        anchor[1] = line[0];
    } else if (!(flags & ANN_RULER_LABEL_AT_SECOND)) {
        // From the left-most end (the upper one on equal x) to the other.
        if (line[0].x > line[1].x || (line[0].x == line[1].x && line[0].y > line[1].y)) {
            anchor[0] = line[1];
            anchor[1] = line[0];
        }
    }
    if ((flags & ANN_RULER_LABEL) && label && label[0] && (obj->showFlags & ANN_RULERSHOW_LENGTH))
        drawLabel(dc, m, obj, anchor, label, flags, labelRect);

    // With a gauge, the tic walk is told to leave out the first mark.
    if (obj->ticMarkLength >= 1.0 && (obj->showFlags & ANN_RULERSHOW_TICMARKS) && !(flags & ANN_RULER_LABEL_ONLY))
        annDrawTicMarks(dc, obj, m, points, length, flags | (gauge ? uint32_t(ANN_RULER_NO_FIRST_TIC) : 0u), nullptr, nullptr,
                        POINT{0, 0});
    return result;
}

int annDrawCrossProduct(HDC dc, const AnnMatrix* m, AnnObject* obj, uint32_t flags) {
    if (!obj || !obj->points || obj->pointCount < 5) return 0;
    // Works on a copy, so making the lines perpendicular does not move the object's own points.
    AnnPointD p[5];
    for (int i = 0; i < 5; ++i) p[i] = obj->points[i];
    if (!(flags & ANN_RULER_STORED_POINTS)) {
        // Made perpendicular on the window, then taken back to document units.
        annCrossProductUpdate(m, p);
        // An identity matrix leaves nothing to undo, and annIsIdentityMatrix runs before m is
        // dereferenced.
        if (!annIsIdentityMatrix(m)) {
            AnnMatrix inv = *m;
            if (annInvertMatrix(&inv) == ANN_SUCCESS) annTransformPoints(&inv, p, 5);
        }
    }
    // Points 0 and 1 are the first ruler, 3 and 4 the second. The return value is that of the
    // second.
    annDrawRuler(dc, m, obj, p, obj->measure->length1, obj->measure->lengthText, flags, &obj->measure->lengthTextRect);
    return annDrawRuler(dc, m, obj, p + 3, obj->measure->length2, obj->measure->length2Text, flags, &obj->measure->length2TextRect);
}

int annDrawProtractorArms(HDC dc, const AnnMatrix* m, const AnnPointD* points, uint32_t count, AnnObject* obj,
                          uint32_t flags, double radius) {
    if (!obj || !points || count < 2) return 0;
    int result;
    // With any show flag set the arms are drawn as two rulers; otherwise one dashed line runs
    // through all the points.
    if (obj->showFlags) {
        // The arms are measured through the object's own matrices; the
        // drawing matrix (a printer's or a bitmap's) only places them, so
        // printing never changes the stored lengths.
        annMeasureSegment(&obj->toClient, obj, &obj->measure->length1, points, 2, &obj->measure->lengthText);
        // The two label flags put the lengths at the outer ends, points[0] and points[2], away
        // from the shared corner points[1].
        annDrawRuler(dc, m, obj, points, obj->measure->length1, obj->measure->lengthText,
                     flags | ANN_RULER_TICS_FROM_END | ANN_RULER_LABEL_AT_FIRST, &obj->measure->lengthTextRect);
        if (count >= 3) {
            annMeasureSegment(&obj->toClient, obj, &obj->measure->length2, points + 1, 2, &obj->measure->length2Text);
            annDrawRuler(dc, m, obj, points + 1, obj->measure->length2, obj->measure->length2Text, flags | ANN_RULER_LABEL_AT_SECOND,
                         &obj->measure->length2TextRect);
        }
        result = 1;
    } else {
        POINT* client = annAllocClientPoints(m, points, count);
        if (!client) return 0;
        result = annDashedPolyline(dc, client, count);
        KRN_FREE(client);
    }
    if (count == 3) {
        double r = radius;
        // The radius grows by the geometric mean of the two axis scales: m11 = 2 and m22 = 8 give
        // a factor of 4, so 10 becomes 40.
        if (!obj->lineFixedWidth && m && !annIsIdentityMatrix(m)) r *= std::sqrt(std::fabs(m->m11 * m->m22));
        // Written as a negation so that NaN also ends up as 0; the conversion to int below is
        // undefined for NaN and for values beyond its range.
        if (!(std::fabs(r) < 1e7)) r = 0;  // no arc for a radius no window can show
        const AnnPointD three[3] = {points[0], points[1], points[2]};
        if (!annDrawArc(dc, m, three, double(int(r)), int(obj->protractorAcute))) result = 0;
    }
    return result;
}

void annDrawProtractorLabel(HDC dc, const AnnMatrix* m, AnnObject* obj, const AnnPointD* points, uint32_t flags) {
    if (!obj || !points || !(flags & ANN_RULER_LABEL) || !obj->measure->angleText || !obj->measure->angleText[0]) return;
    if (obj->pointCount < 3) return;
    // annTransformPoints works in place, so the caller's document points are copied first.
    AnnPointD q[3] = {points[0], points[1], points[2]};
    annTransformPoints(m, q, 3);
    const bool inverted = (flags & ANN_RULER_INVERTED) != 0;
    AnnGdiOwner<HFONT> font(annCreateObjectFont(inverted ? &obj->toClient : m, obj, 0));
    if (!font) return;
    const int offset = annRound(annScaleLength(obj, m, obj->lineWidth));
    const int extra = annRound(annScaleLength(obj, m, obj->protractorRadius));
    const int length = int(std::wcslen(obj->measure->angleText));
    AnnSelectGuard select(dc, font.get());
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    SIZE size{0, 0};
    annGetTextExtentSafe(dc, font.get(), obj->measure->angleText, length, &size);
    RECT box;
    if (inverted) {
        // The previous label rectangle is handed to the placement as one to avoid. It has to be
        // copied before the field is overwritten with the new box.
        const RECT avoid = obj->measure->angleTextRect;
        annCalcProtractorLabelRect(nullptr, q, size, &box, obj, offset, extra, &avoid);
        obj->measure->angleTextRect = box;
        annDrawInvertedText(dc, box.left, box.top, obj->measure->angleText, length, font.get(), size);
    } else {
        annCalcProtractorLabelRect(m, q, size, &box, obj, offset, extra, nullptr);
        TextOutW(dc, box.left, box.top, obj->measure->angleText, length);
    }
    SetTextAlign(dc, oldAlign);
}

int annDrawProtractor(HDC dc, const AnnMatrix* m, AnnObject* obj, uint32_t flags) {
    if (!obj) return 0;
    // Without points the count is 0, so the arms return 0 at once, and the label function leaves
    // on the null pointer.
    const uint32_t count = obj->points ? obj->pointCount : 0;
    const int r = annDrawProtractorArms(dc, m, obj->points, count, obj, flags, obj->protractorRadius);
    annDrawProtractorLabel(dc, m, obj, obj->points, flags);
    return r;
}

// Draws count points as connected rulers and then one label with the total. points[i] belongs to
// the stored segment start + i. Mode 4 measures the whole object afresh, mode 1 adds the segment
// at start to the total, and mode 2 exchanges the stored lengths of the given segments for new
// ones.
int annDrawPolyRuler(HDC dc, const AnnMatrix* m, AnnObject* obj, const AnnPointD* points, uint32_t count,
                     uint32_t start, const AnnPointD* labelPoints, uint32_t mode, uint32_t flags) {
    if (!obj || !points || count < 2) return 0;
    const uint32_t segments = count - 1;
    AnnMeasurement total;
    annInitMeasurement(&total, obj);
    if (mode == 4) {
        annPolyRulerUpdateLengths(obj);
        total = obj->measure->totalLength;
        // All segments are drawn in this mode, so points[0] has to match stored segment 0.
        start = 0;
    } else {
        // The automation's previews work on the stored segments; when they
        // cannot be had, each segment is measured where it is drawn.
        annEnsureSegmentLengths(obj);
    }
    const uint32_t stored = annPolyRulerSegmentCount(obj);
    // Null when there is no stored entry for the index; the drawing loop then measures into a
    // local value.
    auto entry = [&](uint32_t i) -> AnnMeasurement* {
        return obj->measure->segmentLengths && i < stored ? &obj->measure->segmentLengths[i] : nullptr;
    };
    if (mode == 1) {
        AnnMeasurement* e = entry(start);
        if (e && obj->points && start + 1 < obj->pointCount) {
            annMeasureSegment(&obj->toClient, obj, e, obj->points + start, 2, nullptr);
            // total is a local copy, so the sum with the extra segment is not written back to
            // obj->measure->totalLength here.
            total = obj->measure->totalLength;
            annAddMeasurement(&total, total, *e);
        }
    } else if (mode == 2) {
        total = obj->measure->totalLength;
        // For each segment the length between the object's own points is taken out and the length
        // between the given points put in: a total of 100 with an old length of 30 and a new one
        // of 45 gives 70, then 115.
        for (uint32_t i = 0; i < segments; ++i) {
            AnnMeasurement* e = entry(start + i);
            if (!e) continue;
            AnnMeasurement old;
            if (obj->points && start + i + 1 < obj->pointCount &&
                annMeasureSegment(&obj->toClient, obj, &old, obj->points + start + i, 2, nullptr) == ANN_SUCCESS) {
                // Both values are brought to their base unit before subtracting, as they may be
                // held in different units. If the base units differ, nothing is taken out.
                annMeasurementToBase(&old);
                AnnMeasurement t = total;
                annMeasurementToBase(&t);
                if (old.valueUnit == t.valueUnit) {
                    t.value -= old.value;
                    total = t;
                    annMeasurementBestUnit(&total);
                }
            }
            // The stored entry is overwritten with the new length, which the drawing loop below
            // then uses for the tic marks.
            annMeasureSegment(&obj->toClient, obj, e, points + i, 2, nullptr);
            annAddMeasurement(&total, total, *e);
        }
    }

    // A segment whose line, gauge bars and tic marks cannot reach the clip box is passed over.
    RECT box;
    const int kind = GetClipBox(dc, &box);
    // An empty or unreadable clip region switches the skipping off, and the segments are then all
    // drawn.
    const bool clipped = kind == SIMPLEREGION || kind == COMPLEXREGION;
    // With a gauge of 20, tic marks of 10, a line width of 2 and no scaling, the margin is 20 + 2
    // + 4 = 26 pixels. The label needs no room here, as it is drawn after the loop.
    const double reach = std::fabs(annScaleLength(obj, m, std::max(obj->gaugeLength, obj->ticMarkLength))) +
                         std::fabs(annScaleLength(obj, m, obj->lineWidth)) + 4;
    for (uint32_t i = 0; i < segments; ++i) {
        if (clipped) {
            AnnPointD ends[2] = {points[i], points[i + 1]};
            annTransformPoints(m, ends, 2);
            const double l = std::fmin(ends[0].x, ends[1].x) - reach, r = std::fmax(ends[0].x, ends[1].x) + reach;
            const double t = std::fmin(ends[0].y, ends[1].y) - reach, b = std::fmax(ends[0].y, ends[1].y) + reach;
            if (r < box.left || l > box.right || b < box.top || t > box.bottom) continue;
        }
        AnnMeasurement local;
        AnnMeasurement* e = entry(start + i);
        if (!e) {
            // Without stored segments (memory ran out) each is measured here.
            if (annMeasureSegment(&obj->toClient, obj, &local, points + i, 2, nullptr) != ANN_SUCCESS)
                annInitMeasurement(&local, obj);
            e = &local;
        }
        // The label flags are removed for the segments: ANN_RULER_LABEL_ONLY would suppress their
        // lines, and the total is written once at the end.
        if (!annDrawRuler(dc, m, obj, points + i, *e, nullptr, flags & ~(ANN_RULER_LABEL | ANN_RULER_LABEL_ONLY),
                          nullptr))
            return 0;
    }
    wchar_t label[ANN_LABEL_CHARS];
    annFormatMeasurement(obj, obj->precision, &total, label, ANN_LABEL_CHARS);
    annSetString(&obj->measure->lengthText, label);
    // Without a place of its own the label goes to the last segment, whose points start at count -
    // 2; the check at the top guarantees two points.
    const AnnPointD* at = labelPoints ? labelPoints : points + count - 2;
    AnnMeasurement* last = entry(start + segments - 1);
    AnnMeasurement lastLength = last ? *last : total;
    // This call adds only the label, because ANN_RULER_LABEL_ONLY leaves out the line and the tic
    // marks. The length passed along therefore has no effect on what is drawn; the text comes from
    // lengthText, set just above.
    return annDrawRuler(dc, m, obj, at, lastLength, obj->measure->lengthText,
                        flags | ANN_RULER_LABEL | ANN_RULER_LABEL_AT_SECOND | ANN_RULER_LABEL_ONLY,
                        &obj->measure->lengthTextRect);
}
