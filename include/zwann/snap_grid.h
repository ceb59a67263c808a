// The snap grid of an automation object (only with ANN_OPT_SNAP_TO_GRID).
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Switches the grid on or off (enable 0 or 1) and, with a record, stores the
// fields its mask selects (length 5..999, spacing 1..100, style 0..5). 1;
// -1498 while ANN_OPT_SNAP_TO_GRID is clear; -13 bad handle, not an
// automation, a bad value or a reserved field not 0; -789 a record size
// other than 40 (nothing changes on a failure). A visible change repaints.
ZWANN_IMPORT int ZWANN_API Z_AnnSetSnapToGrid(HANDLE automation, uint32_t enable, const AnnSnapGrid* grid);
// Reads the on/off state (enable may be null) and the fields the record's mask
// selects (the record may be null).
ZWANN_IMPORT int ZWANN_API Z_AnnGetSnapToGrid(HANDLE automation, uint32_t* enable, AnnSnapGrid* grid);

#ifdef __cplusplus
}
#endif
