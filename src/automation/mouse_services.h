// Services the mouse handlers share: confining the cursor to the container,
// the window area of the selection, and the mouse notifications to the host.
#pragma once
#include <windows.h>

#include "core/object.h"
#include "zwann/values/window.h"

// Confines the cursor to the container's window area (clientBounds; with
// useVisible its updateRect within the window's client area and
// clientBounds), narrowed by the limit rectangle (client pixels) when it is
// not empty: with a point, the range that keeps the limit, dragged along
// from the point, inside; without one, the limit itself. The result is
// intersected with the current confinement, so it only ever narrows. The
// result of ClipCursor; FALSE without a good container or window.
BOOL annClipCursorToContainer(HWND window, HANDLE container, const RECT* limit, const POINT* point, int useVisible);
// Unites into *out the window shape rectangles of the selected objects among
// the object, its children depth first and, with recurse, its following
// siblings. With recurse 0 the walk starts at the object's root and *out is
// emptied first.
void annCalcSelectedClientRect(AnnObject* obj, RECT* out, int recurse);
// Sends ANN_MSG_NOTIFY with the code and the record to the window; when the
// host set moved and changed the point (from xBefore, yBefore), the cursor is
// moved to the new point. The host's result.
LRESULT annNotifyMousePoint(HWND window, uint32_t code, AnnMousePoint* point, int xBefore, int yBefore);
