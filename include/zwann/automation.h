// Exports of the automation object: its settings and tool, the container it
// edits, undo, and the defaults it gives to the objects it draws. Every
// export takes the automation's handle first and returns a status value.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Current tool (ANN_TOOL_ numbers: 0..55 and 256..512, else -13). A bad
// handle -13; another type -16.
ZWANN_IMPORT int ZWANN_API Z_AnnSetTool(HANDLE automation, uint32_t tool);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTool(HANDLE automation, uint32_t* tool);
// Binds the automation to a root container (null: unbound). -13 for a bad
// handle, another type, or an automation attached to its window. Rebinding
// clears the automation reference of the container bound before.
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoContainer(HANDLE automation, HANDLE container);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoContainer(HANDLE automation, HANDLE* container);
// Resolution used by the property dialogs: negative -13 (before the handle is
// looked at); a value below 1.0 is stored as 150.0. Another type -16.
ZWANN_IMPORT int ZWANN_API Z_AnnSetDpiX(HANDLE automation, double dpi, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetDpiY(HANDLE automation, double dpi, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetDpiX(HANDLE automation, double* dpi);
ZWANN_IMPORT int ZWANN_API Z_AnnGetDpiY(HANDLE automation, double* dpi);
// Switches of ANN_AUTO_UNDO, ANN_AUTO_MENU and ANN_AUTO_DRAW (non-zero sets);
// the getters write 1 or 0. Another type -13.
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoUndoEnable(HANDLE automation, int32_t enable);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoUndoEnable(HANDLE automation, uint32_t* enable);
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoMenuEnable(HANDLE automation, int32_t enable);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoMenuEnable(HANDLE automation, uint32_t* enable);
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoDrawEnable(HANDLE automation, int32_t enable);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoDrawEnable(HANDLE automation, uint32_t* enable);
// ANN_AUTOOPT_TABBED and ANN_AUTOOPT_ENTER_NEWLINE, both replaced by each
// call; other bits are ignored.
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoOptions(HANDLE automation, uint32_t options);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoOptions(HANDLE automation, uint32_t* options);
// Height of the property dialogs' font (0: -13); the font is made again.
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoDialogFontSize(HANDLE automation, uint32_t size);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoDialogFontSize(HANDLE automation, uint32_t* size);
// Back colour given to new objects of a type: hilites (6), notes and
// pushpins (9, 22), redactions (13); any other type: the automation's own.
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoBackColor(HANDLE automation, uint32_t type, COLORREF color);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoBackColor(HANDLE automation, uint32_t type, COLORREF* color);
// Colour of the feedback pen; a null handle sets the process-wide colour that
// automations created later take. Any object type is accepted.
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoHilightPen(HANDLE automation, COLORREF color);
// Whether a press clips the cursor to the container (1, the default). While
// it is on, a press is taken where the cursor is, not at the message's point:
// a host that posts or sends synthesized mouse messages moves the cursor
// there first (SetCursorPos). Any object type is accepted; only an automation
// keeps the value (others read 1).
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoSnapCursor(HANDLE automation, uint32_t snap);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoSnapCursor(HANDLE automation, uint32_t* snap);

// Undo. The depth drops the history and makes room for that many snapshots
// (0: undo off). 1, -13 (not an automation, or a depth too large to hold)
// or -1.
ZWANN_IMPORT int ZWANN_API Z_AnnSetUndoDepth(HANDLE automation, uint32_t depth);
// Snapshots held and the depth; either pointer may be null.
ZWANN_IMPORT int ZWANN_API Z_AnnGetUndoDepth(HANDLE automation, uint32_t* count, uint32_t* depth);
// Puts the newest snapshot back: 1, or ANN_ERR_NOTHING_TO_UNDO.
ZWANN_IMPORT int ZWANN_API Z_AnnUndo(HANDLE automation);
// Takes a snapshot now, also while undo is switched off: 1 or ANN_ERR_NO_UNDO
// without history.
ZWANN_IMPORT int ZWANN_API Z_AnnAddUndoNode(HANDLE automation);

// Gives the automation's default properties to each object the walk flags
// reach from the object. -13 for a bad handle, -16 when the first handle is
// not an automation; 1 otherwise, whatever single properties refused.
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoDefaults(HANDLE automation, HANDLE object, uint32_t flags);

#ifdef __cplusplus
}
#endif
