// Records, constants and callback types of the exports in zwann/measure.h.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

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

#ifdef __cplusplus
}
#endif
