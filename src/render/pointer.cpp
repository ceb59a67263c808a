// The pointer's arrow head and its drawing.
#include "render/pointer.h"

#include <cmath>

#include "core/geometry.h"
#include "render/dashes.h"
#include "render/draw.h"
#include "zwkrn.h"

void annCalcPointerArrow(const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2],
                         POINT out[6]) {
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
    const AnnPointD wing1 = place(-a, b / 2), notch = place(-a / 2, 0.0), wing2 = place(-a, -b / 2);
    const AnnPointD six[6] = {p[0], wing1, notch, p[1], notch, wing2};
    for (int i = 0; i < 6; ++i) out[i] = POINT{annRound(six[i].x), annRound(six[i].y)};
}

int annDrawPointer(HDC dc, const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2],
                   AnnDrawNotifyRecord* record) {
    POINT pts[6];
    annCalcPointerArrow(m, pointerPoints, arrowSize, pts);

    // The head is filled in the colour of the pen that outlines it.
    LOGBRUSH lb{BS_NULL, 0, 0};
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    if (pen && GetObjectType(pen) == OBJ_EXTPEN) {
        struct {
            EXTLOGPEN head;
            DWORD entries[16];
        } ep{};
        if (GetObjectW(pen, sizeof(ep), &ep) > 0 && (ep.head.elpPenStyle & PS_STYLE_MASK) != PS_NULL)
            lb = LOGBRUSH{BS_SOLID, ep.head.elpColor, 0};
    } else if (pen) {
        LOGPEN lp{};
        if (GetObjectW(pen, sizeof(lp), &lp) > 0 && lp.lopnStyle != PS_NULL) lb = LOGBRUSH{BS_SOLID, lp.lopnColor, 0};
    }
    AnnGdiOwner<HBRUSH> brush(Z_KrnCreateBrushIndirect(&lb, __LINE__, __FILE__));
    AnnSelectGuard selected(dc, brush.get());

    annSendDrawNotify(record, pts, 6);
    const POINT shaft[2] = {pts[2], pts[3]};
    if (!annDashedPolyline(dc, shaft, 2)) return 0;
    const POINT head[4] = {pts[0], pts[1], pts[2], pts[5]};
    return Polygon(dc, head, 4) ? 1 : 0;
}
