// Snap grid of an automation.
#pragma once
#include "core/object.h"

// The grid defaults of a new automation: switched off, red dots every 20
// units, a solid line every 5 grid points, snapping, shown, finer when zoomed.
void annSetDefaultSnapGrid(AnnObject* automation);
// What Z_AnnGetSnapToGrid reports: the grid-on flag and the fields the
// record's mask selects. -1498 without ANN_OPT_SNAP_TO_GRID, -789 for a
// record of another size, -13 for a reserved field or a handle that is not
// an automation.
int annGetSnapGrid(HANDLE automation, uint32_t* enable, AnnSnapGrid* grid);
// Z_AnnSetSnapToGrid's work: switches the grid and takes the fields the
// record's mask selects, repainting the container when what it shows
// changed. Statuses as annGetSnapGrid, and -13 for an enable above 1.
int annSetSnapToGrid(HANDLE automation, uint32_t enable, const AnnSnapGrid* grid);
// Adapts the grid to a container zoomed in by 2 or more (its toClient m11):
// with p the largest power of two not above the zoom that divides the
// length, the length is divided by p and the line spacing multiplied by it.
// Nothing for a null pointer or a zoom below 2.
void annGridSpacingForZoom(const AnnObject* container, uint32_t* spacing, uint32_t* length);
