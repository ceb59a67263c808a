// Derived coordinates of an object: matrices to and from window pixels, own
// handle positions, client bounds, name label and update rectangles.
//
// Coordinate model: a child's document coordinates are relative to the
// top-left corner of its container's docRect. toClient is the object's own
// scale and offset about its docRect's top-left corner, then the shift by the
// container's docRect origin, then the container's toClient (the identity for
// a fixed object, whose points are then window pixels of the container's
// origin). A root container has only its own step.
//
// Arrays: clientPoints and defaultHandles hold at least max(pointCount, 8)
// entries (9 for a text pointer); whoever replaces the point arrays keeps that.
#pragma once
#include "core/object.h"

// toClient, fromClient and parentMatrix of the object from its docRect, its
// zoom and scroll and its container's matrix (the container must be current).
void annCalcObjectMatrices(AnnObject* obj);

// Reconciles each handle's document and window positions: a handle stored in
// document units (flags 4) gets its list point from toClient; one given in
// pixels gets its document position from fromClient, once. -13 for a null
// object or list.
int annMapUserHandles(AnnObject* obj, AnnUserHandleList* list);

// Refreshes the list's window points and invalidates the 7 x 7 square of each
// visible handle in the object's window.
int annInvalidateUserHandles(AnnObject* obj, AnnUserHandleList* list);

// Invalidates the 7 x 7 square around a window point (no erase).
void annInvalidateHandleSquare(HWND window, POINT p, BOOL erase);
