// The tool bar's alpha flattening and the ampersand stripping of its
// tooltips, as internal functions.
#include <gtest/gtest.h>

#include <cstring>

#include "core/strip_ampersands.h"
#include "krn_guard.h"
#include "ui/toolbar.h"
#include "zwkrn.h"

namespace {
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

// Owns one bitmap: the destructor frees its pixels, so a copy would free the same data twice.
struct Image {
    AnnBitmap b;
    Image(int w, int h, int bpp) {
        Z_KrnInitBitmap(zw(&b), sizeof b);
        Z_KrnAllocBitmap(zw(&b), sizeof b, w, h, bpp, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN);
    }
    Image() { Z_KrnInitBitmap(zw(&b), sizeof b); }
    ~Image() { Z_KrnFreeBitmap(zw(&b), sizeof b); }
    // The step along a row is whole bytes per pixel: at(3, 3) in a 24-bit image is three rows plus
    // 9 bytes in.
    uint8_t* at(int x, int y) { return zw(&b)->data + y * zw(&b)->bytesPerRow + x * (b.bitsPerPixel / 8); }
};
}  // namespace

TEST(ToolBarFlatten, EachColourBlendsOntoTheBackgroundByItsAlpha) {
    // Declared outside the blocks, so each Image is freed while the guard is still in scope.
    KrnGuard guard;
    {
        Image src(24, 2, 32);
        struct Case {
            // Bytes run blue, green, red, alpha. In the first case blue gives (200 - 235) * 128 /
            // 255 = -17.57, cut to -17, so 218; rounding down would give 217.
            uint8_t bgra[4];
            uint8_t want[4];
        } cases[] = {
            {{200, 10, 250, 128}, {218, 126, 245, 255}},  // (c - b) * a / 255 + b, truncated toward zero
            {{200, 10, 250, 0}, {235, 241, 241, 255}},    // transparent: the background
            {{200, 10, 250, 255}, {200, 10, 250, 255}},   // opaque: the colour
        };
        for (int i = 0; i < 3; ++i) std::memcpy(src.at(i, 1), cases[i].bgra, 4);
        Image out;
        // The background is a COLORREF with blue in the high byte: blue 0xEB = 235, green and red
        // 0xF1 = 241.
        ASSERT_EQ(ANN_SUCCESS, annToolBarFlattenAlpha(&out.b, &src.b, 0xEBF1F1));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(0, std::memcmp(out.at(i, 1), cases[i].want, 4)) << i;
        EXPECT_EQ(0, src.at(0, 1)[0] - 200);  // the source is left alone
    }
    {
        Image wide(25, 1, 32);  // rows of 100 bytes
        Image out;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annToolBarFlattenAlpha(&out.b, &wide.b, 0));
        // A refused call leaves the output without data, so the same image serves the next calls.
        EXPECT_FALSE(out.b.flags & ZWKRN_BMF_HASDATA);
        Image grey(24, 24, 8);
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annToolBarFlattenAlpha(&out.b, &grey.b, 0));
        Image rgb(24, 24, 24);
        rgb.at(3, 3)[2] = 77;
        ASSERT_EQ(ANN_SUCCESS, annToolBarFlattenAlpha(&out.b, &rgb.b, 0xFFFFFF));  // 24 bits: a plain copy
        EXPECT_EQ(77, out.at(3, 3)[2]);
    }
}

TEST(ToolBarTexts, AmpersandsStripped) {
    KrnGuard guard;
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"&Rect", L"Rect"}, {L"A&&B&", L"AB"}, {L"", L""}, {L"plain", L"plain"}};
    for (const Case& c : cases) {
        wchar_t* s = annStripAmpersands(c.in);
        // An empty string still yields an allocated result; only null input gives null.
        ASSERT_TRUE(s);
        // A doubled ampersand goes entirely, with no literal one kept: "A&&B&" becomes "AB".
        EXPECT_STREQ(c.out, s);
        KRN_GFREEPTR(s);
    }
    EXPECT_EQ(nullptr, annStripAmpersands(nullptr));
}
