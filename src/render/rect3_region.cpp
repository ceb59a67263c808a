// Regions and insets of three-corner rectangles, shared by the text and
// stamp drawers and by hit testing.
#include <algorithm>

#include "core/bounds.h"
#include "core/convert.h"
#include "core/geometry.h"
#include "render/draw.h"
#include "render/text_layout.h"
#include "zwkrn.h"

// Turns a three-corner rectangle into a GDI region, and shrinks one along its own axes. If
// annRectToClientRect returns nonzero, the region is a plain box; otherwise the four mapped
// corners, rounded to whole pixels, become a polygon. A null rectangle or a failed allocation
// gives null.
HRGN annCreateRect3Rgn(const AnnMatrix* m, const AnnRect3* r) {
    if (!r) return nullptr;
    RECT rc;
    if (annRectToClientRect(m, r, &rc)) return Z_KrnCreateRectRgn(rc.left, rc.top, rc.right, rc.bottom, __LINE__, __FILE__);
    AnnPointD quad[4];
    annRectToQuad(m, r, quad);
    auto* pts = static_cast<POINT*>(KRN_ALLOC(4, sizeof(POINT)));
    if (!pts) return nullptr;
    for (int i = 0; i < 4; ++i) pts[i] = POINT{annRound(quad[i].x), annRound(quad[i].y)};
    HRGN region = Z_KrnCreatePolygonRgn(pts, 4, WINDING, __LINE__, __FILE__);
    KRN_FREE(pts);
    return region;
}

void annInsetRect3(const AnnObject* obj, const AnnMatrix* m, AnnRect3* r, int extra) {
    if (!obj || !r) return;
    AnnMatrix derotate;
    annSetIdentityMatrix(&derotate);
    annGetRotation(obj, nullptr, nullptr, &derotate);
    AnnMatrix back = derotate;
    if (!annInvertMatrix(&back)) annSetIdentityMatrix(&back);
    AnnPointD q[3] = {r->p0, r->p1, r->p2};
    // The inset is taken with the rotation undone, where the smallest and largest coordinates are
    // the true edges; back then turns the new corners into place again.
    annTransformPoints(&derotate, q, 3);
    const double minX = std::min({q[0].x, q[1].x, q[2].x}), maxX = std::max({q[0].x, q[1].x, q[2].x});
    const double minY = std::min({q[0].y, q[1].y, q[2].y}), maxY = std::max({q[0].y, q[1].y, q[2].y});
    // Integer halving: a scaled line width of 5 gives 2, so with an extra of 2 each side moves in
    // by 4.
    const double d = annRound(annScaleLength(obj, m, obj->lineWidth)) / 2 + extra;
    AnnPointD p[3] = {{minX + d, minY + d}, {minX + d, maxY - d}, {maxX - d, maxY - d}};
    annTransformPoints(&back, p, 3);
    r->p0 = p[0];
    r->p1 = p[1];
    r->p2 = p[2];
}
