// GDI regions as rectangle lists: reading, building and transforming them.
#include "region_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Rounds the magnitude and puts the sign back, so -2.5 becomes -3 where floor(v + 0.5) alone would
// give -2. The clamp to -2^30 .. 2^30 - 1 has to come before the cast, because converting a double
// outside LONG's range is undefined.
LONG roundEdge(double v) {
    v = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return LONG(std::clamp(v, -1073741824.0, 1073741823.0));
}
}  // namespace

namespace dis {
RGNDATA* regionData(HRGN region) {
    // With a null buffer GDI returns the size needed; 0 means failure.
    const DWORD bytes = GetRegionData(region, 0, nullptr);
    if (!bytes) return nullptr;
    auto* data = static_cast<RGNDATA*>(Z_KrnAlloc(1, bytes, __LINE__, __FILE__));
    if (!data) return nullptr;
    if (GetRegionData(region, bytes, data) != bytes) {
        Z_KrnFree(data, __LINE__, __FILE__);
        return nullptr;
    }
    return data;
}

HRGN regionFromRects(const RECT* rects, DWORD count) {
    // The bound below starts from rects[0], so an empty list has to leave here.
    if (count == 0) return CreateRectRgn(0, 0, 0, 0);
    // Computed in 64 bits: 0x10000000 rectangles of 16 bytes would wrap to 0 in 32 bits, but are
    // refused by the next check.
    const uint64_t bytes = sizeof(RGNDATAHEADER) + uint64_t(count) * sizeof(RECT);
    if (bytes > 0x7FFFFFF0u) return nullptr;
    auto* data = static_cast<RGNDATA*>(Z_KrnAlloc(1, uint32_t(bytes), __LINE__, __FILE__));
    if (!data) return nullptr;
    RECT bound = rects[0];
    for (DWORD i = 1; i < count; ++i) {
        bound.left = std::min(bound.left, rects[i].left);
        bound.top = std::min(bound.top, rects[i].top);
        bound.right = std::max(bound.right, rects[i].right);
        bound.bottom = std::max(bound.bottom, rects[i].bottom);
    }
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = count;
    data->rdh.nRgnSize = DWORD(count * sizeof(RECT));
    data->rdh.rcBound = bound;
    // The sort works on this copy, as the caller's array is const.
    RECT* own = reinterpret_cast<RECT*>(data->Buffer);
    std::memcpy(own, rects, size_t(count) * sizeof(RECT));
    // Bands from top to bottom, each from left to right, as GDI keeps them.
    std::sort(own, own + count, [](const RECT& a, const RECT& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    HRGN r = ExtCreateRegion(nullptr, DWORD(bytes), data);
    Z_KrnFree(data, __LINE__, __FILE__);
    return r;
}

HRGN transformRegion(HRGN region, const XFORM* x) {
    RGNDATA* data = regionData(region);
    if (!data) return nullptr;
    const DWORD n = data->rdh.nCount;
    RECT* rects = reinterpret_cast<RECT*>(data->Buffer);
    HRGN out = nullptr;
    if (!x || (x->eM12 == 0 && x->eM21 == 0)) {
        if (x) {
            for (DWORD i = 0; i < n; ++i) {
                RECT& r = rects[i];
                // Each edge is rounded on its own, so rectangles that share an edge still share it
                // afterwards, with no gap or overlap. With eM11 = 0.5 and eDx = 0, edges 1 and 5
                // become 0.5 and 2.5, then 1 and 3.
                LONG l = roundEdge(r.left * double(x->eM11) + x->eDx), rt = roundEdge(r.right * double(x->eM11) + x->eDx);
                LONG t = roundEdge(r.top * double(x->eM22) + x->eDy), b = roundEdge(r.bottom * double(x->eM22) + x->eDy);
                // A negative scale swaps the edges: with eM11 = -1, 10..20 becomes -10 and -20 and
                // is stored as -20..-10.
                r = RECT{std::min(l, rt), std::min(t, b), std::max(l, rt), std::max(t, b)};
            }
        }
        out = regionFromRects(rects, n);
    } else {
        out = ExtCreateRegion(x, DWORD(sizeof(RGNDATAHEADER) + n * sizeof(RECT)), data);
    }
    Z_KrnFree(data, __LINE__, __FILE__);
    return out;
}

HRGN trackRegion(HRGN untracked) {
    if (!untracked) return nullptr;
    // CombineRgn needs an existing destination region, so an empty one is made first and then
    // filled.
    HRGN r = Z_KrnCreateRectRgn(0, 0, 0, 0, __LINE__, __FILE__);
    if (r && CombineRgn(r, untracked, nullptr, RGN_COPY) == ERROR) {
        Z_KrnDeleteObject(r);
        r = nullptr;
    }
    // Reached whether or not the copy worked: the caller gives up the untracked handle in either
    // case and must not use it again.
    DeleteObject(untracked);
    return r;
}
}  // namespace dis
