// Handles of objects: user handles the host attaches, the enumeration of every
// handle of an object, and the options of the two rotate handles.
//
// Every export refuses a null, unknown or destroyed object handle with -13.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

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
