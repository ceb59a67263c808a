// The text pointer (type 27): a text box joined by a line to a tip.
#pragma once
#include <windows.h>

#include "core/object.h"

// Draws the box, the line from the tip to the stored nearest corner and the
// text inside the box shrunk by 5 pixels plus half the pen (the DC prepared
// by the dispatcher). 0 for a null object or another type, else the box's
// result.
int annDrawTextPointer(HDC dc, const AnnMatrix* m, AnnObject* obj);
// The four points while one of its handles is dragged by the matrix
// (defineHandleIndex): a box handle (0 to 3, or 0 to 7 with eight handles)
// moves the box and keeps the tip; the tip handle (index = the number of box
// handles) moves only the tip; any other index leaves out unchanged.
void annTextPointerGetDragLine(const AnnObject* obj, const AnnMatrix* m, AnnPointD out[4]);
