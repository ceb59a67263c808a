// Handle records and growable handle lists.
#pragma once
#include "object.h"

void annInitHandles(AnnHandle* handles, int count);

// The own handle records of an object none of whose records was ever set
// apart from the defaults: one read-only array shared by all such objects,
// with room for ANN_SHARED_DEFAULT_HANDLES records. It is never written or
// freed; a write first makes the object an array of its own.
enum { ANN_SHARED_DEFAULT_HANDLES = 32 };
AnnHandle* annSharedDefaultHandles();
bool annHasSharedDefaultHandles(const AnnObject* obj);
// Frees the object's handle records unless they are the shared ones, and
// clears the field.
void annFreeDefaultHandles(AnnObject* obj);
// Gives the object an array of its own of room default records (the shared
// one when room fits it and shared is true), in place of the one it had.
// False when out of memory; the object is then unchanged.
bool annResetDefaultHandles(AnnObject* obj, uint32_t room, bool shared);
// Makes shared records the object's own (room records, defaults) before a
// write; an own array is left as it is. False when out of memory.
bool annOwnDefaultHandles(AnnObject* obj, uint32_t room);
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
