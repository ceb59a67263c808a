// Rotate handles of objects: where the centre and the grip sit for each type.
#include <cmath>

#include "core/bounds.h"
#include "core/convert.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/notify.h"
#include "core/rotate_handles.h"
#include "core/transform.h"
#include "core/tree.h"
#include "core/update.h"
#include "core/user_handles.h"
#include "zwann/draw.h"
#include "zwann/handles.h"
#include "zwkrn.h"

namespace {

// The order of the two points does not matter.
double dist(const AnnPointD& a, const AnnPointD& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The grip of a line a-b: on the perpendicular through its middle, 30 units
// away, above the centre. -13 (grip straight above) for a line shorter than 0.01.
int lineRotatePoints(const AnnPointD& p0, const AnnPointD& p1, AnnPointD* centre, AnnPointD* grip) {
    *centre = AnnPointD{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    // The line (0,0)-(100,0) has d = 100 and k = -0.3, so the offset is (0,-30) and the grip sits
    // at (50,-30). Drawn the other way round the offset comes out as (0,30), and the flip below
    // turns it upwards again. A vertical line has oy = 0 and is not flipped, so its point order
    // decides the side: (0,0)-(0,100) puts the grip on the right, at (30,50).
    const double d = dist(p0, p1);
    if (d < 0.01) {
        *grip = AnnPointD{centre->x, centre->y - ANN_ROTATE_GRIP_DISTANCE};
        // Both points are filled in despite the error, and annBuildRotateHandles still adds
        // handles from them.
        return ANN_ERR_INVALID_PARAMETER;
    }
    const double k = -ANN_ROTATE_GRIP_DISTANCE / d;
    double ox = k * (p0.y - p1.y), oy = k * (p1.x - p0.x);
    if (oy > 0) {
        ox = -ox;
        oy = -oy;
    }
    *grip = AnnPointD{centre->x + ox, centre->y + oy};
    return ANN_SUCCESS;
}

// The client position of a handle given in document units, through the
// matrices that convert the object's points: its container's, or its own.
POINT clientOf(const AnnObject* obj, const AnnPointD& p) {
    // An object with a parent uses the parent's matrix; its own serves only when it has none.
    const AnnMatrix* m = obj->parent ? &obj->parent->toClient : &obj->toClient;
    POINT out;
    annPointsToClient(m, &p, &out, 1);
    return out;
}

// Stores one position twice, in document units and in client pixels, and hands the client point to
// the list as well. The handle starts from annInitHandles, so fields not set here keep its
// defaults.
int addHandle(AnnObject* obj, AnnUserHandleList* list, int id, uint32_t shape, const AnnPointD& at, int repaint) {
    AnnHandle h;
    annInitHandles(&h, 1);
    h.id = id;
    h.x = at.x;
    h.y = at.y;
    const POINT client = clientOf(obj, at);
    h.clientX = client.x;
    h.clientY = client.y;
    h.visible = 1;
    h.pen = 0x000000;
    h.fill = 0x00FF00;
    h.shape = shape;
    h.cursor = nullptr;
    int rc = annHandleListAppend(list, &h, &client, 127);
    // Repaints only after a successful append, when the handle is in the list.
    if (rc == ANN_SUCCESS && repaint) annUpdateObject(obj, ANN_UPDATE_HANDLES);
    return rc;
}

}  // namespace

// The rectangle stores three corners and the fourth comes from annRectToQuad. The centre is that
// of the upright box around all four, which also serves a turned rectangle.
int annRectRotatePoints(const AnnRect3* r, AnnPointD* centre, AnnPointD* grip) {
    if (!r) return ANN_ERR_INVALID_PARAMETER;
    AnnPointD q[4];
    annRectToQuad(nullptr, r, q);
    AnnRectD box;
    annPointsDocBounds(nullptr, q, 4, &box);
    const AnnPointD c{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    if (centre) *centre = c;
    // The centre is written before this exit, so a caller may ask for it alone.
    if (!grip) return ANN_SUCCESS;
    // The top edge p0-p3, oriented so that the outward normal points away
    // from the box whichever way the rectangle is mirrored.
    const AnnPointD &p0 = r->p0, &p1 = r->p1, &p2 = r->p2, p3 = q[3];
    // Take p0 (0,0), p1 (0,50), p2 (100,50) and p3 (100,0): cross is 5000, the edge runs p0 to p3
    // and the grip lands at (50,-30). Mirrored left to right, cross is -5000 and the ends swap,
    // which gives the same grip. Mirrored top to bottom, the edge p0-p3 lies at y = 50 and the
    // grip goes below it, to (50,80).
    const double cross = (p2.y - p1.y) * (p0.x - p1.x) - (p0.y - p1.y) * (p2.x - p1.x);
    const AnnPointD a = cross >= 0 ? p0 : p3, b = cross >= 0 ? p3 : p0;
    const double d = dist(a, b);
    // An edge this short has no usable direction, so the grip goes straight above the box centre.
    // Unlike the line case this counts as success.
    if (d < 0.01) {
        *grip = AnnPointD{c.x, c.y - ANN_ROTATE_GRIP_DISTANCE};
        return ANN_SUCCESS;
    }
    const double k = -ANN_ROTATE_GRIP_DISTANCE / d;
    *grip = AnnPointD{(a.x + b.x) / 2 + k * (a.y - b.y), (a.y + b.y) / 2 + k * (b.x - a.x)};
    return ANN_SUCCESS;
}

// Uses the rule that an angle's bisector divides the opposite side in the ratio of the two arms.
// With b (0,0), a (100,0) and c (0,50), t is 100/150 and f is about (33.3,33.3), on the 45 degree
// line. A distance of -60 then gives about (-42.4,-42.4). *out is untouched on failure.
int annProtractorGripPoint(AnnPointD* out, const AnnPointD* a, const AnnPointD* b, const AnnPointD* c, double distance) {
    const double d1 = dist(*b, *a), d2 = dist(*c, *b);
    if (d1 + d2 == 0) return ANN_ERR_INVALID_PARAMETER;
    const double t = d1 / (d1 + d2);
    const AnnPointD f{a->x + t * (c->x - a->x), a->y + t * (c->y - a->y)};
    const double len = dist(*b, f);
    // Happens when the arms point in opposite directions: f then falls on the vertex and gives no
    // direction.
    if (len == 0) return ANN_ERR_INVALID_PARAMETER;
    *out = AnnPointD{b->x + distance * (f.x - b->x) / len, b->y + distance * (f.y - b->y) / len};
    return ANN_SUCCESS;
}

// points[0]-points[1] and points[3]-points[4] are the two lines and points[2] is their
// intersection. For (0,0)-(100,100) and (100,0)-(0,100) crossing at (50,50), the upper ends are
// (0,0) and (100,0), f is (50,0) and the grip is (50,-10). *out is written only on success.
int annCrossProductGripPoint(const AnnPointD points[5], AnnPointD* out) {
    if (dist(points[0], points[1]) < 0.01 || dist(points[3], points[4]) < 0.01) return ANN_ERR_INVALID_PARAMETER;
    // Of each line the end with the smaller y (on equal y its second point).
    const AnnPointD e1 = points[0].y < points[1].y ? points[0] : points[1];
    const AnnPointD e2 = points[3].y < points[4].y ? points[3] : points[4];
    const AnnPointD& p = points[2];
    const double l1 = dist(e1, p), l2 = dist(e2, p);
    if (l1 + l2 == 0) return ANN_ERR_INVALID_PARAMETER;
    const double t = l1 / (l1 + l2);
    const AnnPointD f{e1.x + t * (e2.x - e1.x), e1.y + t * (e2.y - e1.y)};
    const double len = dist(p, f);
    if (len == 0) return ANN_ERR_INVALID_PARAMETER;
    *out = AnnPointD{p.x + 60.0 * (f.x - p.x) / len, p.y + 60.0 * (f.y - p.y) / len};
    return ANN_SUCCESS;
}

// The order is fixed: in an empty list the centre gets index 0 and the grip index 1, and
// annMoveRotateCentre relies on those places. If the grip cannot be added, the centre stays in the
// list.
int annAddRotateHandles(AnnObject* obj, AnnUserHandleList* list, int repaint, const AnnPointD* centre,
                        const AnnPointD* grip) {
    if (!obj || !list || !centre || !grip) return ANN_ERR_INVALID_PARAMETER;
    // The centre and the grip, and no room beyond them.
    int rc = annHandleListReserve(list, list->count + 2);
    if (rc != ANN_SUCCESS) return rc;
    rc = addHandle(obj, list, ANN_ROTATE_CENTRE_ID, 6, *centre, repaint);
    if (rc != ANN_SUCCESS) return rc;
    return addHandle(obj, list, ANN_ROTATE_GRIP_ID, 2, *grip, repaint);
}

int annBuildRotateHandles(AnnObject* obj, int repaint) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    // The old handles go before the type is looked at, so each early return below leaves the
    // object with an empty list.
    annHandleListClear(&obj->rotateHandles);
    annHandleListInit(&obj->rotateHandles);
    AnnPointD centre{0, 0}, grip{0, 0};
    int result = ANN_SUCCESS;
    const AnnPointD* pts = obj->points;
    // A null point array counts as no points, so the checks on n also guard the reads of pts.
    const uint32_t n = pts ? obj->pointCount : 0;
    switch (obj->type) {
    case ANN_TYPE_POINTER:
    case ANN_TYPE_LINE:
    case ANN_TYPE_RULER: {
        // A new object has no points yet and so no handles.
        if (n < 2) return ANN_SUCCESS;
        result = lineRotatePoints(pts[0], pts[1], &centre, &grip);
        break;
    }
    case ANN_TYPE_ELLIPSE: case ANN_TYPE_HILITE: case ANN_TYPE_RECTANGLE: case ANN_TYPE_REDACT:
    case ANN_TYPE_STAMP: case ANN_TYPE_TEXT:
        annRectRotatePoints(&obj->rect3, &centre, &grip);
        break;
    case ANN_TYPE_FREEHAND: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE: case ANN_TYPE_FREEHANDHOTSPOT:
    case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE: case ANN_TYPE_POLYRULER:
        if (n < 1) return ANN_SUCCESS;
        // Refreshes the object's stored rectangle as a side effect; centre and grip are then taken
        // from the fresh values. A box from y = 40 to 100 puts the grip at y = 10.
        annCalcObjectRect(obj, &obj->docRect);
        centre = AnnPointD{(obj->docRect.left + obj->docRect.right) / 2, (obj->docRect.top + obj->docRect.bottom) / 2};
        grip = AnnPointD{centre.x, obj->docRect.top - ANN_ROTATE_GRIP_DISTANCE};
        break;
    case ANN_TYPE_CROSSPRODUCT:
        if (n < 5) return ANN_SUCCESS;
        centre = pts[2];
        if (annCrossProductGripPoint(pts, &grip) != ANN_SUCCESS) grip = AnnPointD{0, 0};
        break;
    case ANN_TYPE_PROTRACTOR:
        if (n < 3) return ANN_SUCCESS;
        centre = pts[1];
        // The negative distance puts the grip on the side of the vertex away from the arms.
        if (annProtractorGripPoint(&grip, &pts[0], &pts[1], &pts[2], -60.0) != ANN_SUCCESS) {
            grip = AnnPointD{centre.x, centre.y - ANN_ROTATE_GRIP_DISTANCE};
            result = ANN_ERR_INVALID_PARAMETER;
        }
        break;
    // Other types, rich text among them, get no rotate handles, and that is a success.
    default:
        return ANN_SUCCESS;
    }
    const int rc = annAddRotateHandles(obj, &obj->rotateHandles, repaint, &centre, &grip);
    // A failure to add the handles takes precedence; otherwise the placement's own result is
    // returned, although the handles were added.
    return rc != ANN_SUCCESS ? rc : result;
}

// --- moving the handles ---------------------------------------------------------------

namespace {

// A valid index 1 implies that index 0 exists too, so one check covers both handles.
bool validHandle(const AnnUserHandleList* list, int index) {
    return list->handles && list->points && index >= 0 && index < list->count;
}

}  // namespace

AnnUserHandleList* annActiveRotateHandles(AnnObject* obj) {
    // The type test must come first, as cont is read only for containers. Callers must pass a
    // non-null object.
    if (obj->type == ANN_TYPE_CONTAINER && obj->cont->multiSelShown) return &obj->cont->multiSelRotateHandles;
    return &obj->rotateHandles;
}

// Works on the object's own list, never on a container's frame handles. Only the document position
// changes; clientX and clientY are not touched here.
int annSetRotateHandlePos(AnnObject* obj, const AnnMatrix* m, int index) {
    if (!obj || !m || !validHandle(&obj->rotateHandles, index)) return ANN_ERR_INVALID_PARAMETER;
    AnnHandle& h = obj->rotateHandles.handles[index];
    AnnPointD p{h.x, h.y};
    annTransformPoints(m, &p, 1);
    h.x = p.x;
    h.y = p.y;
    return ANN_SUCCESS;
}

int annOffsetRotateHandle(AnnObject* obj, int index, double dx, double dy) {
    // An identity matrix with a shift: (x, y) becomes (x + dx, y + dy).
    const AnnMatrix shift{1, 0, 0, 1, dx, dy};
    return annSetRotateHandlePos(obj, &shift, index);
}

int annMoveRotateCentre(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return ANN_ERR_INVALID_PARAMETER;
    if (!annGetAutomationHoldFlag(obj)) {
        AnnUserHandleList* list = annActiveRotateHandles(obj);
        if (validHandle(list, 1)) {
            // Saved now because the change below overwrites handle 0, and the grip's offset is the
            // difference between the two positions.
            const AnnPointD before{list->handles[0].x, list->handles[0].y};
            AnnHandle centre;
            annInitHandles(&centre, 1);
            centre.clientX = point->x;
            centre.clientY = point->y;
            // The new centre is given as a window point. The list's document position is read back
            // afterwards, so this call must come before the grip is computed.
            annHandleListChange(obj, 0, list, &centre, ANN_HANDLE_POSITION, 1);
            AnnHandle grip = list->handles[1];
            // A centre dragged from (100,100) to (120,90) moves a grip at (100,70) to (120,60),
            // which keeps their distance and angle.
            grip.x += list->handles[0].x - before.x;
            grip.y += list->handles[0].y - before.y;
            annHandleListChange(obj, 1, list, &grip, ANN_HANDLE_POSITION | ANN_HANDLE_DOCUMENT, 1);
        }
    }
    // Outside the hold test, so the drag ends even when nothing was moved.
    obj->defineMode = -1;
    return ANN_SUCCESS;
}
