// Point arrays of objects: replacing them, reading an object's points, and
// the point exports.
#pragma once
#include "core/object.h"

// Replaces the object's points by n copies of `source`, with room for
// max(n, 9) window points and max(handles, 8) own handle records (the old
// records' styles kept as far as they reach, the others at their defaults).
// With no source or n 0 the object is left without points (1). -1 out of
// memory: the object is then left without points and keeps its old handles.
int annSetPointArrays(AnnObject* obj, const AnnPointD* source, uint32_t n, uint32_t handles);

// The points Z_AnnGetPoints reports: the point list of point types and the
// pointer; the four corners p0, p1, p2, p3 of rectangle types; a text
// pointer's four corners then its tip. The count of them in *count. -30
// without points, -16 for containers and automation objects, -13 for null
// arguments. `out` may be null to ask only for the count.
int annGetObjectPoints(const AnnObject* obj, AnnPointD* out, uint32_t* count);
