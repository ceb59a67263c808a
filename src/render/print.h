// Printing, burning into bitmaps and metafile rendering: one tree painter
// that maps a tree through a destination matrix and draws each object with
// the per-type dispatcher, without handles, lock marks or selection frame.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

// The matrix that maps the reference rectangle (window pixels) onto the
// destination: x scaled by the widths, y by the absolute heights, the
// vertical origin at the upper edge of the destination whichever of top and
// bottom it is. 1, or -13 for an empty reference rectangle.
int annRectToRectMatrix(AnnMatrix* out, const RECT* dest, const RECT* ref);
// The destination matrix whose reference is a container's own clientBounds,
// else its container's (its own without one); a null destination means that
// reference rectangle. 1 or -13 as above.
int annContainerToRectMatrix(AnnMatrix* out, const RECT* dest, const AnnObject* obj);

// The filters and walk of one paint.
struct AnnPaintFilter {
    int redactOnly;    // only redactions
    int selectedOnly;  // only selected objects
    int menuFilter;    // only objects whose menu item is enabled
    int menuItem;
    int siblings;      // the object's following siblings too
    int realize;       // burning into a bitmap (no encryptor names)
};

// Draws the object (and its siblings as asked) with their subtrees, each
// through its toClient followed by the matrix, clipped to the destination.
// Without a matrix the object's clientBounds is mapped onto the destination
// (null: onto itself). Hidden objects are skipped with their subtrees. 1; -13
// for a destination narrower or lower than one pixel or an empty reference.
int annPaintTree(HDC dc, const RECT* dest, AnnObject* obj, const AnnMatrix* m, const AnnPaintFilter& filter);

// The tree recorded into an enhanced metafile at window scale (logical units
// are the tree's window pixels, the window origin at its clientBounds'
// top-left). The caller owns it (tracked: Z_KrnDeleteEnhMetaFile); null when
// the metafile DC cannot be made.
HENHMETAFILE annRenderEnhMetaFile(AnnObject* obj, int selectedOnly, int menuFilter, int menuItem);

// The root of the object's tree.
AnnObject* annTopObject(AnnObject* obj);
