// Records that cross the library's interface, packed to their fixed sizes;
// the calling convention and import macros, the version and the status values.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "zwann/version.h"

// Exports use the stdcall convention; a host imports them, the library's own
// code (ZWANN_BUILD) defines them.
#ifdef ZWANN_BUILD
#define ZWANN_IMPORT
#else
#define ZWANN_IMPORT __declspec(dllimport)
#endif
#define ZWANN_API __stdcall

// Threads: the library keeps process-wide state without locks and subclasses
// the host's windows. Call it from one thread, the one that creates and owns
// the windows given to it (and that registered the multimedia kit's
// classes); the notifications and callbacks come back on that thread.

#ifdef __cplusplus
extern "C" {
#endif

// Status values: every export that returns an int returns 1 on success or
// one of these (an export's comment says where it returns something else).
enum {
    ANN_SUCCESS = 1,                    // done
    ANN_ERR_NO_MEMORY = -1,             // an allocation failed; nothing was changed or left allocated
    ANN_ERR_NO_IMAGE = -2,              // the object holds no bitmap or picture to return
    ANN_ERR_FILE_SEEK = -4,             // a seek in a file failed or landed elsewhere
    ANN_ERR_FILE_WRITE = -5,            // a file or stream took fewer bytes than were written
    ANN_ERR_FILE_FORMAT = -7,           // the stored bytes are not a valid annotation stream (or image)
    ANN_ERR_MEDIA_OPEN = -8,            // an audio or video file cannot be opened
    ANN_ERR_WRONG_FORMAT = -9,          // a stream of a format the call does not take
    ANN_ERR_CANNOT_PLAY = -10,          // an audio or video object cannot be played
    ANN_ERR_INVALID_PARAMETER = -13,    // bad handle, null pointer, bad value, index or reserved field;
                                        // also an automation that is unbound or whose container has no window
    ANN_ERR_FILE_OPEN = -14,            // a file cannot be opened, or its handle cannot be used
    ANN_ERR_NOT_SUPPORTED = -16,        // the object's type lacks the property or operation; a format
                                        // not written; a system library that is needed is missing
    ANN_ERR_NO_POINTS = -30,            // the object has no point array
    ANN_ERR_CANCELLED = -100,           // the user cancelled a dialog
    ANN_ERR_NOT_FOUND = -140,           // no object carries the tag
    ANN_ERR_LOCKED = -148,              // the object is locked, or the key does not match
    ANN_ERR_DISPLAY_UNAVAILABLE = -200, // the display library Zwdisu.dll cannot be loaded
    ANN_ERR_FILE_LIB_UNAVAILABLE = -201,// the file library Zwfilu.dll cannot be loaded
    ANN_ERR_NO_MULTIMEDIA = -258,       // a video object needs the multimedia kit, which is not registered
    ANN_ERR_BUFFER_TOO_SMALL = -290,    // the caller's buffer is too small (the export says what it holds)
    ANN_ERR_PAGE_RANGE = -310,          // the page number is out of range
    ANN_ERR_NOT_PAGED = -311,           // the stream is not paged, or holds one page
    ANN_ERR_NOTHING_TO_UNDO = -316,     // the undo history is empty
    ANN_ERR_UNKNOWN_OBJECT = -390,      // an XML object names no known type
    ANN_ERR_NO_UNDO = -406,             // the automation keeps no undo history (depth 0)
    ANN_ERR_UNDO_DISABLED = -407,       // undo snapshots are switched off (ANN_AUTO_UNDO clear)
    ANN_ERR_STRUCT_SIZE = -789,         // a record's size field, or the size argument, is wrong
    ANN_ERR_NO_SNAP_GRID = -1498,       // the snap grid is switched off globally (ANN_OPT_SNAP_TO_GRID)
    ANN_ERR_NO_TRANSLATION = -1488,     // ANSI conversion: a character has no translation in the code page
    ANN_ERR_LOSSY_CONVERSION = -1851,   // ANSI conversion: a character was replaced
};

// An export that needs the automation of an object's window found none there.
enum { ANN_ERR_NO_AUTOMATION = -690 };

// Object types.
enum {
    ANN_TYPE_CONTAINER = 0,
    ANN_TYPE_POINTER = 1,
    ANN_TYPE_AUDIO = 2,
    ANN_TYPE_BUTTON = 3,
    ANN_TYPE_ELLIPSE = 4,
    ANN_TYPE_FREEHAND = 5,
    ANN_TYPE_HILITE = 6,
    ANN_TYPE_HOTSPOT = 7,
    ANN_TYPE_LINE = 8,
    ANN_TYPE_NOTE = 9,
    ANN_TYPE_POLYGON = 10,
    ANN_TYPE_POLYLINE = 11,
    ANN_TYPE_RECTANGLE = 12,
    ANN_TYPE_REDACT = 13,
    ANN_TYPE_STAMP = 14,
    ANN_TYPE_TEXT = 15,
    ANN_TYPE_AUTOMATION = 16,
    ANN_TYPE_RULER = 17,
    ANN_TYPE_CROSSPRODUCT = 18,
    ANN_TYPE_POINT = 19,
    ANN_TYPE_PROTRACTOR = 20,
    ANN_TYPE_VIDEO = 21,
    ANN_TYPE_PUSHPIN = 22,
    ANN_TYPE_FREEHANDHOTSPOT = 23,
    ANN_TYPE_CURVE = 24,
    ANN_TYPE_CLOSEDCURVE = 25,
    ANN_TYPE_ENCRYPT = 26,
    ANN_TYPE_TEXTPOINTER = 27,
    ANN_TYPE_POLYRULER = 28,
    ANN_TYPE_RTF = 29,
    ANN_TYPE_COUNT = 30
};

enum { ANN_USERMODE_DESIGN = 0, ANN_USERMODE_RUN = 1 };

// Walk flags of the tree walks and of most exports that change objects. With
// none the call reaches the object alone; the filters (SELECTED, NOCONTAINER,
// MENU_ENABLED, USER_LIST) skip the objects they reject.
enum {
    ANN_FLAG_SELECTED = 0x01,      // only selected objects
    ANN_FLAG_NOCONTAINER = 0x02,   // skip containers
    ANN_FLAG_CHILDREN = 0x04,      // the object's children instead of the object
    ANN_FLAG_RECURSE = 0x08,       // and, under each object reached, its whole subtree
    ANN_FLAG_NOREPAINT = 0x10,     // change without invalidating the window
    ANN_FLAG_MENU_ENABLED = 0x20,  // only objects whose context-menu item for the change is enabled
    ANN_FLAG_USER_LIST = 0x40      // only objects owned by a user of the comma-separated user list
};

// Global option bits.
enum {
    ANN_OPT_ALT_STAMPS = 0x0001,
    ANN_OPT_FLAT_TOOLBAR = 0x0002,
    ANN_OPT_ALPHA_FILL = 0x0004,
    ANN_OPT_ROTATE_HANDLES = 0x0008,
    ANN_OPT_EIGHT_HANDLES = 0x0010,
    ANN_OPT_MULTISELECT = 0x0020,
    ANN_OPT_TOOL_CURSORS = 0x0040,
    ANN_OPT_CANCEL_EMPTY = 0x0080,
    ANN_OPT_CALIBRATE = 0x0100,
    ANN_OPT_OWN_DASHES = 0x0200,
    ANN_OPT_TEXT_OPTIONS = 0x0400,
    ANN_OPT_SNAP_TO_GRID = 0x0800,
    ANN_OPT_POLY_CLICK = 0x1000,
    ANN_OPT_DEFAULT = 0x17FF,
    ANN_OPT_ALL = 0x1FFF
};

// Flags of an automation object's autoFlags.
enum {
    ANN_AUTO_DEFINING = 0x01,       // an object is being drawn or dragged; the mouse is captured
    ANN_AUTO_TABBED = 0x02,         // property commands open the tabbed property dialog
    ANN_AUTO_INSERTING = 0x04,      // the automation inserts the object it is about to draw
    ANN_AUTO_MENU = 0x08,           // a right-button press opens the context menu
    ANN_AUTO_DRAW = 0x10,           // the mouse draws, selects and edits objects
    ANN_AUTO_UNDO = 0x20,           // undo snapshots are taken
    ANN_AUTO_ENTER_NEWLINE = 0x40,  // in-place editing: Enter breaks the line, Ctrl+Enter ends
    ANN_AUTO_DEFAULT_FLAGS = ANN_AUTO_MENU | ANN_AUTO_DRAW | ANN_AUTO_UNDO
};

// Options of Z_AnnSetAutoOptions.
enum { ANN_AUTOOPT_TABBED = 1, ANN_AUTOOPT_ENTER_NEWLINE = 2 };

// Tools of an automation object: 0 selects, 1 to 28 draw one object type
// each, 29 to 55 draw rubber stamps (picture tool - 29), 256 to 512 belong to
// the host.
enum {
    ANN_TOOL_SELECT = 0,
    ANN_TOOL_LINE = 1,
    ANN_TOOL_RECT = 2,
    ANN_TOOL_ELLIPSE = 3,
    ANN_TOOL_POLYLINE = 4,
    ANN_TOOL_POLYGON = 5,
    ANN_TOOL_POINTER = 6,
    ANN_TOOL_FREEHAND = 7,
    ANN_TOOL_HILITE = 8,
    ANN_TOOL_REDACT = 9,
    ANN_TOOL_TEXT = 10,
    ANN_TOOL_NOTE = 11,
    ANN_TOOL_STAMP = 12,
    ANN_TOOL_BUTTON = 13,
    ANN_TOOL_HOTSPOT = 14,
    ANN_TOOL_AUDIO = 15,
    ANN_TOOL_RULER = 16,
    ANN_TOOL_CROSSPRODUCT = 17,
    ANN_TOOL_POINT = 18,
    ANN_TOOL_PROTRACTOR = 19,
    ANN_TOOL_VIDEO = 20,
    ANN_TOOL_PUSHPIN = 21,
    ANN_TOOL_FREEHAND_HOTSPOT = 22,
    ANN_TOOL_CURVE = 23,
    ANN_TOOL_CLOSED_CURVE = 24,
    ANN_TOOL_ENCRYPT = 25,
    ANN_TOOL_TEXT_POINTER = 26,
    ANN_TOOL_POLYRULER = 27,
    ANN_TOOL_RICH_TEXT = 28,
    ANN_TOOL_STAMP_FIRST = 29,
    ANN_TOOL_STAMP_LAST = 55,
    ANN_TOOL_USER_FIRST = 256,
    ANN_TOOL_USER_LAST = 512
};

// Private window messages.
enum {
    ANN_MSG_NOTIFY = 0x600,
    ANN_MSG_TOOLBAR = 0x601,
    ANN_MSG_PLAYER_NOTIFY = 0x602,
    ANN_MSG_CAPTURE_NOTIFY = 0x603,
    ANN_MSG_TAB_REFRESH = 0x604,
    ANN_MSG_RTF_CLOSE = 0x606
};

// Notification codes of ANN_MSG_NOTIFY (wParam).
enum {
    ANN_NOTIFY_ACTIVATED = 3,
    ANN_NOTIFY_DEACTIVATED = 4,
    ANN_NOTIFY_INSERTED = 5,
    ANN_NOTIFY_REMOVED = 6,
    ANN_NOTIFY_CONTAINER_CHANGED = 10,
    ANN_NOTIFY_OBJECT_CHANGED = 11,
    ANN_NOTIFY_LOCKED = 13,
    ANN_NOTIFY_UNLOCKED = 14,
    ANN_NOTIFY_MOUSE_DOWN = 17,
    ANN_NOTIFY_MOUSE_MOVE = 18,
    ANN_NOTIFY_MOUSE_UP = 19,
    ANN_NOTIFY_EVENT = 21,
    ANN_NOTIFY_DRAW = 27,
    ANN_NOTIFY_CHANGES_DONE = 28,
    // Posted to the container's window when the automation could not record
    // the undo step of an edit (no memory for it; lParam the automation). The
    // edit goes ahead; the history keeps the steps it had, so the next undo
    // goes back past this edit as well.
    ANN_NOTIFY_UNDO_LOST = 29
};

// Notification codes of the automation's commands and menu.
enum {
    ANN_NOTIFY_SELECTION_CHANGED = 12,
    ANN_NOTIFY_HYPERLINK = 15,
    ANN_NOTIFY_HYPERLINK_MENU = 16,
    ANN_NOTIFY_MENU = 20
};

// Notification codes of the tool bar windows (lParam: the tool, the window).
enum {
    ANN_NOTIFY_TOOL_CHOSEN = 0,
    ANN_NOTIFY_TOOLBAR_CREATED = 1,
    ANN_NOTIFY_TOOLBAR_DESTROYED = 2
};

// Notification codes of drawing a new object and of run-mode clicks.
enum {
    ANN_NOTIFY_CREATE_BEGIN = 7,
    ANN_NOTIFY_CREATE_END = 8,
    ANN_NOTIFY_RUN_CLICK = 9
};

#pragma pack(push, 4)

typedef struct AnnPointD {
    double x, y;
} AnnPointD;

typedef struct AnnRectD {
    double left, top, right, bottom;
} AnnRectD;

// A rectangle that can turn: p0 top-left, p1 bottom-left, p2 bottom-right;
// the top-right corner is p0 + p2 - p1.
typedef struct AnnRect3 {
    AnnPointD p0, p1, p2;
} AnnRect3;

// x' = m11*x + m12*y + dx, y' = m21*x + m22*y + dy.
typedef struct AnnMatrix {
    double m11, m12, m21, m22, dx, dy;
} AnnMatrix;

// Font face, styles and size (96 bytes; the size f64 lies at byte 84).
typedef struct AnnFont {
    uint32_t size;            // 96
    wchar_t face[32];
    uint32_t bold, italic, strikeOut, underline;
    double fontSize;
    COLORREF color;
} AnnFont;

// One user, rotate or multi-selection handle (56 bytes).
typedef struct AnnHandle {
    uint32_t size;            // 56
    int32_t id;
    double x, y;              // document units
    int32_t clientX, clientY; // window pixels
    uint32_t visible;
    COLORREF pen;
    COLORREF fill;
    uint32_t shape;
    HCURSOR cursor;
    uint32_t flags;
} AnnHandle;

// Growable list of handles kept inside an object (20 bytes).
typedef struct AnnUserHandleList {
    uint32_t size;            // 20
    int32_t count;
    int32_t capacity;
    AnnHandle* handles;       // capacity records, owned
    POINT* points;            // client position of each handle, owned
} AnnUserHandleList;

// The kernel library's bitmap record (216 bytes).
typedef struct AnnBitmap {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t bytesPerRow;
    uint32_t flags;           // bit 0: holds image data
    int32_t colors;
    int32_t viewPerspective;  // 1 top-down, 4 bottom-up
    int32_t colorOrder;
    int32_t xResolution;
    int32_t yResolution;
    uint8_t kernel[216 - 40];
} AnnBitmap;

// The display library's record of one metafile (40 bytes).
typedef struct AnnDrawing {
    HANDLE metafile;
    uint32_t enhanced;        // 1 EMF, 0 WMF
    int32_t windowLeft, windowTop, windowWidth, windowHeight;
    int32_t viewportWidth, viewportHeight;
    int32_t xResolution, yResolution;
} AnnDrawing;

// A length with its unit (20 bytes).
typedef struct AnnMeasurement {
    uint32_t size;            // 20
    double value;
    uint32_t unitSetting;
    uint32_t valueUnit;
} AnnMeasurement;

// Groups of AnnExtProperties (extMask): brush, pen, name alphas, text,
// location and the last group (the ruler's angle).
enum {
    ANN_EXT_BRUSH = 1,
    ANN_EXT_PEN = 2,
    ANN_EXT_NAME_ALPHA = 4,
    ANN_EXT_TEXT = 8,
    ANN_EXT_LOCATION = 16,
    ANN_EXT_RULER = 32
};

// Extended display properties (212 bytes).
typedef struct AnnExtProperties {
    uint32_t size;            // 212
    uint32_t extMask;         // ANN_EXT_ groups
    uint32_t extPenUse;
    double extPenWidth;
    uint32_t extPenUnit;
    COLORREF extPenColor;
    uint32_t extPenAlpha;
    uint32_t extPenDashStyle;
    uint32_t extPenFieldsSet;
    uint32_t extBrushUse;
    uint32_t extBrushSolid;
    COLORREF extBrushBackColor;
    COLORREF extBrushForeColor;
    uint32_t extBrushBackAlpha;
    uint32_t extBrushForeAlpha;
    uint32_t extBrushHatchStyle;
    uint32_t extBrushReserved;
    uint32_t extNameForeAlpha;
    uint32_t extNameBackAlpha;
    uint32_t extNameReserved;
    uint32_t extTextAlpha;
    uint32_t extTextAlignHorizontal;
    uint32_t extTextAlignVertical;
    double extTextEdgeMargin;
    uint32_t extTextEdgeMarginUnit;
    uint32_t extTextRotate;
    uint32_t extTextFlags;
    double extLocationRect[4];
    double extLocationTransform[6];
    uint32_t extLocationReserved;
    uint32_t extRulerShowAngle;
    uint32_t extLastReserved;
    uint32_t reserved;
} AnnExtProperties;

// Font extras of an object or its name font (32 bytes).
typedef struct AnnWpfOptions {
    uint32_t size;            // 32
    uint32_t mask;            // 1 style, 2 weight, 4 stretch, 8 baseline, 16 overline
    uint32_t style, weight, stretch, baseline, overline;
    uint32_t reserved;
} AnnWpfOptions;

// The name label of an object (152 bytes).
typedef struct AnnNameOptions {
    uint32_t size;            // 152
    uint32_t mask;
    uint32_t show;
    wchar_t* text;
    uint32_t length;
    AnnPointD offset;
    uint32_t restrictToContainer;
    COLORREF foreColor;
    COLORREF backColor;
    AnnFont font;
    uint32_t backTransparent;
    uint32_t reserved;
} AnnNameOptions;

// Snap grid settings (40 bytes).
typedef struct AnnSnapGrid {
    uint32_t size;            // 40
    uint32_t mask;
    COLORREF color;
    uint32_t gridLength;
    uint32_t lineSpacing;
    uint32_t lineStyle;
    uint32_t snap;
    uint32_t show;
    uint32_t changeOnZoom;
    uint32_t reserved;
} AnnSnapGrid;

// Hit-test details (16 bytes).
typedef struct AnnHitTestInfo {
    uint32_t size;            // 16
    int32_t handleIndex;
    uint32_t handleId;
    uint32_t reserved;
} AnnHitTestInfo;

#pragma pack(pop)

#ifdef __cplusplus
}
#endif
