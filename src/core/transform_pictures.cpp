// Turning an object's picture with its object: top to bottom, left to right,
// or by an angle. Each builds a new top-down image from the picture as
// displayed and carries the picture's region along.
#include <cmath>
#include <cstring>

#include "core/companions.h"
#include "core/transform.h"
#include "zwpixels.h"

namespace {

ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

// Where a displayed pixel of the new picture comes from.
struct Source {
    virtual ~Source() = default;
    // False when the pixel lies outside the old picture (it keeps the fill).
    virtual bool at(int x, int y, int* sx, int* sy) const = 0;
};

// The region of the old picture moved onto the new one: by a transform, or,
// for exact quarter turns and mirrors, rectangle by rectangle so that no
// pixel is gained or lost.
struct RegionMove {
    bool exact = false;
    // exact: displayed (x, y) -> (ax*x + bx*y + cx, ay*x + by*y + cy) on pixel corners
    double ax = 1, bx = 0, cx = 0, ay = 0, by = 1, cy = 0;
    XFORM xform{};
};

HRGN moveRegionExactly(HRGN region, const RegionMove& mv) {
    const DWORD bytes = GetRegionData(region, 0, nullptr);
    if (!bytes) return nullptr;
    auto* data = static_cast<RGNDATA*>(KRN_ALLOC(1, bytes));
    if (!data) return nullptr;
    HRGN out = nullptr;
    if (GetRegionData(region, bytes, data) == bytes) {
        RECT* r = reinterpret_cast<RECT*>(data->Buffer);
        for (DWORD i = 0; i < data->rdh.nCount; ++i) {
            const double x0 = mv.ax * r[i].left + mv.bx * r[i].top + mv.cx;
            const double y0 = mv.ay * r[i].left + mv.by * r[i].top + mv.cy;
            const double x1 = mv.ax * r[i].right + mv.bx * r[i].bottom + mv.cx;
            const double y1 = mv.ay * r[i].right + mv.by * r[i].bottom + mv.cy;
            r[i] = RECT{LONG(std::lround(std::fmin(x0, x1))), LONG(std::lround(std::fmin(y0, y1))),
                        LONG(std::lround(std::fmax(x0, x1))), LONG(std::lround(std::fmax(y0, y1)))};
        }
        data->rdh.rcBound = RECT{0, 0, 0, 0};
        HRGN plain = ExtCreateRegion(nullptr, bytes, data);
        if (plain) {
            out = Z_KrnCreateRectRgn(0, 0, 0, 0, __LINE__, __FILE__);
            if (out) CombineRgn(out, plain, nullptr, RGN_COPY);
            DeleteObject(plain);
        }
    }
    KRN_FREE(data);
    return out;
}

// Gives `fresh` the old picture's region, moved.
int carryRegion(const ZwBitmap* old, ZwBitmap* fresh, const RegionMove& mv) {
    // A record holding image data owns the region its field names.
    if (!old->region) return ANN_SUCCESS;
    const AnnDisplayApi* display = annDisplay();
    if (!display) return ANN_ERR_DISPLAY_UNAVAILABLE;
    if (display->bitmapHasRegion(old) != 1) return ANN_SUCCESS;
    HRGN region = nullptr;
    if (display->getBitmapRegion(old, nullptr, &region) != 1 || !region) return ANN_ERR_NO_MEMORY;
    int rc = ANN_SUCCESS;
    if (mv.exact) {
        HRGN moved = moveRegionExactly(region, mv);
        if (!moved || display->setBitmapRegionRgn(fresh, nullptr, moved, 1) != 1) rc = ANN_ERR_NO_MEMORY;
        if (moved) Z_KrnDeleteObject(moved);
    } else if (display->setBitmapRegionRgn(fresh, &mv.xform, region, 1) != 1) {
        rc = ANN_ERR_NO_MEMORY;
    }
    Z_KrnDeleteObject(region);
    return rc;
}

// Replaces the picture by a w x h one whose pixels the source names.
int remap(AnnBitmap* bitmap, int w, int h, const Source& from, bool fill, const RegionMove& mv) {
    ZwBitmap* old = zw(bitmap);
    if (!zwpix::hasData(old)) return ANN_SUCCESS;
    if (!zwpix::imageValid(old) || w <= 0 || h <= 0) return ANN_ERR_INVALID_PARAMETER;
    ZwBitmap fresh;
    Z_KrnInitBitmap(&fresh, sizeof fresh);
    fresh.xResolution = old->xResolution;
    fresh.yResolution = old->yResolution;
    const int bpp = old->bitsPerPixel;
    int rc = Z_KrnAllocBitmap(&fresh, sizeof fresh, w, h, bpp, old->colorOrder, bpp <= 8 ? old->palette : nullptr,
                              ZWKRN_VIEW_TOPDOWN);
    if (rc != ZWKRN_OK) return rc == ZWKRN_ERR_NO_MEMORY ? ANN_ERR_NO_MEMORY : ANN_ERR_INVALID_PARAMETER;
    fresh.colors = old->colors;
    if (fill) Z_KrnFillBitmap(&fresh, sizeof fresh, RGB(0, 0, 0));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = zwpix::storedRow(&fresh, y);
        for (int x = 0; x < w; ++x) {
            int sx, sy;
            if (!from.at(x, y, &sx, &sy)) continue;
            int col, srow;
            zwpix::toStored(old->viewPerspective, old->width, old->height, sx, sy, &col, &srow);
            zwpix::writeRaw(row, x, bpp, zwpix::readRaw(zwpix::storedRow(old, srow), col, bpp));
        }
    }
    rc = carryRegion(old, &fresh, mv);
    if (rc != ANN_SUCCESS) {
        Z_KrnFreeBitmap(&fresh, sizeof fresh);
        return rc;
    }
    Z_KrnFreeBitmap(old, sizeof(AnnBitmap));
    std::memcpy(old, &fresh, sizeof fresh);
    return ANN_SUCCESS;
}

struct Mirror : Source {
    int w, h;
    bool vertical;
    bool at(int x, int y, int* sx, int* sy) const override {
        *sx = vertical ? x : w - 1 - x;
        *sy = vertical ? h - 1 - y : y;
        return true;
    }
};

// Nearest-neighbour inverse rotation about the two pictures' centres.
struct Turn : Source {
    int w, h;                 // old displayed size
    double c, s;              // cos and sin of the angle
    double ocx, ocy, ncx, ncy;
    bool at(int x, int y, int* sx, int* sy) const override {
        const double dx = x + 0.5 - ncx, dy = y + 0.5 - ncy;
        const double px = c * dx + s * dy + ocx, py = -s * dx + c * dy + ocy;
        const int ix = int(std::floor(px)), iy = int(std::floor(py));
        if (ix < 0 || iy < 0 || ix >= w || iy >= h) return false;
        *sx = ix;
        *sy = iy;
        return true;
    }
};

int mirror(AnnBitmap* bitmap, bool vertical) {
    ZwBitmap* b = zw(bitmap);
    if (!zwpix::hasData(b)) return ANN_SUCCESS;
    if (!zwpix::imageValid(b)) return ANN_ERR_INVALID_PARAMETER;
    Mirror m;
    m.w = zwpix::displayWidth(b);
    m.h = zwpix::displayHeight(b);
    m.vertical = vertical;
    RegionMove mv;
    mv.exact = true;
    if (vertical) mv.by = -1, mv.cy = m.h;
    else mv.ax = -1, mv.cx = m.w;
    return remap(bitmap, m.w, m.h, m, false, mv);
}

}  // namespace

int annFlipPicture(AnnBitmap* bitmap) { return bitmap ? mirror(bitmap, true) : ANN_ERR_INVALID_PARAMETER; }

int annReversePicture(AnnBitmap* bitmap) { return bitmap ? mirror(bitmap, false) : ANN_ERR_INVALID_PARAMETER; }

int annRotatePicture(AnnBitmap* bitmap, int hundredths) {
    if (!bitmap) return ANN_ERR_INVALID_PARAMETER;
    ZwBitmap* b = zw(bitmap);
    if (!zwpix::hasData(b)) return ANN_SUCCESS;
    if (!zwpix::imageValid(b)) return ANN_ERR_INVALID_PARAMETER;
    int turn = hundredths % 36000;
    if (turn < 0) turn += 36000;
    if (turn == 0) return ANN_SUCCESS;
    Turn t;
    t.w = zwpix::displayWidth(b);
    t.h = zwpix::displayHeight(b);
    RegionMove mv;
    if (turn % 9000 == 0) {
        // Quarter turns are exact.
        const int q = turn / 9000;
        t.c = q == 2 ? -1 : 0;
        t.s = q == 1 ? 1 : (q == 3 ? -1 : 0);
        mv.exact = true;
    } else {
        const double a = turn / 100.0 * 3.14159265358979 / 180;
        t.c = std::cos(a);
        t.s = std::sin(a);
    }
    const double nw = std::fabs(t.w * t.c) + std::fabs(t.h * t.s), nh = std::fabs(t.w * t.s) + std::fabs(t.h * t.c);
    const int w = int(std::ceil(nw - 1e-9)), h = int(std::ceil(nh - 1e-9));
    t.ocx = t.w / 2.0;
    t.ocy = t.h / 2.0;
    t.ncx = w / 2.0;
    t.ncy = h / 2.0;
    // Old displayed point p -> R (p - old centre) + new centre, clockwise on the window.
    mv.ax = t.c, mv.bx = -t.s, mv.cx = t.ncx - (t.c * t.ocx - t.s * t.ocy);
    mv.ay = t.s, mv.by = t.c, mv.cy = t.ncy - (t.s * t.ocx + t.c * t.ocy);
    mv.xform = XFORM{FLOAT(mv.ax), FLOAT(mv.ay), FLOAT(mv.bx), FLOAT(mv.by), FLOAT(mv.cx), FLOAT(mv.cy)};
    return remap(bitmap, w, h, t, true, mv);
}
