// Records and constants of the tool bar windows (zwann/toolbar.h).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Button flags (AnnToolBarButton.flags). The first four are given by the
// host; PRESSED and HOVER change while the window works.
enum {
    ANN_TBB_GROUP = 0x1,         // a click shows the sub-tools as a pop-up menu
    ANN_TBB_HIDDEN = 0x1000,     // takes no cell and has no tooltip
    ANN_TBB_CHECKED = 0x2000,    // the checked button
    ANN_TBB_DISABLED = 0x4000,   // cannot be pressed; drawn embossed
    ANN_TBB_PRESSED = 0x8000,    // held down by the mouse
    ANN_TBB_HOVER = 0x10000      // under the mouse (flat look)
};

// Placement bits of Z_AnnCreateToolBar.
enum { ANN_TBALIGN_RIGHT = 1, ANN_TBALIGN_BOTTOM = 2 };

// Operations of ANN_MSG_TOOLBAR (wParam); lParam is the argument.
enum {
    ANN_TBOP_SET_CHECKED = 0,   // tool number
    ANN_TBOP_GET_CHECKED = 1,   // uint32_t*
    ANN_TBOP_SET_VISIBLE = 2,   // AnnToolBarVisibleArgs*
    ANN_TBOP_GET_VISIBLE = 3,   // AnnToolBarVisibleArgs*
    ANN_TBOP_SET_BUTTONS = 4,   // AnnToolBarButtonsArgs*
    ANN_TBOP_GET_BUTTONS = 5,   // AnnToolBarButtonsArgs*
    ANN_TBOP_GET_INFO = 6,      // AnnToolBarInfo*
    ANN_TBOP_SET_COLUMNS = 7,   // column count
    ANN_TBOP_SET_ROWS = 8,      // row count
    ANN_TBOP_SET_PARENT = 9     // notify window
};

// The size of the bitmap records a button points to (the kernel's AnnBitmap).
enum { ANN_TOOLBAR_BITMAP_SIZE = 216 };

#pragma pack(push, 4)

// One entry of a group button's pop-up menu (16 bytes).
typedef struct AnnToolBarSubTool {
    uint32_t structSize;      // 16
    uint32_t toolId;          // the tool chosen, also the menu command id
    int32_t labelTextId;      // text-table entry of the label, or -1 for labelText
    wchar_t* labelText;
} AnnToolBarSubTool;

// One button (40 bytes).
typedef struct AnnToolBarButton {
    uint32_t structSize;      // 40
    uint32_t flags;           // ANN_TBB_ bits
    uint32_t toolId;          // sent when chosen; a group's current sub-tool
    uint32_t subToolCount;
    AnnToolBarSubTool* subTools;   // read only with ANN_TBB_GROUP
    AnnBitmap* bitmap;        // null: the default strip's cell at the button's index
    AnnBitmap* checkedBitmap; // null or equal to bitmap: the same image
    uint32_t bitmapSize;      // 216
    int32_t tooltipTextId;    // text-table entry, or -1 for tooltipText
    wchar_t* tooltipText;
} AnnToolBarButton;

// The ANSI forms, for the twins (40 and 16 bytes).
typedef struct AnnToolBarSubToolA {
    uint32_t structSize;      // 16
    uint32_t toolId;
    int32_t labelTextId;
    char* labelText;
} AnnToolBarSubToolA;

typedef struct AnnToolBarButtonA {
    uint32_t structSize;      // 40
    uint32_t flags;
    uint32_t toolId;
    uint32_t subToolCount;
    AnnToolBarSubToolA* subTools;
    AnnBitmap* bitmap;
    AnnBitmap* checkedBitmap;
    uint32_t bitmapSize;
    int32_t tooltipTextId;
    char* tooltipText;
} AnnToolBarButtonA;

// What Z_AnnGetToolBarInfo fills (16 bytes).
typedef struct AnnToolBarInfo {
    uint32_t structSize;      // 16
    uint32_t buttonCount;     // hidden buttons included
    uint32_t rows;
    uint32_t columns;
} AnnToolBarInfo;

// Arguments of ANN_MSG_TOOLBAR and of the window's creation.
typedef struct AnnToolBarVisibleArgs {
    uint32_t toolId;
    BOOL* visible;            // read by SET_VISIBLE, written by GET_VISIBLE
} AnnToolBarVisibleArgs;

typedef struct AnnToolBarButtonsArgs {
    uint32_t* count;          // GET_BUTTONS: in the array's capacity, out the button count
    AnnToolBarButton* buttons;
} AnnToolBarButtonsArgs;

typedef struct AnnToolBarCreateParams {
    uint32_t* count;
    AnnToolBarButton* buttons;   // null: the 30 default buttons
    HWND notifyWindow;
} AnnToolBarCreateParams;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(AnnToolBarButton) == 40, "AnnToolBarButton is 40 bytes");
static_assert(sizeof(AnnToolBarButtonA) == 40, "AnnToolBarButtonA is 40 bytes");
static_assert(sizeof(AnnToolBarSubTool) == 16, "AnnToolBarSubTool is 16 bytes");
static_assert(sizeof(AnnToolBarSubToolA) == 16, "AnnToolBarSubToolA is 16 bytes");
static_assert(sizeof(AnnToolBarInfo) == 16, "AnnToolBarInfo is 16 bytes");
static_assert(sizeof(AnnToolBarVisibleArgs) == 8, "AnnToolBarVisibleArgs is 8 bytes");
static_assert(sizeof(AnnToolBarButtonsArgs) == 8, "AnnToolBarButtonsArgs is 8 bytes");
static_assert(sizeof(AnnToolBarCreateParams) == 12, "AnnToolBarCreateParams is 12 bytes");
static_assert(offsetof(AnnToolBarButton, bitmapSize) == 28, "bitmapSize at byte 28");
#endif

#ifdef __cplusplus
}
#endif
