// Doubles that reach the library from a host, a file or the clipboard must be
// finite: a NaN or an infinity would make every computation that follows
// meaningless (and the drawing steppers endless), so they are refused like
// malformed numbers.
#pragma once
#include <cmath>

#include "core/object.h"

inline bool annIsFinite(double v) { return std::isfinite(v); }
inline bool annIsFinitePoint(const AnnPointD& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool annIsFiniteRect(const AnnRectD& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}
inline bool annArePointsFinite(const AnnPointD* p, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (!annIsFinitePoint(p[i])) return false;
    return true;
}

// The widest line a file may give, in document units: far more than any
// real page uses (a line of two inches at 2,000 dots per inch), and small
// enough that its pen stays cheap to draw at any ordinary zoom.
constexpr double ANN_MAX_FILE_LINE_WIDTH = 4096.0;
inline bool annIsFileLineWidth(double w) { return w >= 0 && w <= ANN_MAX_FILE_LINE_WIDTH; }
