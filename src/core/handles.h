// Handle records and growable handle lists.
#pragma once
#include "object.h"

void annInitHandles(AnnHandle* handles, int count);
int annHandleListInit(AnnUserHandleList* list);
// Frees the arrays and leaves the list empty with no capacity.
int annHandleListClear(AnnUserHandleList* list);
// Room for capacity handles in all, so that a list whose size is known
// takes no more (an append past it grows the list as usual). 1; -13 null
// list or a negative capacity; -2 out of memory, the list unchanged.
int annHandleListReserve(AnnUserHandleList* list, int capacity);
int annHandleListAppend(AnnUserHandleList* list, const AnnHandle* handle, const POINT* clientPoint, uint32_t mask);
int annHandleListCopy(AnnUserHandleList* dst, const AnnUserHandleList* src);
// Rebuilds the object's rotate handles.
int annBuildRotateHandles(AnnObject* obj, int repaint);
