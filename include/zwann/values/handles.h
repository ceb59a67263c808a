// Records, constants and callback types of the exports in zwann/handles.h.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Mask bits of AnnHandle.flags when a record is handed to the library.
enum {
    ANN_HANDLE_ID = 1,
    ANN_HANDLE_POSITION = 2,
    ANN_HANDLE_DOCUMENT = 4,   // with ANN_HANDLE_POSITION: x, y in document units, else clientX, clientY
    ANN_HANDLE_VISIBLE = 8,
    ANN_HANDLE_PEN = 16,
    ANN_HANDLE_FILL = 32,
    ANN_HANDLE_SHAPE = 64,
    ANN_HANDLE_ALL = 127
};

// Kinds of handle lists in AnnHandleInfo.
enum {
    ANN_HANDLES_OWN = 2,
    ANN_HANDLES_USER = 4,
    ANN_HANDLES_ROTATE = 5,
    ANN_HANDLES_MULTISEL = 6,
    ANN_HANDLES_MULTISEL_ROTATE = 7
};

// Ids of the two rotate handles.
enum { ANN_HANDLE_ROTATE_CENTRE = 100, ANN_HANDLE_ROTATE_GRIP = 101 };

#pragma pack(push, 4)
// One handle as the enumeration hands it to the host (68 bytes).
typedef struct AnnHandleInfo {
    uint32_t size;            // 68
    uint32_t kind;            // ANN_HANDLES_*
    int32_t id;
    int32_t index;            // within its list
    double x, y;              // document units
    int32_t clientX, clientY; // window pixels
    uint32_t visible;
    COLORREF pen;
    COLORREF fill;
    uint32_t shape;
    HCURSOR cursor;
    uint32_t total;           // own + user + rotate handles of the object
    uint32_t reserved;        // 0
} AnnHandleInfo;

// Mask bits of AnnRotateOptions: the show field; (set only) rebuild the handles.
enum { ANN_ROTATE_SHOW = 1, ANN_ROTATE_REBUILD = 2 };

// Rotate handle options (16 bytes).
typedef struct AnnRotateOptions {
    uint32_t size;            // 16
    uint32_t mask;            // ANN_ROTATE_SHOW, ANN_ROTATE_REBUILD
    uint32_t show;
    uint32_t reserved;        // 0
} AnnRotateOptions;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AnnHandle) == 56, "AnnHandle is 56 bytes");
static_assert(sizeof(AnnUserHandleList) == 20, "AnnUserHandleList is 20 bytes");
static_assert(sizeof(AnnHandleInfo) == 68, "AnnHandleInfo is 68 bytes");
static_assert(offsetof(AnnHandleInfo, x) == 16, "document position at 16");
static_assert(offsetof(AnnHandleInfo, cursor) == 56, "cursor at 56");
static_assert(offsetof(AnnHandleInfo, total) == 60, "handle total at 60");
static_assert(sizeof(AnnRotateOptions) == 16, "AnnRotateOptions is 16 bytes");
#endif

// Callback of Z_AnnEnumerateHandles, called with a copy of each handle's
// record: 1 writes the record's id (not for rotate handles), visible, pen,
// fill, shape and cursor back and goes on; 2 goes on without writing; any
// other value ends the enumeration. Positions are never written back.
typedef int(ZWANN_API* AnnEnumerateHandlesProc)(HANDLE object, AnnHandleInfo* info, void* userData);

#ifdef __cplusplus
}
#endif
