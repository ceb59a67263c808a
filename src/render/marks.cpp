// Handle marks of selected objects.
#include "render/marks.h"

#include "core/handles.h"
#include "core/library.h"
#include "render/drawing_state.h"
#include "zwkrn.h"

namespace {

// LineTo leaves out its end point, so going to + 2 paints the pixels -1, 0 and +1.
void drawCross(HDC dc, POINT p) {
    MoveToEx(dc, p.x - 1, p.y, nullptr);
    LineTo(dc, p.x + 2, p.y);
    MoveToEx(dc, p.x, p.y - 1, nullptr);
    LineTo(dc, p.x, p.y + 2);
}

// A list's handles from the last to the first, so the first lies on top.
void drawList(HDC dc, const AnnUserHandleList& list) {
    if (!list.handles || !list.points) return;
    for (int i = list.count - 1; i >= 0; --i) annDrawHandle(dc, &list.handles[i], &list.points[i]);
}

}  // namespace

int annDrawHandleSquare(HDC dc, POINT p, int cross) {
    int r = Rectangle(dc, p.x - 3, p.y - 3, p.x + 4, p.y + 4);
    if (cross) {
        drawCross(dc, p);
        r = 1;
    }
    return r;
}

int annDrawHandleCircle(HDC dc, POINT p, int cross) {
    int r = Ellipse(dc, p.x - 3, p.y - 3, p.x + 4, p.y + 4);
    if (cross) {
        drawCross(dc, p);
        r = 1;
    }
    return r;
}

void annDrawHandle(HDC dc, const AnnHandle* h, const POINT* p) {
    if (!h || !p || !h->visible) return;
    // The order of these locals matters. They are destroyed in reverse, so the pen and brush leave
    // the DC before their owners delete them; GDI does not delete a pen or brush that is still
    // selected.
    AnnSavedDC saved(dc);
    AnnGdiOwner<HPEN> pen(Z_KrnCreatePen(PS_SOLID, 1, h->pen, __LINE__, __FILE__));
    AnnGdiOwner<HBRUSH> brush(Z_KrnCreateSolidBrush(h->fill, __LINE__, __FILE__));
    AnnSelectGuard selectPen(dc, pen.get());
    AnnSelectGuard selectBrush(dc, brush.get());
    // Bit 4 of the shape adds the cross: shape 6 is the circle of shape 2 with a cross, shape 5 a
    // square with one.
    const int cross = (h->shape & 4) ? 1 : 0;
    if (h->shape == 2 || h->shape == 6) annDrawHandleCircle(dc, *p, cross);
    else annDrawHandleSquare(dc, *p, cross);
}

void annDrawHandles(HDC dc, const RECT* clip, AnnObject* obj, const POINT* points, uint32_t count,
                    uint32_t selectionCount) {
    AnnSavedDC saved(dc);
    if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    AnnSelectGuard selectPen(dc, GetStockObject(BLACK_PEN));
    AnnSelectGuard selectBrush(dc, GetStockObject(WHITE_BRUSH));
    const uint32_t options = annGetOptions();
    if ((!(options & ANN_OPT_MULTISELECT) || selectionCount == 1) && points && obj->defaultHandles) {
        // The test comes before the decrement, so the unsigned index runs from count - 1 to 0
        // without wrapping, and a count of 0 draws nothing. Both arrays must hold count entries.
        for (uint32_t i = count; i-- > 0;) annDrawHandle(dc, &obj->defaultHandles[i], &points[i]);
    }
    drawList(dc, obj->userHandles);
    if ((options & ANN_OPT_ROTATE_HANDLES) && obj->showRotateHandles && selectionCount == 1) {
        // The rebuild has to come before the list is drawn; clearing the flag lets later paints
        // use the handles as they are.
        if (obj->rebuildRotateHandles) {
            annBuildRotateHandles(obj, 1);
            obj->rebuildRotateHandles = 0;
        }
        drawList(dc, obj->rotateHandles);
    }
}
