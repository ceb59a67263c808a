// The automation's context-menu commands (the ids its items carry in
// WM_COMMAND) and in-place text editing.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "zwann/library.h"

#ifdef __cplusplus
extern "C" {
#endif

// Command ids of the context menu. Items a host adds on ANN_NOTIFY_MENU use
// ids ANN_CMD_HOST_FIRST to ANN_CMD_HOST_LAST.
enum {
    ANN_CMD_CUT = 100,
    ANN_CMD_COPY = 101,
    ANN_CMD_PASTE = 102,
    ANN_CMD_DELETE = 103,
    ANN_CMD_BRING_TO_FRONT = 104,
    ANN_CMD_SEND_TO_BACK = 105,
    ANN_CMD_LINE = 106,
    ANN_CMD_FILL = 107,
    ANN_CMD_FORE_COLOR = 108,
    ANN_CMD_BACK_COLOR = 109,
    ANN_CMD_FONT = 110,
    ANN_CMD_MENU_CLOSED = 111,
    ANN_CMD_FILE = 112,
    ANN_CMD_TEXT = 113,
    ANN_CMD_SELECT_ALL = 114,
    ANN_CMD_UNDO = 115,
    ANN_CMD_ROP2 = 116,
    ANN_CMD_TRANSPARENT = 117,
    ANN_CMD_LOCK = 118,
    ANN_CMD_UNLOCK = 119,
    ANN_CMD_HYPERLINK = 120,
    ANN_CMD_NOTE_BACK_COLOR = 121,
    ANN_CMD_HILITE_BACK_COLOR = 122,
    ANN_CMD_REDACT_BACK_COLOR = 123,
    ANN_CMD_RULER = 124,
    ANN_CMD_BUTTON_FONT = 125,
    ANN_CMD_HOTSPOT_METAFILE = 126,
    ANN_CMD_ENCRYPT_METAFILE = 127,
    ANN_CMD_DECRYPT_METAFILE = 128,
    ANN_CMD_GROUP = 129,
    ANN_CMD_UNGROUP = 130,
    ANN_CMD_NODES = 131,
    ANN_CMD_PROTRACTOR = 132,
    ANN_CMD_NAME = 133,
    ANN_CMD_METAFILE = 134,
    ANN_CMD_SECONDARY_METAFILE = 135,
    ANN_CMD_SECONDARY_BITMAP = 136,
    ANN_CMD_TRANSPARENT_COLOR = 137,
    ANN_CMD_ADD_NODE = 138,
    ANN_CMD_DELETE_NODE = 139,
    ANN_CMD_CAPTURE = 140,
    ANN_CMD_ENCRYPT = 141,
    ANN_CMD_POINT = 142,
    ANN_CMD_FIXED = 143,
    ANN_CMD_RESET_ROTATE_HANDLES = 146,
    ANN_CMD_SHOW_ALL_ROTATE_HANDLES = 147,
    ANN_CMD_HIDE_ALL_ROTATE_HANDLES = 148,
    ANN_CMD_TEXT_COLOR = 150,
    ANN_CMD_SHOW_STAMP_BORDER = 151,
    ANN_CMD_SNAP_TO_GRID = 152,
    ANN_CMD_SNAP_TO_GRID_DIALOG = 153,
    ANN_CMD_HOST_FIRST = 256,
    ANN_CMD_HOST_LAST = 511
};

// Opens the in-place editor over a note, text, pushpin or text pointer, or
// the rich-text editor over a rich-text object, of the automation attached
// to the object's window; the object becomes the only selected one first.
// 1; -13 bad handle, another type or the editor could not open;
// ANN_ERR_NO_AUTOMATION when the window carries no automation.
// The in-place editor is an EDIT control laid over the object in the host
// window; the automation also opens it by itself when such an object has just
// been drawn, and on a double click on a selected one. A moment after it
// opens (a timer) it takes the focus and the mouse capture, so typed keys go
// to it. Enter ends it and keeps the text (Ctrl+Enter breaks the line; with
// ANN_AUTOOPT_ENTER_NEWLINE the two swap), Esc ends it leaving the text as it
// was, a click outside the window or the loss of focus ends it keeping the
// text.
ZWANN_IMPORT int ZWANN_API Z_AnnTextEdit(HANDLE object);

#ifdef __cplusplus
}
#endif
