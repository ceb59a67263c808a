// Regions of bitmap records: from the pixels whose colour differs, from GDI
// regions (copied, transformed), the whole picture; copies handed out, areas,
// records without image data, and the kernel's counts at the end.
#include <gtest/gtest.h>

#include "krn_guard.h"
#include "picture_fixture.h"
#include "zwdis.h"

using namespace fixture;

namespace {
// The region's pixels, as a set of displayed (x, y), within a w x h box.
std::vector<POINT> regionPixels(HRGN r, int w, int h) {
    std::vector<POINT> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (PtInRegion(r, x, y)) out.push_back(POINT{x, y});
    return out;
}

uint32_t areaOf(const ZwBitmap* b) {
    uint32_t area = 0xDEAD;
    EXPECT_EQ(1, Z_DisGetBitmapRegionArea(b, &area));
    return area;
}

// The region of the non-white pixels covers exactly the five coloured
// pixels of the picture as displayed, whatever the storage.
TEST(BitmapRegion, DifferingPixelsInDisplayedCoordinates) {
    const std::vector<RGBQUAD> pal = sixColorPalette();
    for (int bpp : {8, 24, 32}) {
        for (const Stored& s : storedPictures()) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, vp " << s.vp);
            KrnGuard guard;
            Bitmap bmp(s.width, s.height, bpp, s.vp, ZWKRN_ORDER_BGR, bpp <= 8 ? pal.data() : nullptr);
            fill(bmp, s);
            ASSERT_EQ(1, Z_DisSetBitmapRegionColor(bmp.get(), W, ZWDIS_RGN_DIFFERENT));
            EXPECT_EQ(1, Z_DisBitmapHasRegion(bmp.get()));
            EXPECT_EQ(5u, areaOf(bmp.get()));
            HRGN copy = nullptr;
            ASSERT_EQ(1, Z_DisGetBitmapRegion(bmp.get(), nullptr, &copy));
            ASSERT_NE(nullptr, copy);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) EXPECT_EQ(kShown[y][x] != W, PtInRegion(copy, x, y) != 0) << x << "," << y;
            EXPECT_FALSE(PtInRegion(copy, 3, 0));
            EXPECT_TRUE(Z_KrnDeleteObject(copy));
        }
    }
}

// Sub-byte depths and runs that span rows: a 1-bit 13 x 5 picture with a
// block of set pixels, and a palette index given as such.
TEST(BitmapRegion, RunsOfOneBitPixelsAndIndexColours) {
    KrnGuard guard;
    Bitmap bmp(13, 5, 1);
    for (int y = 1; y < 4; ++y)
        for (int x = 3; x < 11; ++x) bmp.set(x, y, 1);
    bmp.set(12, 4, 1);
    ASSERT_EQ(1, Z_DisSetBitmapRegionColor(bmp.get(), RGB(0, 0, 0), ZWDIS_RGN_DIFFERENT));
    EXPECT_EQ(25u, areaOf(bmp.get()));
    HRGN r = nullptr;
    ASSERT_EQ(1, Z_DisGetBitmapRegion(bmp.get(), nullptr, &r));
    const std::vector<POINT> px = regionPixels(r, 13, 5);
    ASSERT_EQ(25u, px.size());
    EXPECT_EQ(3, px.front().x);
    EXPECT_EQ(1, px.front().y);
    EXPECT_EQ(12, px.back().x);
    Z_KrnDeleteObject(r);

    // Index 1 (white): the pixels that are not set, replacing the old region.
    ASSERT_EQ(1, Z_DisSetBitmapRegionColor(bmp.get(), ZWKRN_PALETTE_INDEX | 1, ZWDIS_RGN_DIFFERENT));
    EXPECT_EQ(13u * 5 - 25, areaOf(bmp.get()));
    // All alike: an empty region, which is still a region.
    Bitmap plain(4, 4, 24);
    ASSERT_EQ(1, Z_DisSetBitmapRegionColor(plain.get(), K, ZWDIS_RGN_DIFFERENT));
    EXPECT_EQ(1, Z_DisBitmapHasRegion(plain.get()));
    EXPECT_EQ(0u, areaOf(plain.get()));
}

TEST(BitmapRegion, ColourRegionRefusals) {
    KrnGuard guard;
    Bitmap bmp(4, 4, 24);
    Bitmap empty;
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisSetBitmapRegionColor(bmp.get(), W, 5));
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisSetBitmapRegionColor(empty.get(), W, ZWDIS_RGN_DIFFERENT));
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisSetBitmapRegionColor(nullptr, W, ZWDIS_RGN_DIFFERENT));
    EXPECT_EQ(0, Z_DisBitmapHasRegion(bmp.get()));
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisBitmapHasRegion(nullptr));

    // A failed creation keeps the region the record had.
    ASSERT_EQ(1, Z_DisSetBitmapRegionFull(bmp.get(), 0, 0, 1));
    int k = 1;
    for (; k < 10; ++k) {
        Z_KrnDebugFailAt(k);
        const int r = Z_DisSetBitmapRegionColor(bmp.get(), W, ZWDIS_RGN_DIFFERENT);
        Z_KrnDebugFailAt(0);
        if (r == 1) break;
        EXPECT_EQ(ZWDIS_ERR_NO_MEMORY, r);
        EXPECT_EQ(16u, areaOf(bmp.get()));
    }
    EXPECT_GT(k, 1);
    EXPECT_LT(k, 10);
    EXPECT_EQ(16u, areaOf(bmp.get()));  // a black picture differs from white everywhere
}

TEST(BitmapRegion, GdiRegionIsCopiedAndTransformed) {
    KrnGuard guard;
    Bitmap bmp(20, 20, 24);
    HRGN src = CreateRectRgn(2, 3, 6, 8);  // 4 x 5
    ASSERT_EQ(1, Z_DisSetBitmapRegionRgn(bmp.get(), nullptr, src, 1));
    DeleteObject(src);  // the record holds its own copy
    EXPECT_EQ(20u, areaOf(bmp.get()));

    // Out through a scaling by 2 and a shift: (2, 3)-(6, 8) -> (4+1, 6+2)-(12+1, 16+2).
    const XFORM twice = {2, 0, 0, 2, 1, 2};
    HRGN out = nullptr;
    ASSERT_EQ(1, Z_DisGetBitmapRegion(bmp.get(), &twice, &out));
    RECT box;
    ASSERT_EQ(SIMPLEREGION, GetRgnBox(out, &box));
    EXPECT_EQ(5, box.left);
    EXPECT_EQ(8, box.top);
    EXPECT_EQ(13, box.right);
    EXPECT_EQ(18, box.bottom);

    // In through a transform.
    const XFORM shift = {1, 0, 0, 1, -5, -8};
    ASSERT_EQ(1, Z_DisSetBitmapRegionRgn(bmp.get(), &shift, out, 1));
    Z_KrnDeleteObject(out);
    EXPECT_EQ(80u, areaOf(bmp.get()));
    HRGN back = nullptr;
    ASSERT_EQ(1, Z_DisGetBitmapRegion(bmp.get(), nullptr, &back));
    GetRgnBox(back, &box);
    EXPECT_EQ(0, box.left);
    EXPECT_EQ(0, box.top);
    Z_KrnDeleteObject(back);

    // A quarter turn: (x, y) -> (30 - y, x) takes (0, 0)-(3, 2) to (28, 0)-(30, 3).
    HRGN rect = CreateRectRgn(0, 0, 3, 2);
    ASSERT_EQ(1, Z_DisSetBitmapRegionRgn(bmp.get(), nullptr, rect, 1));
    DeleteObject(rect);
    const XFORM turn = {0, 1, -1, 0, 30, 0};
    HRGN turned = nullptr;
    ASSERT_EQ(1, Z_DisGetBitmapRegion(bmp.get(), &turn, &turned));
    ASSERT_NE(ERROR, GetRgnBox(turned, &box));
    EXPECT_EQ(28, box.left);
    EXPECT_EQ(0, box.top);
    EXPECT_EQ(30, box.right);
    EXPECT_EQ(3, box.bottom);
    Z_KrnDeleteObject(turned);

    // Null clears; a handle that is no region is refused.
    ASSERT_EQ(1, Z_DisSetBitmapRegionRgn(bmp.get(), nullptr, nullptr, 1));
    EXPECT_EQ(0, Z_DisBitmapHasRegion(bmp.get()));
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisSetBitmapRegionRgn(bmp.get(), nullptr, reinterpret_cast<HRGN>(brush), 1));
    DeleteObject(brush);
}

// Counting the pixels of a shape: a record without image data holds a region,
// which the kernel copies and frees with it.
TEST(BitmapRegion, RecordWithoutImageData) {
    KrnGuard guard;
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kSize);
    HRGN shape = CreateEllipticRgn(0, 0, 40, 30);
    ASSERT_EQ(1, Z_DisSetBitmapRegionRgn(&b, nullptr, shape, 1));
    uint32_t area = 0;
    ASSERT_EQ(1, Z_DisGetBitmapRegionArea(&b, &area));
    EXPECT_EQ(uint32_t(regionPixels(shape, 40, 30).size()), area);
    DeleteObject(shape);
    EXPECT_TRUE(b.flags & ZWKRN_BMF_OWNREGION);

    ZwBitmap copy;
    Z_KrnInitBitmap(&copy, kSize);
    ASSERT_EQ(1, Z_KrnCopyBitmap(&copy, &b, kSize));
    EXPECT_NE(b.region, copy.region);
    EXPECT_EQ(area, areaOf(&copy));
    EXPECT_EQ(1, Z_KrnFreeBitmap(&copy, kSize));  // frees the copy's region
    EXPECT_EQ(0, Z_DisBitmapHasRegion(&copy));

    EXPECT_EQ(1, Z_DisFreeBitmapRegion(&b));
    EXPECT_EQ(0, Z_DisBitmapHasRegion(&b));
    EXPECT_EQ(0u, b.flags & ZWKRN_BMF_OWNREGION);
    EXPECT_EQ(1, Z_DisFreeBitmapRegion(&b));  // safe without one
    // Without a region: nothing to hand out or count.
    HRGN none = reinterpret_cast<HRGN>(1);
    EXPECT_EQ(0, Z_DisGetBitmapRegion(&b, nullptr, &none));
    EXPECT_EQ(nullptr, none);
    area = 7;
    EXPECT_EQ(0, Z_DisGetBitmapRegionArea(&b, &area));
    EXPECT_EQ(0u, area);
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisGetBitmapRegion(&b, nullptr, nullptr));

    // A region left on the record is freed by Z_KrnFreeBitmap.
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisSetBitmapRegionFull(&b, 0, 0, 1));  // no size yet
    b.width = 6, b.height = 4;
    ASSERT_EQ(1, Z_DisSetBitmapRegionFull(&b, 0, 0, 1));
    EXPECT_EQ(24u, areaOf(&b));
    EXPECT_EQ(1, Z_KrnFreeBitmap(&b, kSize));
}

// A stale region field in a record that owns nothing is not the record's.
TEST(BitmapRegion, ForeignRegionFieldIsIgnored) {
    KrnGuard guard;
    HRGN foreign = CreateRectRgn(0, 0, 5, 5);
    ZwBitmap b;
    Z_KrnInitBitmap(&b, kSize);
    b.region = foreign;  // a byte copy of another record's field
    EXPECT_EQ(0, Z_DisBitmapHasRegion(&b));
    ASSERT_EQ(1, Z_DisSetBitmapRegionRgn(&b, nullptr, nullptr, 1));
    EXPECT_EQ(1, Z_KrnFreeBitmap(&b, kSize));
    RECT box;
    EXPECT_EQ(SIMPLEREGION, GetRgnBox(foreign, &box));  // still alive
    DeleteObject(foreign);
}

TEST(BitmapRegion, FullRegionIsTheDisplayedPicture) {
    KrnGuard guard;
    Bitmap bmp(7, 3, 8, 6);  // displayed 3 wide, 7 high
    ASSERT_EQ(1, Z_DisSetBitmapRegionFull(bmp.get(), 0, 0, 1));
    HRGN r = nullptr;
    ASSERT_EQ(1, Z_DisGetBitmapRegion(bmp.get(), nullptr, &r));
    RECT box;
    GetRgnBox(r, &box);
    EXPECT_EQ(3, box.right);
    EXPECT_EQ(7, box.bottom);
    Z_KrnDeleteObject(r);
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisSetBitmapRegionFull(nullptr, 0, 0, 1));
}
}  // namespace
