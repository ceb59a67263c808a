// Geometry kernel: the affine matrix record and its operations,
// point and rectangle records, the conversion of point arrays between document
// doubles and window pixels, bounding rectangles, the three-corner rectangle
// transforms (including rectangles with a degenerate side) and the rectangle
// functions that place measurement labels. All internal; nothing is exported.
//
// Conventions of the kernel:
// - A matrix argument is a possibly null AnnMatrix pointer; null stands for
//   the identity. A function that applies a matrix first tests it for the
//   exact identity (1, 0, 0, 1, 0, 0, compared with ==) and then does nothing,
//   so an identity leaves its input bit for bit unchanged.
// - Every double -> pixel conversion rounds half away from zero (annRound).
//   A value outside the range of a 32-bit integer (or NaN) converts to
//   INT_MIN, the x86 "integer indefinite" value, instead of being undefined.
// - Counts are u32 like the object record's pointCount.
#pragma once
#include "zwann/values.h"
#include <stdint.h>

struct AnnObject;  // src/core/object.h

// Constants used literally (they are not the exact mathematical values).
constexpr double ANN_QUARTER_TURN = 1.570796326794895;      // angle of a vertical direction (±)
constexpr double ANN_HALF_TURN = 3.14159265358979;          // degrees <-> radians, angle folding
constexpr double ANN_FULL_TURN = 6.28318530717958;          // angle folding (protractor)
constexpr double ANN_SIDE_TOLERANCE = 0.9;                  // coordinates closer than this are equal
constexpr double ANN_PERPENDICULAR_TOLERANCE = 0.01;        // cross-product lines count as perpendicular
constexpr double ANN_SNAP_TOLERANCE = 0.000001;             // a value this close to an integer snaps to it
// Label limit without a container (annPlaceLabelRect): (0, 0, 32000, 32000).
constexpr int ANN_LABEL_LIMIT = 32000;

// --- matrices --------------------------------------------------------------------

// True for a null matrix or the exact identity (1, 0, 0, 1, 0, 0).
bool annIsIdentityMatrix(const AnnMatrix* m);
// Stores the identity.
void annSetIdentityMatrix(AnnMatrix* out);
// sqrt(|m11 m22|): how much the matrix scales line widths and font sizes;
// exactly 1 for a null or identity matrix.
double annMatrixScale(const AnnMatrix* m);

// Half away from zero: v + 0.5 truncated when v >= 0, else v - 0.5 truncated.
int annRound(double v);
// out = the transform that applies `first`, then `second` (null operands are the
// identity). out may be one of the operands.
void annCombineMatrix(AnnMatrix* out, const AnnMatrix* first, const AnnMatrix* second);
// In place. 0 and the matrix unchanged when m11*m22 - m12*m21 is exactly 0
// (a NaN determinant proceeds), else 1 with the inverse stored.
int annInvertMatrix(AnnMatrix* m);
// (1, 0, 0, -1, 0, 2*p.y): mirror top-bottom about p (null: the origin).
void annFlipMatrix(AnnMatrix* out, const AnnPointD* p);
// (-1, 0, 0, 1, 2*p.x, 0): mirror left-right about p (null: the origin).
void annReverseMatrix(AnnMatrix* out, const AnnPointD* p);
// Rotation by `angle` radians about p (null: the origin); in window
// coordinates (y down) a positive angle turns clockwise.
void annRotateMatrix(AnnMatrix* out, const AnnPointD* p, double angle);
// (sx, 0, 0, sy, p.x - sx*p.x, p.y - sy*p.y) (null p: the origin).
void annScaleMatrix(AnnMatrix* out, const AnnPointD* p, double sx, double sy);

// --- lines and vectors -------------------------------------------------------------

// atan2(B.y - A.y, B.x - A.x); for B.x == A.x exactly: +quarter turn when
// B.y >= A.y, else -quarter turn.
double annLineAngle(const AnnPointD* a, const AnnPointD* b);
// Turns the direction of vector a onto that of vector b.
void annAlignMatrix(AnnMatrix* out, const AnnPointD* a, const AnnPointD* b);
// Foot of the perpendicular from p onto line a-b (vertical or horizontal within 0.9).
void annPerpendicularFoot(const AnnPointD* a, const AnnPointD* b, const AnnPointD* p, AnnPointD* out);
// The translation that takes b onto the foot of the perpendicular from p onto a-b.
void annSnapToLineMatrix(AnnMatrix* out, const AnnPointD* a, const AnnPointD* b, const AnnPointD* p);
// A second point of the line through p at right angles to line[0]-line[1]:
// p + (0, 1) when the line is horizontal within 0.9, else
// (p.x + 1, p.y - (A.x - B.x)/(A.y - B.y)).
void annPerpendicularPoint(const AnnPointD line[2], const AnnPointD* p, AnnPointD* out);

// --- point arrays ------------------------------------------------------------------

// In place; nothing for a null or identity matrix.
void annTransformPoints(const AnnMatrix* m, AnnPointD* points, uint32_t count);
// Window points to doubles through the matrix (a plain conversion for null or identity).
void annPointsToDouble(const AnnMatrix* m, const POINT* points, AnnPointD* out, uint32_t count);
// Transforms, then annRound per coordinate; count 0 writes nothing.
void annPointsToClient(const AnnMatrix* m, const AnnPointD* points, POINT* out, uint32_t count);
// Every (step + 1)-th point from the first, and always the last; *count is the
// number of points on entry and the number written on return.
void annPointsToClientStrided(const AnnMatrix* m, const AnnPointD* points, POINT* out, uint32_t* count, uint32_t step);
// New tracked POINT array (Z_KrnAlloc, count x 8 bytes; free with Z_KrnFree)
// filled by annPointsToClient; null for count 0 or when the allocation fails.
POINT* annAllocClientPoints(const AnnMatrix* m, const AnnPointD* points, uint32_t count);
// Empty RECT for fewer than 2 points; else floor of the minima, ceiling of the
// maxima of the transformed points.
void annPointsClientRect(const AnnMatrix* m, const AnnPointD* points, uint32_t count, RECT* out);
// (0, 0, 0, 0) for count 0; else min/max of the transformed points.
void annPointsDocBounds(const AnnMatrix* m, const AnnPointD* points, uint32_t count, AnnRectD* out);
// Only when `points` exists and count is 2: the two points are copied into the
// array, transformed there and copied back, so both hold the result.
void annTransform2Points(const AnnMatrix* m, AnnPointD two[2], AnnPointD* points, uint32_t count);
// Cross-product: the 5 points (line 1 p0-p1, intersection p2, line 2 p3-p4)
// are transformed; when |(p0 - p1).(p3 - p4)| >= 0.01, line 2 is rebuilt
// perpendicular to line 1 through p2, keeping |p2 - p3| and |p2 - p4|, with p4
// kept on its side of line 1 (p4 on the left-hand normal when on the line).
void annCrossProductUpdate(const AnnMatrix* m, AnnPointD points[5]);
// Pointer (type 1): the bounds of the six client points of shaft and arrow
// head (as annCalcPointerArrow places it) of the pointer's two points (tip,
// tail) with its arrow size (length, width): left and top the smallest
// coordinates; right and bottom the largest of the first point's coordinate
// and the other points' coordinates plus 1. Takes the object's
// `pointerPoints` and `pointerArrowSize` in place of the object.
void annPointerClientRect(const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2], RECT* out);
// a value within 0.000001 of ceil(v) snaps up, else within 0.000001 of floor(v) down.
double annSnapNearInteger(double v);

// --- three-corner rectangles ---------------------------------------------------------

// Transforms the three corners in place.
void annTransformRect3(const AnnMatrix* m, AnnRect3* r);
// Returns r itself for a null or identity matrix; else copies r into buffer,
// transforms the copy and returns buffer.
const AnnRect3* annTransformRect3Copy(const AnnMatrix* m, const AnnRect3* r, AnnRect3* buffer);
// The four corners p0, p1, p2, p3 (p3 = p0 + p2 - p1) transformed.
void annRectToQuad(const AnnMatrix* m, const AnnRect3* r, AnnPointD out[4]);
// Keeps a rectangle with degenerate sides rectangular.
// `second`: the matrix for r itself (null: r is left as it is); keepAxis 0 or 1.
// Nothing at all when m and second are both null or the identity.
void annTransformRectOrtho(const AnnMatrix* m, AnnRect3* r, const AnnMatrix* second, uint32_t keepAxis);
// Translates r so that the centre of its corners' bounding box lands where m
// takes it (size and orientation kept). When savedRect3 is given it receives
// the three corners transformed by m and *savedRect3Set (when given) becomes 1.
// Nothing at all for a null or identity m.
void annMoveRect3ByCentre(const AnnMatrix* m, AnnRect3* r, AnnRect3* savedRect3, uint32_t* savedRect3Set);
// As annMoveRect3ByCentre for a text pointer's box r (its rect3); all of the
// object's `points` follow the same translation.
void annMoveTextPointerByCentre(AnnObject* obj, const AnnMatrix* m, AnnRect3* r, AnnRect3* savedRect3,
                                uint32_t* savedRect3Set);
// The same on the fields: `count` pointer points.
void annMoveTextPointerByCentre(AnnPointD* points, uint32_t count, const AnnMatrix* m, AnnRect3* r,
                                AnnRect3* savedRect3, uint32_t* savedRect3Set);
// With at least 2 points: rect3 p0 = (min x, min y), p1 = (min x, max y),
// p2 = (max x, max y) of points 0 and 1; else nothing.
void annSetRectFromLine(AnnObject* obj);
// The same on the fields `points`, `pointCount` and `rect3`.
void annSetRectFromLine(const AnnPointD* points, uint32_t count, AnnRect3* rect3);

// --- window rectangles and labels ----------------------------------------------------

// Shifts r into bounds (left/top first), then r = r intersected with bounds
// (the empty RECT when they do not meet).
void annKeepRectInside(RECT* r, const RECT* bounds);

// What label placement reads of a labelled object and of its container.
struct AnnLabelContainer {
    AnnRect3 rect3;         // the container's rect3
    AnnMatrix fromClient;   // the labelled object's fromClient
    AnnMatrix toClient;     // the container's toClient
    RECT clientBounds;      // the container's client bounds (the limit without a matrix)
};
// The label limit: with a matrix, the bounds (annPointsClientRect) of the
// container's four corners mapped through the matrix, then fromClient, then
// toClient; without one, clientBounds; without a container (0, 0, 32000, 32000).
void annLabelLimitRect(const AnnMatrix* m, const AnnLabelContainer* container, RECT* out);
// The last two steps of annPlaceLabelRect on a placed label: kept inside the limit
// (with a container), then moved off `avoid` (null: nothing to avoid). Also
// used by the protractor label, which passes a container whose
// toClient has no translation when the protractor is fixed.
void annFitLabelRect(RECT* label, const AnnMatrix* m, const AnnLabelContainer* container, const RECT* avoid);
// The label container of an object: false (and nothing stored) when it has no
// container; else its container's rect3, toClient and clientBounds and the
// object's fromClient.
bool annLabelContainerOf(const AnnObject* obj, AnnLabelContainer* out);
// Places a label of size `label` at the end point segment[1] of the client
// segment segment[0] -> segment[1], limited by the
// object's container; gapBase is the object's scaled line width, rounded.
void annPlaceLabelRect(const AnnMatrix* m, const POINT segment[2], SIZE label, const AnnObject* obj, RECT* out,
                       int gapBase, const RECT* avoid);
// The same with the container's fields (null: the object has no container).
void annPlaceLabelRectIn(const AnnMatrix* m, const POINT segment[2], SIZE label, const AnnLabelContainer* container,
                         RECT* out, int gapBase, const RECT* avoid);

// The six window points of a pointer through the matrix: [tip, wing 1, notch,
// tail, notch, wing 2], each rounded half away from zero. pointerPoints are
// the tip (where the head sits) and the tail; arrowSize the head's length and
// width. The head lies along the direction from the tail to the tip; a
// pointer of zero length gets a head pointing toward -x. The bounds of a
// pointer are measured from these points as well.
void annCalcPointerArrow(const AnnMatrix* m, const AnnPointD pointerPoints[2], const double arrowSize[2],
                         POINT out[6]);

// Which way the protractor's arc runs: 0, 1 (degenerate) or 2. Window points
// as doubles: arm end a, vertex v, arm end b.
int annProtractorArcSide(const AnnPointD* a, const AnnPointD* v, const AnnPointD* b, int acute);
