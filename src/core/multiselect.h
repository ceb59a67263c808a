// The multi-selection frame of a root container: the frame drawn around two or
// more selected objects, its bounds and its handles.
#pragma once
#include "core/object.h"

// Mode bits of annMultiSelUpdate: 1 and 2 invalidate the old frame area and
// handle squares when the frame is hidden, 8 rebuilds the frame from the
// selected objects.
enum {
    ANN_MULTISEL_REPAINT = 1,
    ANN_MULTISEL_HANDLES = 2,
    ANN_MULTISEL_REBUILD = 8,
};

// Refreshes the frame of the object's root container. 1 at once when the
// multi-select option is off; -13 for a null object or a root that is not a
// container.
int annMultiSelUpdate(AnnObject* obj, int mode);

// Copies the frame state (shown flag, bounds, both handle lists as new copies,
// frame corners) from one container to another.
int annMultiSelCopy(AnnObject* target, const AnnObject* source);

// Writes the union of the document bounds of the container's selected
// descendants (containers skipped, recursively) and sets selectionHasFixed.
int annMultiSelGetBounds(AnnObject* container, AnnRectD* bounds);

// Rebuilds the frame's two rotate handles (a centre and a grip for
// multiSelFrame); with `invalidate` the squares of the old and the new
// handles are invalidated. -13 unless the record is a container; else the
// result of adding the handles.
int annMultiSelRotateHandles(AnnObject* container, int invalidate);
