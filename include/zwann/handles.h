// Handles of objects: user handles the host attaches, the enumeration of every
// handle of an object, and the options of the two rotate handles.
//
// Every export refuses a null, unknown or destroyed object handle with -13.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Appends a user handle. The record's flags are the mask of the fields to
// take (ANN_HANDLE_*); the cursor is always taken. A position given in one
// space gets the other through the object's matrices. -1 out of memory.
ZWANN_IMPORT int ZWANN_API Z_AnnAddUserHandle(HANDLE object, const AnnHandle* handle);
// Changes the fields of user handle `index` that the record's flags select.
ZWANN_IMPORT int ZWANN_API Z_AnnChangeUserHandle(HANDLE object, int32_t index, const AnnHandle* handle);
// Deletes user handle `index` (the last handle takes its slot), or all of
// them with index -1.
ZWANN_IMPORT int ZWANN_API Z_AnnDeleteUserHandle(HANDLE object, int32_t index);
// Copies user handle `index`; the copy's size field is 20 and its flags 0.
ZWANN_IMPORT int ZWANN_API Z_AnnGetUserHandle(HANDLE object, int32_t index, AnnHandle* handle);
// The number of user handles and, with an array, a copy of each (as
// Z_AnnGetUserHandle). The array has no size argument: size it from a first
// call with a null array. Both pointers null: -13.
ZWANN_IMPORT int ZWANN_API Z_AnnGetUserHandles(HANDLE object, AnnHandle* handles, uint32_t* count);
// Calls the callback for the object's own handles, its user handles, its
// rotate handles and, for a container, its multi-selection handles, in that
// order. 1 when every handle was visited, 2 when the callback stopped.
ZWANN_IMPORT int ZWANN_API Z_AnnEnumerateHandles(HANDLE object, AnnEnumerateHandlesProc callback, void* userData);

// size must be 16 (-789); the record's size field is set to 16; a non-zero
// reserved field is -13. With mask bit 1 the show field is filled.
ZWANN_IMPORT int ZWANN_API Z_AnnGetRotateOptions(HANDLE object, AnnRotateOptions* options, uint32_t size);
// Mask 1 sets whether the objects the walk flags reach show rotate handles;
// mask 2 has their rotate handles rebuilt (a container's frame handles at once).
ZWANN_IMPORT int ZWANN_API Z_AnnSetRotateOptions(HANDLE object, const AnnRotateOptions* options, uint32_t flags);

#ifdef __cplusplus
}
#endif
