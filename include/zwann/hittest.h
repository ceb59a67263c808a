// Hit testing and selection by point or rectangle, in window pixels.
#pragma once
#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// What Z_AnnHitTest found under the point.
enum {
    ANN_HIT_NONE = 0,           // nothing
    ANN_HIT_OBJECT = 1,         // the body of an object
    ANN_HIT_HANDLE = 2,         // one of the object's own handles
    ANN_HIT_NAME = 3,           // the object's name label
    ANN_HIT_USER_HANDLE = 4,    // one of the object's user handles
    ANN_HIT_ROTATE_HANDLE = 5,  // one of the object's rotate handles
    ANN_HIT_MULTI_HANDLE = 6,   // a resize handle of the multi-selection frame
    ANN_HIT_MULTI_ROTATE = 7,   // a rotate handle of the multi-selection frame
    ANN_HIT_MULTI_FRAME = 8     // the border of the multi-selection frame
};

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
