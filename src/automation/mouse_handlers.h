// What the press, move, release, right-button and key handlers share: the
// end of a creation, the click test, the Shift and handle constraints, the
// cursor confinement of the automation and the rotate-handle drag.
#pragma once
#include <windows.h>

#include "core/object.h"
#include "zwann/values/hittest.h"
#include "zwann/values/window.h"

// The object type a drawing tool draws (stamps for the rubber-stamp tools);
// -1 for the select tool, the host's tools and values that are no tool.
int annToolObjectType(uint32_t tool);
// Polyline, polygon, curve, closed curve and poly-ruler: drawn click by click.
bool annIsPolyTool(uint32_t tool);
// Finishes the object in currentObject at the window point: ends its
// definition, shows and selects it, lets the mouse go, gives it its sample
// content and name, tells the host, and discards it under the cancel flag.
// Nothing when no object is current.
void annAutoEndCreate(HWND window, AnnObject* automation, const POINT* point);
// True (and holdFlag set) when the release at the point ends a press that
// dragged nothing.
bool annIsClickWithoutMove(AnnObject* automation, const AnnMousePoint* point);
// The Shift constraint of the drawing tools, from mouseDownPoint.
void annAutoConstrainPoint(AnnObject* automation, AnnMousePoint* point);
// Confines the cursor to the container unless the automation's snapCursor is 0.
bool annAutoClipCursor(HWND window, HANDLE container, const RECT* limit, const POINT* point);
// Begins the drag of a rotate handle (hit code ANN_HIT_ROTATE_HANDLE or
// ANN_HIT_MULTI_ROTATE): the centre moves the rotation centre, the grip turns
// the object or the selection. The status of the begun operation.
int annAutoBeginRotateDrag(HWND window, AnnObject* automation, AnnMousePoint* point, uint32_t code,
                           const AnnHitTestInfo* info, uint32_t count);
// The eight-handle constraint of a resize handle being dragged: 1, the
// status of a failed adjustment, or -13 for bad arguments.
int annAutoConstrainHandle(AnnObject* automation, POINT* point);
