// Geometric operations on bitmap records: flip (top to bottom), reverse (left
// to right), rotation by any angle, horizontal shear and nearest-neighbour
// resampling. Each reads the picture as displayed and builds a new top-down
// image at the same depth, palette and colour order; flips, rotations and
// shears carry the record's region along, moved with the pixels.
#include <cmath>
#include <cstring>

#include "bitmap.h"
#include "zwpixels.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Where a displayed pixel of the new picture comes from: false when it lies
// outside the old picture (it keeps the fill colour).
struct Source {
    virtual ~Source() = default;
    virtual bool at(int x, int y, int* sx, int* sy) const = 0;
};

// How the region moves: exactly, rectangle by rectangle, for mirrors and
// quarter turns (x' = ax*x + bx*y + cx on pixel corners), else through a
// transform.
struct RegionMove {
    bool exact = true;
    double ax = 1, bx = 0, cx = 0, ay = 0, by = 1, cy = 0;
};

RGNDATA* regionData(HRGN region, DWORD* bytes) {
    *bytes = GetRegionData(region, 0, nullptr);
    if (!*bytes) return nullptr;
    auto* data = static_cast<RGNDATA*>(Z_KrnAlloc(1, *bytes, __LINE__, __FILE__));
    if (!data) return nullptr;
    if (GetRegionData(region, *bytes, data) != *bytes) {
        Z_KrnFree(data, __LINE__, __FILE__);
        return nullptr;
    }
    return data;
}

// A new tracked region: the old one moved. Null when it cannot be made.
HRGN moveRegion(HRGN region, const RegionMove& mv) {
    DWORD bytes = 0;
    RGNDATA* data = regionData(region, &bytes);
    if (!data) return nullptr;
    HRGN plain = nullptr;
    if (mv.exact) {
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
        plain = ExtCreateRegion(nullptr, bytes, data);
    } else {
        const XFORM x{FLOAT(mv.ax), FLOAT(mv.ay), FLOAT(mv.bx), FLOAT(mv.by), FLOAT(mv.cx), FLOAT(mv.cy)};
        plain = ExtCreateRegion(&x, bytes, data);
    }
    Z_KrnFree(data, __LINE__, __FILE__);
    if (!plain) return nullptr;
    HRGN out = Z_KrnCreateRectRgn(0, 0, 0, 0, __LINE__, __FILE__);
    if (out && CombineRgn(out, plain, nullptr, RGN_COPY) == ERROR) {
        Z_KrnDeleteObject(out);
        out = nullptr;
    }
    DeleteObject(plain);
    return out;
}

// Replaces the picture by a w x h top-down one whose pixels the source names;
// the parts outside the old picture get the fill colour. The region (when
// mv is given) is moved along. ZWKRN_OK or an error; on error the record is unchanged.
int remap(ZwBitmap* old, int w, int h, const Source& from, const COLORREF* fill, const RegionMove* mv) {
    if (w <= 0 || h <= 0) return ZWKRN_ERR_PARAM;
    ZwBitmap fresh = *old;
    fresh.flags &= ~uint32_t(ZWKRN_BMF_HASDATA | ZWKRN_BMF_OWNREGION);
    krn::releaseImage(&fresh);  // owns nothing yet: only clears the fields
    const int bpp = old->bitsPerPixel;
    int rc = krn::allocImage(&fresh, w, h, bpp, nullptr, 0);
    if (rc != ZWKRN_OK) return rc;
    if (fresh.palette) std::memcpy(fresh.palette, old->palette, 256 * sizeof(RGBQUAD));
    fresh.colors = old->colors;
    fresh.viewPerspective = ZWKRN_VIEW_TOPDOWN;
    if (fill) {
        const uint32_t raw = zwpix::colorRaw(&fresh, *fill);
        uint8_t* first = zwpix::storedRow(&fresh, 0);
        for (int x = 0; x < w; ++x) zwpix::writeRaw(first, x, bpp, raw);
        for (int y = 1; y < h; ++y) std::memcpy(zwpix::storedRow(&fresh, y), first, size_t(fresh.bytesPerRow));
    }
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
    if (mv && old->region) {
        fresh.region = moveRegion(old->region, *mv);
        if (!fresh.region) {
            krn::releaseImage(&fresh);
            return ZWKRN_ERR_NO_MEMORY;
        }
    }
    krn::releaseImage(old);
    *old = fresh;
    return ZWKRN_OK;
}

bool validImage(const ZwBitmap* bmp, uint32_t size) {
    return krn::validRecord(bmp, size) && zwpix::imageValid(bmp);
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

int mirror(ZwBitmap* bmp, uint32_t size, bool vertical) {
    if (!validImage(bmp, size)) return ZWKRN_ERR_PARAM;
    Mirror m;
    m.w = zwpix::displayWidth(bmp);
    m.h = zwpix::displayHeight(bmp);
    m.vertical = vertical;
    RegionMove mv;
    if (vertical) mv.by = -1, mv.cy = m.h;
    else mv.ax = -1, mv.cx = m.w;
    return remap(bmp, m.w, m.h, m, nullptr, &mv);
}

// Nearest-neighbour inverse rotation about the two pictures' centres.
struct Turn : Source {
    int w, h;         // old displayed size
    double c, s;      // cos and sin of the angle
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

// Row y of the new picture shows the old row shifted right by off(y) =
// (h - y - 0.5) * t for a positive angle (the top moves right), (y + 0.5) * t
// for a negative one.
struct Shear : Source {
    int w, h;
    double t;
    bool positive;
    bool at(int x, int y, int* sx, int* sy) const override {
        const double off = positive ? (h - y - 0.5) * t : (y + 0.5) * t;
        const int ix = int(std::floor(x + 0.5 - off));
        if (ix < 0 || ix >= w) return false;
        *sx = ix;
        *sy = y;
        return true;
    }
};

struct Resample : Source {
    int w, h, nw, nh;
    bool at(int x, int y, int* sx, int* sy) const override {
        // Pixel centres: (x + 0.5) * w / nw, floored.
        *sx = int(((2 * int64_t(x) + 1) * w) / (2 * int64_t(nw)));
        *sy = int(((2 * int64_t(y) + 1) * h) / (2 * int64_t(nh)));
        return true;
    }
};
}  // namespace

extern "C" {
int ZWKRN_API Z_KrnFlipBitmap(ZwBitmap* bmp, uint32_t size) { return mirror(bmp, size, true); }

int ZWKRN_API Z_KrnReverseBitmap(ZwBitmap* bmp, uint32_t size) { return mirror(bmp, size, false); }

int ZWKRN_API Z_KrnRotateBitmap(ZwBitmap* bmp, uint32_t size, int hundredths, int grow, COLORREF fill) {
    if (!validImage(bmp, size)) return ZWKRN_ERR_PARAM;
    int turn = hundredths % 36000;
    if (turn < 0) turn += 36000;
    if (turn == 0) return ZWKRN_OK;
    Turn t;
    t.w = zwpix::displayWidth(bmp);
    t.h = zwpix::displayHeight(bmp);
    RegionMove mv;
    if (turn % 9000 == 0) {
        // Quarter turns are exact.
        const int q = turn / 9000;
        t.c = q == 2 ? -1 : 0;
        t.s = q == 1 ? 1 : (q == 3 ? -1 : 0);
    } else {
        const double a = turn / 100.0 * kPi / 180;
        t.c = std::cos(a);
        t.s = std::sin(a);
        mv.exact = false;
    }
    int w = t.w, h = t.h;
    if (grow) {
        const double nw = std::fabs(t.w * t.c) + std::fabs(t.h * t.s);
        const double nh = std::fabs(t.w * t.s) + std::fabs(t.h * t.c);
        w = int(std::ceil(nw - 1e-9));
        h = int(std::ceil(nh - 1e-9));
    }
    t.ocx = t.w / 2.0;
    t.ocy = t.h / 2.0;
    t.ncx = w / 2.0;
    t.ncy = h / 2.0;
    // Old displayed point p -> R (p - old centre) + new centre, clockwise as displayed.
    mv.ax = t.c, mv.bx = -t.s, mv.cx = t.ncx - (t.c * t.ocx - t.s * t.ocy);
    mv.ay = t.s, mv.by = t.c, mv.cy = t.ncy - (t.s * t.ocx + t.c * t.ocy);
    return remap(bmp, w, h, t, &fill, &mv);
}

int ZWKRN_API Z_KrnShearBitmap(ZwBitmap* bmp, uint32_t size, int hundredths, int grow, COLORREF fill) {
    if (!validImage(bmp, size) || hundredths < -4500 || hundredths > 4500 || grow != 1) return ZWKRN_ERR_PARAM;
    if (hundredths == 0) return ZWKRN_OK;
    Shear s;
    s.w = zwpix::displayWidth(bmp);
    s.h = zwpix::displayHeight(bmp);
    s.positive = hundredths > 0;
    s.t = std::tan(std::abs(hundredths) / 100.0 * kPi / 180);
    const int w = s.w + int(std::ceil(s.h * s.t - 1e-9));
    RegionMove mv;
    mv.exact = false;
    // x' = x + (h - y) t for a positive angle, x + y t for a negative one.
    mv.bx = s.positive ? -s.t : s.t;
    mv.cx = s.positive ? s.h * s.t : 0;
    return remap(bmp, w, s.h, s, &fill, &mv);
}

int ZWKRN_API Z_KrnResizeBitmapInto(const ZwBitmap* src, ZwBitmap* dst, uint32_t size, int width, int height, int bpp,
                                    int mode) {
    const RECT all{0, 0, width, height};
    return Z_KrnResizeBitmapPartInto(src, dst, size, width, height, &all, bpp, mode);
}

int ZWKRN_API Z_KrnResizeBitmapPartInto(const ZwBitmap* src, ZwBitmap* dst, uint32_t size, int width, int height,
                                        const RECT* part, int bpp, int mode) {
    if (!validImage(src, size) || !krn::validRecord(dst, size) || dst == src || width <= 0 || height <= 0 || !part ||
        part->left < 0 || part->top < 0 || part->right > width || part->bottom > height || part->left >= part->right ||
        part->top >= part->bottom || mode != ZWKRN_RESIZE_NEAREST || (bpp != 0 && !krn::validDepth(bpp)))
        return ZWKRN_ERR_PARAM;
    Resample r;
    r.w = zwpix::displayWidth(src);
    r.h = zwpix::displayHeight(src);
    r.nw = width;
    r.nh = height;
    const int pw = part->right - part->left, ph = part->bottom - part->top;
    // The new image is made in a record of its own, then handed to dst.
    ZwBitmap work = *src;
    work.flags &= ~uint32_t(ZWKRN_BMF_HASDATA | ZWKRN_BMF_OWNREGION);
    krn::releaseImage(&work);  // owns nothing yet: only clears the fields (no region is copied)
    int rc = krn::allocImage(&work, pw, ph, src->bitsPerPixel, nullptr, 0);
    if (rc != ZWKRN_OK) return rc;
    if (work.palette) std::memcpy(work.palette, src->palette, 256 * sizeof(RGBQUAD));
    work.colors = src->colors;
    work.viewPerspective = ZWKRN_VIEW_TOPDOWN;
    work.xResolution = work.yResolution = ZWKRN_DEFAULT_DPI;  // Z_KrnCopyBitmapInfo gives src's
    const int depth = src->bitsPerPixel;
    for (int y = 0; y < ph; ++y) {
        uint8_t* row = zwpix::storedRow(&work, y);
        for (int x = 0; x < pw; ++x) {
            int sx, sy, col, srow;
            r.at(part->left + x, part->top + y, &sx, &sy);
            zwpix::toStored(src->viewPerspective, src->width, src->height, sx, sy, &col, &srow);
            zwpix::writeRaw(row, x, depth, zwpix::readRaw(zwpix::storedRow(src, srow), col, depth));
        }
    }
    if (bpp != 0 && bpp != depth) {
        rc = Z_KrnChangeBitmapColorRes(&work, size, bpp);
        if (rc != ZWKRN_OK) {
            krn::releaseImage(&work);
            return rc;
        }
    }
    krn::releaseImage(dst);
    *dst = work;
    return ZWKRN_OK;
}

int ZWKRN_API Z_KrnCopyBitmapInfo(const ZwBitmap* src, ZwBitmap* dst, uint32_t size) {
    if (!krn::validRecord(src, size) || !krn::validRecord(dst, size)) return ZWKRN_ERR_PARAM;
    dst->xResolution = src->xResolution > 0 ? src->xResolution : ZWKRN_DEFAULT_DPI;
    dst->yResolution = src->yResolution > 0 ? src->yResolution : ZWKRN_DEFAULT_DPI;
    return ZWKRN_OK;
}

int ZWKRN_API Z_KrnFreeBitmapParts(ZwBitmap* bmp, uint32_t size, uint32_t parts) {
    if (!krn::validRecord(bmp, size)) return ZWKRN_ERR_PARAM;
    if (parts & ZWKRN_PART_IMAGE) {
        krn::releaseImage(bmp);
    } else if ((parts & ZWKRN_PART_REGION) && bmp->region) {
        if (krn::hasData(bmp) || (bmp->flags & ZWKRN_BMF_OWNREGION)) Z_KrnDeleteObject(bmp->region);
        bmp->region = nullptr;
        bmp->flags &= ~uint32_t(ZWKRN_BMF_OWNREGION);
    }
    return ZWKRN_OK;
}
}
