// Measurement: units and lengths of rulers, cross-products, protractors and
// poly-rulers, their display properties, and calibration of the bitmap
// resolution from a ruler of known length.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- units and distances ------------------------------------------------------------
// Unit 0..13, abbreviation (null: the unit's own), precision 0..200 decimals.
ZWANN_IMPORT int ZWANN_API Z_AnnSetUnit(HANDLE object, uint32_t unit, const wchar_t* abbrev, uint32_t precision,
                                        uint32_t flags);
// length: in, the buffer's capacity in characters (terminator included); out,
// the characters the abbreviation needs with its terminator (0 when the
// object has none). -290 when the buffer is too small: it then holds as much
// of the abbreviation as fits, terminated. Without a buffer only the length.
ZWANN_IMPORT int ZWANN_API Z_AnnGetUnit(HANDLE object, uint32_t* unit, wchar_t* abbrev, uint32_t* length,
                                        uint32_t* precision);
ZWANN_IMPORT int ZWANN_API Z_AnnGetUnitLen(HANDLE object, uint32_t* length);
// The first two lengths of a measurement object, each in its own value unit.
ZWANN_IMPORT int ZWANN_API Z_AnnGetDistance(HANDLE object, double* first, double* second);
// count: in, the number of records the list has room for (with a list); out,
// the number of lengths. -290 when the list is too small (nothing copied).
ZWANN_IMPORT int ZWANN_API Z_AnnGetDistance2(HANDLE object, uint32_t* count, AnnMeasurement* list,
                                             AnnMeasurement* total, uint32_t elementSize);

// --- measurement properties -----------------------------------------------------------
// The image resolution (dots per inch, horizontal and vertical) that turns a
// measurement's pixels into lengths; the setters give -13 for a negative dpi.
ZWANN_IMPORT int ZWANN_API Z_AnnSetBitmapDpiX(HANDLE object, double dpi, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetBitmapDpiY(HANDLE object, double dpi, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetBitmapDpiX(HANDLE object, double* dpi);
ZWANN_IMPORT int ZWANN_API Z_AnnGetBitmapDpiY(HANDLE object, double* dpi);
// Lengths (document units) of a ruler's gauge bars (shown from 1 with
// ANN_RULERSHOW_GAUGE) and of its tic marks.
ZWANN_IMPORT int ZWANN_API Z_AnnSetGaugeLength(HANDLE object, double length, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetGaugeLength(HANDLE object, double* length);
ZWANN_IMPORT int ZWANN_API Z_AnnSetTicMarkLength(HANDLE object, double length, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTicMarkLength(HANDLE object, double* length);
// What a measurement object shows: ANN_RULERSHOW_LENGTH, _GAUGE, _TICMARKS.
ZWANN_IMPORT int ZWANN_API Z_AnnSetShowFlags(HANDLE object, uint32_t show, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetShowFlags(HANDLE object, uint32_t* show);
// The protractor's angle, in its unit (degrees or radians); protractors only.
ZWANN_IMPORT int ZWANN_API Z_AnnGetAngle(HANDLE object, double* angle);
// Protractor: acute (non-zero: the angle up to 180 degrees; 0: its reflex
// complement), unit (ANN_ANGLE_DEGREES or ANN_ANGLE_RADIANS, else -13),
// abbreviation (null: the unit's own), precision 0..200 decimals (else -13)
// and the arc's radius.
ZWANN_IMPORT int ZWANN_API Z_AnnSetProtractorOptions(HANDLE object, uint32_t acute, uint32_t unit,
                                                     const wchar_t* abbrev, uint32_t precision, double radius,
                                                     uint32_t flags);
// length: in, the buffer's capacity in characters when a buffer is given;
// out, the characters of the abbreviation with the terminator (0 when none).
// -290 when the buffer is too small (it then holds the truncated text,
// terminated). A buffer without a length pointer receives nothing.
ZWANN_IMPORT int ZWANN_API Z_AnnGetProtractorOptions(HANDLE object, uint32_t* acute, uint32_t* unit,
                                                     uint32_t* length, wchar_t* abbrev, uint32_t* precision,
                                                     double* radius);

// --- calibration (calibration units 0 inch ... 6 metre) --------------------------------
// Calibration from a ruler whose drawn length is `length` in the calibration
// unit (0 inch .. 6 metre; above 6 -13) with the x:y resolution ratio: sets the
// ruler's resolution (Z_AnnCalibrateRuler); Z_AnnCalibrateRuler2 sets it where
// the ANN_CALIBRATE_ flags say (the ruler, the tree's existing objects, the
// automation's default for new ones); Z_AnnCalibrateRulerSuccessive adds to
// the calibration made before. 1 also when there was nothing to compute (a
// ruler shorter than a pixel); -13 bad handle or a ruler expected.
ZWANN_IMPORT int ZWANN_API Z_AnnCalibrateRuler(HANDLE ruler, double length, uint32_t unit, double ratio);
ZWANN_IMPORT int ZWANN_API Z_AnnCalibrateRuler2(HANDLE object, double length, uint32_t unit, double ratio,
                                                uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnCalibrateRulerSuccessive(HANDLE ruler, double length, uint32_t unit);

// --- ANSI twins ---------------------------------------------------------------------------
// ANSI twins of Z_AnnSetUnit, Z_AnnGetUnit (length in bytes),
// Z_AnnSetProtractorOptions and Z_AnnGetProtractorOptions; the same results.
ZWANN_IMPORT int ZWANN_API Z_AnnSetUnitA(HANDLE object, uint32_t unit, const char* abbrev, uint32_t precision,
                                         uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetUnitA(HANDLE object, uint32_t* unit, char* abbrev, uint32_t* length,
                                         uint32_t* precision);
ZWANN_IMPORT int ZWANN_API Z_AnnSetProtractorOptionsA(HANDLE object, uint32_t acute, uint32_t unit,
                                                      const char* abbrev, uint32_t precision, double radius,
                                                      uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetProtractorOptionsA(HANDLE object, uint32_t* acute, uint32_t* unit,
                                                      uint32_t* length, char* abbrev, uint32_t* precision,
                                                      double* radius);

#ifdef __cplusplus
}
#endif
