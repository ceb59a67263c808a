// Pulling the mouse points of the automation's operations onto its grid.
#pragma once
#include "core/object.h"
#include "zwann/values/window.h"

// Moves the record's client point onto the automation's grid, in place;
// mode 1 at a button press, 0 for moves and releases. Nothing happens while
// the grid is off or does not snap (or without ANN_OPT_SNAP_TO_GRID), in run
// mode, without a container, with the freehand tools, at a press on a handle
// of any kind, and during rotations. Drawing tools (and the select tool on a
// point object) snap the point itself; the select tool on any other object
// moves the point so that the dragged object's rectangle meets the grid.
void annSnapToGrid(AnnObject* automation, AnnMousePoint* point, int mode);
