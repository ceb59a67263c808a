// Lengths with units of the measurement objects: conversion of a segment in
// document units (image pixels) into a length through the object's bitmap
// resolution, arithmetic on lengths, their label text, the lengths of each
// measurement type and the walk that sets the unit.
#pragma once
#include "core/object.h"

// Room of a length label, terminator included.
enum { ANN_LABEL_CHARS = 256 };

// The resolution measuring puts in place of a zero one.
constexpr double ANN_DEFAULT_DPI = 150.0;

// True for a resolution the library stores: finite, within
// ANN_DPI_MIN..ANN_DPI_MAX; with allowZero also 0 (not set).
bool annIsValidDpi(double dpi, bool allowZero);

// The built-in abbreviation of a unit 0..13 (empty for the smart settings
// and above 13; never null).
const wchar_t* annDefaultUnitAbbrev(uint32_t unit);

// A zero length in the object's unit.
void annInitMeasurement(AnnMeasurement* m, const AnnObject* obj);
// Converts (dx, dy) document units into a length of the unit through the
// object's resolution; only value and valueUnit are written. 0 for a unit
// above 13 or a missing record.
int annPixelsToUnits(const AnnObject* obj, uint32_t unit, AnnMeasurement* m, double dx, double dy);
// Smart settings only: the value in the base unit of its system. 1 when
// converted, else 0 (record unchanged).
int annMeasurementToBase(AnnMeasurement* m);
// Smart settings only: the value in the largest unit of its system that it
// reaches. 1 when converted, else 0.
int annMeasurementBestUnit(AnnMeasurement* m);
// result = a + b for equal settings (result may be a or b); 0 otherwise,
// result untouched.
int annAddMeasurement(AnnMeasurement* result, AnnMeasurement a, AnnMeasurement b);
bool annMeasurementsEqual(AnnMeasurement a, AnnMeasurement b);
// The label of a length with `precision` decimals, in the "C" conventions,
// into text (capacity characters, terminator included; truncated to fit).
void annFormatMeasurement(const AnnObject* obj, uint32_t precision, const AnnMeasurement* m, wchar_t* text,
                          size_t capacity);
// Measures (dx, dy) in the object's unit with its label, then brings a smart
// length to its best unit. 0 for a missing record.
int annMeasureLength(const AnnObject* obj, AnnMeasurement* m, wchar_t* text, size_t capacity, double dx, double dy);
// Measures points[0] -> points[1] through the object's fromClient followed by
// the matrix (for a fixed object also the inverse of its container's
// toClient). A zero resolution is replaced by 150 in the object. With a label
// field the label replaces that owned string. -13 for a zero scalar, fewer
// than 2 points or no points; else 1 (or the label copy's status).
int annMeasureSegment(const AnnMatrix* matrix, AnnObject* obj, AnnMeasurement* out, const AnnPointD* points,
                      uint32_t count, wchar_t** labelField);

// Makes the poly-ruler's segment array hold at least pointCount records
// (new ones initialised). False when it cannot: the array is then gone and
// the object has no stored segment lengths.
bool annEnsureSegmentLengths(AnnObject* obj);
// Segment lengths and total of a poly-ruler through its toClient.
void annPolyRulerUpdateLengths(AnnObject* obj);
// Measures segment i into its entry and adds it to the total.
void annPolyRulerUpdateSegment(AnnObject* obj, uint32_t index);
// The number of segments of a poly-ruler (0 for fewer than 2 points).
uint32_t annPolyRulerSegmentCount(const AnnObject* obj);
// The poly-ruler's total label (lengthText) from totalLength.
int annPolyRulerUpdateLabel(AnnObject* obj);

// The lengths of a measurement object and their total. count: in, the
// list's capacity when a list is given; out, the number of lengths.
// -13 list without count or no object; -789 element size; -16 other types;
// -290 list too small; -1 no memory.
int annGetDistances(AnnObject* obj, uint32_t* count, AnnMeasurement* list, AnnMeasurement* total,
                    uint32_t elementSize);
// The walk of Z_AnnSetUnit over the objects the flags reach.
int annSetUnitObjects(AnnObject* obj, uint32_t unit, const wchar_t* abbrev, uint32_t precision, uint32_t flags,
                      int inner);
// The walk of Z_AnnSetProtractorOptions.
int annSetProtractorOptions(AnnObject* obj, uint32_t acute, uint32_t unit, const wchar_t* abbrev,
                            uint32_t precision, uint32_t flags, int inner, double radius);

// The work of the measurement exports of the same name on the object behind
// a handle, with internal walk flags taken as given (the exports drop the
// host's private bits first); statuses are the exports'.
int annSetUnit(HANDLE h, uint32_t unit, const wchar_t* abbrev, uint32_t precision, uint32_t flags);
int annGetUnit(HANDLE h, uint32_t* unit, wchar_t* abbrev, uint32_t* length, uint32_t* precision);
int annGetUnitLen(HANDLE h, uint32_t* length);
int annSetBitmapDpiX(HANDLE h, double dpi, uint32_t flags);
int annSetBitmapDpiY(HANDLE h, double dpi, uint32_t flags);
int annSetGaugeLength(HANDLE h, double length, uint32_t flags);
int annSetTicMarkLength(HANDLE h, double length, uint32_t flags);
int annSetShowFlags(HANDLE h, uint32_t show, uint32_t flags);
int annSetProtractorOptions(HANDLE h, uint32_t acute, uint32_t unit, const wchar_t* abbrev, uint32_t precision,
                            double radius, uint32_t flags);

// Fixed-point text of v with `precision` decimals in the "C" conventions
// (no exponent); capacity characters, terminator included.
void annFormatFixed(double v, uint32_t precision, wchar_t* out, size_t capacity);
