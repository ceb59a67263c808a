// Derived coordinates of objects and the repaint around every change.
#pragma once
#include "core/object.h"

// Modes of annUpdateObject (the walk flag ANN_FLAG_NOREPAINT selects mode 0).
enum { ANN_UPDATE_RECALC = 0, ANN_UPDATE_REPAINT = 1, ANN_UPDATE_HANDLES = 2 };

// Recomputes the object (and its following siblings with the flag) and all children.
void annRecalcObjects(AnnObject* obj, int allSiblings);
// Mode 1 invalidates the old and new update rectangles around a recompute,
// mode 2 the old and new handle squares, mode 0 only recomputes.
int annUpdateObject(AnnObject* obj, int mode);
