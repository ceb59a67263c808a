// Drawing of the multi-selection frame: a dotted green line on black around
// the selected objects, with the frame's handles.
#include "render/multiselect_draw.h"

#include "core/geometry.h"
#include "core/library.h"
#include "render/drawing_state.h"
#include "render/marks.h"
#include "zwkrn.h"

namespace {

// Draws the first `count` handles of the list that it holds (from the last to
// the first), each at its document position through the matrix; the window
// point is kept in the record and the list.
void drawList(HDC dc, AnnUserHandleList& list, const AnnMatrix* m, int count) {
    if (!list.handles || !list.points) return;
    if (count > int(list.count)) count = int(list.count);
    for (int i = count - 1; i >= 0; --i) {
        AnnHandle& h = list.handles[i];
        const AnnPointD d{h.x, h.y};
        annPointsToClient(m, &d, &list.points[i], 1);
        annDrawHandle(dc, &h, &list.points[i]);
    }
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
    annRectToQuad(nullptr, &container->cont->multiSelFrame, q);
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
    // Four corner handles, or all eight with the eight-handle option.
    const int resizeHandles = (options & ANN_OPT_EIGHT_HANDLES) ? 8 : 4;
    drawList(dc, container->cont->multiSelHandles, &container->toClient, resizeHandles);
    if ((options & ANN_OPT_ROTATE_HANDLES) && container->cont->multiSelShowRotate)
        drawList(dc, container->cont->multiSelRotateHandles, &container->toClient, 2);
    return ANN_SUCCESS;
}
