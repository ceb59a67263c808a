// Point, corner and name moves, and the transform preview.
#pragma once
#include <windows.h>

#include "core/object.h"

// The define calls that take a matrix or a second point have their own parameters for them; the
// others are given only the object and the mouse point of the step.
int annDefineBeginPointMove(AnnObject* obj, const POINT* point);
int annDefineEndPointMove(AnnObject* obj, const POINT* point);
// The corner-move service calls this with a null point and gives the corner in documentPoint
// alone, so a missing client point is an ordinary call here and must stay accepted.
int annDefineBeginRectPointMove(AnnObject* obj, const POINT* point, const AnnPointD* documentPoint);
int annDefineTrackRectPointMove(AnnObject* obj, const POINT* point);
int annDefineEndRectPointMove(AnnObject* obj, const POINT* point);
POINT annDefineGetAnchorClient(AnnObject* obj, const POINT* point);
int annDefineApplyPointMove(AnnObject* obj, const POINT* point, AnnMatrix* out);

int annDefineBeginNameMove(AnnObject* obj, const POINT* point);
int annDefineTrackNameMove(AnnObject* obj, const POINT* point);
int annDefineEndNameMove(AnnObject* obj, const POINT* point);

int annDefineExtBegin(AnnObject* obj);
int annDefineExtDraw(AnnObject* obj);
int annDefineExtRefresh(AnnObject* obj, uint32_t redraw);
int annDefineExtEnd(AnnObject* obj, uint32_t apply);
