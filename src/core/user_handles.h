// The handle list operations that need the object (adding, changing and
// reading one handle, enumerating a list) and the user-handle exports.
//
// Positions are converted through the object's own matrices, the ones the
// recompute maps the list through afterwards, so that a handle does not jump
// at the next recompute when the object's container does not start at the
// origin.
#pragma once
#include "core/object.h"

// Appends a copy of the record. With mask bit 2 the missing position is
// computed: with bit 4 the window position from the document position, else
// the document position from the window position. -13 for null arguments,
// -1 out of memory (nothing added). With `repaint`: update mode 2.
int annHandleListAdd(AnnObject* obj, AnnUserHandleList* list, const AnnHandle* handle, int repaint);
// Changes the masked fields of handle `index`; a moved handle's old 7 x 7
// square is invalidated with erasing. -13 for null arguments or an index
// outside 0..count-1.
int annHandleListChange(AnnObject* obj, int index, AnnUserHandleList* list, const AnnHandle* handle, uint32_t mask,
                        int repaint);
// Copies handle `index` (size 20, flags 0, window position from the list's
// points); a null out record only checks the index. -13 for a bad index.
int annHandleListGet(int index, const AnnUserHandleList* list, AnnHandle* out);
// Hands each handle of the list to the callback in a copy of `info` (its
// size, total and reserved fields set by the caller); a result of 1 writes the
// style back (and the id unless the list holds rotate handles) and sets
// *changed. 1 when the list was visited to its end, 2 when the callback
// stopped, -13 when the callback destroyed the object.
int annEnumHandleList(HANDLE object, uint32_t kind, AnnHandleInfo* info, AnnUserHandleList* list, int* changed,
                      AnnEnumerateHandlesProc callback, void* userData);
