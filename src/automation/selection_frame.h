// The drag of the multi-selection frame: each selected object's matrix while
// a frame handle is dragged, and the frame carried along by a matrix.
#pragma once
#include <windows.h>

#include "core/object.h"

// The rotation by -angle about the centre, the scaling by (sx, sy) about the
// anchor (given in the turned-back coordinates), the rotation by +angle.
void annScaleInRotatedFrame(AnnMatrix* out, AnnPointD centre, AnnPointD anchor, double sx, double sy, double angle);
// The object's defineMatrix (and defineCurrent) for the frame handle being
// dragged to the point; nothing for a null object.
void annMultiSelDrag(AnnObject* obj, const POINT* point);
// Applies the matrix to the frame and its resize handles (and, with
// withRotateHandles, its rotate handles), refreshing the frame before and
// after by the flags. -13 for a null root; 1.
int annMultiSelTransform(const AnnMatrix* m, AnnObject* root, uint32_t withRotateHandles, uint32_t flags);
