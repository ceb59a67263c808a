// Records and constants of the automation's hold on the host window: the
// mouse notifications, the cursor table and the exports in zwann/window.h.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)
// lParam of ANN_NOTIFY_MOUSE_DOWN, ANN_NOTIFY_MOUSE_MOVE and ANN_NOTIFY_MOUSE_UP
// (20 bytes). A host that wants the editor to use another point stores it in
// x and y and sets moved; the cursor is then put there.
typedef struct AnnMousePoint {
    uint32_t doubleClick;     // 1 for a WM_LBUTTONDBLCLK press
    int32_t x, y;             // client pixels
    uint32_t keys;            // MK_ flags of the message
    uint32_t moved;           // 0 when sent
} AnnMousePoint;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(AnnMousePoint) == 20, "AnnMousePoint is 20 bytes");
#endif

// The cursors of the automation (Z_AnnSetAutoCursor, Z_AnnGetAutoCursor).
enum {
    ANN_CURSOR_DEFAULT = 0,        // over empty space
    ANN_CURSOR_DRAW = 1,           // drawing tools without ANN_OPT_TOOL_CURSORS
    ANN_CURSOR_HANDLE = 2,         // over a handle without a cursor of its own
    ANN_CURSOR_RUN_ACTIVE = 3,     // run mode over an object that reacts to a click
    ANN_CURSOR_MOVE = 4,           // over a selected object
    ANN_CURSOR_SELECT = 5,         // over an unselected object
    ANN_CURSOR_TEXT = 6,           // inside the in-place editor
    ANN_CURSOR_WAIT = 7,
    ANN_CURSOR_ROTATE_GRIP = 8,    // over a rotate grip (handle id 101)
    ANN_CURSOR_ROTATE_CENTER = 9,  // over any other rotate handle
    ANN_CURSOR_SIZE_NS = 10,
    ANN_CURSOR_SIZE_NESW = 11,
    ANN_CURSOR_SIZE_WE = 12,
    ANN_CURSOR_SIZE_NWSE = 13,
    ANN_CURSOR_SELECT_RECT = 14,   // over the container while the left button goes down
    ANN_CURSOR_TOOL_FIRST = 15,    // + tool - 1: drawing tool 1 to 28 with ANN_OPT_TOOL_CURSORS
    ANN_CURSOR_STAMP_TOOL = 43,    // rubber-stamp tools with ANN_OPT_TOOL_CURSORS
    ANN_CURSOR_COUNT = 44
};

#ifdef __cplusplus
}
#endif
