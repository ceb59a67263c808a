// Moving, rotating and resizing one object: drag matrices in document units
// recomputed from the start point at every step, XOR feedback and the host's
// drag events; the object changes at the end.
#pragma once
#include <windows.h>

#include "core/object.h"

int annDefineBeginMove(AnnObject* obj, const POINT* point);
int annDefineTrackMove(AnnObject* obj, const POINT* point);
int annDefineEndMove(AnnObject* obj, const POINT* point);
int annDefineBeginRotate(AnnObject* obj, const POINT* point, const AnnRectD* frame);
int annDefineTrackRotate(AnnObject* obj, const POINT* point, const AnnRectD* frame, double* angle);
int annDefineEndRotate(AnnObject* obj, const POINT* point, const AnnRectD* frame, double* angle);
int annDefineBeginResize(AnnObject* obj, const POINT* point, const AnnRectD* frame);
int annDefineTrackResize(AnnObject* obj, const POINT* point, const AnnRectD* frame);
int annDefineEndResize(AnnObject* obj, const POINT* point, const AnnRectD* frame);

void annDefineComputeMove(AnnObject* obj, const POINT* point);
void annDefineComputeRotate(AnnObject* obj, const POINT* point, const AnnRectD* frame, double* angle);
void annDefineComputeResize(AnnObject* obj, const POINT* point, const AnnRectD* frame);
// Repairs a rectangle with two coinciding corners before it is resized by its third.
void annDefineResizeHandleKind(AnnObject* obj, const POINT* point);
// Zeroes the rotation terms (m12, m21) for the types that never turn when resized.
void annStripRotation(const AnnObject* obj, AnnMatrix* m);
// The keep-inside rule after a matrix computation; may replace *point by the
// last valid point (and recompute the matrix from it).
void annDefineKeepInside(AnnObject* obj, POINT* point, const AnnRectD* frame);
// Adds the drag matrix to the collected preview matrix while a preview runs.
bool annDefineCollect(AnnObject* obj, uint32_t beginBit);
