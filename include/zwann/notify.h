// Host notifications: message ANN_MSG_NOTIFY (0x600) carries an ANN_NOTIFY_
// code in wParam. For ANN_NOTIFY_EVENT lParam points to an AnnNotifyRecord,
// sent before a change (phase 0; the host vetoes by storing another result)
// and after it (phase 1).
#pragma once
#include <windows.h>
#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Property ids of AnnNotifyRecord.id.
enum {
    ANN_PROP_TAG = 1,
    ANN_PROP_VISIBLE = 2,
    ANN_PROP_SELECTED = 3,
    ANN_PROP_FONT_BOLD = 4,
    ANN_PROP_FONT_ITALIC = 5,
    ANN_PROP_FONT_STRIKETHROUGH = 6,
    ANN_PROP_FONT_UNDERLINE = 7,
    ANN_PROP_LINE_WIDTH = 8,
    ANN_PROP_LINE_STYLE = 9,
    ANN_PROP_FILL_PATTERN = 10,
    ANN_PROP_FILL_MODE = 11,
    ANN_PROP_POLY_FILL_MODE = 12,
    ANN_PROP_FONT_SIZE = 13,
    ANN_PROP_FORE_COLOR = 14,
    ANN_PROP_BACK_COLOR = 15,
    ANN_PROP_TRANSPARENT_COLOR = 16,
    ANN_PROP_TRANSPARENT = 17,
    ANN_PROP_FONT_NAME = 18,
    ANN_PROP_TEXT = 19,
    ANN_PROP_ROP2 = 20,
    ANN_PROP_BITMAP = 21,
    ANN_PROP_SECONDARY_BITMAP = 22,
    ANN_PROP_METAFILE = 23,
    ANN_PROP_SECONDARY_METAFILE = 24,
    ANN_PROP_NAME_FORE_COLOR = 30,
    ANN_PROP_NAME_BACK_COLOR = 31,
    ANN_PROP_SHOW_NAME = 32,
    ANN_PROP_NAME_OFFSET = 33,
    ANN_PROP_NAME_RESTRICT = 34,
    ANN_PROP_NAME_TRANSPARENT = 35,
    ANN_PROP_NAME = 36,
    ANN_PROP_NAME_FONT_NAME = 37,
    ANN_PROP_NAME_FONT_BOLD = 38,
    ANN_PROP_NAME_FONT_ITALIC = 39,
    ANN_PROP_NAME_FONT_STRIKETHROUGH = 40,
    ANN_PROP_NAME_FONT_UNDERLINE = 41,
    ANN_PROP_NAME_FONT_SIZE = 42,
    ANN_PROP_POINT_USE_BITMAP = 50,
    ANN_PROP_POINT_RADIUS = 51,
    ANN_PROP_POINT_BORDER_COLOR = 52,
    ANN_PROP_POINT_FILL_COLOR = 53,
    ANN_PROP_POINT_TRANSPARENT_FILL = 54,
    ANN_PROP_POINT_FIXED_SIZE = 55,
    ANN_PROP_SHOW_NODES = 60,
    ANN_PROP_NODE_GAP = 61,
    ANN_PROP_HYPERLINK = 62,
    ANN_PROP_GAUGE_LENGTH = 70,
    ANN_PROP_TIC_MARK_LENGTH = 71,
    ANN_PROP_BITMAP_DPI_X = 72,
    ANN_PROP_BITMAP_DPI_Y = 73,
    ANN_PROP_UNIT = 74,
    ANN_PROP_SHOW_FLAGS = 75,
    ANN_PROP_PROTRACTOR = 76,
    ANN_PROP_ENCRYPTOR = 80,
    ANN_PROP_ENCRYPT_KEY = 81,
    ANN_PROP_NEVER_ENCRYPTED = 82,
    ANN_PROP_ENCRYPT_BITMAP = 83,
    ANN_PROP_SAVE_ENCRYPTOR_KEY = 84,
    ANN_PROP_SAVE_DECRYPTOR_KEY = 85,
    ANN_PROP_AUTO_NOTE_BACK_COLOR = 112,
    ANN_PROP_AUTO_HILITE_BACK_COLOR = 113,
    ANN_PROP_AUTO_REDACT_BACK_COLOR = 114,
    ANN_PROP_AUTO_ENCRYPT_METAFILE = 115,
    ANN_PROP_AUTO_DECRYPT_METAFILE = 116,
    ANN_PROP_AUTO_HOTSPOT_METAFILE = 117,
    ANN_PROP_TEXT_ALIGN = 118,
    ANN_PROP_TEXT_ROTATE = 119,
    ANN_PROP_TEXT_FLAGS = 120,
    ANN_PROP_FIXED = 122
};

// Event ids of AnnNotifyRecord.id: drags and commands.
enum {
    ANN_EVENT_NAME_MOVE = 33,
    ANN_EVENT_MOVE = 90,
    ANN_EVENT_POINT_MOVE = 91,
    ANN_EVENT_RESIZE = 92,
    ANN_EVENT_ROTATE = 93,
    ANN_EVENT_CORNER_MOVE = 94,
    ANN_EVENT_UNDO = 100,
    ANN_EVENT_CUT = 101,
    ANN_EVENT_PASTE = 102,
    ANN_EVENT_DESTROY = 103,
    ANN_EVENT_SELECT_ALL = 104,
    ANN_EVENT_BRING_TO_FRONT = 105,
    ANN_EVENT_SEND_TO_BACK = 106,
    ANN_EVENT_LOCK = 107,
    ANN_EVENT_UNLOCK = 108,
    ANN_EVENT_LOCK_DIALOG = 109,
    ANN_EVENT_UNLOCK_DIALOG = 110,
    ANN_EVENT_INSERT = 111,
    ANN_EVENT_MOVE_SELECTED = 123,
    ANN_EVENT_RESIZE_SELECTED = 124,
    ANN_EVENT_ROTATE_SELECTED = 125,
    ANN_EVENT_SET_PROPERTIES = 126
};

// The automation's "command in progress" bits (AnnNotifyRecord.commandsBusy).
enum {
    ANN_BUSY_UNDO = 0x001,
    ANN_BUSY_CUT = 0x002,
    ANN_BUSY_PASTE = 0x008,
    ANN_BUSY_SELECT_ALL = 0x010,
    ANN_BUSY_LOCK_DIALOG = 0x020,
    ANN_BUSY_UNLOCK_DIALOG = 0x040,
    ANN_BUSY_MOVE_SELECTED = 0x080,
    ANN_BUSY_RESIZE_SELECTED = 0x100,
    ANN_BUSY_ROTATE_SELECTED = 0x200,
    ANN_BUSY_SET_PROPERTIES = 0x400
};

// Kinds of the record's value area.
enum {
    ANN_NOTIFY_VALUE_NONE = 0,
    ANN_NOTIFY_VALUE_COLOR = 1,       // COLORREF at 28
    ANN_NOTIFY_VALUE_NUMBER = 2,      // u32 at 28
    ANN_NOTIFY_VALUE_FLAG = 3,        // u32 at 28
    ANN_NOTIFY_VALUE_DOUBLE = 4,      // f64 at 28
    ANN_NOTIFY_VALUE_ENUM = 5,        // u32 at 28
    ANN_NOTIFY_VALUE_TEXT = 6,        // wide text pointer at 28
    ANN_NOTIFY_VALUE_POINT = 7,       // f64 x at 28, f64 y at 36
    ANN_NOTIFY_VALUE_BITMAP = 8,      // AnnBitmap pointer at 28
    ANN_NOTIFY_VALUE_DRAWING = 9,     // AnnDrawing pointer at 28
    ANN_NOTIFY_VALUE_HYPERLINK = 10,  // 20; message, parameter, text pointer, kind
    ANN_NOTIFY_VALUE_UNIT = 11,       // 16; unit, abbreviation pointer, precision
    ANN_NOTIFY_VALUE_PROTRACTOR = 12, // 28; acute, unit, precision, f64 radius, abbreviation pointer
    ANN_NOTIFY_VALUE_DRAG = 13,       // 16; stage, x, y
    ANN_NOTIFY_VALUE_POINT_DRAG = 14, // 36; stage, x, y, point index, f64 x, f64 y
    ANN_NOTIFY_VALUE_MATRIX_DRAG = 15,// 20; stage, AnnMatrix pointer, 8 bytes
    ANN_NOTIFY_VALUE_OBJECT = 16,     // container handle at 28
    ANN_NOTIFY_VALUE_FIXED = 17       // 0; new fixed state, adjust flag
};

enum { ANN_NOTIFY_PHASE_BEFORE = 0, ANN_NOTIFY_PHASE_AFTER = 1 };
enum { ANN_DRAG_BEGIN = 1, ANN_DRAG_MOVE = 2, ANN_DRAG_END = 3 };

#pragma pack(push, 4)
// The record of ANN_NOTIFY_EVENT (64 bytes).
typedef struct AnnNotifyRecord {
    uint32_t size;            // 64
    HGLOBAL object;
    uint32_t id;              // ANN_PROP_ or ANN_EVENT_ id
    int32_t result;           // 1 when sent; another value in phase 0 vetoes
    uint32_t valueKind;       // ANN_NOTIFY_VALUE_
    uint32_t phase;           // 0 before, 1 after
    uint32_t commandsBusy;    // ANN_BUSY_ bits at the time of sending
    union {
        uint8_t bytes[36];
        uint32_t u32[9];      // u32[k] lies at offset 28 + 4k
        COLORREF color;
        double f64;
        const wchar_t* text;
        const void* pointer;
        HGLOBAL handle;
    } value;
} AnnNotifyRecord;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AnnNotifyRecord) == 64, "AnnNotifyRecord is 64 bytes");
static_assert(offsetof(AnnNotifyRecord, value) == 28, "the value area begins at 28");
#endif

#ifdef __cplusplus
}
#endif
