// Records, constants and callback types of the exports in zwann/hittest.h.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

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

#ifdef __cplusplus
}
#endif
