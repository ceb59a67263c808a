// Measurement: units and lengths of rulers, cross-products, protractors and
// poly-rulers, their display properties, and calibration of the bitmap
// resolution from a ruler of known length.
#pragma once
#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Measurement units (the unit setting of an object, 0 to 13).
enum {
    ANN_UNIT_INCH = 0,
    ANN_UNIT_FEET = 1,
    ANN_UNIT_YARD = 2,
    ANN_UNIT_MICROMETER = 3,
    ANN_UNIT_MILLIMETER = 4,
    ANN_UNIT_CENTIMETER = 5,
    ANN_UNIT_METER = 6,
    ANN_UNIT_TWIP = 7,
    ANN_UNIT_POINT = 8,
    ANN_UNIT_PIXEL = 9,
    ANN_UNIT_SMART_METRIC = 10,   // measured in micrometres, shown in the best metric unit
    ANN_UNIT_SMART_ENGLISH = 11,  // measured in inches, shown in yards, feet and inches
    ANN_UNIT_DISPLAY = 12,
    ANN_UNIT_DOCUMENT = 13
};

// The show flags of the measurement objects are ANN_RULERSHOW_ (properties.h).

// Angle units of the protractor.
enum { ANN_ANGLE_DEGREES = 0, ANN_ANGLE_RADIANS = 1 };

// Where Z_AnnCalibrateRuler2 puts the resolution it finds.
enum { ANN_CALIBRATE_THIS = 1, ANN_CALIBRATE_EXISTING = 2, ANN_CALIBRATE_NEW = 4 };

// Status of the calibration exports when the input is valid but no
// resolution follows from it (a ruler of no length, a degenerate pair of
// rulers); nothing is changed.
enum { ANN_ERR_NOT_COMPUTABLE = -1599 };

// Resolutions the library accepts (pixels per inch).
#define ANN_DPI_MIN 1e-6
#define ANN_DPI_MAX 1e9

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
