// Metafile playing and conversion, and the painting of an object's bitmap.
#include "render/pictures.h"

#include <algorithm>
#include <cmath>

#include "core/companions.h"
#include "core/gdi.h"
#include "core/library.h"
#include "render/dashes.h"
#include "render/cut.h"
#include "zwkrn.h"

namespace {

inline uint16_t word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t dword(const uint8_t* p) { return uint32_t(word(p)) | (uint32_t(word(p + 2)) << 16); }

ZwDrawing* zw(AnnDrawing* d) { return reinterpret_cast<ZwDrawing*>(d); }
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

// A global block from the kernel, freed at the end.
struct GlobalBlock {
    uint8_t* p;
    explicit GlobalBlock(uint32_t size) : p(static_cast<uint8_t*>(KRN_GALLOCPTR(size, 1))) {}
    ~GlobalBlock() {
        if (p) KRN_GFREEPTR(p);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
};

// Windows 9x plays only Windows metafiles through the display library: a copy
// of the record holding the converted metafile is played, so the caller's
// record (an object's picture) keeps its own handle throughout.
int playAsWindowsMetafile(HDC dc, const AnnDisplayApi* dis, AnnDrawing* drawing, const RECT* r) {
    HENHMETAFILE emf = static_cast<HENHMETAFILE>(drawing->metafile);
    const UINT size = GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, dc);
    if (size == 0) return 0;
    GlobalBlock bits(size);
    if (!bits.p) return 0;
    if (GetWinMetaFileBits(emf, size, bits.p, MM_ANISOTROPIC, dc) != size) return 0;
    HMETAFILE wmf = Z_KrnSetMetaFileBitsEx(size, bits.p, __LINE__, __FILE__);
    if (!wmf) return 0;
    AnnDrawing converted = *drawing;
    converted.metafile = wmf;
    converted.enhanced = 0;
    const int rc = dis->playDrawing(dc, zw(&converted), r);
    Z_KrnDeleteMetaFile(wmf);
    return rc;
}

// Near white: the background of a picture played off-screen, left out when
// it is laid over the target.
constexpr COLORREF kKey = RGB(255, 254, 255);
// The largest side a picture is played at; a larger one is played at this
// size and magnified.
constexpr double kPlayedSide = 4096;

uint32_t pixelOf(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

// A picture stretched far beyond what the DC can show (GDI would trace it at
// its whole size): played at most kPlayedSide pixels a side, the part behind
// the clip box magnified by nearest neighbour onto the target. 1, or the
// display library's result.
int playMagnified(HDC dc, const AnnDisplayApi* dis, AnnDrawing* drawing, const RECT& r, const RECT& seen) {
    const double rw = double(r.right) - r.left, rh = double(r.bottom) - r.top;
    const double sx = std::min(1.0, kPlayedSide / rw), sy = std::min(1.0, kPlayedSide / rh);
    // The part of the reduced picture behind the seen rectangle, in whole pixels.
    const double left = r.left, top = r.top;
    const int x0 = int(std::floor((seen.left - left) * sx)), y0 = int(std::floor((seen.top - top) * sy));
    const int x1 = int(std::ceil((seen.right - left) * sx)), y1 = int(std::ceil((seen.bottom - top) * sy));
    const int pw = std::max(1, x1 - x0), ph = std::max(1, y1 - y0);
    AnnOffscreenPicture reduced(pw, ph, kKey);
    const int sw = seen.right - seen.left, sh = seen.bottom - seen.top;
    AnnOffscreenPicture shown(sw, sh, kKey);
    if (!reduced.dc() || !shown.dc()) return 0;
    const RECT at{-x0, -y0, LONG(std::lround(rw * sx)) - x0, LONG(std::lround(rh * sy)) - y0};
    const int rc = dis->playDrawing(reduced.dc(), zw(drawing), &at);
    GdiFlush();
    for (int y = 0; y < sh; ++y) {
        const int v = std::clamp(int(std::floor((seen.top + y + 0.5 - top) * sy)) - y0, 0, ph - 1);
        const uint32_t* from = reduced.bits() + size_t(v) * pw;
        uint32_t* to = shown.bits() + size_t(y) * sw;
        for (int x = 0; x < sw; ++x)
            to[x] = from[std::clamp(int(std::floor((seen.left + x + 0.5 - left) * sx)) - x0, 0, pw - 1)];
    }
    GdiTransparentBlt(dc, seen.left, seen.top, sw, sh, shown.dc(), 0, 0, sw, sh, kKey);
    return rc;
}

// Recorded for a Windows metafile, a picture is played into a bitmap of the
// rectangle's size whose background is a key colour, and laid down without it.
int playAsBitmap(HDC dc, const AnnDisplayApi* dis, AnnDrawing* drawing, const RECT* r) {
    const int w = r->right - r->left, h = r->bottom - r->top;
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return 0;
    AnnOffscreenPicture picture(w, h, kKey);
    if (!picture.dc()) return 0;
    const RECT all{0, 0, w, h};
    const int rc = dis->playDrawing(picture.dc(), zw(drawing), &all);
    GdiFlush();
    annLayKeyedPicture(dc, r->left, r->top, w, h, picture.bits(), kKey);
    return rc;
}

}  // namespace

void annLayKeyedPicture(HDC dc, int x, int y, int w, int h, const uint32_t* px, COLORREF keyColor) {
    if (w <= 0 || h <= 0 || !px) return;
    const uint32_t row = (uint32_t(w) * 3 + 3) & ~3u;
    auto* mask = static_cast<uint8_t*>(KRN_ALLOCZ(row, uint32_t(h)));
    auto* image = static_cast<uint8_t*>(KRN_ALLOCZ(row, uint32_t(h)));
    if (mask && image) {
        const uint32_t key = pixelOf(keyColor);
        for (int r = 0; r < h; ++r) {
            uint8_t* mp = mask + size_t(row) * size_t(h - 1 - r);
            uint8_t* ip = image + size_t(row) * size_t(h - 1 - r);
            for (int c = 0; c < w; ++c) {
                const uint32_t v = px[size_t(r) * size_t(w) + size_t(c)] & 0xFFFFFF;
                if (v == key) {
                    mp[3 * c] = mp[3 * c + 1] = mp[3 * c + 2] = 0xFF;
                } else {
                    ip[3 * c] = uint8_t(v);
                    ip[3 * c + 1] = uint8_t(v >> 8);
                    ip[3 * c + 2] = uint8_t(v >> 16);
                }
            }
        }
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 24;
        bmi.bmiHeader.biSizeImage = row * uint32_t(h);  // converters to Windows metafiles copy this many bytes
        StretchDIBits(dc, x, y, w, h, 0, 0, w, h, mask, &bmi, DIB_RGB_COLORS, SRCAND);
        StretchDIBits(dc, x, y, w, h, 0, 0, w, h, image, &bmi, DIB_RGB_COLORS, SRCPAINT);
    }
    if (mask) KRN_FREE(mask);
    if (image) KRN_FREE(image);
}

BITMAPINFO annTopDownPictureInfo(int w, int h) {
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    return bmi;
}

AnnOffscreenPicture::AnnOffscreenPicture(int w, int h, COLORREF fill) {
    if (w <= 0 || h <= 0) return;
    const BITMAPINFO bmi = annTopDownPictureInfo(w, h);
    dc_ = Z_KrnCreateCompatibleDC(nullptr, __LINE__, __FILE__);
    if (!dc_) return;
    void* bits = nullptr;
    bitmap_ = Z_KrnCreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0, __LINE__, __FILE__);
    if (!bitmap_ || !bits) return;
    old_ = SelectObject(dc_, bitmap_);
    bits_ = static_cast<uint32_t*>(bits);
    std::fill(bits_, bits_ + size_t(w) * size_t(h), pixelOf(fill));
}

HBITMAP AnnOffscreenPicture::takeBitmap() {
    if (!old_) return nullptr;
    SelectObject(dc_, old_);
    old_ = nullptr;
    bits_ = nullptr;
    HBITMAP b = bitmap_;
    bitmap_ = nullptr;
    return b;
}

AnnOffscreenPicture::~AnnOffscreenPicture() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) Z_KrnDeleteObject(bitmap_);
    if (dc_) Z_KrnDeleteDC(dc_);
}

bool annCheckWmfBits(const uint8_t* bytes, uint32_t size) {
    if (!bytes || size < 18) return false;
    const uint16_t type = word(bytes), headerWords = word(bytes + 2);
    if ((type != 1 && type != 2) || headerWords != 9) return false;
    const uint32_t totalWords = dword(bytes + 6);
    if (totalWords > size / 2 || totalWords < 9 + 3) return false;
    const uint32_t end = totalWords * 2;
    uint32_t at = 18;
    while (end - at >= 6) {
        const uint32_t recordWords = dword(bytes + at);
        const uint16_t function = word(bytes + at + 4);
        if (recordWords < 3 || recordWords > (end - at) / 2) return false;
        if (function == 0) return true;  // the end record
        at += recordWords * 2;
    }
    return false;  // no end record inside the stated size
}

int annDrawMetafile(HDC dc, AnnDrawing* drawing, const RECT* r) {
    const AnnDisplayApi* dis = annDisplay();
    if (!dis) return ANN_ERR_DISPLAY_UNAVAILABLE;
    AnnSavedDC saved(dc);
    if (drawing && drawing->metafile && r && annWmfRecording()) return playAsBitmap(dc, dis, drawing, r);
    AnnReach reach;
    RECT box, seen;
    if (drawing && r && r->right > r->left && r->bottom > r->top && annReachOf(dc, &reach) &&
        !(reach.contains(r->left, r->top) && reach.contains(r->right, r->bottom)) &&
        GetClipBox(dc, &box) != ERROR) {
        if (!IntersectRect(&seen, r, &box)) return 1;  // nothing of it shows
        return playMagnified(dc, dis, drawing, *r, seen);
    }
    if (drawing && drawing->enhanced && drawing->metafile && annIsWindows9x())
        return playAsWindowsMetafile(dc, dis, drawing, r);
    return dis->playDrawing(dc, zw(drawing), r);
}

int annMetafileToEnhanced(HDC dc, AnnDrawing* drawing) {
    if (!drawing || !drawing->metafile) return ANN_ERR_INVALID_PARAMETER;
    if (drawing->enhanced) return 1;
    HMETAFILE wmf = static_cast<HMETAFILE>(drawing->metafile);
    const UINT size = GetMetaFileBitsEx(wmf, 0, nullptr);
    if (size == 0) return ANN_ERR_INVALID_PARAMETER;
    GlobalBlock bits(size);
    if (!bits.p) return ANN_ERR_NO_MEMORY;
    // The bytes go to the system's converter only when every record size
    // inside them agrees with the block.
    if (GetMetaFileBitsEx(wmf, size, bits.p) != size || !annCheckWmfBits(bits.p, size))
        return ANN_ERR_INVALID_PARAMETER;
    HENHMETAFILE emf = SetWinMetaFileBits(size, bits.p, dc, nullptr);
    if (!emf) {
        AnnWindowDC screen(nullptr);
        if (screen) emf = SetWinMetaFileBits(size, bits.p, screen.get(), nullptr);
    }
    if (!emf) return 0;
    Z_KrnDeleteMetaFile(wmf);
    drawing->metafile = emf;
    drawing->enhanced = 1;
    Z_KrnTrack(ZWKRN_KIND_METAFILE, emf, __LINE__, __FILE__);
    return 1;
}

void annPaintObjectBitmap(HDC dc, AnnObject* obj, AnnBitmap* bitmap, const RECT* src, const RECT* dst,
                          const RECT* clip, int xorInverse) {
    const AnnDisplayApi* dis = annDisplay();
    if (!dis || !obj || !bitmap || !dst) return;
    const uint32_t oldFlags = dis->setPaintFlags(ZWDIS_PAINT_DEFAULT | ZWDIS_PAINT_HALFTONE, ZWDIS_PAINT_DEFAULT);
    AnnGdiOwner<HPALETTE> palette(dis->createPaintPalette(dc, zw(bitmap)));
    AnnSelectPalette selected(dc, palette.get(), TRUE);
    if (palette) RealizePalette(dc);
    // A transparent picture keeps the region of its pixels that differ from
    // the transparent colour; it is made once and stays with the bitmap.
    if (obj->transparent && !dis->bitmapHasRegion(zw(bitmap)))
        dis->setBitmapRegionColor(zw(bitmap), obj->transparentColor, ZWDIS_RGN_DIFFERENT);
    DWORD rop = SRCCOPY;
    if (obj->rop2 == ANN_ROP2_AND) rop = SRCAND;
    else if (obj->rop2 == ANN_ROP2_XOR) rop = xorInverse ? 0x990066 : SRCINVERT;
    if (obj->transparent) dis->paintBitmapRgn(dc, zw(bitmap), src, 0, dst, clip, rop);
    else dis->paintBitmap(dc, zw(bitmap), src, 0, dst, clip, rop);
    dis->setPaintFlags(0xFFFFFFFFu, oldFlags);
}
