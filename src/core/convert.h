// Conversions between window pixels and document units, the mapping between
// an object's coordinates and its container's, and the rotation of objects.
#pragma once
#include "core/object.h"

// Mode 1: window points to document points through fromClient; mode 2:
// document points to window points through toClient, rounded half away from
// zero. -13 for a null object or array or another mode; a count below 1
// converts nothing.
int annConvertPoints(const AnnObject* obj, POINT* client, AnnPointD* document, int32_t count, uint32_t mode);

// One document point to its window point through the object's toClient.
POINT annDocToClient(const AnnObject* obj, const AnnPointD& p);
// One window point to its document point through the object's fromClient.
AnnPointD annClientToDoc(const AnnObject* obj, POINT p);

// Directions of annMapRectToBitmap.
enum { ANN_MAP_TO_OBJECT = 0, ANN_MAP_TO_CONTAINER = 1 };
// Maps the two points between the object's coordinates and its container's
// document coordinates (direction 1: object to container; 0: back). An exact
// identity leaves them unchanged. -13 for null arguments or another direction.
int annMapRectToBitmap(const AnnObject* obj, AnnPointD points[2], int direction);

// How an object turns: 2 for 1, 4, 6, 8, 12, 13, 14, 15, 17; 1 for 5, 10, 11,
// 18, 20, 23, 24, 25, 28; 3 for every other type and a null object.
int annGetRotateKind(const AnnObject* obj);

// The rotation of the object in radians (clockwise on the window when
// positive), the skew of a sheared rectangle and the matrix that turns (and
// unshears) it upright; each out pointer may be null. Lines, pointers and
// rulers: the angle of point 0 -> point 1, no matrix written; point types: 0,
// no matrix written; rectangles (a container: its multi-selection frame):
// from the bottom edge p1-p2. -13 for a null object.
int annGetRotation(const AnnObject* obj, double* angle, double* skew, AnnMatrix* derotate);
// Z_AnnAdjustPoint's work: the point turned upright about the anchor, held
// to the mode's line (ANN_ADJUST_*) and turned back. -13 for a null or
// non-finite argument.
int annAdjustPoint(const AnnPointD* anchor, AnnPointD* point, double angle, uint32_t mode);
