// Records, constants and callback types of the exports in zwann/transform.h.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Modes of Z_AnnConvert.
enum { ANN_CONVERT_TO_DOCUMENT = 1, ANN_CONVERT_TO_CLIENT = 2 };

// Modes of Z_AnnAdjustPoint.
enum {
    ANN_ADJUST_HORIZONTAL = 1,  // onto the anchor's horizontal axis of the frame
    ANN_ADJUST_VERTICAL = 2,    // onto the anchor's vertical axis
    ANN_ADJUST_DIAGONAL = 3,    // y := x in the frame
    ANN_ADJUST_DIAGONAL_X = 4   // x := y in the frame
};

// Orientations of AnnRgnXform.
enum { ANN_RGN_NONE = 1, ANN_RGN_FLIP = 4, ANN_RGN_QUARTER = 6, ANN_RGN_THREE_QUARTERS = 8 };

#pragma pack(push, 4)
// The mapping of a region onto an image (28 bytes): scale, offset, then the
// orientation about the centre of the object's rectangle.
typedef struct AnnRgnXform {
    int32_t orientation;      // ANN_RGN_*
    int32_t xScaleNum, xScaleDen;
    int32_t yScaleNum, yScaleDen;
    int32_t xOffset, yOffset;
} AnnRgnXform;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AnnRgnXform) == 28, "AnnRgnXform is 28 bytes");
#endif

#ifdef __cplusplus
}
#endif
