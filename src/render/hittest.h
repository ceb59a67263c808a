// Hit testing: which object, and which part of it, lies under a window point.
//
// Every test works in window pixels on the derived client geometry that the
// recompute keeps current (client bounds, name rectangle, client points,
// handle positions) and on the objects' toClient matrices. Widths are pixels
// unless a comment says they are document values scaled through a matrix.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/object.h"
#include "zwann/hittest.h"

// --- tolerance primitives (hittest_primitives.cpp) ---------------------------------

// The segment a-b widened to t = max(width, 3) / 2 + 1 pixels on each side.
// Horizontal and vertical segments (and a segment of one point): the point
// lies in the segment's box grown by t (left and top inclusive, right and
// bottom exclusive). Oblique ones: along the major axis within t of the
// segment's range, along the minor axis within t (inclusive) of the
// segment's coordinate there (MulDiv from the top or left end).
bool annHitTestSegment(POINT a, POINT b, int width, POINT p);
// Segments 0-1, 1-2, ... in order, then, when closed, the closing segment
// from the last point to the first: the index of the first segment hit
// (count - 1 for the closing one), or -1.
int annHitTestPointList(const POINT* points, uint32_t count, int width, POINT p, int closed);
// Document points through the matrix (rounded), the width scaled by
// sqrt(|m11 m22|) unless the object has lineFixedWidth or the matrix is null
// or the identity, rounded; then annHitTestPointList. No points or no memory:
// no hit.
bool annHitTestPolyline(const AnnObject* obj, const AnnMatrix* m, const AnnPointD* points, uint32_t count, POINT p,
                        int closed, double width);
// The border band of the rectangle: the scaled width rounded, at least 4 or
// else 3. An upright rectangle R hits inside R grown by band / 2 and outside
// that rectangle shrunk by band; a turned one hits on its closed outline
// through annHitTestPolyline, with the band as the width.
bool annHitTestRectBorder(const AnnObject* obj, const AnnMatrix* m, const AnnRect3* r, POINT p, double width);
// A mask picture stretched over the rectangle: hits where its pixel is black
// (0) or palette index 0; everywhere in the rectangle when it has no data.
bool annHitTestBitmapPixel(const RECT* r, const AnnBitmap* bitmap, POINT p);
// The segment widened to t = max(width / 2, 1): the point in the segment's
// box grown by t, and no farther than t from the segment's line.
bool annHitTestSegmentDistance(POINT a, POINT b, POINT p, int width);
// A chain of cubic Bezier segments (control points 0-3, 3-6, ...), each
// sampled at t = 0, step, 2 step, ... up to 1, the chords tested with
// annHitTestSegmentDistance. Fewer than 4 points never hit.
bool annHitTestBezier(const POINT* points, uint32_t count, POINT p, int width, double step);
// On the arc of a protractor: within half of max(scaled line width, 6) of
// the scaled protractorRadius about the vertex (point 1), and within the
// angle the arc spans (the obtuse side unless protractorAcute).
bool annHitTestProtractor(const AnnObject* obj, POINT p);

// --- shapes (hittest_shapes.cpp) --------------------------------------------------

// The shape test of one object by type; a point on its name label hits too.
bool annHitTestObjectShape(AnnObject* obj, POINT p);
// The hit masks of audio and video objects (pictures 26172 and 26175), loaded
// at first need and kept until shut-down. A mask that cannot be loaded has
// no data (a later call tries again).
const AnnBitmap* annAudioHitMask();
const AnnBitmap* annVideoHitMask();

// --- the walk (hittest.cpp) ---------------------------------------------------------

// Frame handles: nothing is tested unless the object is a container and the
// list has handle records. On the first visible handle whose box holds the
// point: the point moves onto it, *result = code, *hObject = the container,
// the container's multiSelHit and the info record (when given; its size is
// kept) receive the handle's index and id.
bool annHitTestSelectionHandles(AnnObject* container, uint32_t code, const AnnUserHandleList* list,
                                AnnHitTestInfo* info, POINT* point, uint32_t* result, HANDLE* hObject);
// The core of Z_AnnHitTest on a checked container.
int annHitTest(AnnObject* container, POINT* point, uint32_t* result, HANDLE* hObject, AnnHitTestInfo* info);
// Gives back the flat copy of the tree's bounds the hit test keeps between
// calls when it was made for this container's tree (which is being freed).
void annReleaseHitTestLayout(AnnObject* container);
