#include "core/measurement.h"

void annInitMeasurement(AnnMeasurement* m, const AnnObject* obj) {
    m->size = sizeof(AnnMeasurement);
    m->value = 0.0;
    m->unitSetting = obj ? obj->unit : 0;
    if (m->unitSetting == ANN_UNIT_SMART_METRIC)
        m->valueUnit = 3;
    else if (m->unitSetting == ANN_UNIT_SMART_ENGLISH)
        m->valueUnit = 0;
    else
        m->valueUnit = m->unitSetting;
}
