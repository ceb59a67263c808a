/*
 * Turns pixel distances on a bitmap into lengths in a chosen unit, formats them as labels, and
 * applies unit and protractor settings to trees of objects. A segment is mapped back from client
 * coordinates, scaled by the bitmap's resolution and kept as a value with two units: the setting
 * and the unit the value is in now. Smart settings calculate in a base unit, micrometre or inch,
 * and move to a larger one for the result; plain settings stay in their own unit. Poly-rulers keep
 * one record per segment and a running total, which the distance query copies after a
 * recalculation.
 */
#include "core/measurement.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "core/fields.h"
#include "core/geometry.h"
#include "core/menu_items.h"
#include "core/notify.h"
#include "core/type_lists.h"
#include "core/update.h"
#include "zwkrn.h"

namespace {

// Abbreviations by unit. The micrometre is U+FF75 followed by "m", the form
// stored files and hosts have always shown.
const wchar_t* const kAbbrev[14] = {L"in", L"ft",     L"yd", L"\uFF75m", L"mm", L"cm",      L"m",
                                    L"twips", L"pt",  L"pixels", L"",     L"",   L"display", L"document"};

// Units in one inch by unit (0 for the pixel and the smart settings).
const double kPerInch[14] = {1.0, 1.0 / 12, 1.0 / 36, 25400, 25.4, 2.54, 0.0254, 1440, 72, 0, 0, 0, 100, 300};

// A smart setting names a system of units; the unit shown follows from the size of the value.
bool isSmart(uint32_t unit) { return unit == ANN_UNIT_SMART_METRIC || unit == ANN_UNIT_SMART_ENGLISH; }

// The factor to the base unit of the value unit within the setting's system,
// 0 when the value unit is outside it.
double toBaseFactor(uint32_t setting, uint32_t valueUnit) {
    // The metric base is the micrometre, so 3 cm becomes 3 * 10000 = 30000.
    if (setting == ANN_UNIT_SMART_METRIC) {
        switch (valueUnit) {
        case ANN_UNIT_MICROMETER: return 1;
        case ANN_UNIT_MILLIMETER: return 1000;
        case ANN_UNIT_CENTIMETER: return 10000;
        case ANN_UNIT_METER: return 1000000;
        default: return 0;
        }
    }
    if (setting == ANN_UNIT_SMART_ENGLISH) {
        switch (valueUnit) {
        case ANN_UNIT_INCH: return 1;
        case ANN_UNIT_FEET: return 12;
        case ANN_UNIT_YARD: return 36;
        default: return 0;
        }
    }
    // Plain settings have no base unit, and the 0 tells annMeasurementToBase to leave the record
    // alone.
    return 0;
}

// Appends ASCII to a wide buffer, keeping the terminator within capacity.
struct Out {
    // The capacity must be at least 1, because each put writes a terminator even when no character
    // fits. Text that does not fit is dropped without an error, and further puts go on from n.
    wchar_t* p;
    size_t cap;
    size_t n = 0;
    void put(const wchar_t* s) {
        while (s && *s && n + 1 < cap) p[n++] = *s++;
        p[n] = 0;
    }
    // Takes a length because to_chars does not terminate what it writes.
    void put(const char* s, size_t len) {
        for (size_t i = 0; i < len && n + 1 < cap; ++i) p[n++] = wchar_t(s[i]);
        p[n] = 0;
    }
};

void putFixed(Out& o, double v, uint32_t precision) {
    wchar_t buf[ANN_LABEL_CHARS + 8];
    annFormatFixed(v, precision, buf, sizeof buf / sizeof buf[0]);
    o.put(buf);
}

void putInt(Out& o, int64_t v) {
    // The longest 64-bit integer has 20 characters with its sign, so to_chars cannot run out of
    // room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    o.put(buf, size_t(r.ptr - buf));
}

// The integer part of a non-negative finite value, 0 otherwise.
int64_t wholePart(double v) {
    // Written as a negated test so that NaN is caught as well. The upper bound lies just below
    // 2^63 (about 9.22e18), beyond which the conversion to int64_t would be undefined.
    if (!(v >= 0) || v >= 9.0e18) return 0;
    return int64_t(v);
}

}  // namespace

// Zero stands for a resolution that is not set, and the caller decides whether that is acceptable.
bool annIsValidDpi(double dpi, bool allowZero) {
    if (dpi == 0.0) return allowZero;
    return std::isfinite(dpi) && dpi >= ANN_DPI_MIN && dpi <= ANN_DPI_MAX;
}

const wchar_t* annDefaultUnitAbbrev(uint32_t unit) { return unit < 14 ? kAbbrev[unit] : L""; }

void annFormatFixed(double v, uint32_t precision, wchar_t* out, size_t capacity) {
    if (!out || capacity == 0) return;
    out[0] = 0;
    // The clamp keeps the text within buf: a sign, 309 digits, the point and 200 decimals make 511
    // characters.
    if (precision > 200) precision = 200;
    // The largest double has 309 integer digits.
    char buf[560];
    const char* text = buf;
    size_t len;
    // Values that are not finite get fixed words, so a label reads the same whatever the sign or
    // payload of a NaN.
    if (!std::isfinite(v)) {
        text = std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
        len = std::strlen(text);
    } else {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, int(precision));
        // If the conversion fails the output is an empty string, not a partial number.
        len = r.ec == std::errc() ? size_t(r.ptr - buf) : 0;
    }
    Out o{out, capacity};
    o.put(text, len);
}

// Sets a zero length in the object's unit. With a smart setting the value unit starts at the base
// unit, never at the setting itself, because sums and conversions look the value unit up in the
// table of that system.
void annInitMeasurement(AnnMeasurement* m, const AnnObject* obj) {
    m->size = sizeof(AnnMeasurement);
    m->value = 0.0;
    m->unitSetting = obj ? obj->unit : 0;
    if (m->unitSetting == ANN_UNIT_SMART_METRIC)
        m->valueUnit = ANN_UNIT_MICROMETER;
    else if (m->unitSetting == ANN_UNIT_SMART_ENGLISH)
        m->valueUnit = ANN_UNIT_INCH;
    else
        m->valueUnit = m->unitSetting;
}

// Needs resolutions other than zero unless the unit is the pixel. It writes the value and its unit
// only; the setting in the record stays as the caller left it.
int annPixelsToUnits(const AnnObject* obj, uint32_t unit, AnnMeasurement* m, double dx, double dy) {
    if (!m || !obj || unit > ANN_UNIT_DOCUMENT) return 0;
    double x = dx, y = dy;
    uint32_t valueUnit = unit;
    if (unit == ANN_UNIT_SMART_ENGLISH) valueUnit = ANN_UNIT_INCH;
    if (unit == ANN_UNIT_SMART_METRIC) valueUnit = ANN_UNIT_MICROMETER;
    // Pixels need no scaling, and their table entry of 0 would wipe out the distance.
    if (valueUnit != ANN_UNIT_PIXEL) {
        const double f = kPerInch[valueUnit];
        // Each axis is scaled by its own resolution before the root is taken, since the two may
        // differ. At 100 dpi, 300 by 400 pixels gives 3 and 4 inches, so 5 inches in all.
        x = dx * f / obj->bitmapDpiX;
        y = dy * f / obj->bitmapDpiY;
    }
    m->value = std::sqrt(x * x + y * y);
    m->valueUnit = valueUnit;
    return 1;
}

// A record already in its base unit has the factor 1, so repeated calls do no harm. 0 means a
// plain setting or a value unit from outside the system, and the record is then unchanged.
int annMeasurementToBase(AnnMeasurement* m) {
    if (!m) return 0;
    const double f = toBaseFactor(m->unitSetting, m->valueUnit);
    if (f == 0) return 0;
    m->value *= f;
    m->valueUnit = m->unitSetting == ANN_UNIT_SMART_METRIC ? ANN_UNIT_MICROMETER : ANN_UNIT_INCH;
    return 1;
}

int annMeasurementBestUnit(AnnMeasurement* m) {
    // Going back to the base first lets a value that has grown or shrunk since the last call
    // choose its unit afresh.
    if (!annMeasurementToBase(m)) return 0;
    const double v = m->value;
    if (m->unitSetting == ANN_UNIT_SMART_METRIC) {
        // Thresholds are tested from the largest down, so 25400 micrometres passes the one for
        // centimetres and becomes 2.54 cm, not 25.4 mm.
        if (v >= 1000000) {
            m->value = v / 1000000;
            m->valueUnit = ANN_UNIT_METER;
        } else if (v >= 10000) {
            m->value = v / 10000;
            m->valueUnit = ANN_UNIT_CENTIMETER;
        } else if (v >= 1000) {
            m->value = v / 1000;
            m->valueUnit = ANN_UNIT_MILLIMETER;
        }
    } else {
        // An inch value becomes a fraction of the one larger unit: 54 in is 1.5 yd. Only the label
        // splits it into yards, feet and inches.
        if (v >= 36) {
            m->value = v / 36;
            m->valueUnit = ANN_UNIT_YARD;
        } else if (v >= 12) {
            m->value = v / 12;
            m->valueUnit = ANN_UNIT_FEET;
        }
    }
    return 1;
}

// Both terms are copies, so converting them leaves the caller's records alone and result may be
// one of the terms, as the running totals need. Different settings are refused and result is then
// untouched.
int annAddMeasurement(AnnMeasurement* result, AnnMeasurement a, AnnMeasurement b) {
    if (!result || a.unitSetting != b.unitSetting) return 0;
    if (!isSmart(a.unitSetting)) {
        result->value = a.value + b.value;
        result->unitSetting = result->valueUnit = a.unitSetting;
        return 1;
    }
    // Smart terms may be in different units, so they meet in the base: 2.54 cm and 5 mm are 25400
    // + 5000 = 30400 micrometres, which ends as 3.04 cm.
    if (!annMeasurementToBase(&a) || !annMeasurementToBase(&b)) return 0;
    result->value = a.value + b.value;
    result->unitSetting = a.unitSetting;
    result->valueUnit = a.valueUnit;
    annMeasurementBestUnit(result);
    return 1;
}

bool annMeasurementsEqual(AnnMeasurement a, AnnMeasurement b) {
    if (a.unitSetting != b.unitSetting) return false;
    // The comparison is exact, without a tolerance. Smart values are compared in the base unit, so
    // 1 cm equals 10 mm.
    if (!isSmart(a.unitSetting)) return a.value == b.value;
    if (!annMeasurementToBase(&a) || !annMeasurementToBase(&b)) return false;
    return a.value == b.value && a.valueUnit == b.valueUnit;
}

void annFormatMeasurement(const AnnObject* obj, uint32_t precision, const AnnMeasurement* m, wchar_t* text,
                          size_t capacity) {
    if (!text || capacity == 0) return;
    text[0] = 0;
    if (!m) return;
    // Works on a copy because the caller's record is const and must keep its unit.
    AnnMeasurement b = *m;
    annMeasurementToBase(&b);
    Out o{text, capacity};
    double v = b.value;
    if (b.unitSetting == ANN_UNIT_SMART_METRIC && b.valueUnit == ANN_UNIT_MICROMETER) {
        uint32_t unit = ANN_UNIT_MICROMETER;
        // The unit is chosen before rounding: 9999.9 micrometres with no decimals reads "10 mm",
        // not "1 cm".
        if (v >= 1000000) {
            v /= 1000000;
            unit = ANN_UNIT_METER;
        } else if (v >= 10000) {
            v /= 10000;
            unit = ANN_UNIT_CENTIMETER;
        } else if (v >= 1000) {
            v /= 1000;
            unit = ANN_UNIT_MILLIMETER;
        }
        putFixed(o, v, precision);
        o.put(L" ");
        o.put(kAbbrev[unit]);
        return;
    }
    if (b.unitSetting == ANN_UNIT_SMART_ENGLISH && b.valueUnit == ANN_UNIT_INCH) {
        // Yards and feet are split off the whole inches before the inches
        // are rounded, so 35.9999 in reads "2 ft 12.00 in" as it always has.
        if (v >= 36) {
            const int64_t yards = wholePart(v) / 36;
            // 50 in gives 1 yard and leaves 14, then 1 foot and leaves 2, so with two decimals the
            // label is "1 yd 1 ft 2.00 in". Only the inches carry decimals.
            v -= 36.0 * double(yards);
            const int64_t feet = wholePart(v) / 12;
            v -= 12.0 * double(feet);
            putInt(o, yards);
            o.put(L" yd ");
            putInt(o, feet);
            o.put(L" ft ");
        } else if (v >= 12) {
            // Below a yard no yard part is written: 30 in reads "2 ft 6.00 in" with two decimals.
            const int64_t feet = wholePart(v) / 12;
            v -= 12.0 * double(feet);
            putInt(o, feet);
            o.put(L" ft ");
        }
        putFixed(o, v, precision);
        o.put(L" in");
        return;
    }
    putFixed(o, v, precision);
    o.put(L" ");
    // A plain unit without an abbreviation of its own shows the built-in one.
    const wchar_t* abbrev = obj && obj->unitAbbrev ? obj->unitAbbrev : annDefaultUnitAbbrev(b.unitSetting);
    o.put(abbrev);
}

// Measures one distance: sets up the record, converts the pixels, writes the label and only then
// moves the record to its display unit. The label is thus made from the base value, before a
// division could round it.
int annMeasureLength(const AnnObject* obj, AnnMeasurement* m, wchar_t* text, size_t capacity, double dx, double dy) {
    if (!m || !obj) return 0;
    annInitMeasurement(m, obj);
    m->unitSetting = obj->unit;
    annPixelsToUnits(obj, obj->unit, m, dx, dy);
    annFormatMeasurement(obj, obj->precision, m, text, capacity);
    annMeasurementBestUnit(m);
    return 1;
}

// Measures the line between the first two points; further points are ignored. The matrix given is
// combined with the object's own way back from client coordinates, so that the length does not
// depend on the zoom of the view. A label is stored only when labelField is given.
int annMeasureSegment(const AnnMatrix* matrix, AnnObject* obj, AnnMeasurement* out, const AnnPointD* points,
                      uint32_t count, wchar_t** labelField) {
    if (!obj || !out || obj->scalarX == 0.0 || obj->scalarY == 0.0 || count < 2 || !points)
        return ANN_ERR_INVALID_PARAMETER;
    AnnMatrix m;
    annCombineMatrix(&m, &obj->fromClient, matrix);
    // A fixed object inside a parent also has the parent's client transformation taken out, by
    // appending its inverse; t holds the old matrix because m is both input and output.
    if (obj->fixed && obj->parent) {
        AnnMatrix inv = obj->parent->toClient;
        annInvertMatrix(&inv);
        AnnMatrix t = m;
        annCombineMatrix(&m, &t, &inv);
    }
    AnnPointD q[2] = {points[0], points[1]};
    // An exact identity skips the transformation, so the points are used without any rounding.
    const bool identity = m.m11 == 1 && m.m22 == 1 && m.m12 == 0 && m.m21 == 0 && m.dx == 0 && m.dy == 0;
    if (!identity) annTransformPoints(&m, q, 2);
    const double dx = std::fabs(q[0].x - q[1].x), dy = std::fabs(q[0].y - q[1].y);
    // A missing resolution is replaced in the object itself, not just for this call;
    // annPixelsToUnits would otherwise divide by zero.
    if (obj->bitmapDpiX == 0.0) obj->bitmapDpiX = ANN_DEFAULT_DPI;
    if (obj->bitmapDpiY == 0.0) obj->bitmapDpiY = ANN_DEFAULT_DPI;
    AnnMeasurement local;
    wchar_t label[ANN_LABEL_CHARS];
    annMeasureLength(obj, &local, label, ANN_LABEL_CHARS, dx, dy);
    *out = local;
    // *out is already filled here, so the measurement is available even when storing the label
    // fails.
    if (labelField) return annSetString(labelField, label);
    return ANN_SUCCESS;
}

// --- poly-ruler ---------------------------------------------------------------------

uint32_t annPolyRulerSegmentCount(const AnnObject* obj) {
    // Four points make three segments. The test for two points also keeps the unsigned subtraction
    // from wrapping at zero.
    return obj && obj->points && obj->pointCount >= 2 ? obj->pointCount - 1 : 0;
}

// Makes the segment block as long as the point count, which is one more than the number of
// segments. On true with points present, the block can hold an index up to pointCount - 1, but new
// elements are not yet initialised.
bool annEnsureSegmentLengths(AnnObject* obj) {
    if (!obj || obj->type != ANN_TYPE_POLYRULER) return false;
    const uint32_t n = obj->pointCount;
    // Without points nothing is allocated and the answer is only whether a block exists. The upper
    // limit bounds the size requested from the heap.
    if (n == 0 || n > 0x00FFFFFF) {
        if (n == 0) return obj->measure->segmentLengths != nullptr;
        return false;
    }
    // The kernel heap does not tell a block's size, so the block is brought to
    // the point count each time; a block that already fits stays where it is.
    void* block = obj->measure->segmentLengths ? Z_KrnRealloc(obj->measure->segmentLengths, n * sizeof(AnnMeasurement), __LINE__, __FILE__)
                                      : KRN_ALLOC(n, sizeof(AnnMeasurement));
    // On failure the block is given up, so readers find null and not a block shorter than the
    // point count.
    if (!block) {
        if (obj->measure->segmentLengths) KRN_FREE(obj->measure->segmentLengths);
        obj->measure->segmentLengths = nullptr;
        return false;
    }
    obj->measure->segmentLengths = static_cast<AnnMeasurement*>(block);
    return true;
}

void annPolyRulerUpdateLengths(AnnObject* obj) {
    if (!obj) return;
    annInitMeasurement(&obj->measure->totalLength, obj);
    const uint32_t n = annPolyRulerSegmentCount(obj);
    // If there are no segments or no memory, the total stays at the zero set above.
    if (n == 0 || !annEnsureSegmentLengths(obj)) return;
    // The loop includes n because the block has one element per point; the last one belongs to no
    // segment and stays a zero length.
    for (uint32_t i = 0; i <= n; ++i) annInitMeasurement(&obj->measure->segmentLengths[i], obj);
    for (uint32_t i = 0; i < n; ++i) {
        AnnMeasurement m;
        // A segment that cannot be measured keeps its zero record and so adds nothing to the
        // total.
        if (annMeasureSegment(&obj->toClient, obj, &m, obj->points + i, 2, nullptr) == ANN_SUCCESS)
            obj->measure->segmentLengths[i] = m;
        annAddMeasurement(&obj->measure->totalLength, obj->measure->totalLength, obj->measure->segmentLengths[i]);
    }
}

// Measures one segment and adds it to the running total. Calls must go from index 0 upwards, each
// index once: index 0 restarts the total, and repeating index 2 would add that segment twice.
void annPolyRulerUpdateSegment(AnnObject* obj, uint32_t index) {
    if (!obj || index >= annPolyRulerSegmentCount(obj) || !annEnsureSegmentLengths(obj)) return;
    if (index == 0) annInitMeasurement(&obj->measure->totalLength, obj);
    AnnMeasurement m;
    if (annMeasureSegment(&obj->toClient, obj, &m, obj->points + index, 2, nullptr) == ANN_SUCCESS)
        obj->measure->segmentLengths[index] = m;
    annAddMeasurement(&obj->measure->totalLength, obj->measure->totalLength, obj->measure->segmentLengths[index]);
}

int annPolyRulerUpdateLabel(AnnObject* obj) {
    wchar_t label[ANN_LABEL_CHARS];
    annFormatMeasurement(obj, obj->precision, &obj->measure->totalLength, label, ANN_LABEL_CHARS);
    return annSetString(&obj->measure->lengthText, label);
}

// --- distances ------------------------------------------------------------------------

int annGetDistances(AnnObject* obj, uint32_t* count, AnnMeasurement* list, AnnMeasurement* total,
                    uint32_t elementSize) {
    // The checks run in this order so that the record size is verified before the first write into
    // the caller's memory.
    if (list && !count) return ANN_ERR_INVALID_PARAMETER;
    if (list || total) {
        if (elementSize != sizeof(AnnMeasurement)) return ANN_ERR_STRUCT_SIZE;
        if (list) list[0].size = sizeof(AnnMeasurement);
    }
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    uint32_t n;
    switch (obj->type) {
    case ANN_TYPE_RULER: n = 1; break;
    case ANN_TYPE_CROSSPRODUCT:
    case ANN_TYPE_PROTRACTOR: n = 2; break;
    case ANN_TYPE_POLYRULER: n = annPolyRulerSegmentCount(obj); break;
    default: return ANN_ERR_NOT_SUPPORTED;
    }
    // The count passed in with a list is its capacity.
    if (list && *count < n) {
        *count = n;
        return ANN_ERR_BUFFER_TOO_SMALL;
    }
    // Brings the stored lengths up to date before they are read; nothing is repainted by this
    // function itself.
    annRecalcObjects(obj, 0);
    AnnMeasurement sum;
    annInitMeasurement(&sum, obj);
    // Results are gathered in a block of their own, so the sum is formed the same way whether or
    // not the caller asked for a list.
    AnnMeasurement* work = nullptr;
    if (n) {
        work = static_cast<AnnMeasurement*>(KRN_ALLOC(n, sizeof(AnnMeasurement)));
        if (!work) return ANN_ERR_NO_MEMORY;
    }
    if (obj->type == ANN_TYPE_RULER) {
        work[0] = obj->measure->length1;
        sum = obj->measure->length1;
    } else if (obj->type != ANN_TYPE_POLYRULER) {
        // The cross product and the protractor have two lines each, and their total is the sum of
        // both.
        work[0] = obj->measure->length1;
        work[1] = obj->measure->length2;
        annAddMeasurement(&sum, obj->measure->length1, obj->measure->length2);
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            // A missing segment block yields zero lengths in the object's unit, so the number of
            // records still matches the segment count.
            if (obj->measure->segmentLengths) work[i] = obj->measure->segmentLengths[i];
            else annInitMeasurement(&work[i], obj);
            annAddMeasurement(&sum, sum, work[i]);
        }
    }
    if (list && n) std::memcpy(list, work, n * sizeof(AnnMeasurement));
    *count = n;
    if (total) *total = sum;
    if (work) KRN_FREE(work);
    return ANN_SUCCESS;
}

// --- setting the unit and the protractor options --------------------------------------

namespace {

// On an inner call obj is already the first of a row of siblings. On the outermost call
// ANN_FLAG_CHILDREN starts below obj and leaves obj itself out.
AnnObject* walkStart(AnnObject* obj, uint32_t flags, int inner) {
    if (inner) return obj;
    return (flags & ANN_FLAG_CHILDREN) ? obj->firstChild : obj;
}
}  // namespace

// Sets unit, precision and abbreviation on the chosen objects and calls itself for their children.
// obj may be null only on an inner call, where it means an empty row.
int annSetUnitObjects(AnnObject* obj, uint32_t unit, const wchar_t* abbrev, uint32_t precision, uint32_t flags,
                      int inner) {
    if (!inner && !obj) return ANN_ERR_INVALID_PARAMETER;
    const bool siblings = inner || (flags & ANN_FLAG_CHILDREN);
    for (AnnObject* o = walkStart(obj, flags, inner); o; o = siblings ? o->nextSibling : nullptr) {
        // A skipped object is only left unchanged: the recursion below still enters its children,
        // so rulers inside a container are reached even when the container is filtered out.
        const bool skip = ((flags & ANN_FLAG_SELECTED) && !o->selected) ||
                          ((flags & ANN_FLAG_NOCONTAINER) && o->type == ANN_TYPE_CONTAINER) ||
                          ((flags & ANN_FLAG_MENU_ENABLED) && !annIsAutoItemEnabled(o, ANN_MENU_RULER)) ||
                          !annIsTypeInList(o, ANN_TYPES_MEASURE);
        if (!skip) {
            if (!(flags & ANN_FLAG_NOREPAINT)) annUpdateObject(o, 1);
            const int asked = annNotifyUnitChange(o, unit, abbrev, precision, ANN_NOTIFY_PHASE_BEFORE);
            // A veto ends this row and counts as success. Objects changed before it keep the new
            // unit.
            if (asked == ANN_NOTIFY_VETOED) return ANN_SUCCESS;
            o->unit = unit;
            o->precision = precision;
            // A failure here ends the whole walk, as each outer level passes the error on.
            const int rc = annSetString(&o->unitAbbrev, abbrev);
            if (rc != ANN_SUCCESS) return rc;
            // The recompute measures the lengths again in the new unit.
            if (flags & ANN_FLAG_NOREPAINT) annRecalcObjects(o, 0);
            else annUpdateObject(o, 1);
            if (asked == ANN_NOTIFY_SENT)
                annNotifyUnitChange(o, unit, abbrev, precision, ANN_NOTIFY_PHASE_AFTER);
        }
        if ((flags & ANN_FLAG_RECURSE) && o->firstChild) {
            const int rc = annSetUnitObjects(o->firstChild, unit, abbrev, precision, flags, 1);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    return ANN_SUCCESS;
}

// Runs the same kind of walk for protractors and automations, without a filter on the menu item.
// The precision and radius are stored as given, so their ranges have to be checked before the
// call, as the handle overload does.
int annSetProtractorOptions(AnnObject* obj, uint32_t acute, uint32_t unit, const wchar_t* abbrev,
                            uint32_t precision, uint32_t flags, int inner, double radius) {
    if (!inner && !obj) return ANN_ERR_INVALID_PARAMETER;
    const bool siblings = inner || (flags & ANN_FLAG_CHILDREN);
    for (AnnObject* o = walkStart(obj, flags, inner); o; o = siblings ? o->nextSibling : nullptr) {
        const bool skip = ((flags & ANN_FLAG_SELECTED) && !o->selected) ||
                          ((flags & ANN_FLAG_NOCONTAINER) && o->type == ANN_TYPE_CONTAINER) ||
                          (o->type != ANN_TYPE_PROTRACTOR && o->type != ANN_TYPE_AUTOMATION);
        if (!skip) {
            const int asked =
                annNotifyProtractorChange(o, acute, unit, precision, abbrev, ANN_NOTIFY_PHASE_BEFORE, radius);
            // As with units, a veto stops the row, returns success and undoes nothing.
            if (asked == ANN_NOTIFY_VETOED) return ANN_SUCCESS;
            o->protractorAcute = acute;
            o->protractorUnit = unit;
            o->protractorPrecision = precision;
            o->protractorRadius = radius;
            // The numbers are stored before the text, so when memory runs out they are already new
            // while the call reports the error.
            if (annSetString(&o->protractorAbbrev, abbrev) != ANN_SUCCESS) return ANN_ERR_NO_MEMORY;
            annUpdateObject(o, 1);
            if (asked == ANN_NOTIFY_SENT)
                annNotifyProtractorChange(o, acute, unit, precision, abbrev, ANN_NOTIFY_PHASE_AFTER, radius);
        }
        if ((flags & ANN_FLAG_RECURSE) && o->firstChild) {
            const int rc =
                annSetProtractorOptions(o->firstChild, acute, unit, abbrev, precision, flags, 1, radius);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    return ANN_SUCCESS;
}
