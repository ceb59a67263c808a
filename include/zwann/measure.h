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
ZWANN_IMPORT int ZWANN_API Z_AnnSetBitmapDpiX(HANDLE object, double dpi, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetBitmapDpiY(HANDLE object, double dpi, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetBitmapDpiX(HANDLE object, double* dpi);
ZWANN_IMPORT int ZWANN_API Z_AnnGetBitmapDpiY(HANDLE object, double* dpi);
ZWANN_IMPORT int ZWANN_API Z_AnnSetGaugeLength(HANDLE object, double length, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetGaugeLength(HANDLE object, double* length);
ZWANN_IMPORT int ZWANN_API Z_AnnSetTicMarkLength(HANDLE object, double length, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTicMarkLength(HANDLE object, double* length);
ZWANN_IMPORT int ZWANN_API Z_AnnSetShowFlags(HANDLE object, uint32_t show, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetShowFlags(HANDLE object, uint32_t* show);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAngle(HANDLE object, double* angle);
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
ZWANN_IMPORT int ZWANN_API Z_AnnCalibrateRuler(HANDLE ruler, double length, uint32_t unit, double ratio);
ZWANN_IMPORT int ZWANN_API Z_AnnCalibrateRuler2(HANDLE object, double length, uint32_t unit, double ratio,
                                                uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnCalibrateRulerSuccessive(HANDLE ruler, double length, uint32_t unit);

// --- ANSI twins ---------------------------------------------------------------------------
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
