// Hit testing and selection by point or rectangle, in window pixels.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// The object under the window point of the container's tree, front-most
// first, and the part hit. A handle hit moves the point onto the handle and
// fills the record's handle index and id. Codes 6 to 8 return the container
// passed in. info may be null; with it infoSize must be 16 (else -789).
// 1 (also when nothing is hit: code 0, object null), -13 for a bad handle,
// an object that is not a container or a missing pointer.
ZWANN_IMPORT int ZWANN_API Z_AnnHitTest(HANDLE container, POINT* point, uint32_t* result, HANDLE* object,
                                        AnnHitTestInfo* info, uint32_t infoSize);
// Selects the object under the point (a container is never selected); 1
// whether or not anything was hit, or the status of a failing test or selection.
ZWANN_IMPORT int ZWANN_API Z_AnnSelectPoint(HANDLE container, POINT* point);
// Selects every object of the object's tree whose client rectangle with its
// handles lies inside the window rectangle; others keep their selection.
ZWANN_IMPORT int ZWANN_API Z_AnnSelectRect(HANDLE object, const RECT* rect);

#ifdef __cplusplus
}
#endif
