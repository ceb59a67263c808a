// Lengths with units of the measurement objects.
#pragma once
#include "core/object.h"

enum { ANN_UNIT_SMART_METRIC = 10, ANN_UNIT_SMART_ENGLISH = 11 };

// A zero length in the object's unit.
void annInitMeasurement(AnnMeasurement* m, const AnnObject* obj);
