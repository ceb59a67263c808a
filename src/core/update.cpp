// Repaint bookkeeping around a recompute: the old and the new area of a
// changed object are invalidated in its window.
#include "core/update.h"

#include "core/coords.h"
#include "core/library.h"
#include "core/multiselect.h"
#include "core/snap_grid.h"

namespace {

// Works on clientPoints as they are at the moment of the call, so it is called once before the
// recompute for the old squares and once after it for the new ones.
void invalidateOwnHandles(const AnnObject* obj) {
    if (!obj->clientPoints || !obj->defaultHandles) return;
    for (uint32_t i = 0; i < obj->defaultHandleCount; ++i)
        if (obj->defaultHandles[i].visible) annInvalidateHandleSquare(obj->window, obj->clientPoints[i], FALSE);
}

// True when the container's automation shows a switched-on snap grid.
bool gridShown(const AnnObject* container) {
    if (!(annGetOptions() & ANN_OPT_SNAP_TO_GRID) || !container->automation) return false;
    uint32_t on = 0;
    AnnSnapGrid grid = {};
    grid.size = sizeof grid;
    grid.mask = 127;
    if (annGetSnapGrid(container->automation, &on, &grid) != ANN_SUCCESS) return false;
    return on && grid.show;
}

}  // namespace

// When both bits are set, ANN_UPDATE_REPAINT wins: mode 3 behaves as mode 1 around the recompute.
int annUpdateObject(AnnObject* obj, int mode) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    const bool paint = obj->window && obj->visible;
    if (paint) {
        if (mode & ANN_UPDATE_REPAINT) {
            // This must precede the recompute, which replaces updateRect; afterwards the old area
            // is no longer known and the object's former image would stay on screen.
            InvalidateRect(obj->window, &obj->updateRect, FALSE);
        } else if (mode & ANN_UPDATE_HANDLES) {
            invalidateOwnHandles(obj);
            annInvalidateUserHandles(obj, &obj->userHandles);
            annInvalidateUserHandles(obj, &obj->rotateHandles);
        }
    }
    // Runs for hidden and windowless objects as well, since their derived coordinates must stay
    // current even with nothing to paint.
    annRecalcObjects(obj, 0);
    if (paint) {
        if (mode & ANN_UPDATE_REPAINT) InvalidateRect(obj->window, &obj->updateRect, FALSE);
        else if (mode & ANN_UPDATE_HANDLES) invalidateOwnHandles(obj);
    }
    if (paint && obj->type == ANN_TYPE_CONTAINER) {
        annMultiSelUpdate(obj, mode);
        if (mode != ANN_UPDATE_RECALC && gridShown(obj)) InvalidateRect(obj->window, &obj->updateRect, FALSE);
    }
    return ANN_SUCCESS;
}
