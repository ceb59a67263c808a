// Interactive definition: the states through which a host (or the
// automation's mouse handlers) draws a new object, moves, turns and resizes
// one object or the selection, drags a point, a corner or the name label,
// draws a select rectangle, and previews a collected transform.
//
// Every export refuses a null, unknown or destroyed object handle with -13.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// The state argument of Z_AnnDefine: what the caller asks for.
enum {
    ANN_DEFINE_BEGIN_CREATE = 0,
    ANN_DEFINE_BEGIN_MOVE = 1,
    ANN_DEFINE_BEGIN_ROTATE = 2,
    ANN_DEFINE_BEGIN_RESIZE = 3,
    ANN_DEFINE_BEGIN_SELECT_RECT = 4,
    ANN_DEFINE_APPEND = 5,
    ANN_DEFINE_TRACK = 6,
    ANN_DEFINE_END = 7,
    ANN_DEFINE_BEGIN_MOVE_SELECTED = 8,
    ANN_DEFINE_BEGIN_ROTATE_SELECTED = 9,
    ANN_DEFINE_BEGIN_RESIZE_SELECTED = 10,
    ANN_DEFINE_BEGIN_POINT_MOVE = 11,
    ANN_DEFINE_BEGIN_NAME_MOVE = 12,
    ANN_DEFINE_SET_ANCHOR = 13,
    ANN_DEFINE_PREVIEW_BEGIN = 14,
    ANN_DEFINE_PREVIEW_DRAW = 15,
    ANN_DEFINE_PREVIEW_REFRESH = 16,
    ANN_DEFINE_PREVIEW_APPLY = 17,
    ANN_DEFINE_BEGIN_ROTATE_CENTRE = 18
};

// What is in progress on an object (its define mode).
enum {
    ANN_MODE_IDLE = -1,
    ANN_MODE_CREATE = 0,
    ANN_MODE_MOVE = 1,
    ANN_MODE_ROTATE = 2,
    ANN_MODE_RESIZE = 3,
    ANN_MODE_SELECT_RECT = 4,
    ANN_MODE_MOVE_SELECTED = 8,
    ANN_MODE_ROTATE_SELECTED = 9,
    ANN_MODE_RESIZE_SELECTED = 10,
    ANN_MODE_POINT_MOVE = 11,
    ANN_MODE_NAME_MOVE = 12,
    ANN_MODE_ROTATE_CENTRE = 18
};

// Stages of the drag events (the record's u32 at offset 32).
enum { ANN_STAGE_BEGIN = 1, ANN_STAGE_TRACK = 2, ANN_STAGE_END = 3 };

// One step of an interactive operation at a window point of the object's
// window. 1, a status of the step, or -13 for a state above 18, a null point
// where the state needs one (0 to 13), or a step the object's operation in
// progress does not take (5, 6 and 7 on an idle object).
ZWANN_IMPORT int ZWANN_API Z_AnnDefine(HANDLE object, const POINT* point, uint32_t state);

#ifdef __cplusplus
}
#endif
