// Affine transforms of objects: the per-type application of a matrix used by
// the five transform exports, by interactive dragging, fixing and the Wang
// reader; the hold flag that suspends them; and the text pointer's points.
#pragma once
#include "core/object.h"

// Flags of annTransformObject.
enum : uint32_t {
    ANN_XFORM_REPAINT = 1,          // update mode 1 afterwards
    ANN_XFORM_MOVE_FIXED_TIP = 2    // a text pointer's tip moves even while pointerFixed is set
};

// Applies the matrix to one object by type: rectangle types (with keepRect
// kept rectangular, axis kept for notes, buttons and encryptors), pointer,
// point types, cross-product (a single line while one is being dragged),
// text pointer; then its user and rotate handles. Nothing while the
// automation's hold flag is set, nor for the automation and unknown types. 1;
// -13 for a null object.
int annTransformObject(const AnnMatrix* m, AnnObject* obj, int keepRect, uint32_t flags);

// Moves every handle's document position by the matrix and recomputes its
// window position through the object's toClient (record and list point).
// -13 for a null matrix or list, or a list with handles but no arrays; 1.
int annTransformUserHandles(AnnObject* obj, const AnnMatrix* m, AnnUserHandleList* list);

// The hold flag of the automation concerned (the object itself when it is
// one, else the automation of its root container); 0 unless ANN_OPT_CANCEL_EMPTY
// is set, and 0 without an automation. While it is non-zero a cancel is under
// way: transforms and the end of a rotate-centre drag are skipped.
uint32_t annGetAutomationHoldFlag(AnnObject* obj);

// The walk context of the transform exports' per-object steps.
struct AnnTransformContext {
    double a, b;               // angle in radians; or x and y factors; or dx and dy
    const AnnPointD* centre;   // null: each object's own centre
    uint32_t flags;            // the caller's walk flags
};
// Per-object steps of Z_AnnFlip, Z_AnnReverse, Z_AnnRotate, Z_AnnResize and
// Z_AnnMove (callbacks of annEnumObjects; context: AnnTransformContext).
int annFlipObjectProc(AnnObject* obj, void* context);
int annReverseObjectProc(AnnObject* obj, void* context);
int annRotateObjectProc(AnnObject* obj, void* context);
int annResizeObjectProc(AnnObject* obj, void* context);
int annMoveObjectProc(AnnObject* obj, void* context);

// --- text pointer (transform_textpointer.cpp) --------------------------------------
// Point 3 := the corner of the bounds in points 0 and 1 nearest to the tip in
// point 2, tried (left, top), (right, top), (right, bottom), (left, bottom);
// ties keep the earlier corner.
void annTextPointerNearestCorner(AnnPointD points[4]);
// The four points of the text pointer after the matrix: the bounds of its
// mapped box corners, the tip (mapped unless pointerFixed), the nearest
// corner. out may be the object's own points. Nothing for a text pointer
// without four points.
void annTextPointerGetLine(const AnnObject* obj, const AnnMatrix* m, AnnPointD out[4]);

// --- pictures (transform_pictures.cpp) -----------------------------------------------
// Turn the picture of a record holding image data top to bottom, left to
// right, or by `hundredths` of a degree clockwise (growing to fit, the new
// corners black); its region (in displayed pixels) follows. 1 (also for a
// record without image data), -13 for an inconsistent record, -1 out of
// memory; -200 when a region must move and the display library is missing.
int annFlipPicture(AnnBitmap* bitmap);
int annReversePicture(AnnBitmap* bitmap);
int annRotatePicture(AnnBitmap* bitmap, int hundredths);
