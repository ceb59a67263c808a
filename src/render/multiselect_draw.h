// Drawing of the multi-selection frame of a root container.
#pragma once
#include <windows.h>

#include "core/object.h"

// Draws the frame around the selection (a dotted green line on black) and
// its handles, clipped to the container's updateRect, when the container is
// visible, in design mode and ANN_OPT_MULTISELECT is set. 1; -13 unless the
// record is a container. The DC is left as it was.
int annMultiSelDraw(HDC dc, AnnObject* container);
