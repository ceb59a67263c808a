// Metafile playing and conversion, and the painting of an object's bitmap.
#include "render/pictures.h"

#include "core/companions.h"
#include "core/gdi.h"
#include "core/library.h"
#include "render/dashes.h"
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

// Recorded for a Windows metafile, a picture is played into a bitmap of the
// rectangle's size whose background is a key colour, and laid down without it.
int playAsBitmap(HDC dc, const AnnDisplayApi* dis, AnnDrawing* drawing, const RECT* r) {
    constexpr COLORREF kKey = RGB(255, 254, 255);
    const int w = r->right - r->left, h = r->bottom - r->top;
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return 0;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    HDC mem = Z_KrnCreateCompatibleDC(nullptr, __LINE__, __FILE__);
    if (!mem) return 0;
    void* bits = nullptr;
    AnnGdiOwner<HBITMAP> dib(Z_KrnCreateDIBSection(mem, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0, __LINE__, __FILE__));
    int rc = 0;
    if (dib && bits) {
        {
            AnnSelectGuard selected(mem, dib.get());
            AnnGdiOwner<HBRUSH> key(Z_KrnCreateSolidBrush(kKey, __LINE__, __FILE__));
            const RECT all{0, 0, w, h};
            FillRect(mem, &all, key.get());
            rc = dis->playDrawing(mem, zw(drawing), &all);
            GdiFlush();
        }
        annLayKeyedPicture(dc, r->left, r->top, w, h, static_cast<const uint32_t*>(bits), kKey);
    }
    dib.reset();
    Z_KrnDeleteDC(mem);
    return rc;
}

}  // namespace

void annLayKeyedPicture(HDC dc, int x, int y, int w, int h, const uint32_t* px, COLORREF keyColor) {
    if (w <= 0 || h <= 0 || !px) return;
    const uint32_t row = (uint32_t(w) * 3 + 3) & ~3u;
    auto* mask = static_cast<uint8_t*>(KRN_ALLOCZ(row, uint32_t(h)));
    auto* image = static_cast<uint8_t*>(KRN_ALLOCZ(row, uint32_t(h)));
    if (mask && image) {
        const uint32_t key = uint32_t(GetRValue(keyColor)) << 16 | uint32_t(GetGValue(keyColor)) << 8 | GetBValue(keyColor);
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
