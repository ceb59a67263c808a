// The pointer's arrow head and its drawing.
#include "render/pointer.h"

#include <cmath>

#include "core/geometry.h"
#include "render/dashes.h"
#include "render/draw.h"
#include "zwkrn.h"

// Computes the six window points of a pointer's shaft and head, takes the head's fill from the
// DC's current pen, offers the points to the draw notification, then strokes the shaft and fills
// the head.
int annDrawPointer(HDC dc, const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2],
                   AnnDrawNotifyRecord* record) {
    POINT pts[6];
    annCalcPointerArrow(m, pointerPoints, arrowSize, pts);

    // The head is filled in the colour of the pen that outlines it.
    LOGBRUSH lb{BS_NULL, 0, 0};
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    if (pen && GetObjectType(pen) == OBJ_EXTPEN) {
        // An extended pen's record grows with its dash entries, so the array behind the header
        // leaves GetObject room for sixteen.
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

    // A zero from the notification skips the drawing yet still returns 1, the success result.
    if (!annSendDrawNotify(record, pts, 6)) return 1;
    const POINT shaft[2] = {pts[2], pts[3]};
    if (!annDashedPolyline(dc, shaft, 2)) return 0;
    const POINT head[4] = {pts[0], pts[1], pts[2], pts[5]};
    return Polygon(dc, head, 4) ? 1 : 0;
}
