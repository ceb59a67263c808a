// Fixtures of the bitmap tests: the shared 32-bit canvas, bitmap
// records filled pixel by pixel in storage order, and one small picture
// stored in every view perspective.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "canvas.h"
#include "zwkrn.h"

namespace fixture {
constexpr uint32_t kSize = sizeof(ZwBitmap);

using ::Canvas;

// A record with a zeroed image (Z_KrnInitBitmap + Z_KrnAllocBitmap), freed at the end.
class Bitmap {
public:
    Bitmap(int w, int h, int bpp, int vp = ZWKRN_VIEW_TOPDOWN, int order = ZWKRN_ORDER_BGR,
           const RGBQUAD* palette = nullptr) {
        Z_KrnInitBitmap(&b_, kSize);
        ok_ = Z_KrnAllocBitmap(&b_, kSize, w, h, bpp, order, palette, vp) == 1;
    }
    Bitmap() { Z_KrnInitBitmap(&b_, kSize); }
    ~Bitmap() { Z_KrnFreeBitmap(&b_, kSize); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    bool ok() const { return ok_; }
    ZwBitmap* operator->() { return &b_; }
    ZwBitmap* get() { return &b_; }

    // Stored pixel (column, row): a COLORREF for 24 and 32 bits, an index below.
    void set(int col, int row, uint32_t v) {
        uint8_t* r = b_.data + size_t(row) * b_.bytesPerRow;
        switch (b_.bitsPerPixel) {
        case 1:
            r[col >> 3] = uint8_t((r[col >> 3] & ~(0x80 >> (col & 7))) | ((v & 1) << (7 - (col & 7))));
            break;
        case 4:
            r[col >> 1] = uint8_t((col & 1) ? (r[col >> 1] & 0xF0) | (v & 15) : (r[col >> 1] & 0x0F) | (v & 15) << 4);
            break;
        case 8: r[col] = uint8_t(v); break;
        default: {
            uint8_t* p = r + col * (b_.bitsPerPixel / 8);
            if (b_.colorOrder == ZWKRN_ORDER_RGB) p[0] = GetRValue(v), p[1] = GetGValue(v), p[2] = GetBValue(v);
            else p[0] = GetBValue(v), p[1] = GetGValue(v), p[2] = GetRValue(v);
        }
        }
    }
    // What Z_KrnGetPixelColor reports for a stored pixel.
    int32_t pixel(int col, int row) const { return Z_KrnGetPixelColor(&b_, kSize, row, col); }

private:
    ZwBitmap b_;
    bool ok_ = false;
};

// The picture, 3 pixels wide and 2 high, as displayed:
//   red    green  blue
//   white  black  yellow
constexpr COLORREF R = RGB(255, 0, 0), G = RGB(0, 255, 0), B = RGB(0, 0, 255);
constexpr COLORREF W = RGB(255, 255, 255), K = RGB(0, 0, 0), Y = RGB(255, 255, 0);
constexpr COLORREF kShown[2][3] = {{R, G, B}, {W, K, Y}};

// The same picture stored in each view perspective, written out by hand.
struct Stored {
    int vp;
    int width, height;  // of the record
    COLORREF rows[3][3];
};
inline const std::vector<Stored>& storedPictures() {
    static const std::vector<Stored> all = {
        {1, 3, 2, {{R, G, B}, {W, K, Y}}},
        {2, 3, 2, {{B, G, R}, {Y, K, W}}},
        {3, 3, 2, {{Y, K, W}, {B, G, R}}},
        {4, 3, 2, {{W, K, Y}, {R, G, B}}},
        {5, 2, 3, {{R, W}, {G, K}, {B, Y}}},
        {6, 2, 3, {{B, Y}, {G, K}, {R, W}}},
        {7, 2, 3, {{Y, B}, {K, G}, {W, R}}},
        {8, 2, 3, {{W, R}, {K, G}, {Y, B}}},
    };
    return all;
}

// The six colours as the palette of an 8-bit picture (index = position).
constexpr COLORREF kColors[6] = {R, G, B, W, K, Y};
inline int indexOf(COLORREF c) {
    for (int i = 0; i < 6; ++i)
        if (kColors[i] == c) return i;
    return -1;
}
inline std::vector<RGBQUAD> sixColorPalette() {
    std::vector<RGBQUAD> p(256, RGBQUAD{0, 0, 0, 0});
    for (int i = 0; i < 6; ++i) p[i] = RGBQUAD{GetBValue(kColors[i]), GetGValue(kColors[i]), GetRValue(kColors[i]), 0};
    return p;
}

// Fills a record (allocated by the caller with the stored size) with the picture.
inline void fill(Bitmap& bmp, const Stored& s) {
    for (int r = 0; r < s.height; ++r)
        for (int c = 0; c < s.width; ++c)
            bmp.set(c, r, bmp->bitsPerPixel <= 8 ? uint32_t(indexOf(s.rows[r][c])) : s.rows[r][c]);
}
}  // namespace fixture
