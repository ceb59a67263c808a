// The snap grid of an automation object (only with ANN_OPT_SNAP_TO_GRID).
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

ZWANN_IMPORT int ZWANN_API Z_AnnSetSnapToGrid(HANDLE automation, uint32_t enable, const AnnSnapGrid* grid);
// Reads the on/off state (enable may be null) and the fields the record's mask
// selects (the record may be null).
ZWANN_IMPORT int ZWANN_API Z_AnnGetSnapToGrid(HANDLE automation, uint32_t* enable, AnnSnapGrid* grid);

#ifdef __cplusplus
}
#endif
