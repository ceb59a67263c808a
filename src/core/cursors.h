// The process-wide cursor table of the automation: 44 cursors,
// loaded at start-up and released at shut-down. Entries loaded from the
// module's resources (or set later as copies) are owned and destroyed at
// shut-down; the system's shared cursors are never destroyed.
#pragma once
#include <windows.h>

enum {
    ANN_CURSOR_DEFAULT = 0,
    ANN_CURSOR_DRAW = 1,
    ANN_CURSOR_HANDLE = 2,
    ANN_CURSOR_RUN_ACTIVE = 3,
    ANN_CURSOR_MOVE = 4,
    ANN_CURSOR_SELECT = 5,
    ANN_CURSOR_TEXT = 6,
    ANN_CURSOR_WAIT = 7,
    ANN_CURSOR_ROTATE_GRIP = 8,
    ANN_CURSOR_ROTATE_CENTER = 9,
    ANN_CURSOR_SIZE_NS = 10,
    ANN_CURSOR_SIZE_NESW = 11,
    ANN_CURSOR_SIZE_WE = 12,
    ANN_CURSOR_SIZE_NWSE = 13,
    ANN_CURSOR_SELECT_RECT = 14,
    ANN_CURSOR_TOOL_FIRST = 15,   // + tool - 1, tools 1 to 28
    ANN_CURSOR_STAMP_TOOL = 43,
    ANN_CURSOR_COUNT = 44
};

// Fills the table from the module's resources and the system's cursors.
void annLoadAutoCursors(HINSTANCE instance);
// Destroys the owned entries and clears every entry.
void annFreeAutoCursors();
// Entry i of the table (null when cleared or out of range).
HCURSOR annGetProcessCursor(int index);
// Replaces entry i, destroying the old one when owned; an owned cursor is
// destroyed by the table later. False for an index out of range.
bool annSetProcessCursor(int index, HCURSOR cursor, bool owned);
