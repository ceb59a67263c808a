// Curve objects (types 24 curve and 25 closed curve): a Bezier chain through
// the object's points from the display library's spline routine, drawn
// through the dashed-line drawers. Declared in render/draw.h; this header
// adds the request the spline routine takes.
#pragma once
#include "render/draw.h"
#include "zwdis.h"

// The request for a curve of tension 0.5 through the points.
void annFillCurveRequest(ZwCurveRequest* request, const POINT* points, uint32_t count, int closed);
