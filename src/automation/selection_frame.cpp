// The multi-selection frame under a drag: the matrix each selected object
// follows while a frame handle is dragged, scaling in the frame's own axes
// about the opposite handle, and the frame carried along at the end.
#include "automation/selection_frame.h"

#include <cmath>

#include "automation/define.h"
#include "core/convert.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/multiselect.h"
#include "core/transform.h"
#include "core/tree.h"

namespace {

// The handle that stays in place while handle `id` is dragged.
int anchorOf(uint32_t id) {
    static const int kAnchor[8] = {2, 3, 0, 1, 6, 7, 4, 5};
    return id >= 1 && id <= 7 ? kAnchor[id] : 2;
}

}  // namespace

void annScaleInRotatedFrame(AnnMatrix* out, AnnPointD centre, AnnPointD anchor, double sx, double sy, double angle) {
    AnnMatrix back, scale, turn;
    annRotateMatrix(&back, &centre, -angle);
    annScaleMatrix(&scale, &anchor, sx, sy);
    annRotateMatrix(&turn, &centre, angle);
    annCombineMatrix(out, &back, &scale);
    annCombineMatrix(out, out, &turn);
}

void annMultiSelDrag(AnnObject* obj, const POINT* point) {
    if (!obj || !point) return;
    AnnObject* root = annGetRootContainer(obj);
    annSetIdentityMatrix(&obj->defineMatrix);
    if (point->x == obj->defineStart.x && point->y == obj->defineStart.y) return;
    obj->defineCurrent = *point;
    const uint32_t id = root->cont->multiSelHit.handleId;
    const bool edge = id >= 4 && id <= 7;
    const int anchorIndex = anchorOf(id);
    const AnnUserHandleList& list = root->cont->multiSelHandles;
    // Only a handle the list holds is read; a frame not built yet stays put.
    if (!list.handles || anchorIndex >= int(list.count)) return;
    const AnnPointD a{list.handles[anchorIndex].x, list.handles[anchorIndex].y};
    const AnnPointD s = annClientToDoc(obj, obj->defineStart), c = annClientToDoc(obj, *point);
    const AnnRect3& fr = root->cont->multiSelFrame;
    const AnnPointD k{(fr.p0.x + fr.p2.x) / 2, (fr.p0.y + fr.p2.y) / 2};
    // A root without an automation has no angle recorded at the press: the
    // frame's own angle stands in for it (0 for an unturned frame).
    double theta = 0;
    AnnObject* automation = annGetAutomation(root);
    if (automation && automation->autoData) theta = automation->autoData->gesture.dragAngle;  // radians
    double phi = 0;
    annGetRotation(obj, &phi, nullptr, nullptr);
    const bool ownAxes = annIsRectBasedType(obj) && (phi < theta - 0.001 || phi > theta + 0.001) && edge;
    AnnMatrix t;
    annRotateMatrix(&t, &k, -theta);
    AnnPointD a1 = a, s1 = s, c1 = c;
    annTransformPoints(&t, &a1, 1);
    annTransformPoints(&t, &s1, 1);
    annTransformPoints(&t, &c1, 1);
    const double sx = std::fabs(s1.x - a1.x) > 0.9 ? (c1.x - a1.x) / (s1.x - a1.x) : 1.0;
    const double sy = std::fabs(s1.y - a1.y) > 0.9 ? (c1.y - a1.y) / (s1.y - a1.y) : 1.0;
    AnnMatrix frame;
    annScaleInRotatedFrame(&frame, k, a1, sx, sy, theta);
    AnnMatrix& out = obj->defineMatrix;
    if (!ownAxes) {
        out = frame;
    } else {
        const AnnRect3& r = obj->rect3;
        const AnnPointD o{(r.p0.x + r.p2.x) / 2, (r.p0.y + r.p2.y) / 2};
        AnnPointD fo = o;
        annTransformPoints(&frame, &fo, 1);
        AnnMatrix m1{1, 0, 0, 1, -o.x, -o.y}, r1, sc, r2, m2{1, 0, 0, 1, fo.x, fo.y};
        annRotateMatrix(&r1, nullptr, -phi);
        annScaleMatrix(&sc, nullptr, sx, sy);
        annRotateMatrix(&r2, nullptr, phi);
        annCombineMatrix(&out, &m1, &r1);
        annCombineMatrix(&out, &out, &sc);
        annCombineMatrix(&out, &out, &r2);
        annCombineMatrix(&out, &out, &m2);
    }
    if (obj->type == ANN_TYPE_POINT && obj->points && obj->pointCount) {
        AnnPointD p = obj->points[0];
        annTransformPoints(&out, &p, 1);
        out = AnnMatrix{1, 0, 0, 1, p.x - obj->points[0].x, p.y - obj->points[0].y};
    }
}

int annMultiSelTransform(const AnnMatrix* m, AnnObject* root, uint32_t withRotateHandles, uint32_t flags) {
    if (!root) return ANN_ERR_INVALID_PARAMETER;
    if (!(annGetOptions() & ANN_OPT_MULTISELECT)) return ANN_SUCCESS;
    annMultiSelUpdate(root, int(flags));
    // Only a container has a multi-selection frame.
    if (root->type == ANN_TYPE_CONTAINER && !annGetAutomationHoldFlag(root)) {
        annTransformRect3(m, &root->cont->multiSelFrame);
        annTransformUserHandles(root, m, &root->cont->multiSelHandles);
        if (withRotateHandles) annTransformUserHandles(root, m, &root->cont->multiSelRotateHandles);
    }
    annMultiSelUpdate(root, int(flags));
    return ANN_SUCCESS;
}
