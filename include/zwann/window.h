// The automation's hold on the host window: cursor confinement and the
// automation's cursors.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Confines the cursor to the object's container area in its window (its
// visible part with useVisible), narrowed by a limit rectangle in client
// pixels: with a point, so that the limit dragged along from that point stays
// inside; without one, to the limit itself. The confinement only ever
// narrows the current one, which is copied to previous (when given) first.
// 1 when the cursor was confined, else 0 (a bad handle or an object without a
// window changes nothing).
ZWANN_IMPORT int ZWANN_API Z_AnnRestrictCursor(HANDLE object, const RECT* limit, const POINT* point, RECT* previous,
                                               uint32_t useVisible);
// Replaces cursor `index` (ANN_CURSOR_) of the automation, or with a null
// handle of the whole process, by a copy of the cursor; a null cursor clears
// it (the system arrow or the process cursor shows instead). The caller keeps
// its own cursor. -13 for a bad or non-automation handle or an index of
// ANN_CURSOR_COUNT or more; -1 when the cursor cannot be copied.
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoCursor(HANDLE automation, uint32_t index, HCURSOR cursor);
// A copy of the cursor the automation (or with a null handle the process)
// shows for `index`, which the caller destroys (DestroyCursor). -13 as above
// and for a null output pointer; -1 when no copy can be made.
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoCursor(HANDLE automation, uint32_t index, HCURSOR* cursor);

#ifdef __cplusplus
}
#endif
