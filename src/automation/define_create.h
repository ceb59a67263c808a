// Drawing a new object point by point (define mode 0).
#pragma once
#include <windows.h>

#include "core/object.h"

// Capacity of the point arrays of the poly shapes while they are drawn.
enum { ANN_CREATE_CAPACITY = 16384 };

int annDefineBeginCreate(AnnObject* obj, const POINT* point);
int annDefineAppendCreate(AnnObject* obj, const POINT* point);
int annDefineTrackCreate(AnnObject* obj, const POINT* point);
int annDefineEndCreate(AnnObject* obj, const POINT* point);
// The second line of a cross-product, perpendicular to the first through its
// midpoint and as long, cut at the container's edges.
void annDefineCrossProductUpdate(AnnObject* obj, const POINT* point);
