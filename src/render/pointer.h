// The pointer (type 1): a shaft with an arrow head at its tip.
#pragma once
#include <windows.h>

#include "zwann/values.h"

#include "core/geometry.h"

// Draws the shaft (notch to tail) with the DC's pen through the dashed-line
// drawers and, when that succeeds, the head filled in the pen's colour (hollow
// for a null pen). The record, when given, is sent with the six points first.
// The result of Polygon, or 0 when the shaft could not be drawn.
int annDrawPointer(HDC dc, const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2],
                   AnnDrawNotifyRecord* record);
