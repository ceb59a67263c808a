// Finding the handle under a window point: an object's own handles and the
// handle lists (user, rotate and multi-selection handles).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "zwann/values.h"

// The box of a handle at window point (x, y) holds (px, py) when
// x - 3 <= px < x + 4 and y - 3 <= py < y + 4.
bool annIsPointInHandleBox(POINT handle, POINT p);

// The index of the first handle whose box holds the point: the positions are
// `points`, the records `handles` (may be null: every handle then counts as
// visible). Handles whose visible field is 0 are skipped unless `any` is
// non-zero. `count` when none holds the point (0 for count 0 or no points).
int annFindHandleAtPoint(const POINT* points, const AnnHandle* handles, int count, POINT p, int any);

// The same search over a handle list, visible handles only; the list's count
// when none holds the point (0 for a null list).
int annFindListHandleAtPoint(const AnnUserHandleList* list, POINT p);
