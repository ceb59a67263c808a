/*
 * Turns a measurement object of known real length into a horizontal and a vertical resolution, by
 * dividing the distance it spans by that length in inches. The exports lock the handle, compute a
 * pair and hand it to setDpi only when the computation returned 1. One object alone needs the
 * ratio of the two resolutions to settle both. A ruler calibrated that way keeps its inches and
 * its two spans in calibrationRef, and a later successive calibration combines them with the
 * ruler's present points to solve for both axes.
 */
#include "core/calibrate.h"

#include <cmath>

#include "core/fields.h"
#include "core/measurement.h"
#include "core/points.h"
#include "core/tree.h"
#include "zwkrn.h"
#include "zwann/measure.h"

namespace {

// An axis counts for the calibration when the ruler spans more than this on it.
constexpr double kAxisMin = 0.9;

bool positiveFinite(double v) { return std::isfinite(v) && v > 0; }

// A computed pair is kept only when both are resolutions the library stores.
int result(double x, double y, double* dpiX, double* dpiY) {
    // The outputs are written only after both values pass, so a refused pair leaves the caller's
    // variables as they were.
    if (!annIsValidDpi(x, false) || !annIsValidDpi(y, false)) return 0;
    *dpiX = x;
    *dpiY = y;
    return 1;
}

// The two points of a ruler: false when they cannot be read.
bool rulerPoints(const AnnObject* obj, AnnPointD out[2]) {
    uint32_t n = 0;
    // The first call passes no buffer and only asks for the count, which must be exactly 2 before
    // the second call may fill buf.
    if (annGetObjectPoints(obj, nullptr, &n) != ANN_SUCCESS || n < 2) return false;
    AnnPointD buf[2];
    if (n != 2) return false;
    if (annGetObjectPoints(obj, buf, &n) != ANN_SUCCESS) return false;
    out[0] = buf[0];
    out[1] = buf[1];
    return true;
}

}  // namespace

int annUnitToInches(uint32_t unit, double* out, double length) {
    // Each entry is how many of the unit make one inch, hence the division below: 2 feet is 2 /
    // (1/12) = 24 inches, and 50.8 millimetres is 50.8 / 25.4 = 2.
    static const double kPerInch[ANN_CALIBRATION_UNITS] = {1, 1.0 / 12, 1.0 / 36, 25400, 25.4, 2.54, 0.0254};
    if (!out || unit >= ANN_CALIBRATION_UNITS) return 0;
    *out = length / kPerInch[unit];
    return 1;
}

double annGetPolylineLength(const AnnObject* obj) {
    if (!obj) return 0.0;
    if (obj->type != ANN_TYPE_RULER && obj->type != ANN_TYPE_POLYRULER && obj->type != ANN_TYPE_PROTRACTOR) return 0.0;
    uint32_t n = 0;
    if (annGetObjectPoints(obj, nullptr, &n) != ANN_SUCCESS || n == 0) return 0.0;
    auto* pts = static_cast<AnnPointD*>(KRN_ALLOC(n, sizeof(AnnPointD)));
    // The negative result tells a failed allocation from a real length of 0. annCalibrateFromRuler
    // treats both as nothing to compute.
    if (!pts) return -1.0;
    double sum = 0.0;
    // The loop condition is i + 1 < n because n is unsigned: a single point gives no segment and a
    // sum of 0. If the read fails, the sum also stays 0 and the buffer is still freed.
    if (annGetObjectPoints(obj, pts, &n) == ANN_SUCCESS)
        for (uint32_t i = 0; i + 1 < n; ++i) sum += std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
    KRN_FREE(pts);
    return sum;
}

bool annIsValidDpiRatio(double x, double y) {
    // Tested before the division, so a zero y cannot produce an infinity or a NaN.
    if (x == 0 || y == 0) return false;
    const double r = x / y;
    return r >= 0.01 && r <= 100;
}

bool annHasNoCalibrationRef(const AnnObject* obj) {
    return obj && obj->type == ANN_TYPE_RULER && obj->calibrationRef[0] == 0 && obj->calibrationRef[1] == 0 &&
           obj->calibrationRef[2] == 0;
}

int annCalibrateFromRuler(AnnObject* obj, uint32_t unit, double* dpiX, double* dpiY, double length, double ratio) {
    if (!dpiX || !dpiY || !obj) return ANN_ERR_INVALID_PARAMETER;
    if (obj->type != ANN_TYPE_RULER && obj->type != ANN_TYPE_POLYRULER && obj->type != ANN_TYPE_PROTRACTOR)
        return ANN_ERR_INVALID_PARAMETER;
    // The unit is checked here, so the result of annUnitToInches below can be ignored: L is set
    // whenever that line is reached.
    if (!annIsValidDpiRatio(ratio, 1.0) || !std::isfinite(ratio) || !positiveFinite(length) ||
        unit >= ANN_CALIBRATION_UNITS)
        return ANN_ERR_INVALID_PARAMETER;
    double L;
    annUnitToInches(unit, &L, length);
    // A finite length can still overflow or shrink to 0 in the conversion, so the inches are
    // tested again before anything is divided by them.
    if (!positiveFinite(L)) return ANN_ERR_INVALID_PARAMETER;

    if (obj->type != ANN_TYPE_RULER) {
        // These types use the whole path length as if it lay along x, and the ratio alone gives y.
        // A path of 300 over 2 inches with ratio 1.5 gives x = 150 and y = 100. They return here
        // and keep no reference.
        const double P = annGetPolylineLength(obj);
        if (!positiveFinite(P)) return 0;
        const double x = P / L;
        return result(x, x / ratio, dpiX, dpiY);
    }

    AnnPointD p[2];
    if (!rulerPoints(obj, p)) return ANN_ERR_NO_POINTS;
    const double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d == 0) return 0;
    // Decides which resolutions the ruler can measure. A span of 0.9 or less is taken as none, so
    // a nearly level ruler is still handled as a horizontal one.
    const bool xCounts = std::fabs(dx) > kAxisMin, yCounts = std::fabs(dy) > kAxisMin;
    double x, y;
    if (xCounts && !yCounts) {
        // The full distance d is used, not dx, so the small span on the other axis still adds to
        // the length.
        x = d / L;
        y = x / ratio;
    } else if (yCounts && !xCounts) {
        y = d / L;
        x = y * ratio;
    } else if (xCounts && yCounts) {
        // Solves (dx/x)^2 + (dy/y)^2 = L^2 with x = y * ratio. For dx = 600, dy = 400, ratio 2 and
        // L = 5, rx is 300, so y = 500 / 5 = 100 and x = 200.
        const double rx = dx / ratio;
        y = std::sqrt((rx * rx + dy * dy) / (L * L));
        x = y * ratio;
    } else {
        return ANN_ERR_INVALID_PARAMETER;
    }
    const int rc = result(x, y, dpiX, dpiY);
    // Only an accepted pair replaces the reference. L is above 0 here, so annHasNoCalibrationRef
    // is false for this ruler from now on.
    if (rc == 1) {
        obj->calibrationRef[0] = L;
        obj->calibrationRef[1] = dx;
        obj->calibrationRef[2] = dy;
    }
    return rc;
}

int annCalibrateSuccessive(AnnObject* ruler, uint32_t unit, double* dpiX, double* dpiY, double length) {
    if (!ruler || !dpiX || !dpiY || ruler->type != ANN_TYPE_RULER) return ANN_ERR_INVALID_PARAMETER;
    if (!positiveFinite(length) || unit >= ANN_CALIBRATION_UNITS) return ANN_ERR_INVALID_PARAMETER;
    // The first calibration has nothing to combine with. It stores the reference that the next
    // call on this ruler will read.
    if (annHasNoCalibrationRef(ruler)) return annCalibrateFromRuler(ruler, unit, dpiX, dpiY, length, 1.0);
    double L;
    annUnitToInches(unit, &L, length);
    AnnPointD p[2];
    if (!rulerPoints(ruler, p)) return ANN_ERR_NO_POINTS;
    const double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d == 0) return 0;
    // The earlier measurement: inches, then horizontal and vertical span. The code below reads it
    // but does not replace it, so further calls still compare with the same one.
    const double L1 = ruler->calibrationRef[0], dx1 = ruler->calibrationRef[1], dy1 = ruler->calibrationRef[2];
    const bool xCounts = std::fabs(dx) > kAxisMin, yCounts = std::fabs(dy) > kAxisMin;
    // The axis a one-axis ruler does not measure keeps its resolution; one
    // not set yet is the one measuring would use.
    const double keptX = ruler->bitmapDpiX != 0 ? ruler->bitmapDpiX : ANN_DEFAULT_DPI;
    const double keptY = ruler->bitmapDpiY != 0 ? ruler->bitmapDpiY : ANN_DEFAULT_DPI;
    if (xCounts && !yCounts) return result(d / L, keptY, dpiX, dpiY);
    if (yCounts && !xCounts) return result(keptX, d / L, dpiX, dpiY);
    if (!xCounts && !yCounts) return ANN_ERR_INVALID_PARAMETER;
    // Both rulers on both axes: (dx1/X)^2 + (dy1/Y)^2 = L1^2 and
    // (dx/X)^2 + (dy/Y)^2 = L^2.
    const double det = (dx1 * L) * (dx1 * L) - (L1 * dx) * (L1 * dx);
    // det nears 0 when dx1 / L1 and dx / L agree in size. The two equations then do not fix Y, and
    // dividing would only magnify rounding.
    if (det >= -kAxisMin && det <= kAxisMin) return 0;
    const double v = ((dx1 * dy) * (dx1 * dy) - (dy1 * dx) * (dy1 * dx)) / det;
    // A negative quotient has no real root, and one close to 0 is refused too.
    if (v < 0 || (v >= -kAxisMin && v <= kAxisMin)) return 0;
    const double y = std::sqrt(v);
    // Puts Y back into the second equation. In the example above, 500^2 - 300^2 = 160000, so X =
    // 100 * 800 / 400 = 200.
    const double denom = (y * L) * (y * L) - dy * dy;
    // No positive solution for the horizontal resolution.
    if (!(denom > 0)) return 0;
    const double x = std::sqrt((y * dx) * (y * dx) / denom);
    return result(x, y, dpiX, dpiY);
}

int annSetCalibrationRef(AnnObject* obj, double inches, double dx, double dy) {
    const double values[3] = {inches, dx, dy};
    for (int i = 0; i < 3; ++i) {
        // The offset moves on by one double per pass, and each value is passed by its address. A
        // failing status ends the loop, with the values before it already handed over.
        const int rc = annSetField(obj, ANN_TYPES_CALIBRATE, ANN_FIELD_OF(calibrationRef[0]) + i * sizeof(double),
                                   uintptr_t(&values[i]), ANN_FIELD_DOUBLE, ANN_FLAG_RECURSE, 0, ANN_MENU_NONE,
                                   nullptr, 0);
        if (rc != ANN_SUCCESS) return rc;
    }
    return ANN_SUCCESS;
}

int annCountRulersProc(AnnObject* obj, void* context) {
    if (obj && context && obj->type == ANN_TYPE_RULER) ++*static_cast<uint32_t*>(context);
    return 1;
}

int annFindRulerProc(AnnObject* obj, void* context) {
    if (obj && context && obj->type == ANN_TYPE_RULER) *static_cast<AnnObject**>(context) = obj;
    return 1;
}

// --- exports ---------------------------------------------------------------------------

namespace {

// The resolution pair on one object through the generic setter (no walk
// flags unless given): the first failing status, else 1.
int setDpi(AnnObject* obj, double x, double y, uint32_t flags) {
    // Y is not attempted when X fails. If Y fails, the call for X has already been made.
    int rc = annSetField(obj, ANN_TYPES_DPI, ANN_FIELD_OF(bitmapDpiX), uintptr_t(&x), ANN_FIELD_DOUBLE, flags, 0,
                         ANN_MENU_NONE, nullptr, 0);
    if (rc != ANN_SUCCESS) return rc;
    return annSetField(obj, ANN_TYPES_DPI, ANN_FIELD_OF(bitmapDpiY), uintptr_t(&y), ANN_FIELD_DOUBLE, flags, 0,
                       ANN_MENU_NONE, nullptr, 0);
}

// Within the computations 0 means no usable result. The exports give it an error code of its own
// and pass other statuses through.
int statusOf(int rc) { return rc == 0 ? int(ANN_ERR_NOT_COMPUTABLE) : rc; }

int lockRuler(HANDLE h, uint32_t unit, AnnObject** obj) {
    // The order matters: *obj is read only once the lock has succeeded.
    if (annLockObject(h, obj) != ANN_SUCCESS || (*obj)->type != ANN_TYPE_RULER || unit >= ANN_CALIBRATION_UNITS)
        return ANN_ERR_INVALID_PARAMETER;
    return ANN_SUCCESS;
}

}  // namespace

extern "C" {

int ZWANN_API Z_AnnCalibrateRuler(HANDLE h, double length, uint32_t unit, double ratio) {
    AnnObject* o;
    if (lockRuler(h, unit, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    double x = 0, y = 0;
    const int rc = annCalibrateFromRuler(o, unit, &x, &y, length, ratio);
    if (rc != 1) return statusOf(rc);
    return setDpi(o, x, y, 0);
}

int ZWANN_API Z_AnnCalibrateRulerSuccessive(HANDLE h, double length, uint32_t unit) {
    AnnObject* o;
    if (lockRuler(h, unit, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    double x = 0, y = 0;
    const int rc = annCalibrateSuccessive(o, unit, &x, &y, length);
    if (rc != 1) return statusOf(rc);
    return setDpi(o, x, y, 0);
}

int ZWANN_API Z_AnnCalibrateRuler2(HANDLE h, double length, uint32_t unit, double ratio, uint32_t flags) {
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS || unit >= ANN_CALIBRATION_UNITS) return ANN_ERR_INVALID_PARAMETER;
    if (o->type != ANN_TYPE_RULER && o->type != ANN_TYPE_POLYRULER && o->type != ANN_TYPE_PROTRACTOR)
        return ANN_ERR_NOT_SUPPORTED;
    // Found before computing, but used only for the NEW and EXISTING flags. With no flag set,
    // nothing receives the pair, though a ruler still stores its reference.
    AnnObject* automation = annGetAutomation(o);
    double x = 0, y = 0;
    const int rc = annCalibrateFromRuler(o, unit, &x, &y, length, ratio);
    if (rc != 1) return statusOf(rc);
    // The statuses of these settings are not passed on (a host may veto any
    // of them).
    if (flags & ANN_CALIBRATE_THIS) setDpi(o, x, y, 0);
    if (automation && automation->autoData) {
        if (flags & ANN_CALIBRATE_NEW) setDpi(automation, x, y, 0);
        AnnObject* container = nullptr;
        // Only this target is set with ANN_FLAG_RECURSE, so that the objects below the container
        // are reached as well.
        if ((flags & ANN_CALIBRATE_EXISTING) && annLockObject(automation->autoData->container, &container) == ANN_SUCCESS)
            setDpi(container, x, y, ANN_FLAG_RECURSE);
    }
    return ANN_SUCCESS;
}
}
