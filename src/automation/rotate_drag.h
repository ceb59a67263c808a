#pragma once
#include <windows.h>

#include "core/object.h"

// Draws (or, drawn a second time, erases) the rubber line from the centre to
// the grip (document points of the object) in XOR with the hilight pen, after
// ANN_NOTIFY_DRAW with the two window points. With erase set and an
// automation that draws no rubber band, the window is repainted instead.
// -13 for null arguments, and when the host destroyed the object while it
// answered or the window repainted.
int annDrawRotateFeedback(AnnObject* obj, const AnnPointD points[2], int erase);
// One mouse move of a rotate-handle drag of the automation's current object:
// the old rubber line is erased, the dragged end (grip 101, or the centre 100
// taking the grip along) follows the mouse, and the line is drawn anew.
// -13 unless the automation, the point and its current object are valid.
int annAutoRotateDrag(AnnObject* automation, const POINT* mouse);
