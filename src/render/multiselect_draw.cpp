// Drawing of the multi-selection frame: a dotted green line on black around
// the selected objects, with the frame's handles.
#include "render/multiselect_draw.h"

#include "core/geometry.h"
#include "core/library.h"
#include "render/drawing_state.h"
#include "render/marks.h"
#include "zwkrn.h"

namespace {

void drawList(HDC dc, const AnnUserHandleList& list) {
    if (!list.handles || !list.points) return;
    for (int i = list.count - 1; i >= 0; --i) annDrawHandle(dc, &list.handles[i], &list.points[i]);
}

}  // namespace

int annMultiSelDraw(HDC dc, AnnObject* container) {
    if (!container || container->type != ANN_TYPE_CONTAINER) return ANN_ERR_INVALID_PARAMETER;
    const uint32_t options = annGetOptions();
    if (!container->visible || !(options & ANN_OPT_MULTISELECT) || container->userMode != ANN_USERMODE_DESIGN)
        return ANN_SUCCESS;
    AnnSavedDC saved(dc);
    const RECT& u = container->updateRect;
    IntersectClipRect(dc, u.left, u.top, u.right, u.bottom);
    AnnPointD q[4];
    annRectToQuad(nullptr, &container->cont.multiSelFrame, q);
    POINT p[5];
    annPointsToClient(&container->toClient, q, p, 4);
    p[4] = p[0];
    {
        AnnGdiOwner<HPEN> pen(Z_KrnCreatePen(PS_DOT, 1, RGB(0, 0xFF, 0), __LINE__, __FILE__));
        AnnSelectGuard select(dc, pen.get());
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(0, 0, 0));
        SetROP2(dc, R2_COPYPEN);
        Polyline(dc, p, 5);
    }
    drawList(dc, container->cont.multiSelHandles);
    if ((options & ANN_OPT_ROTATE_HANDLES) && container->cont.multiSelShowRotate)
        drawList(dc, container->cont.multiSelRotateHandles);
    return ANN_SUCCESS;
}
