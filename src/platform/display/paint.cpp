// Painting bitmap records onto a DC: stretched from a source rectangle onto a
// destination rectangle, clipped, with a raster operation, and for the
// region form only inside the bitmap's region. Records whose rows GDI can
// take as they are (top-down or bottom-up, BGR) are painted straight from
// their rows; others through a top-down copy of the picture as displayed.
#include <cstring>
#include <cstdlib>

#include "region_data.h"
#include "zwpixels.h"

namespace {
uint32_t g_paintFlags = ZWDIS_PAINT_DEFAULT;

struct PaintInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// ANDs the DC's clip with the bitmap's region as it lands on the destination:
// the region (in picture pixels) is mapped by the source-to-destination
// scaling and the DC's own logical-to-device mapping.
bool clipToRegion(HDC dc, HRGN region, const RECT& s, const RECT& d) {
    POINT p[3] = {{d.left, d.top}, {d.right, d.top}, {d.left, d.bottom}};
    if (!LPtoDP(dc, p, 3)) return false;
    const double sw = s.right - s.left, sh = s.bottom - s.top;
    XFORM x;
    x.eM11 = FLOAT((p[1].x - p[0].x) / sw);
    x.eM12 = FLOAT((p[1].y - p[0].y) / sw);
    x.eM21 = FLOAT((p[2].x - p[0].x) / sh);
    x.eM22 = FLOAT((p[2].y - p[0].y) / sh);
    x.eDx = FLOAT(p[0].x - s.left * double(x.eM11) - s.top * double(x.eM21));
    x.eDy = FLOAT(p[0].y - s.left * double(x.eM12) - s.top * double(x.eM22));
    HRGN device = dis::transformRegion(region, &x);
    if (!device) return false;
    // Without a clip of its own the DC is clipped to the region alone.
    HRGN current = CreateRectRgn(0, 0, 0, 0);
    const bool clipped = current && GetClipRgn(dc, current) == 1;
    if (current) DeleteObject(current);
    const int r = ExtSelectClipRgn(dc, device, clipped ? RGN_AND : RGN_COPY);
    DeleteObject(device);
    return r != ERROR;
}

int paint(HDC dc, const ZwBitmap* b, const RECT* src, const RECT* dst, const RECT* clip, DWORD rop, bool inRegion) {
    if (!dc || !dst || !zwpix::imageValid(b)) return ZWDIS_ERR_PARAM;
    const int w = zwpix::displayWidth(b), h = zwpix::displayHeight(b);
    const RECT s = src ? *src : RECT{0, 0, w, h};
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    if (sw <= 0 || sh <= 0) return ZWDIS_ERR_PARAM;
    const int dw = dst->right - dst->left, dh = dst->bottom - dst->top;
    if (dw == 0 || dh == 0) return ZWDIS_OK;  // nothing to cover

    const uint8_t* bits = b->data;
    uint8_t* copy = nullptr;
    int dibHeight = -h;
    if (zwpix::storageIsDib(b)) {
        if (b->viewPerspective == ZWKRN_VIEW_BOTTOMUP) dibHeight = h;
    } else {
        const uint32_t row = zwpix::rowBytes(w, b->bitsPerPixel);
        copy = static_cast<uint8_t*>(Z_KrnAlloc(row, uint32_t(h), __LINE__, __FILE__));
        if (!copy) return ZWDIS_ERR_NO_MEMORY;
        zwpix::exportDisplayRows(b, copy, row);
        bits = copy;
    }
    // A metafile records the DIB as given, and many players read only
    // bottom-up rows: a metafile gets its rows bottom-up.
    const DWORD kind = GetObjectType(dc);
    if (dibHeight < 0 && (kind == OBJ_ENHMETADC || kind == OBJ_METADC)) {
        const size_t row = zwpix::rowBytes(w, b->bitsPerPixel);
        auto* flipped = static_cast<uint8_t*>(Z_KrnAlloc(uint32_t(row), uint32_t(h), __LINE__, __FILE__));
        if (!flipped) {
            Z_KrnFree(copy, __LINE__, __FILE__);
            return ZWDIS_ERR_NO_MEMORY;
        }
        for (int y = 0; y < h; ++y) std::memcpy(flipped + row * size_t(h - 1 - y), bits + row * size_t(y), row);
        Z_KrnFree(copy, __LINE__, __FILE__);
        bits = copy = flipped;
        dibHeight = h;
    }
    // StretchDIBits counts the source's y from the last row of the DIB. When
    // the source lies within the picture's rows, GDI is given only those rows
    // (from 0), which no convention can misread.
    int rows = h, ySrc = h - s.bottom;
    if (s.top >= 0 && s.bottom <= h) {
        const size_t row = zwpix::rowBytes(w, b->bitsPerPixel);
        bits += row * size_t(dibHeight > 0 ? h - s.bottom : s.top);
        rows = sh;
        ySrc = 0;
    }
    PaintInfo info;
    zwpix::describeRows(b, w, dibHeight > 0 ? rows : -rows, reinterpret_cast<BITMAPINFO*>(&info));

    int result = ZWDIS_OK;
    const int saved = SaveDC(dc);
    if (!saved) result = 0;
    if (result == ZWDIS_OK && clip && IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom) == ERROR)
        result = 0;
    // Without a region the whole picture is painted.
    if (result == ZWDIS_OK && inRegion && b->region && !clipToRegion(dc, b->region, s, *dst)) result = 0;
    if (result == ZWDIS_OK) {
        const bool shrinking = std::abs(dw) < sw || std::abs(dh) < sh;
        if ((g_paintFlags & ZWDIS_PAINT_HALFTONE) && shrinking) {
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
        } else if (g_paintFlags & ZWDIS_PAINT_COLORONCOLOR) {
            SetStretchBltMode(dc, COLORONCOLOR);
        }
        if (!StretchDIBits(dc, dst->left, dst->top, dw, dh, s.left, ySrc, sw, sh, bits,
                           reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, rop))
            result = 0;
    }
    if (saved) RestoreDC(dc, saved);
    Z_KrnFree(copy, __LINE__, __FILE__);
    return result;
}
}  // namespace

extern "C" {
int ZWDIS_API Z_DisPaintBitmap(HDC dc, const ZwBitmap* bitmap, const RECT* src, int, const RECT* dst, const RECT* clip,
                               DWORD rop) {
    // A record may ask to be painted through its region (byte 68).
    return paint(dc, bitmap, src, dst, clip, rop, bitmap && (bitmap->paintFlags & ZWKRN_PAINT_REGION));
}

int ZWDIS_API Z_DisPaintBitmapRgn(HDC dc, const ZwBitmap* bitmap, const RECT* src, int, const RECT* dst,
                                  const RECT* clip, DWORD rop) {
    return paint(dc, bitmap, src, dst, clip, rop, true);
}

HPALETTE ZWDIS_API Z_DisCreatePaintPalette(HDC dc, const ZwBitmap* bitmap) {
    if (!zwpix::imageValid(bitmap)) return nullptr;
    HPALETTE pal = nullptr;
    if (bitmap->bitsPerPixel <= 8) {
        const int entries = 1 << bitmap->bitsPerPixel;
        const int n = bitmap->colors > 0 && bitmap->colors < entries ? bitmap->colors : entries;
        struct {
            WORD version, count;
            PALETTEENTRY entries[256];
        } lp;
        lp.version = 0x300;
        lp.count = WORD(n);
        for (int i = 0; i < n; ++i) {
            const RGBQUAD& q = bitmap->palette[i];
            lp.entries[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
        }
        pal = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&lp));
    } else if (dc && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
        pal = CreateHalftonePalette(dc);
    }
    if (pal) Z_KrnTrack(ZWKRN_KIND_OBJECT, pal, __LINE__, __FILE__);
    return pal;
}

uint32_t ZWDIS_API Z_DisSetPaintFlags(uint32_t mask, uint32_t value) {
    const uint32_t old = g_paintFlags;
    g_paintFlags = (old & ~mask) | (value & mask);
    return old;
}
}
