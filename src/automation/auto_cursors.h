// The automation's cursors: per-automation overrides of the process table,
// the resize cursor of a handle, and the exports that set and read them.
#pragma once
#include <windows.h>

#include "core/object.h"
#include "zwann/values/window.h"

// Cursor `index` as the automation shows it: its override when set, else
// the process entry when set, else the system arrow. The automation may be
// null (the process table alone). Never null for an index in range.
HCURSOR annAutoCursor(const AnnObject* automation, int index);
// The resize cursor (ANN_CURSOR_SIZE_NS to ANN_CURSOR_SIZE_NWSE) of resize
// handle i (corners 0 to 3, edge midpoints 4 to 7) of the object's turned
// rectangle (a container's multi-selection frame), turned with the object
// and mirrored with its frame; 0 for a null object, an index above 7 or an
// object whose rotation cannot be read.
int annGetResizeCursor(const AnnObject* obj, uint32_t handleIndex);
