// Setting an object's rectangle.
#pragma once
#include "core/object.h"

// Stores the rectangle (l, t, r, b) in rect3 (p0 (l, t), p2 (r, b), p1 at
// (l, b), or (r, t) when exactly one axis is reversed) and, for the pointer,
// as its tip and tail; gives an object without points its two points and
// arrays; then repaints it (update mode 1). Rectangle types, the line and the
// pointer only (else -13); -1 when the arrays cannot be made.
int annSetObjectRect(AnnObject* obj, const AnnRectD* rect);
// The same through an object handle; container creation sets its rectangle so.
int annSetRect(HANDLE object, const AnnRectD* rect);
