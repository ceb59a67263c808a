// Internal: GDI regions as rectangle lists, for the bitmap regions and the
// painting of the display library.
#pragma once
#include "zwdis.h"

namespace dis {
// The region's rectangles in a new tracked block (Z_KrnFree), or null.
RGNDATA* regionData(HRGN region);
// A new untracked region of the rectangles (null when GDI refuses).
HRGN regionFromRects(const RECT* rects, DWORD count);
// A new untracked copy of the region through the transform (null: as it is).
// Scalings and translations move the rectangles' edges, rounded half away
// from zero, so that a region scaled onto a destination covers the same
// pixels as the picture stretched there; other transforms are GDI's.
HRGN transformRegion(HRGN region, const XFORM* transform);
// A tracked region holding the untracked one, which is deleted; null when the
// tracked region cannot be made.
HRGN trackRegion(HRGN untracked);
}  // namespace dis
