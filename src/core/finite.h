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
