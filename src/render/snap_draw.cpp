// Drawing of the snap grid beneath a root container's annotations.
#include "render/snap_draw.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/snap_grid.h"
#include "core/tree.h"
#include "render/drawing_state.h"
#include "zwkrn.h"

namespace {

// Grid marks closer together than this many pixels are left out: they would
// only fill the area and cost one call each.
constexpr double kMinPixels = 2.0;

POINT toClient(const AnnMatrix* m, double x, double y) {
    const AnnPointD d{x, y};
    POINT p;
    annPointsToClient(m, &d, &p, 1);
    return p;
}

// The grid positions first + k * step (k >= 0) below `end` that may show in
// [lo, hi]: the first and one past the last k, so that every mark keeps its
// place in the grid however little of it is painted.
struct Range {
    long long from, to;
};
Range visibleSteps(double first, double end, double step, double lo, double hi) {
    double a = std::ceil((lo - first) / step), b = std::floor((std::min(hi, end) - first) / step) + 1;
    if (a < 0) a = 0;
    const double count = std::ceil((end - first) / step);  // positions below end
    if (b > count) b = count;
    if (!(b > a)) return {0, 0};
    return {(long long)a, (long long)b};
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
    if (grid.changeOnZoom) annGridSpacingForZoom(root, &spacing, &length);
    if (length == 0) return ANN_SUCCESS;

    const double left = int(root->docRect.left), top = int(root->docRect.top);
    const double right = int(root->docRect.right), bottom = int(root->docRect.bottom);
    const AnnMatrix* m = &container->toClient;

    // Only the part of the page inside the DC's clip box is walked: its
    // corners taken back to document units bound the marks that can show.
    RECT clip;
    if (GetClipBox(dc, &clip) == ERROR) return ANN_SUCCESS;
    AnnMatrix back = *m;
    if (!annInvertMatrix(&back)) return ANN_SUCCESS;
    AnnPointD corners[4] = {{double(clip.left) - 1, double(clip.top) - 1},
                            {double(clip.right) + 1, double(clip.top) - 1},
                            {double(clip.left) - 1, double(clip.bottom) + 1},
                            {double(clip.right) + 1, double(clip.bottom) + 1}};
    annTransformPoints(&back, corners, 4);
    double lo[2] = {corners[0].x, corners[0].y}, hi[2] = {corners[0].x, corners[0].y};
    for (const AnnPointD& c : corners) {
        lo[0] = std::min(lo[0], c.x), hi[0] = std::max(hi[0], c.x);
        lo[1] = std::min(lo[1], c.y), hi[1] = std::max(hi[1], c.y);
    }
    // Pixels per document unit along each axis of the page.
    const double perX = std::hypot(m->m11, m->m21), perY = std::hypot(m->m12, m->m22);

    AnnGdiOwner<HPEN> pen(Z_KrnCreatePen(int(grid.lineStyle), 1, grid.color, __LINE__, __FILE__));
    AnnSelectGuard select(dc, pen.get());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const double lineStep = double(length) * spacing;
    if (lineStep * perX >= kMinPixels) {
        const Range r = visibleSteps(left, right, lineStep, lo[0], hi[0]);
        for (long long k = r.from; k < r.to; ++k) {
            const double x = left + k * lineStep;
            const POINT a = toClient(m, x, top), b = toClient(m, x, bottom);
            MoveToEx(dc, a.x, a.y, nullptr);
            LineTo(dc, b.x, b.y);
        }
    }
    if (lineStep * perY >= kMinPixels) {
        const Range r = visibleSteps(top, bottom, lineStep, lo[1], hi[1]);
        for (long long k = r.from; k < r.to; ++k) {
            const double y = top + k * lineStep;
            const POINT a = toClient(m, left, y), b = toClient(m, right, y);
            MoveToEx(dc, a.x, a.y, nullptr);
            LineTo(dc, b.x, b.y);
        }
    }
    if (length * perX >= kMinPixels && length * perY >= kMinPixels) {
        const Range rx = visibleSteps(left, right, length, lo[0], hi[0]);
        const Range ry = visibleSteps(top, bottom, length, lo[1], hi[1]);
        for (long long i = rx.from; i < rx.to; ++i)
            for (long long j = ry.from; j < ry.to; ++j) {
                const POINT p = toClient(m, left + i * double(length), top + j * double(length));
                SetPixel(dc, p.x, p.y, grid.color);
            }
    }
    if (oldMode) SetBkMode(dc, oldMode);
    return ANN_SUCCESS;
}
