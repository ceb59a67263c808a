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
