// Drawing a new object point by point: the begin allocates the point arrays
// of the type and takes the first point, each step adds a vertex or moves the
// defining point, the track lets the last point follow the mouse, and the end
// tidies the points and hands the object back to normal drawing.
//
// Every step checks the arrays it writes: an object that was never begun
// (or whose arrays were replaced since) is refused instead of written past
// its arrays.
#include "automation/define_create.h"

#include <cmath>
#include <cstring>

#include "automation/define.h"
#include "automation/define_feedback.h"
#include "core/bounds.h"
#include "core/convert.h"
#include "core/coords.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/measurement.h"
#include "core/points.h"
#include "core/transform.h"
#include "core/update.h"
#include "zwkrn.h"

namespace {

bool isPolyCreate(uint32_t t) {
    return t == ANN_TYPE_FREEHAND || t == ANN_TYPE_POLYGON || t == ANN_TYPE_POLYLINE ||
           t == ANN_TYPE_FREEHANDHOTSPOT || t == ANN_TYPE_CURVE || t == ANN_TYPE_CLOSEDCURVE ||
           t == ANN_TYPE_POLYRULER;
}

// The number of points the begin allocates for the type.
uint32_t pointCapacity(uint32_t t) {
    if (isPolyCreate(t)) return ANN_CREATE_CAPACITY;
    switch (t) {
    case ANN_TYPE_CROSSPRODUCT: return 5;
    case ANN_TYPE_POINT: return 1;
    case ANN_TYPE_PROTRACTOR: return 3;
    case ANN_TYPE_TEXTPOINTER: return 4;
    default: return 2;
    }
}

// The capacity the object holds now: the begin's for its type. Only the begin
// sets define mode 0, and replacing the arrays ends it (annSetPointArrays), so
// an object in mode 0 with points holds the begin's arrays; a count beyond
// them (a record changed by hand) is refused all the same.
uint32_t heldCapacity(const AnnObject* obj) {
    if (!obj->points || !obj->clientPoints || obj->defineMode != ANN_MODE_CREATE) return 0;
    const uint32_t cap = pointCapacity(obj->type);
    return obj->pointCount <= cap ? cap : 0;
}

// The feedback of the shape being made: false when the host destroyed it
// while it answered a drawing record, and then nothing more is written.
bool erase(AnnObject* obj) { return annDefineRefreshFeedback(obj, 0, 1) == ANN_SUCCESS; }
bool draw(AnnObject* obj) { return annDefineRefreshFeedback(obj, 0, 0) == ANN_SUCCESS; }
bool commit(AnnObject* obj) { return annDefineRefreshFeedback(obj, 1, 1) == ANN_SUCCESS; }
bool drawSolid(AnnObject* obj) { return annDefineRefreshFeedback(obj, 1, 0) == ANN_SUCCESS; }

void freeArrays(AnnObject* obj) {
    if (obj->points) KRN_FREE(obj->points);
    if (obj->clientPoints) KRN_FREE(obj->clientPoints);
    annFreeDefaultHandles(obj);
    obj->points = nullptr;
    obj->clientPoints = nullptr;
    obj->defaultHandleCount = 0;
}

bool same(const AnnPointD& a, const AnnPointD& b) { return a.x == b.x && a.y == b.y; }

// Cuts point q of the line p-q at the container's edges (0..w, 0..h); a
// border that the line runs along is left alone.
void clipToContainer(AnnPointD* q, const AnnPointD& p, double w, double h) {
    auto cut = [&](bool across, double pc, double qc, double border, bool isX) {
        if (!across || std::fabs(qc - pc) <= 0.9) return;
        const double t = (border - pc) / (qc - pc);
        if (isX) {
            q->y = p.y + (q->y - p.y) * t;
            q->x = border;
        } else {
            q->x = p.x + (q->x - p.x) * t;
            q->y = border;
        }
    };
    cut(q->x < 0, p.x, q->x, 0, true);
    cut(q->x > w, p.x, q->x, w, true);
    cut(q->y < 0, p.y, q->y, 0, false);
    cut(q->y > h, p.y, q->y, h, false);
}

}  // namespace

void annDefineCrossProductUpdate(AnnObject* obj, const POINT* point) {
    AnnPointD* p = obj->points;
    obj->defineCurrent = *point;
    p[1] = annClientToDoc(obj, *point);
    p[2] = AnnPointD{(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2};
    const double dx = p[0].x - p[1].x, dy = p[0].y - p[1].y;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double h = len / 2;
    double c = 0, s = -1;  // a line of no length: the offsets (0, -h) and (0, h)
    if (len >= 0.001) {
        c = dx / len;
        s = dy / len;
    } else {
        c = 1;
        s = 0;
        p[3] = AnnPointD{p[2].x, p[2].y - h};
        p[4] = AnnPointD{p[2].x, p[2].y + h};
    }
    if (len >= 0.001) {
        p[3] = AnnPointD{p[2].x + h * s, p[2].y - h * c};
        p[4] = AnnPointD{p[2].x - h * s, p[2].y + h * c};
    }
    if (obj->parent) {
        const AnnRectD& d = obj->parent->docRect;
        const double w = d.right - d.left, hh = d.bottom - d.top;
        clipToContainer(&p[3], p[4], w, hh);
        clipToContainer(&p[4], p[3], w, hh);
    }
}

int annDefineBeginCreate(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    freeArrays(obj);
    obj->createStart = *point;
    obj->pointCount = 0;
    const uint32_t t = obj->type;
    const uint32_t n = pointCapacity(t);
    const uint32_t clientRoom = isPolyCreate(t) ? n : annMinClientPoints(t);
    const uint32_t handleRoom = isPolyCreate(t) ? 8 : annMinClientPoints(t);
    // Zero-filled, so that no point of the array is ever read uninitialised
    // (the protractor's vertex is point 1 before point 0 is set).
    obj->points = static_cast<AnnPointD*>(KRN_ALLOCZ(n, sizeof(AnnPointD)));
    obj->clientPoints = static_cast<POINT*>(KRN_ALLOCZ(clientRoom, sizeof(POINT)));
    annResetDefaultHandles(obj, handleRoom, true);
    if (t == ANN_TYPE_POLYRULER) {
        if (obj->measure->segmentLengths) KRN_FREE(obj->measure->segmentLengths);
        obj->measure->segmentLengths = static_cast<AnnMeasurement*>(KRN_ALLOCZ(n, sizeof(AnnMeasurement)));
        annInitMeasurement(&obj->measure->totalLength, obj);
        if (!obj->measure->segmentLengths) return ANN_ERR_NO_MEMORY;
    }
    if (!obj->points || !obj->clientPoints || !obj->defaultHandles) return ANN_ERR_NO_MEMORY;
    const AnnPointD d = annClientToDoc(obj, *point);
    if (t == ANN_TYPE_CROSSPRODUCT) {
        for (int i = 0; i < 5; ++i) obj->points[i] = d;
        obj->pointCount = 5;
        obj->gaugeLengthCopy = annScaleLength(obj, &obj->toClient, obj->gaugeLength);
    } else if (t == ANN_TYPE_PROTRACTOR) {
        obj->points[1] = d;
        obj->pointCount = 1;
    } else {
        obj->points[0] = d;
        obj->pointCount = 1;
        if (t == ANN_TYPE_RULER) obj->gaugeLengthCopy = annScaleLength(obj, &obj->toClient, obj->gaugeLength);
    }
    if (t == ANN_TYPE_CROSSPRODUCT || t == ANN_TYPE_POINT || t == ANN_TYPE_PROTRACTOR)
        obj->defineStart = obj->defineCurrent = *point;
    if (t == ANN_TYPE_TEXTPOINTER) obj->createPhase = 0;
    obj->defineMode = ANN_MODE_CREATE;
    if (t == ANN_TYPE_POINT && !drawSolid(obj)) return ANN_ERR_INVALID_PARAMETER;
    return ANN_SUCCESS;
}

int annDefineAppendCreate(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t cap = heldCapacity(obj);
    if (!cap) return ANN_ERR_INVALID_PARAMETER;
    AnnPointD* p = obj->points;
    uint32_t& n = obj->pointCount;
    const AnnPointD d = annClientToDoc(obj, *point);
    switch (obj->type) {
    case ANN_TYPE_FREEHAND:
    case ANN_TYPE_FREEHANDHOTSPOT:
        if (n >= cap - 1) break;
        p[n++] = d;
        if (!drawSolid(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_POLYGON:
    case ANN_TYPE_POLYLINE:
        if (n >= cap) break;
        if (!commit(obj)) return ANN_ERR_INVALID_PARAMETER;
        p[n++] = d;
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_CURVE:
    case ANN_TYPE_CLOSEDCURVE:
        if (n >= cap) break;
        if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
        p[n++] = d;
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_POLYRULER:
        if (n >= cap) break;
        if (!commit(obj)) return ANN_ERR_INVALID_PARAMETER;
        p[n++] = d;
        if (n >= 3) annPolyRulerUpdateSegment(obj, n - 3);
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_CROSSPRODUCT:
        if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
        annDefineCrossProductUpdate(obj, point);
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_POINT:
        if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
        p[0] = d;
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_PROTRACTOR:
        if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
        p[0] = d;
        if (n < 3) ++n;
        p[2] = p[0];
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_TEXTPOINTER:
        break;
    default:
        if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
        p[1] = d;
        n = 2;
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    }
    return ANN_SUCCESS;
}

int annDefineTrackCreate(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t cap = heldCapacity(obj);
    if (!cap) return ANN_ERR_INVALID_PARAMETER;
    AnnPointD* p = obj->points;
    uint32_t& n = obj->pointCount;
    const AnnPointD d = annClientToDoc(obj, *point);
    switch (obj->type) {
    case ANN_TYPE_FREEHAND:
    case ANN_TYPE_FREEHANDHOTSPOT:
        if (n >= cap) break;
        p[n++] = d;
        if (!drawSolid(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_POLYGON:
    case ANN_TYPE_POLYLINE:
    case ANN_TYPE_POLYRULER:
        if (n >= 2) {
            if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
            p[n - 1] = d;
        } else {
            if (!commit(obj)) return ANN_ERR_INVALID_PARAMETER;
            p[n++] = d;
        }
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_CURVE:
    case ANN_TYPE_CLOSEDCURVE:
        if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
        if (n >= 2) p[n - 1] = d;
        else p[n++] = d;
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_CROSSPRODUCT:
        if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
        annDefineCrossProductUpdate(obj, point);
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_POINT:
        if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
        p[0] = d;
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_PROTRACTOR:
        if (n >= 2) {
            if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
            p[n == 2 ? 0 : 2] = d;
        } else {
            if (!commit(obj)) return ANN_ERR_INVALID_PARAMETER;
            p[0] = d;
            ++n;
        }
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    case ANN_TYPE_TEXTPOINTER:
        switch (obj->createPhase) {
        case 0:
            if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
            p[1] = d;
            n = 2;
            break;
        case 1:
            obj->createPhase = 2;
            p[2] = d;
            n = 3;
            break;
        case 2:
            if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
            p[2] = d;
            n = 3;
            break;
        default:
            break;
        }
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    default:
        if (!erase(obj)) return ANN_ERR_INVALID_PARAMETER;
        p[1] = d;
        n = 2;
        if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;
        break;
    }
    return ANN_SUCCESS;
}

int annDefineEndCreate(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    int rc = annDefineTrackCreate(obj, point);
    if (rc != ANN_SUCCESS) return rc;
    if (!draw(obj)) return ANN_ERR_INVALID_PARAMETER;  // the second drawing removes the feedback
    const uint32_t t = obj->type;
    AnnPointD* p = obj->points;
    uint32_t& n = obj->pointCount;
    if (t == ANN_TYPE_POLYGON) {
        while (n > 2 && same(p[n - 1], p[0])) --n;
    }
    if (t == ANN_TYPE_FREEHAND || t == ANN_TYPE_POLYGON || t == ANN_TYPE_POLYLINE || t == ANN_TYPE_FREEHANDHOTSPOT ||
        t == ANN_TYPE_POLYRULER) {
        if (n >= 2 && same(p[n - 1], p[n - 2])) --n;
        if (n == 1) {
            p[1] = p[0];
            n = 2;
        }
        if (t == ANN_TYPE_POLYRULER && n >= 2) annPolyRulerUpdateSegment(obj, n - 2);
    }
    if (obj->offsetX != 0 || obj->offsetY != 0) {
        const AnnMatrix shift{1, 0, 0, 1, obj->offsetX, obj->offsetY};
        obj->offsetX = obj->offsetY = 0;
        annTransformObject(&shift, obj, 0, 0);
    }
    if (isPolyCreate(t)) {
        // The arrays shrink to the points held (the own handles follow them).
        AnnPointD* kept = static_cast<AnnPointD*>(KRN_ALLOC(n, sizeof(AnnPointD)));
        if (kept) {
            std::memcpy(kept, obj->points, n * sizeof(AnnPointD));
            rc = annSetPointArrays(obj, kept, n, n);
            KRN_FREE(kept);
            if (rc != ANN_SUCCESS) return rc;
        }
        if (t == ANN_TYPE_POLYRULER && obj->measure->segmentLengths) {
            void* shrunk = KRN_REALLOC(obj->measure->segmentLengths, (n > 0 ? n : 1) * sizeof(AnnMeasurement));
            if (shrunk) obj->measure->segmentLengths = static_cast<AnnMeasurement*>(shrunk);
        }
    } else if (t == ANN_TYPE_TEXTPOINTER) {
        if (n >= 3) {
            annTextPointerNearestCorner(obj->points);
            n = 4;
        }
    } else if (t == ANN_TYPE_POINTER && n >= 2) {
        // The pointer keeps its ends in the order of its pointer points (tip first).
        const AnnPointD tail = p[0];
        p[0] = p[1];
        p[1] = tail;
        obj->pointerPoints[0] = p[0];
        obj->pointerPoints[1] = p[1];
    }
    if (annIsRectBasedType(t) && obj->points && n >= 2) annSetRectFromLine(obj->points, 2, &obj->rect3);
    annBuildRotateHandles(obj, 0);
    obj->defineMode = ANN_MODE_IDLE;
    annUpdateObject(obj, ANN_UPDATE_REPAINT);
    return ANN_SUCCESS;
}
