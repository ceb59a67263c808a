// Marks drawn over objects: the handles of a selected object in design mode
// (its own, the host's user handles, the rotation handles) and the lock
// picture of a locked object.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

// A 7 x 7 pixel square or circle (x - 3 .. x + 3) with the DC's pen and
// brush; with cross, a plus of three pixels each way on top. The GDI result
// of the last call.
int annDrawHandleSquare(HDC dc, POINT p, int cross);
int annDrawHandleCircle(HDC dc, POINT p, int cross);
// One handle in its pen and fill colours: circles for shapes 2 and 6,
// squares otherwise, a cross when shape & 4. Nothing when it is not visible
// or has no position. The DC is left as it was.
void annDrawHandle(HDC dc, const AnnHandle* handle, const POINT* p);
// All marks of one selected object, clipped to clip, each list drawn from its
// last handle to its first: own handles (unless ANN_OPT_MULTISELECT with a
// selection count other than 1), user handles, and rotation handles (with
// ANN_OPT_ROTATE_HANDLES, showRotateHandles and exactly one selected; a
// pending rebuild is done first).
void annDrawHandles(HDC dc, const RECT* clip, AnnObject* obj, const POINT* points, uint32_t count,
                    uint32_t selectionCount);
// The lock picture at the top-left of a locked object's window rectangle,
// scaled by the matrix; none for a hotspot in run mode or when
// showLockedIcon is 0. 1.
int annDrawLockedIcon(HDC dc, const RECT* clip, AnnObject* obj, const AnnMatrix* m);
// The lock picture (13 x 20, 24 bits per pixel), loaded at first use and kept
// until shut-down; null when it cannot be loaded.
const AnnBitmap* annLockIcon();
