// The automation's edit commands, context menu, command handler helpers,
// in-place text editor and hyperlinks.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"
#include "core/type_lists.h"

// --- edit commands (edit_commands.cpp) ----------------------------------------------
// selection 1: the selected objects of the container; 0: the menu's object
// (its selection when currentObject is the automation itself).
void annAutoCut(HWND window, AnnObject* automation, int selection);
void annAutoCopy(AnnObject* automation, int selection);
void annAutoPaste(HWND window, AnnObject* automation);
void annAutoDelete(HWND window, AnnObject* automation, int selection);
// 1 when a node was added to the object at menuPoint, else 0 (nothing changed).
int annAutoAddNode(HWND window, AnnObject* automation, HANDLE object);
// Removes the node whose handle lies at menuPoint: 1, or 0 when none does or
// the shape has no node to spare.
int annAutoDeleteNode(HWND window, AnnObject* automation, HANDLE object);

// --- context menu (context_menu.cpp) ------------------------------------------------
// True when obj or a descendant (with siblings also a following sibling or
// theirs) is selected, has a type in the list and is offered item N.
bool annAnySelectedWithItem(AnnObject* automation, AnnObject* obj, AnnTypeList list, int item, int withSiblings);
// Builds the menu into contextMenu: 1, or 0 when it came out empty.
int annAutoBuildMenu(AnnObject* automation, HANDLE handle);
// Right-button press at client (x, y): builds, announces and tracks the menu.
// 1 when handled here; 0 when the automation has its menu switched off.
int annAutoShowMenu(HWND window, AnnObject* automation, HANDLE handle, int x, int y, UINT message, WPARAM wParam,
                    LPARAM lParam);
// The same for the press handler: the automation's own handle, WM_RBUTTONDOWN.
int annAutoShowContextMenu(HWND window, AnnObject* automation, int x, int y);

// --- in-place text editing (text_edit.cpp) -----------------------------------------
bool annBeginTextEdit(HWND window, AnnObject* automation);
// Ends the editor open over the object, if any, keeping nothing: called
// before the object goes away.
void annCancelTextEditOf(AnnObject* obj);
// The editor window open over the object, or null.
HWND annFindTextEdit(const AnnObject* obj);

// --- hyperlinks (hyperlinks.cpp) -----------------------------------------------------
void annRunHyperlink(HWND window, HANDLE object);
// The browser's command line for a target: a new Z_KrnAlloc block in *out,
// or false (nothing allocated) when the target may not be given to it.
bool annBuildBrowserCommand(const wchar_t* command, const wchar_t* target, wchar_t** out);

// --- shared by the commands ----------------------------------------------------------
// The automation's container record, or null (no automation, not bound).
AnnObject* annAutoContainer(AnnObject* automation);
// ANN_NOTIFY_CONTAINER_CHANGED with the container's handle to the window.
void annAutoNotifyContainerChanged(HWND window, AnnObject* automation);
