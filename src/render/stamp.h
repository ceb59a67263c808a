// Stamps (the drawer annDrawStamp is declared with the other drawers in
// render/draw.h).
#pragma once
#include <windows.h>

#include "core/object.h"

// The clip region of a picture stamp in window pixels: its rect3, grown with
// a border (showStampBorder) by half the frame's pen, at least 3 pixels
// wide, so that the frame is not cut. New and tracked; the caller deletes it.
// Null when it cannot be made.
HRGN annCreateStampClipRgn(const AnnMatrix* m, AnnObject* obj);
