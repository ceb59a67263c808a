// Records, constants and callback types of the exports in zwann/snap_grid.h.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Mask bits of AnnSnapGrid.
enum {
    ANN_GRID_COLOR = 1,
    ANN_GRID_LENGTH = 2,
    ANN_GRID_SPACING = 4,
    ANN_GRID_STYLE = 8,
    ANN_GRID_SNAP = 16,
    ANN_GRID_SHOW = 32,
    ANN_GRID_ZOOM = 64,
    ANN_GRID_ALL = 127
};
// Switches the grid on (1) or off (0) and stores the fields the record's mask
// selects (the record may be null). -1498 without ANN_OPT_SNAP_TO_GRID.

#ifdef __cplusplus
}
#endif
