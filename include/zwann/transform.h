// Geometry of objects as a whole: the affine transforms, the points, the
// conversion between window pixels and document units, the bounding
// rectangles, regions and areas, and the rotation angle.
//
// Every export refuses a null, unknown or destroyed object handle with -13.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- transforms ---------------------------------------------------------------------
// Each applies one affine operation to every object the walk flags reach and
// repaints it (ANN_FLAG_NOREPAINT: no repaint). A null centre means each
// object's own centre. 1, or the first failure (objects already done stay
// changed): -16 when rotating and -13 when moving an applied decryptor.
ZWANN_IMPORT int ZWANN_API Z_AnnFlip(HANDLE object, const AnnPointD* centre, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnReverse(HANDLE object, const AnnPointD* centre, uint32_t flags);
// Clockwise on the window for a positive angle in degrees.
ZWANN_IMPORT int ZWANN_API Z_AnnRotate(HANDLE object, double degrees, const AnnPointD* centre, uint32_t flags);
// -13 for a point object given directly.
ZWANN_IMPORT int ZWANN_API Z_AnnResize(HANDLE object, double xFactor, double yFactor, const AnnPointD* centre,
                                       uint32_t flags);
// By (dx, dy) document units.
ZWANN_IMPORT int ZWANN_API Z_AnnMove(HANDLE object, double dx, double dy, uint32_t flags);

// --- points and rectangles ------------------------------------------------------------
// Mode 1: window points to document points; mode 2: document points to
// window points (rounded half away from zero). Other modes and null arrays
// -13; a count below 1 converts nothing.
ZWANN_IMPORT int ZWANN_API Z_AnnConvert(HANDLE object, POINT* client, AnnPointD* document, int32_t count,
                                        uint32_t mode);
// The object's window bounds and its name label's rectangle (zeroed when it
// shows no name); either pointer may be null.
ZWANN_IMPORT int ZWANN_API Z_AnnGetBoundingRect(HANDLE object, RECT* bounds, RECT* nameRect);
// The number of points Z_AnnGetPoints writes: the point count of point types
// and the pointer, 4 for rectangle-based objects, 5 for a text pointer; -16
// for containers and automation objects.
ZWANN_IMPORT int ZWANN_API Z_AnnGetPointCount(HANDLE object, uint32_t* count);
// The points (the array sized by Z_AnnGetPointCount); -30 without points.
ZWANN_IMPORT int ZWANN_API Z_AnnGetPoints(HANDLE object, AnnPointD* points);
// Replaces the points of a point object, pointer or text pointer (3 points:
// box corner, opposite corner, tip). Counts: pointer, line and ruler 2,
// cross-product 5, point 1, protractor and text pointer 3, the others any.
// -13 for a wrong count; -16 for objects whose geometry is a rectangle;
// -1 out of memory (the object is then left without points).
ZWANN_IMPORT int ZWANN_API Z_AnnSetPoints(HANDLE object, const AnnPointD* points, uint32_t count);

// --- regions, area, angle ---------------------------------------------------------------
// A new GDI region of the object's shape, in document units or through the
// mapping; the caller deletes it. -13 for shapes without a region (lines,
// pointers, rulers, widgets).
ZWANN_IMPORT int ZWANN_API Z_AnnGetRgnHandle(HANDLE object, const AnnRgnXform* xform, HRGN* region);
// The number of pixels inside the object's region; -200 without the display library.
ZWANN_IMPORT int ZWANN_API Z_AnnGetArea(HANDLE object, uint32_t* pixels);
// The object's rotation in radians (clockwise on the window when positive).
ZWANN_IMPORT int ZWANN_API Z_AnnGetRotateAngle(HANDLE object, double* angle);
// Constrains the point to an axis of the frame turned by `angle` radians
// about the anchor (ANN_ADJUST_*; other modes leave it as it is).
ZWANN_IMPORT int ZWANN_API Z_AnnAdjustPoint(const AnnPointD* anchor, AnnPointD* point, double angle, uint32_t mode);

#ifdef __cplusplus
}
#endif
