// Moving, rotating and resizing every selected object of a tree at once.
#pragma once
#include <windows.h>

#include "core/object.h"

// A drag calls begin once, track for each new point and end once, with the same obj throughout,
// because a rotation or resize reads back in later steps the frame that its begin stored.
int annDefineBeginMoveSelected(AnnObject* obj, const POINT* point);
int annDefineTrackMoveSelected(AnnObject* obj, const POINT* point);
int annDefineEndMoveSelected(AnnObject* obj, const POINT* point);
int annDefineBeginRotateSelected(AnnObject* obj, const POINT* point);
int annDefineTrackRotateSelected(AnnObject* obj, const POINT* point);
int annDefineEndRotateSelected(AnnObject* obj, const POINT* point);
int annDefineBeginResizeSelected(AnnObject* obj, const POINT* point);
int annDefineTrackResizeSelected(AnnObject* obj, const POINT* point);
int annDefineEndResizeSelected(AnnObject* obj, const POINT* point);
