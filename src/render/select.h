// Selection by point and by rectangle.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"

// True when the object's client rectangle with its handles
// (clientShapeHandlesRect) lies inside the window rectangle: its left and top
// at least the rectangle's left and top and below its right and bottom, its
// right and bottom at least its left and top and at most its right and bottom.
bool annIsInSelectRect(const AnnObject* obj, const RECT* rect);

// Selects (through the generic setter, which refuses locked and invisible
// objects and selects a group's members together) the object, with
// `siblings` each following sibling too, and always their subtrees, where
// the object lies inside the rectangle. *found (may be null) becomes 1 when
// an object it reached is selected afterwards. 1, or the first failing
// status (the walk ends there; earlier selections stay).
int annSelectInRect(AnnObject* first, const RECT* rect, int siblings, uint32_t* found);
