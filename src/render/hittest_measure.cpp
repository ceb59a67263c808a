// Hit areas of the measurement objects: their lines or gauge bars, their tic
// marks, their labels and the protractor's arc, in window pixels.
#include <cmath>

#include "core/bounds.h"
#include "core/geometry.h"
#include "core/measurement.h"
#include "core/ruler_geometry.h"
#include "render/hittest.h"
#include "render/measure_draw.h"

// Decides whether a point falls on a measurement object by reducing it to ruler pieces, each a
// pair of document points with its own length and optional label. The switch on type picks the
// pairs and checks the point count before indexing. The ruler test maps a pair through toClient
// and tries the line or gauge bars, then the tic marks, then the label, stopping at the first hit.
// A protractor without show flags takes the polyline test instead, and its angle label and arc
// come last.
bool annHitTestRuler(AnnObject* obj, POINT p, const AnnPointD points[2], AnnMeasurement length,
                     const RECT* labelRect, uint32_t flags) {
    if (!obj || !points) return false;
    const AnnMatrix* m = &obj->toClient;
    const int scaled = annRound(annScaleLength(obj, m, obj->lineWidth));
    // Scaled widths below 4 share a band of 3, so thin lines stay easy to hit: 1 gives 3, while 4
    // and 7 are kept.
    const int band = scaled >= 4 ? scaled : 3;
    const bool gauge = obj->gaugeLength >= 1.0 && (obj->showFlags & ANN_RULERSHOW_GAUGE);
    if (gauge) {
        POINT g[6];
        annCalcRulerGauge(m, points[0], points[1], g, annRound(annScaleLength(obj, m, obj->gaugeLength)));
        if (annHitTestSegment(g[2], g[3], band, p) || annHitTestSegment(g[0], g[1], band, p) ||
            annHitTestSegment(g[4], g[5], band, p))
            return true;
    } else {
        POINT line[2];
        annPointsToClient(m, points, line, 2);
        if (annHitTestSegment(line[0], line[1], band, p)) return true;
    }
    if (obj->showFlags & ANN_RULERSHOW_TICMARKS) {
        int hit = 0;
        // Called with a null first argument and a hit pointer, the tic mark routine serves as a
        // test here; the answer is read from hit.
        annDrawTicMarks(nullptr, obj, m, points, length, flags | (gauge ? uint32_t(ANN_RULER_NO_FIRST_TIC) : 0u), nullptr, &hit,
                        p);
        if (hit) return true;
    }
    return labelRect && (obj->showFlags & ANN_RULERSHOW_LENGTH) && PtInRect(labelRect, p);
}

bool annHitTestMeasureShape(AnnObject* obj, POINT p) {
    if (!obj || !obj->points) return false;
    const uint32_t n = obj->pointCount;
    switch (obj->type) {
    case ANN_TYPE_RULER:
        return n >= 2 && annHitTestRuler(obj, p, obj->points, obj->measure->length1, &obj->measure->lengthTextRect, 0);
    case ANN_TYPE_CROSSPRODUCT:
        if (n < 5) return false;
        // The two rulers run over points 0-1 and 3-4, hence the minimum of five points; point 2 is
        // not tested.
        return annHitTestRuler(obj, p, obj->points, obj->measure->length1, &obj->measure->lengthTextRect, 0) ||
               annHitTestRuler(obj, p, obj->points + 3, obj->measure->length2, &obj->measure->length2TextRect, 0);
    case ANN_TYPE_PROTRACTOR:
        if (n < 2) return false;
        if (obj->showFlags) {
            if (annHitTestRuler(obj, p, obj->points, obj->measure->length1, &obj->measure->lengthTextRect, ANN_RULER_TICS_FROM_END))
                return true;
            if (n >= 3 && annHitTestRuler(obj, p, obj->points + 1, obj->measure->length2, &obj->measure->length2TextRect, 0))
                return true;
        } else if (annHitTestPolyline(obj, &obj->toClient, obj->points, n, p, 0, obj->lineWidth)) {
            return true;
        }
        if (PtInRect(&obj->measure->angleTextRect, p)) return true;
        return annHitTestProtractor(obj, p);
    case ANN_TYPE_POLYRULER: {
        if (n < 2) return false;
        // Every segment, the last one with the total's label.
        for (uint32_t i = 0; i + 1 < n; ++i) {
            AnnMeasurement length;
            if (obj->measure->segmentLengths) length = obj->measure->segmentLengths[i];
            else annInitMeasurement(&length, obj);
            // With n = 4 the loop runs i = 0 to 2 and only i = 2 is last; earlier segments pass a
            // null label, which skips the label test.
            const bool last = i + 2 == n;
            if (annHitTestRuler(obj, p, obj->points + i, length, last ? &obj->measure->lengthTextRect : nullptr,
                                last ? 0x100 : 0))
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}
