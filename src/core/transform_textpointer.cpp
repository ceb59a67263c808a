// The four points of a text pointer (box bounds, tip, nearest box corner)
// kept consistent with its box when it is transformed.
#include "core/geometry.h"
#include "core/transform.h"

void annTextPointerNearestCorner(AnnPointD p[4]) {
    const double l = p[0].x, t = p[0].y, r = p[1].x, b = p[1].y;
    const AnnPointD corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    int best = 0;
    double bestD = 0;
    for (int i = 0; i < 4; ++i) {
        const double dx = corners[i].x - p[2].x, dy = corners[i].y - p[2].y;
        const double d = dx * dx + dy * dy;
        if (i == 0 || d < bestD) best = i, bestD = d;
    }
    p[3] = corners[best];
}

void annTextPointerGetLine(const AnnObject* obj, const AnnMatrix* m, AnnPointD out[4]) {
    if (!obj || !out || obj->type != ANN_TYPE_TEXTPOINTER || !obj->points || obj->pointCount < 4) return;
    AnnPointD q[4];
    annRectToQuad(m, &obj->rect3, q);
    AnnRectD box;
    annPointsDocBounds(nullptr, q, 4, &box);
    AnnPointD tip = obj->points[2];
    if (!obj->pointerFixed) annTransformPoints(m, &tip, 1);
    out[0] = AnnPointD{box.left, box.top};
    out[1] = AnnPointD{box.right, box.bottom};
    out[2] = tip;
    annTextPointerNearestCorner(out);
}
