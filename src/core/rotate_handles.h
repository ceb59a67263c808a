// Placement of the two rotate handles (centre id 100, grip id 101).
#pragma once
#include "core/object.h"

enum { ANN_ROTATE_CENTRE_ID = 100, ANN_ROTATE_GRIP_ID = 101 };
// Distance of the grip beyond the top edge, in document units.
constexpr double ANN_ROTATE_GRIP_DISTANCE = 30.0;

// Centre of the rectangle's box and the grip 30 units beyond the middle of
// its top edge; either out pointer may be null. 1.
int annRectRotatePoints(const AnnRect3* r, AnnPointD* centre, AnnPointD* grip);
// The point at `distance` from vertex b on the bisector of the angle a-b-c
// (a negative distance: away from the arms); -13 for a zero-length bisector.
int annProtractorGripPoint(AnnPointD* out, const AnnPointD* a, const AnnPointD* b, const AnnPointD* c, double distance);
// The grip 60 units from the intersection on the bisector of the upper line
// ends; -13 when a line is shorter than 0.01 or the bisector has zero length.
int annCrossProductGripPoint(const AnnPointD points[5], AnnPointD* out);
// Appends the centre and then the grip handle (positions in document units);
// with `repaint` each is followed by a handle repaint. First failure returned.
int annAddRotateHandles(AnnObject* obj, AnnUserHandleList* list, int repaint, const AnnPointD* centre,
                        const AnnPointD* grip);

// --- moving the handles and the rotate options ------------------------------------

// Rotate handle `index` moved by the matrix / by (dx, dy) document units,
// without repaint. -13 for a null object or matrix or a bad index.
int annSetRotateHandlePos(AnnObject* obj, const AnnMatrix* m, int index);
int annOffsetRotateHandle(AnnObject* obj, int index, double dx, double dy);
// The end of a centre drag: the centre handle goes to the dropped window
// point and the grip follows by the same document offset (the frame's handles
// for a container whose multi-selection frame is shown); nothing moves while
// the automation's hold flag is set. The object becomes idle (defineMode -1).
// -13 for a null object or point.
int annMoveRotateCentre(AnnObject* obj, const POINT* point);
// The rotate handles in use: a container's frame handles while its
// multi-selection frame is shown, else the object's own.
AnnUserHandleList* annActiveRotateHandles(AnnObject* obj);
// The core of Z_AnnSetRotateOptions: mask 1 sets showRotateHandles (and a
// container's multiSelShowRotate), mask 2 asks for a rebuild (a container's
// frame handles are rebuilt at once) through the field setter with the walk
// flags. The result of the last field set; 1 for mask 0.
int annApplyRotateOptions(AnnObject* obj, const AnnRotateOptions* options, uint32_t flags);
