// The pointer (type 1): a shaft with an arrow head at its tip.
#pragma once
#include <windows.h>

#include "zwann.h"

// The six window points of a pointer through the matrix: [tip, wing 1, notch,
// tail, notch, wing 2], each rounded half away from zero. pointerPoints are
// the tip (where the head sits) and the tail; arrowSize the head's length and
// width. The head lies along the direction from the tail to the tip; a
// pointer of zero length gets a head pointing toward -x. The bounds of a
// pointer are measured from these points as well.
void annCalcPointerArrow(const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2],
                         POINT out[6]);

// Draws the shaft (notch to tail) with the DC's pen through the dashed-line
// drawers and, when that succeeds, the head filled in the pen's colour (hollow
// for a null pen). The record, when given, is sent with the six points first.
// The result of Polygon, or 0 when the shaft could not be drawn.
int annDrawPointer(HDC dc, const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2],
                   AnnDrawNotifyRecord* record);
