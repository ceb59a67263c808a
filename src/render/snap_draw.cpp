// Drawing of the snap grid beneath a root container's annotations.
#include "render/snap_draw.h"

#include <cmath>

#include "core/geometry.h"
#include "core/snap_grid.h"
#include "core/tree.h"
#include "render/drawing_state.h"
#include "zwkrn.h"

namespace {

// When zoomed in by 2 or more, the dots become denser by the largest power
// of two that divides the grid length, while the lines stay where they were.
void spacingForZoom(const AnnObject* root, uint32_t* spacing, uint32_t* length) {
    const double z = root->toClient.m11;
    if (!(z >= 2.0)) return;
    double p = std::pow(2.0, std::floor(std::log2(z)));
    const uint32_t l = *length;
    while (p >= 1.0 && std::fmod(double(l), p) != 0.0) p /= 2;
    if (p < 1.0) p = 1.0;
    *spacing = uint32_t(*spacing * p);
    *length = uint32_t(l / p);
}

POINT toClient(const AnnMatrix* m, double x, double y) {
    const AnnPointD d{x, y};
    POINT p;
    annPointsToClient(m, &d, &p, 1);
    return p;
}

}  // namespace

int annDrawSnapGrid(HDC dc, AnnObject* container) {
    if (!container || container->type != ANN_TYPE_CONTAINER) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* root = annGetRootContainer(container);
    if (root->userMode == ANN_USERMODE_RUN || !container->automation) return ANN_SUCCESS;
    uint32_t on = 0;
    AnnSnapGrid grid = {};
    grid.size = sizeof grid;
    grid.mask = ANN_GRID_ALL;
    if (annGetSnapGrid(container->automation, &on, &grid) != ANN_SUCCESS || !on || !grid.show) return ANN_SUCCESS;
    uint32_t length = grid.gridLength, spacing = grid.lineSpacing;
    if (grid.changeOnZoom) spacingForZoom(root, &spacing, &length);
    if (length == 0) return ANN_SUCCESS;

    const int left = int(root->docRect.left), top = int(root->docRect.top);
    const int right = int(root->docRect.right), bottom = int(root->docRect.bottom);
    const AnnMatrix* m = &container->toClient;
    AnnGdiOwner<HPEN> pen(Z_KrnCreatePen(int(grid.lineStyle), 1, grid.color, __LINE__, __FILE__));
    AnnSelectGuard select(dc, pen.get());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const long long lineStep = (long long)length * spacing;
    if (lineStep > 0) {
        for (long long x = left; x < right; x += lineStep) {
            const POINT a = toClient(m, double(x), top), b = toClient(m, double(x), bottom);
            MoveToEx(dc, a.x, a.y, nullptr);
            LineTo(dc, b.x, b.y);
        }
        for (long long y = top; y < bottom; y += lineStep) {
            const POINT a = toClient(m, left, double(y)), b = toClient(m, right, double(y));
            MoveToEx(dc, a.x, a.y, nullptr);
            LineTo(dc, b.x, b.y);
        }
    }
    for (long long x = left; x < right; x += length)
        for (long long y = top; y < bottom; y += length) {
            const POINT p = toClient(m, double(x), double(y));
            SetPixel(dc, p.x, p.y, grid.color);
        }
    if (oldMode) SetBkMode(dc, oldMode);
    return ANN_SUCCESS;
}
