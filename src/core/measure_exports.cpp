// The measurement exports: units and distances, the measurement properties
// (resolution, gauge and tic-mark lengths, show flags, protractor options
// and angle) and their ANSI twins.
#include <cmath>
#include <cwchar>

#include "core/ansi.h"
#include "core/fields.h"
#include "core/host_flags.h"
#include "core/measurement.h"
#include "core/properties.h"
#include "zwann/measure.h"

namespace {

// Copies the owned text into the caller's buffer of `*length` characters:
// 1, or -290 with the text truncated and terminated; *length becomes the
// characters needed with the terminator (0 for no text).
int copyText(const wchar_t* text, wchar_t* buffer, uint32_t* length) {
    // The count includes the terminator, so "mm" needs 3, but null and "" both need 0 rather than
    // 1.
    const uint32_t need = text && text[0] ? uint32_t(std::wcslen(text)) + 1 : 0;
    // The capacity is read before the same variable is overwritten with the needed size.
    const uint32_t cap = *length;
    *length = need;
    if (cap == 0) return need ? ANN_ERR_BUFFER_TOO_SMALL : ANN_SUCCESS;
    if (need == 0) {
        buffer[0] = 0;
        return ANN_SUCCESS;
    }
    // "mm" into a capacity of 2 needs 3, so one character is copied: the buffer holds "m", *length
    // becomes 3 and the result is -290.
    const uint32_t n = need <= cap ? need - 1 : cap - 1;
    std::wmemcpy(buffer, text, n);
    buffer[n] = 0;
    return need <= cap ? ANN_SUCCESS : ANN_ERR_BUFFER_TOO_SMALL;
}

// Tells a bad handle from a valid object of the wrong type: the first is an invalid parameter, the
// second not supported. *o may be used only after success.
int lockMeasure(HANDLE h, AnnObject** o) {
    if (annLockObject(h, o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annIsTypeInList(*o, ANN_TYPES_MEASURE) ? ANN_SUCCESS : ANN_ERR_NOT_SUPPORTED;
}

int getF64(HANDLE h, double* out, AnnTypeList list, AnnFieldId field) {
    return annGetProperty(h, list, field, out, ANN_FIELD_DOUBLE);
}

// The double travels as the address of this function's own parameter, which is valid only until
// the call returns.
int setF64(HANDLE h, AnnTypeList list, AnnFieldId field, double value, uint32_t flags, int menu) {
    return annSetProperty(h, list, field, uintptr_t(&value), ANN_FIELD_DOUBLE, flags, menu);
}

// The text for radians brings its own leading space, while the degree sign stands directly behind
// the number. Any unit other than radians gets the degree sign.
const wchar_t* defaultAngleAbbrev(uint32_t unit) { return unit == ANN_ANGLE_RADIANS ? L" rad" : L"\u00B0"; }
}  // namespace

// --- the exports' work, with internal walk flags ------------------------------------

int annSetUnit(HANDLE h, uint32_t unit, const wchar_t* abbrev, uint32_t precision, uint32_t flags) {
    // The limit of 200 decimals is the one annFormatFixed clamps to and sizes its buffer for.
    if (unit > ANN_UNIT_DOCUMENT || precision > 200) return ANN_ERR_INVALID_PARAMETER;
    // Only null asks for the built-in abbreviation; an empty string is passed on as given.
    if (!abbrev) abbrev = annDefaultUnitAbbrev(unit);
    AnnObject* o = nullptr;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The final 0 marks the outermost call, so the walk starts at this object or, with
    // ANN_FLAG_CHILDREN, at its first child.
    return annSetUnitObjects(o, unit, abbrev, precision, flags, 0);
}

int annGetUnitLen(HANDLE h, uint32_t* length) {
    AnnObject* o;
    if (!length) return ANN_ERR_INVALID_PARAMETER;
    const int rc = lockMeasure(h, &o);
    if (rc != ANN_SUCCESS) return rc;
    *length = o->unitAbbrev && o->unitAbbrev[0] ? uint32_t(std::wcslen(o->unitAbbrev)) + 1 : 0;
    return ANN_SUCCESS;
}

// Every output is optional. Without length the abbreviation is not looked at; with length but no
// buffer only the needed size is returned; with both, *length is the capacity on entry and the
// needed size on return.
int annGetUnit(HANDLE h, uint32_t* unit, wchar_t* abbrev, uint32_t* length, uint32_t* precision) {
    AnnObject* o;
    const int rc = lockMeasure(h, &o);
    if (rc != ANN_SUCCESS) return rc;
    if (unit) *unit = o->unit;
    if (precision) *precision = o->precision;
    if (!length) return ANN_SUCCESS;
    if (!abbrev) return annGetUnitLen(h, length);
    return copyText(o->unitAbbrev, abbrev, length);
}

int annSetBitmapDpiX(HANDLE h, double dpi, uint32_t flags) {
    // Zero is refused here, although annMeasureSegment accepts a stored zero and replaces it by
    // the default resolution.
    if (!annIsValidDpi(dpi, false)) return ANN_ERR_INVALID_PARAMETER;
    return setF64(h, ANN_TYPES_DPI, ANN_FIELD_OF(bitmapDpiX), dpi, flags, ANN_MENU_NONE);
}

int annSetBitmapDpiY(HANDLE h, double dpi, uint32_t flags) {
    if (!annIsValidDpi(dpi, false)) return ANN_ERR_INVALID_PARAMETER;
    return setF64(h, ANN_TYPES_DPI, ANN_FIELD_OF(bitmapDpiY), dpi, flags, ANN_MENU_NONE);
}

int annSetGaugeLength(HANDLE h, double length, uint32_t flags) {
    return setF64(h, ANN_TYPES_GAUGE, ANN_FIELD_OF(gaugeLength), length, flags, ANN_MENU_RULER);
}

int annSetTicMarkLength(HANDLE h, double length, uint32_t flags) {
    return setF64(h, ANN_TYPES_GAUGE, ANN_FIELD_OF(ticMarkLength), length, flags, ANN_MENU_RULER);
}

int annSetShowFlags(HANDLE h, uint32_t show, uint32_t flags) {
    // The flags are passed as the value itself, where setF64 passes an address; the field kind
    // given with them has to match that.
    return annSetProperty(h, ANN_TYPES_SHOWFLAGS, ANN_FIELD_OF(showFlags), show, ANN_FIELD_ENUM, flags, ANN_MENU_RULER);
}

int annSetProtractorOptions(HANDLE h, uint32_t acute, uint32_t unit, const wchar_t* abbrev, uint32_t precision,
                            double radius, uint32_t flags) {
    // A radius that is not a finite number would reach the arc's pixel
    // arithmetic; it is refused like a bad unit.
    if (unit > ANN_ANGLE_RADIANS || precision > 200 || !std::isfinite(radius)) return ANN_ERR_INVALID_PARAMETER;
    if (!abbrev) abbrev = defaultAngleAbbrev(unit);
    AnnObject* o = nullptr;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // This calls the overload for an object, not itself: that one takes eight arguments, with
    // flags and the inner marker before the radius.
    return annSetProtractorOptions(o, acute, unit, abbrev, precision, flags, 0, radius);
}

extern "C" {

// --- units and distances ------------------------------------------------------------

int ZWANN_API Z_AnnSetUnit(HANDLE h, uint32_t unit, const wchar_t* abbrev, uint32_t precision, uint32_t flags) {
    // Host flags are translated only at the export; code inside the library calls annSetUnit with
    // internal flags directly, and translating twice would have to be avoided.
    return annSetUnit(h, unit, abbrev, precision, annHostFlags(flags));
}

int ZWANN_API Z_AnnGetUnitLen(HANDLE h, uint32_t* length) { return annGetUnitLen(h, length); }

int ZWANN_API Z_AnnGetUnit(HANDLE h, uint32_t* unit, wchar_t* abbrev, uint32_t* length, uint32_t* precision) {
    return annGetUnit(h, unit, abbrev, length, precision);
}

int ZWANN_API Z_AnnGetDistance2(HANDLE h, uint32_t* count, AnnMeasurement* list, AnnMeasurement* total,
                                uint32_t elementSize) {
    if (list && !count) return ANN_ERR_INVALID_PARAMETER;
    // The element size matters only when records are to be written, so a pure count query may pass
    // any size.
    if ((list || total) && elementSize != sizeof(AnnMeasurement)) return ANN_ERR_STRUCT_SIZE;
    AnnObject* o = nullptr;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The count goes through a local, so an error other than a short buffer leaves the caller's
    // value as it was. With a short buffer the caller receives the number of records needed.
    uint32_t n = count ? *count : 0;
    const int rc = annGetDistances(o, &n, list, total, elementSize);
    if (count && (rc == ANN_SUCCESS || rc == ANN_ERR_BUFFER_TOO_SMALL)) *count = n;
    return rc;
}

// Returns the first two lengths of an object by asking twice: once for the count, then for the
// records in a temporary list. Both outputs are zeroed first, so a failure, or an object with only
// one length, leaves 0 in what is not filled.
int ZWANN_API Z_AnnGetDistance(HANDLE h, double* first, double* second) {
    if (first) *first = 0.0;
    if (second) *second = 0.0;
    AnnObject* o = nullptr;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    uint32_t n = 0;
    int rc = annGetDistances(o, &n, nullptr, nullptr, sizeof(AnnMeasurement));
    if (rc != ANN_SUCCESS) return rc;
    // A poly-ruler with fewer than two points has no segment; that is a success with both results
    // at 0.
    if (n == 0) return ANN_SUCCESS;
    auto* list = static_cast<AnnMeasurement*>(KRN_ALLOC(n, sizeof(AnnMeasurement)));
    if (!list) return ANN_ERR_NO_MEMORY;
    for (uint32_t i = 0; i < n; ++i) list[i].size = sizeof(AnnMeasurement);
    // Here n is the capacity of the list as well as the count returned.
    rc = annGetDistances(o, &n, list, nullptr, sizeof(AnnMeasurement));
    if (rc == ANN_SUCCESS) {
        if (first && n >= 1) *first = list[0].value;
        // A poly-ruler with five segments still reports only its first two; a plain ruler has no
        // second value.
        if (second && n >= 2) *second = list[1].value;
    }
    KRN_FREE(list);
    return rc;
}

// --- measurement properties -------------------------------------------------------------

ANN_HOST_SETTER(Z_AnnSetBitmapDpiX, annSetBitmapDpiX, double)

ANN_HOST_SETTER(Z_AnnSetBitmapDpiY, annSetBitmapDpiY, double)

int ZWANN_API Z_AnnGetBitmapDpiX(HANDLE h, double* dpi) {
    return getF64(h, dpi, ANN_TYPES_DPI, ANN_FIELD_OF(bitmapDpiX));
}

int ZWANN_API Z_AnnGetBitmapDpiY(HANDLE h, double* dpi) {
    return getF64(h, dpi, ANN_TYPES_DPI, ANN_FIELD_OF(bitmapDpiY));
}

ANN_HOST_SETTER(Z_AnnSetGaugeLength, annSetGaugeLength, double)

int ZWANN_API Z_AnnGetGaugeLength(HANDLE h, double* length) {
    return getF64(h, length, ANN_TYPES_MEASURE, ANN_FIELD_OF(gaugeLength));
}

ANN_HOST_SETTER(Z_AnnSetTicMarkLength, annSetTicMarkLength, double)

int ZWANN_API Z_AnnGetTicMarkLength(HANDLE h, double* length) {
    return getF64(h, length, ANN_TYPES_MEASURE, ANN_FIELD_OF(ticMarkLength));
}

ANN_HOST_SETTER(Z_AnnSetShowFlags, annSetShowFlags, uint32_t)

int ZWANN_API Z_AnnGetShowFlags(HANDLE h, uint32_t* show) {
    AnnObject* o;
    if (!show || annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annGetField(o, ANN_TYPES_SHOWFLAGS, ANN_FIELD_OF(showFlags), show, ANN_FIELD_ENUM, 0);
}

int ZWANN_API Z_AnnGetAngle(HANDLE h, double* angle) {
    AnnObject* o;
    if (!angle || annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The type is tested before the measure record is read. The angle returned is the stored one;
    // nothing is recalculated here.
    if (o->type != ANN_TYPE_PROTRACTOR) return ANN_ERR_NOT_SUPPORTED;
    *angle = o->measure->angle;
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnSetProtractorOptions(HANDLE h, uint32_t acute, uint32_t unit, const wchar_t* abbrev,
                                        uint32_t precision, double radius, uint32_t flags) {
    return annSetProtractorOptions(h, acute, unit, abbrev, precision, radius, annHostFlags(flags));
}

int ZWANN_API Z_AnnGetProtractorOptions(HANDLE h, uint32_t* acute, uint32_t* unit, uint32_t* length,
                                        wchar_t* abbrev, uint32_t* precision, double* radius) {
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // An automation is accepted as well, since annSetProtractorOptions stores the same fields in
    // it.
    if (o->type != ANN_TYPE_PROTRACTOR && o->type != ANN_TYPE_AUTOMATION) return ANN_ERR_INVALID_PARAMETER;
    // The values come from this one object; no children are visited, unlike in the setter.
    if (acute) *acute = o->protractorAcute;
    if (unit) *unit = o->protractorUnit;
    if (precision) *precision = o->protractorPrecision;
    if (radius) *radius = o->protractorRadius;
    if (!length) return ANN_SUCCESS;
    if (!abbrev) {
        *length = o->protractorAbbrev && o->protractorAbbrev[0] ? uint32_t(std::wcslen(o->protractorAbbrev)) + 1 : 0;
        return ANN_SUCCESS;
    }
    // The length given with a buffer is its capacity.
    return copyText(o->protractorAbbrev, abbrev, length);
}

// --- ANSI twins -------------------------------------------------------------------------

int ZWANN_API Z_AnnSetUnitA(HANDLE h, uint32_t unit, const char* abbrev, uint32_t precision, uint32_t flags) {
    AnnWideArg wide(abbrev);
    // A failed conversion must be caught here, before the setter runs. The converted text belongs
    // to wide, which lives until the call has returned.
    if (!wide.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnSetUnit(h, unit, wide.get(), precision, flags);
}

int ZWANN_API Z_AnnGetUnitA(HANDLE h, uint32_t* unit, char* abbrev, uint32_t* length, uint32_t* precision) {
    // Unit and precision are filled by the wide getter inside the lambda, so only the text has to
    // be converted afterwards.
    return annTextResultA(abbrev, length,
                          [&](wchar_t* wide, uint32_t* len) { return Z_AnnGetUnit(h, unit, wide, len, precision); });
}

int ZWANN_API Z_AnnSetProtractorOptionsA(HANDLE h, uint32_t acute, uint32_t unit, const char* abbrev,
                                         uint32_t precision, double radius, uint32_t flags) {
    AnnWideArg wide(abbrev);
    if (!wide.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnSetProtractorOptions(h, acute, unit, wide.get(), precision, radius, flags);
}

int ZWANN_API Z_AnnGetProtractorOptionsA(HANDLE h, uint32_t* acute, uint32_t* unit, uint32_t* length, char* abbrev,
                                         uint32_t* precision, double* radius) {
    // Without a buffer there is no text to convert, so the wide getter's length is handed back
    // unchanged.
    if (!abbrev) return Z_AnnGetProtractorOptions(h, acute, unit, length, nullptr, precision, radius);
    return annTextResultA(abbrev, length, [&](wchar_t* wide, uint32_t* len) {
        return Z_AnnGetProtractorOptions(h, acute, unit, len, wide, precision, radius);
    });
}
}
