// Records, constants and callback types of the exports in zwann/text.h.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { ANN_AUTO_TEXT_COUNT = 489 };

// States of a menu item in Z_AnnSetAutoMenuItemEnable and its getter: off,
// on, or not overridden at that level (the next level decides).
enum { ANN_MENUITEM_OFF = 0, ANN_MENUITEM_ON = 1, ANN_MENUITEM_DEFAULT = 2 };
// Bytes of a menu-item bit set: item N is bit 0x80 >> (N & 7) of byte N >> 3.
enum { ANN_MENU_BITS_BYTES = 62 };

// Context-menu items, named by the index of their text in the table. The
// same numbers select what ANN_FLAG_MENU_ENABLED asks of each object: the
// walk of a command reaches only objects for which its item is enabled.
enum {
    ANN_MENU_UNDO = 0,
    ANN_MENU_CUT = 1,
    ANN_MENU_COPY = 2,
    ANN_MENU_PASTE = 3,
    ANN_MENU_DELETE = 4,
    ANN_MENU_SELECT_ALL = 5,
    ANN_MENU_BRING_TO_FRONT = 6,
    ANN_MENU_SEND_TO_BACK = 7,
    ANN_MENU_DEFAULT_PROPERTIES = 8,
    ANN_MENU_SELECTED_PROPERTIES = 9,
    ANN_MENU_TYPE_PROPERTIES = 10,      // + the object type: "Container Properties" .. "Rich Text Properties"
    ANN_MENU_LINE = 40,
    ANN_MENU_FILL = 41,
    ANN_MENU_FORE_COLOR = 42,
    ANN_MENU_BACK_COLOR = 43,
    ANN_MENU_FONT = 44,
    ANN_MENU_BITMAP = 45,
    ANN_MENU_TEXT = 46,
    ANN_MENU_FILE = 47,
    ANN_MENU_ROP2 = 48,
    ANN_MENU_TRANSPARENT = 49,
    ANN_MENU_LOCK = 50,
    ANN_MENU_UNLOCK = 51,
    ANN_MENU_LOCK_ALL = 52,
    ANN_MENU_UNLOCK_ALL = 53,
    ANN_MENU_HYPERLINK = 54,
    ANN_MENU_NOTE_BACK_COLOR = 55,
    ANN_MENU_REDACT_BACK_COLOR = 56,
    ANN_MENU_HILITE_BACK_COLOR = 57,
    ANN_MENU_HOTSPOT_METAFILE = 58,
    ANN_MENU_ENCRYPT_METAFILE = 59,
    ANN_MENU_DECRYPT_METAFILE = 60,
    ANN_MENU_RULER = 61,                // the ruler dialog, which also sets the unit
    ANN_MENU_BUTTON_FONT = 62,
    ANN_MENU_GROUP = 63,
    ANN_MENU_UNGROUP = 64,
    ANN_MENU_NODES = 65,
    ANN_MENU_PROTRACTOR = 66,
    ANN_MENU_NAME = 67,
    ANN_MENU_ENCRYPT = 68,
    ANN_MENU_POINT = 69,
    ANN_MENU_METAFILE = 70,
    ANN_MENU_SECONDARY_METAFILE = 71,
    ANN_MENU_SECONDARY_BITMAP = 72,
    ANN_MENU_TRANSPARENT_COLOR = 73,
    ANN_MENU_DELETE_NODE = 74,
    ANN_MENU_ADD_NODE = 75,
    ANN_MENU_CAPTURE = 76,
    ANN_MENU_FIXED = 77,
    ANN_MENU_RESET_ROTATE_HANDLES = 446,
    ANN_MENU_SHOW_ALL_ROTATE_HANDLES = 447,
    ANN_MENU_HIDE_ALL_ROTATE_HANDLES = 448,
    ANN_MENU_TEXT_COLOR = 468,
    ANN_MENU_SHOW_STAMP_BORDER = 469,
    ANN_MENU_SNAP_TO_GRID = 472,
    ANN_MENU_SNAP_TO_GRID_DIALOG = 473
};

#ifdef __cplusplus
}
#endif
