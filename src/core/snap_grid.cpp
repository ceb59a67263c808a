// Snap grid of an automation: its settings and the two exports.
#include "core/snap_grid.h"

#include <cmath>

#include "core/library.h"
#include "zwann/snap_grid.h"

namespace {

// The automation record of a handle, or -13.
int lockAutomation(HANDLE handle, AnnObject** out) {
    if (annLockObject(handle, out) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The handle may name another kind of object, so the type is tested too. After success callers
    // use autoData without testing it again.
    if ((*out)->type != ANN_TYPE_AUTOMATION || !(*out)->autoData) return ANN_ERR_INVALID_PARAMETER;
    return ANN_SUCCESS;
}

// Flags are stored as exactly 0 or 1, so annSetSnapToGrid can compare old and new directly: show
// given as 2 is stored as 1 and does not count as a change from 1.
uint32_t asBit(uint32_t v) { return v ? 1 : 0; }

}  // namespace

// Fills in the settings only: gridOn is left as it is and no repaint is asked for.
void annSetDefaultSnapGrid(AnnObject* automation) {
    if (!automation || !automation->autoData) return;
    AnnSnapGrid& g = automation->autoData->snapGrid;
    g.size = sizeof(AnnSnapGrid);
    g.mask = ANN_GRID_ALL;
    g.color = 0xFF0000;
    g.gridLength = 20;
    g.lineSpacing = 5;
    g.lineStyle = PS_SOLID;
    g.snap = 1;
    g.show = 1;
    g.changeOnZoom = 1;
    g.reserved = 0;
}

// All checks come before the first write, so a refused call changes nothing. A null grid switches
// the grid on or off and keeps its settings.
int annSetSnapToGrid(HANDLE automation, uint32_t enable, const AnnSnapGrid* grid) {
    if (!(annGetOptions() & ANN_OPT_SNAP_TO_GRID)) return ANN_ERR_NO_SNAP_GRID;
    AnnObject* obj;
    if (lockAutomation(automation, &obj) != ANN_SUCCESS || enable > 1) return ANN_ERR_INVALID_PARAMETER;
    AnnAutomationData* a = obj->autoData;
    if (grid) {
        if (grid->size != sizeof(AnnSnapGrid)) return ANN_ERR_STRUCT_SIZE;
        if (grid->reserved != 0) return ANN_ERR_INVALID_PARAMETER;
        // A field is checked only when its mask bit is set, since it is not read otherwise: a
        // gridLength of 1000 is refused with ANN_GRID_LENGTH and ignored without it.
        if ((grid->mask & ANN_GRID_LENGTH) && (grid->gridLength < 5 || grid->gridLength > 999))
            return ANN_ERR_INVALID_PARAMETER;
        if ((grid->mask & ANN_GRID_SPACING) && (grid->lineSpacing < 1 || grid->lineSpacing > 100))
            return ANN_ERR_INVALID_PARAMETER;
        if ((grid->mask & ANN_GRID_STYLE) && grid->lineStyle > PS_NULL) return ANN_ERR_INVALID_PARAMETER;
    }
    AnnSnapGrid& g = a->snapGrid;
    // A copy, not a reference, because g is the live record and is overwritten below before the
    // two are compared.
    const AnnSnapGrid before = g;
    const uint32_t wasOn = a->gridOn;
    a->gridOn = enable;
    if (grid) {
        const uint32_t m = grid->mask;
        if (m & ANN_GRID_COLOR) g.color = grid->color;
        if (m & ANN_GRID_LENGTH) g.gridLength = grid->gridLength;
        if (m & ANN_GRID_SPACING) g.lineSpacing = grid->lineSpacing;
        if (m & ANN_GRID_STYLE) g.lineStyle = grid->lineStyle;
        if (m & ANN_GRID_SNAP) g.snap = asBit(grid->snap);
        if (m & ANN_GRID_SHOW) g.show = asBit(grid->show);
        if (m & ANN_GRID_ZOOM) g.changeOnZoom = asBit(grid->changeOnZoom);
    }
    // What the grid looks like changed (snapping alone does not show): the
    // container is repainted.
    const bool changed = wasOn != a->gridOn || before.color != g.color || before.gridLength != g.gridLength ||
                         before.lineSpacing != g.lineSpacing || before.lineStyle != g.lineStyle ||
                         before.show != g.show || before.changeOnZoom != g.changeOnZoom;
    AnnObject* container;
    // An automation without a container, or a container without a window, still keeps the new
    // settings and the call succeeds. FALSE leaves the background unerased.
    if (changed && a->container && annLockObject(a->container, &container) == ANN_SUCCESS && container->window)
        InvalidateRect(container->window, &container->updateRect, FALSE);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnSetSnapToGrid(HANDLE automation, uint32_t enable, const AnnSnapGrid* grid) {
    return annSetSnapToGrid(automation, enable, grid);
}

// grid is both input and output: the caller sets size, mask and a zero reserved, and only the
// fields named in mask are written.
int annGetSnapGrid(HANDLE automation, uint32_t* enable, AnnSnapGrid* grid) {
    if (!(annGetOptions() & ANN_OPT_SNAP_TO_GRID)) return ANN_ERR_NO_SNAP_GRID;
    AnnObject* obj;
    if (lockAutomation(automation, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    const AnnAutomationData* a = obj->autoData;
    // The record is checked before anything is written, so a refused call
    // leaves the caller's values as they were.
    if (grid && grid->size != sizeof(AnnSnapGrid)) return ANN_ERR_STRUCT_SIZE;
    if (grid && grid->reserved != 0) return ANN_ERR_INVALID_PARAMETER;
    if (enable) *enable = a->gridOn;
    if (!grid) return ANN_SUCCESS;
    const AnnSnapGrid& g = a->snapGrid;
    const uint32_t m = grid->mask;
    if (m & ANN_GRID_COLOR) grid->color = g.color;
    if (m & ANN_GRID_LENGTH) grid->gridLength = g.gridLength;
    if (m & ANN_GRID_SPACING) grid->lineSpacing = g.lineSpacing;
    if (m & ANN_GRID_STYLE) grid->lineStyle = g.lineStyle;
    if (m & ANN_GRID_SNAP) grid->snap = g.snap;
    if (m & ANN_GRID_SHOW) grid->show = g.show;
    if (m & ANN_GRID_ZOOM) grid->changeOnZoom = g.changeOnZoom;
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnGetSnapToGrid(HANDLE automation, uint32_t* enable, AnnSnapGrid* grid) {
    return annGetSnapGrid(automation, enable, grid);
}

void annGridSpacingForZoom(const AnnObject* container, uint32_t* spacing, uint32_t* length) {
    if (!container || !spacing || !length) return;
    const double z = container->toClient.m11;
    // Written as a negation so that a NaN scale returns here as well. Below 2 no doubling fits,
    // and both values stay as they were.
    if (!(z >= 2.0)) return;
    // The largest power of two up to the zoom that divides the length: the
    // dots become that much denser while the lines stay where they were.
    // No grid length reaches 1024, so p never needs to start higher.
    double p = z >= 1024.0 ? 1024.0 : std::pow(2.0, std::floor(std::log2(z)));
    // With length 20, spacing 5 and zoom 10, p starts at 8, does not divide 20 and drops to 4,
    // giving length 5 and spacing 20. The product stays 100, which keeps the lines in place. An
    // odd length such as 25 brings p down to 1 and changes nothing.
    const uint32_t l = *length;
    while (p >= 1.0 && std::fmod(double(l), p) != 0.0) p /= 2;
    if (p < 1.0) p = 1.0;
    *spacing = uint32_t(*spacing * p);
    *length = uint32_t(l / p);
}
