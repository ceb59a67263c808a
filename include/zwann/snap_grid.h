// The snap grid of an automation object (only with ANN_OPT_SNAP_TO_GRID).
#pragma once
#include <windows.h>
#include <stdint.h>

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
ZWANN_IMPORT int ZWANN_API Z_AnnSetSnapToGrid(HANDLE automation, uint32_t enable, const AnnSnapGrid* grid);
// Reads the on/off state (enable may be null) and the fields the record's mask
// selects (the record may be null).
ZWANN_IMPORT int ZWANN_API Z_AnnGetSnapToGrid(HANDLE automation, uint32_t* enable, AnnSnapGrid* grid);
#ifdef __cplusplus
}
#endif
