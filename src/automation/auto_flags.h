// The automation's autoFlags bits.
#pragma once
#include <stdint.h>

enum : uint32_t {
    ANN_AUTO_DEFINING = 0x01,       // an object is being drawn or dragged, the mouse captured
    ANN_AUTO_TABBED = 0x02,         // property commands open the tabbed dialog
    ANN_AUTO_INSERTING = 0x04,      // the automation is inserting the object it draws
    ANN_AUTO_MENU = 0x08,           // a right-button press opens the context menu
    ANN_AUTO_DRAW = 0x10,           // the mouse draws, selects and edits
    ANN_AUTO_UNDO = 0x20,           // undo snapshots are taken
    ANN_AUTO_ENTER_NEWLINE = 0x40   // in-place editing: Enter breaks the line, Ctrl+Enter ends
};
