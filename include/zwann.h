// Public interface of the annotation library Zwannu.dll.
#pragma once
#include <windows.h>
#include <stdint.h>

#ifdef ZWANN_BUILD
#define ZWANN_IMPORT
#else
#define ZWANN_IMPORT __declspec(dllimport)
#endif
#define ZWANN_API __stdcall

#ifdef __cplusplus
extern "C" {
#endif

// Status values.
enum {
    ANN_SUCCESS = 1,
    ANN_ERR_NO_MEMORY = -1,
    ANN_ERR_NO_IMAGE = -2,
    ANN_ERR_FILE_SEEK = -4,
    ANN_ERR_FILE_WRITE = -5,
    ANN_ERR_FILE_FORMAT = -7,
    ANN_ERR_WRONG_FORMAT = -9,
    ANN_ERR_CANNOT_PLAY = -10,
    ANN_ERR_INVALID_PARAMETER = -13,
    ANN_ERR_FILE_OPEN = -14,
    ANN_ERR_NOT_SUPPORTED = -16,
    ANN_ERR_NO_POINTS = -30,
    ANN_ERR_NOT_FOUND = -140,
    ANN_ERR_LOCKED = -148,
    ANN_ERR_DISPLAY_UNAVAILABLE = -200,
    ANN_ERR_FILE_LIB_UNAVAILABLE = -201,
    ANN_ERR_NO_MULTIMEDIA = -258,
    ANN_ERR_BUFFER_TOO_SMALL = -290,
    ANN_ERR_PAGE_RANGE = -310,
    ANN_ERR_NOT_PAGED = -311,
    ANN_ERR_UNKNOWN_OBJECT = -390,
    ANN_ERR_STRUCT_SIZE = -789,
    ANN_ERR_NO_SNAP_GRID = -1498,
    ANN_ERR_NO_TRANSLATION = -1488,
    ANN_ERR_LOSSY_CONVERSION = -1851,
};

#ifdef __cplusplus
}
#endif

#include "zwann/types.h"
#include "zwann/library.h"
#include "zwann/objects.h"
#include "zwann/text.h"
#include "zwann/text_objects.h"
#include "zwann/rich_text.h"
#include "zwann/tree.h"
#include "zwann/properties.h"
#include "zwann/geometry.h"
#include "zwann/transform.h"
#include "zwann/handles.h"
#include "zwann/snap_grid.h"
#include "zwann/draw.h"
#include "zwann/print.h"
#include "zwann/hittest.h"
#include "zwann/features.h"
#include "zwann/measure.h"
#include "zwann/ansi.h"
#include "zwann/features_ansi.h"
#include "zwann/files.h"
#include "zwann/clipboard.h"
#include "zwann/pages.h"
