// Calibration of the bitmap resolution from a measurement object drawn over
// a feature of known real length. Calibration units: 0 inch, 1 feet, 2 yard,
// 3 micrometre, 4 millimetre, 5 centimetre, 6 metre.
#pragma once
#include "core/object.h"

enum { ANN_CALIBRATION_UNITS = 7 };

// The length in inches: 1, or 0 for a unit above 6 or no output.
int annUnitToInches(uint32_t unit, double* out, double length);
// The summed length of a ruler's, poly-ruler's or protractor's segments in
// document units; -1.0 when no memory; 0.0 for other types or no points.
double annGetPolylineLength(const AnnObject* obj);
// True when neither is 0 and 0.01 <= x / y <= 100.
bool annIsValidDpiRatio(double x, double y);
// True for a ruler whose three calibration reference values are all 0.
bool annHasNoCalibrationRef(const AnnObject* obj);

// The resolution from one object of the real length. 1 computed (a ruler
// also keeps its calibration reference); 0 nothing computable (no length,
// or a result that is no valid resolution); -13 refused input (ratio outside
// 0.01..100, a length that is not a finite positive number, a unit above
// 6, a segment under 0.9 pixels on both axes, another type, no outputs).
int annCalibrateFromRuler(AnnObject* obj, uint32_t unit, double* dpiX, double* dpiY, double length, double ratio);
// The resolution from a ruler and the reference of an earlier one; a ruler
// without a reference is calibrated on its own with ratio 1. Results as
// annCalibrateFromRuler.
int annCalibrateSuccessive(AnnObject* ruler, uint32_t unit, double* dpiX, double* dpiY, double length);
// Stores the reference on the object and its whole subtree (the types of
// ANN_TYPES_CALIBRATE) through the generic setter.
int annSetCalibrationRef(AnnObject* obj, double inches, double dx, double dy);

// annEnumObjects callbacks; context: an uint32_t count, or an AnnObject*
// slot that receives the last ruler visited. Both continue the walk.
int annCountRulersProc(AnnObject* obj, void* context);
int annFindRulerProc(AnnObject* obj, void* context);
