// Handle records and growable handle lists.
#pragma once
#include "object.h"

void annInitHandles(AnnHandle* handles, int count);
int annHandleListInit(AnnUserHandleList* list);
// Frees the arrays and leaves the list empty with no capacity.
int annHandleListClear(AnnUserHandleList* list);
int annHandleListAppend(AnnUserHandleList* list, const AnnHandle* handle, const POINT* clientPoint, uint32_t mask);
int annHandleListCopy(AnnUserHandleList* dst, const AnnUserHandleList* src);
// Rebuilds the object's rotate handles.
int annBuildRotateHandles(AnnObject* obj, int repaint);
