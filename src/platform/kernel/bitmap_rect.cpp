// Rectangles of bitmap records: copying a rectangle out of an image, and
// mapping a rectangle between the picture as displayed and storage order.
#include <algorithm>
#include <cstring>

#include "bitmap.h"
#include "zwpixels.h"

namespace {
// (l, t, r, b) of a displayed rectangle in storage order, by view perspective;
// sw and sh are the record's width and height.
RECT displayToStored(int vp, int sw, int sh, const RECT& d) {
    switch (vp) {
    case 2: return RECT{sw - d.right, d.top, sw - d.left, d.bottom};
    case 3: return RECT{sw - d.right, sh - d.bottom, sw - d.left, sh - d.top};
    case 4: return RECT{d.left, sh - d.bottom, d.right, sh - d.top};
    case 5: return RECT{d.top, d.left, d.bottom, d.right};
    case 6: return RECT{d.top, sh - d.right, d.bottom, sh - d.left};
    case 7: return RECT{sw - d.bottom, sh - d.right, sw - d.top, sh - d.left};
    case 8: return RECT{sw - d.bottom, d.left, sw - d.top, d.right};
    default: return d;
    }
}

RECT storedToDisplay(int vp, int sw, int sh, const RECT& s) {
    switch (vp) {
    case 6: return RECT{sh - s.bottom, s.left, sh - s.top, s.right};
    case 7: return RECT{sh - s.bottom, sw - s.right, sh - s.top, sw - s.left};
    case 8: return RECT{s.top, sw - s.right, s.bottom, sw - s.left};
    default: return displayToStored(vp, sw, sh, s);  // 1 to 5 are their own inverses
    }
}
}  // namespace

extern "C" {
int ZWKRN_API Z_KrnCopyBitmapRect(ZwBitmap* dst, const ZwBitmap* src, uint32_t size, int left, int top, int width,
                                  int height) {
    if (!krn::validRecord(dst, size) || !src || dst == src || !zwpix::imageValid(src) || width <= 0 || height <= 0)
        return ZWKRN_ERR_PARAM;
    ZwBitmap copy = *src;
    copy.flags &= ~uint32_t(ZWKRN_BMF_HASDATA | ZWKRN_BMF_OWNREGION);
    krn::releaseImage(&copy);  // owns nothing yet: only clears the fields
    const int r = krn::allocImage(&copy, width, height, src->bitsPerPixel, nullptr, 0);
    if (r != ZWKRN_OK) return r;
    if (copy.palette) std::memcpy(copy.palette, src->palette, 256 * sizeof(RGBQUAD));
    copy.colors = src->colors;

    // The part of the rectangle inside the source; the rest stays 0.
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(int64_t(left) + width, src->width);
    const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(int64_t(top) + height, src->height);
    const int bpp = src->bitsPerPixel;
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* s = zwpix::storedRow(src, int(y));
        uint8_t* d = zwpix::storedRow(&copy, int(y - top));
        if (bpp >= 8) {
            const size_t px = size_t(bpp / 8);
            std::memcpy(d + size_t(x0 - left) * px, s + size_t(x0) * px, size_t(x1 - x0) * px);
        } else {
            for (int64_t x = x0; x < x1; ++x) zwpix::writeRaw(d, int(x - left), bpp, zwpix::readRaw(s, int(x), bpp));
        }
    }
    krn::releaseImage(dst);
    *dst = copy;
    return ZWKRN_OK;
}

int ZWKRN_API Z_KrnMapRectToBitmap(const ZwBitmap* bmp, uint32_t size, int direction, RECT* rect) {
    if (!krn::validRecord(bmp, size) || !rect || bmp->viewPerspective < 1 || bmp->viewPerspective > 8 ||
        (direction != ZWKRN_MAP_TO_STORED && direction != ZWKRN_MAP_TO_DISPLAY))
        return ZWKRN_ERR_PARAM;
    RECT r = direction == ZWKRN_MAP_TO_STORED ? displayToStored(bmp->viewPerspective, bmp->width, bmp->height, *rect)
                                              : storedToDisplay(bmp->viewPerspective, bmp->width, bmp->height, *rect);
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    *rect = r;
    return ZWKRN_OK;
}
}
