// Geometric bitmap operations of the kernel: flip, reverse, rotation, shear
// and resampling, pixel for pixel on small hand-made pictures, with their
// regions and their refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "krn_guard.h"
#include "picture_fixture.h"
#include "zwdis.h"

using namespace fixture;

namespace {
// Given to rotation and shear for places that no source pixel covers. Its channels differ, so
// swapped bytes would show. Inside forEachStored the template parameter of the same name hides it.
constexpr COLORREF F = RGB(1, 2, 3);  // fill colour

// The displayed picture of a top-down record, row by row.
std::vector<std::vector<COLORREF>> shown(Bitmap& b) {
    // EXPECT is needed here because the ASSERT macros cannot be used in a function that returns a
    // value. The operations tested through this helper leave a top-down record whatever view the
    // source had.
    EXPECT_EQ(ZWKRN_VIEW_TOPDOWN, b->viewPerspective);
    std::vector<std::vector<COLORREF>> rows(size_t(b->height), std::vector<COLORREF>(size_t(b->width)));
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x) rows[size_t(y)][size_t(x)] = COLORREF(b.pixel(x, y));
    return rows;
}

using Rows = std::vector<std::vector<COLORREF>>;

// The 3 x 2 picture stored in every view perspective, at 24 bits.
template <class F>
void forEachStored(F check) {
    // Size and view come from the stored form, while check sees the same displayed picture each
    // time. An ASSERT that fails inside check leaves just that call, so the other views still run;
    // the trace names the view that failed.
    for (const Stored& s : storedPictures()) {
        SCOPED_TRACE(testing::Message() << "vp " << s.vp);
        Bitmap b(s.width, s.height, 24, s.vp);
        fill(b, s);
        check(b);
    }
}

TEST(KernelTurn, FlipAndReverseReadThePictureAsDisplayed) {
    KrnGuard guard;
    forEachStored([](Bitmap& b) {
        ASSERT_EQ(1, Z_KrnFlipBitmap(b.get(), kSize));
        EXPECT_EQ(Rows({{W, K, Y}, {R, G, B}}), shown(b));
        // Works on the flipped result, so the second expectation is the original turned by 180
        // degrees.
        ASSERT_EQ(1, Z_KrnReverseBitmap(b.get(), kSize));
        EXPECT_EQ(Rows({{Y, K, W}, {B, G, R}}), shown(b));
    });
}

TEST(KernelTurn, QuarterTurnsAreExact) {
    KrnGuard guard;
    forEachStored([](Bitmap& b) {
        // Angles are in hundredths of a degree, positive clockwise. The left column read from the
        // bottom, W then R, becomes the top row, and 3 x 2 becomes 2 x 3.
        ASSERT_EQ(1, Z_KrnRotateBitmap(b.get(), kSize, 9000, 1, F));  // clockwise
        EXPECT_EQ(Rows({{W, R}, {K, G}, {Y, B}}), shown(b));
        // Turns the already turned picture by half, which reverses the order of the rows and of
        // the pixels within them.
        ASSERT_EQ(1, Z_KrnRotateBitmap(b.get(), kSize, -18000, 1, F));
        EXPECT_EQ(Rows({{B, Y}, {G, K}, {R, W}}), shown(b));
    });
}

TEST(KernelTurn, PalettePicturesKeepTheirIndices) {
    KrnGuard guard;
    const std::vector<RGBQUAD> pal = sixColorPalette();
    Bitmap b(3, 2, 8, ZWKRN_VIEW_TOPDOWN, ZWKRN_ORDER_BGR, pal.data());
    fill(b, storedPictures()[0]);
    // The right-hand column becomes the top row, so B lands at (0, 0), and R, once top-left, lands
    // at the bottom left, (0, 2).
    ASSERT_EQ(1, Z_KrnRotateBitmap(b.get(), kSize, 27000, 1, F));  // a quarter anticlockwise
    // For a palette image pixel() gives the index marked with ZWKRN_PALETTE_INDEX. The test
    // therefore sees the moved index itself, not a colour that was looked up and matched again.
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | indexOf(B), b.pixel(0, 0));
    EXPECT_EQ(ZWKRN_PALETTE_INDEX | indexOf(R), b.pixel(0, 2));
    EXPECT_EQ(0, std::memcmp(b->palette, pal.data(), 6 * sizeof(RGBQUAD)));
}

TEST(KernelTurn, OddAngleGrowsAndFillsTheCorners) {
    KrnGuard guard;
    Bitmap b(10, 10, 24);
    ASSERT_EQ(1, Z_KrnFillBitmap(b.get(), kSize, W));
    ASSERT_EQ(1, Z_KrnRotateBitmap(b.get(), kSize, 4500, 1, F));
    EXPECT_EQ(15, b->width);  // ceil(10 sqrt 2)
    EXPECT_EQ(15, b->height);
    EXPECT_EQ(int32_t(F), b.pixel(0, 0));
    EXPECT_EQ(int32_t(F), b.pixel(14, 14));
    EXPECT_EQ(int32_t(W), b.pixel(7, 7));
    // The pixel's centre (7.5, 1.5) is 6 above the middle of the picture, and the diamond reaches
    // 10 / 2 * sqrt 2 = 7.07, so it is still covered.
    EXPECT_EQ(int32_t(W), b.pixel(7, 1));  // the top corner of the diamond
    // Without growing the size stays.
    Bitmap c(10, 10, 24);
    ASSERT_EQ(1, Z_KrnFillBitmap(c.get(), kSize, W));
    ASSERT_EQ(1, Z_KrnRotateBitmap(c.get(), kSize, 4500, 0, F));
    EXPECT_EQ(10, c->width);
    // Seen from the centre this pixel is 4.5 away both ways, or 6.36 along the diagonal. The
    // turned square reaches 5 in that direction, so even without growth the corner is fill.
    EXPECT_EQ(int32_t(F), c.pixel(0, 0));
    EXPECT_EQ(int32_t(W), c.pixel(5, 5));
}

TEST(KernelTurn, ShearMovesTheTopOrTheBottom) {
    KrnGuard guard;
    // 45 degrees on 2 rows: the picture grows by 2 columns.
    Bitmap b(2, 2, 24);
    b.set(0, 0, R), b.set(1, 0, G), b.set(0, 1, B), b.set(1, 1, W);
    // A positive angle moves the top to the right: row 0 goes one column, row 1 stays, and the
    // fourth column is fill in both.
    ASSERT_EQ(1, Z_KrnShearBitmap(b.get(), kSize, 4500, 1, F));
    EXPECT_EQ(Rows({{F, R, G, F}, {B, W, F, F}}), shown(b));
    Bitmap c(2, 2, 24);
    c.set(0, 0, R), c.set(1, 0, G), c.set(0, 1, B), c.set(1, 1, W);
    // With a negative angle the top stays and the bottom row moves right instead.
    ASSERT_EQ(1, Z_KrnShearBitmap(c.get(), kSize, -4500, 1, F));
    EXPECT_EQ(Rows({{R, G, F, F}, {F, B, W, F}}), shown(c));
    // A small angle on a tall picture: tan(10 deg) * 20 rows -> 4 more columns.
    Bitmap d(3, 20, 24);
    ASSERT_EQ(1, Z_KrnShearBitmap(d.get(), kSize, 1000, 1, F));
    // tan(10 deg) * 20 = 3.53, rounded up to 4, plus the 3 original columns.
    EXPECT_EQ(7, d->width);
}

TEST(KernelTurn, ResampleByNearestNeighbour) {
    KrnGuard guard;
    forEachStored([](Bitmap& b) {
        b->xResolution = 300;
        Bitmap out(1, 1, 24);
        ASSERT_EQ(1, Z_KrnResizeBitmapInto(b.get(), out.get(), kSize, 6, 2, 0, ZWKRN_RESIZE_NEAREST));
        EXPECT_EQ(Rows({{R, R, G, G, B, B}, {W, W, K, K, Y, Y}}), shown(out));
        // Resampling into another record does not carry the resolution over: out has the default
        // 96 although the source says 300. Z_KrnCopyBitmapInfo is the separate step that transfers
        // it.
        EXPECT_EQ(96, out->xResolution);
        ASSERT_EQ(1, Z_KrnCopyBitmapInfo(b.get(), out.get(), kSize));
        EXPECT_EQ(300, out->xResolution);
        // Shrunk to one row it keeps the first (centre-sampled) row.
        ASSERT_EQ(1, Z_KrnResizeBitmapInto(b.get(), out.get(), kSize, 3, 1, 0, ZWKRN_RESIZE_NEAREST));
        // The centre of the single output row falls at 0.5 * 2 = 1.0 in the source, which is
        // displayed row 1.
        EXPECT_EQ(Rows({{W, K, Y}}), shown(out));
    });
    // Another depth on the way.
    Bitmap src(2, 1, 24);
    src.set(0, 0, W);
    Bitmap out;
    ASSERT_EQ(1, Z_KrnResizeBitmapInto(src.get(), out.get(), kSize, 4, 1, 8, ZWKRN_RESIZE_NEAREST));
    EXPECT_EQ(8, out->bitsPerPixel);
}

TEST(KernelTurn, APartOfTheResampleHasTheWholeOnesPixels) {
    KrnGuard guard;
    forEachStored([](Bitmap& b) {
        Bitmap whole(1, 1, 24);
        // 10007 is not a multiple of the 3 source columns, so colour changes fall between whole
        // columns. A part that scaled from its own left edge would drift from the whole.
        ASSERT_EQ(1, Z_KrnResizeBitmapInto(b.get(), whole.get(), kSize, 10007, 7, 0, ZWKRN_RESIZE_NEAREST));
        const Rows all = shown(whole);
        // The full area, a strip across a colour change both ways (near column 10007 / 3 = 3336
        // and row 3.5), and the bottom right corner up to the last pixel.
        for (const RECT& r : {RECT{0, 0, 10007, 7}, RECT{3330, 2, 3340, 5}, RECT{9990, 6, 10007, 7}}) {
            Bitmap part(1, 1, 24);
            ASSERT_EQ(1, Z_KrnResizeBitmapPartInto(b.get(), part.get(), kSize, 10007, 7, &r, 0,
                                                   ZWKRN_RESIZE_NEAREST));
            ASSERT_EQ(r.right - r.left, part->width);
            ASSERT_EQ(r.bottom - r.top, part->height);
            // Checks every seventh column. In the narrow strip these are 3330 and 3337, one on
            // either side of the colour change.
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; x += 7)
                    ASSERT_EQ(all[size_t(y)][size_t(x)], COLORREF(part.pixel(x - r.left, y - r.top))) << x << ", " << y;
        }
        // A part outside the resample, or empty, is refused.
        Bitmap out(1, 1, 24);
        // Against a resample of 6 x 7 these are a negative left edge, a part beyond the right and
        // bottom edges, and a part of zero width.
        for (const RECT& r : {RECT{-1, 0, 2, 2}, RECT{0, 0, 7, 8}, RECT{2, 2, 2, 3}})
            EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnResizeBitmapPartInto(b.get(), out.get(), kSize, 6, 7, &r, 0,
                                                                 ZWKRN_RESIZE_NEAREST));
        EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnResizeBitmapPartInto(b.get(), out.get(), kSize, 6, 7, nullptr, 0,
                                                             ZWKRN_RESIZE_NEAREST));
    });
}

TEST(KernelTurn, RegionsMoveWithThePixels) {
    KrnGuard guard;
    Bitmap b(3, 2, 24);
    HRGN r = CreateRectRgn(0, 0, 1, 1);  // the top-left pixel
    ASSERT_EQ(1, Z_DisSetBitmapRegionRgn(b.get(), nullptr, r, 1));
    // The caller still owns r after the call and deletes it; the region checks below read the
    // record's own handle.
    DeleteObject(r);
    // Reads b->region afresh on each call, as an operation may put a new handle in the record.
    auto box = [&] {
        RECT rc{};
        GetRgnBox(b->region, &rc);
        return std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom};
    };
    // On a height of 2, rows 0 to 1 become 2 - 1 to 2 - 0. The reverse does the same to the
    // columns with a width of 3, giving 2 to 3.
    ASSERT_EQ(1, Z_KrnFlipBitmap(b.get(), kSize));
    EXPECT_EQ(std::vector<LONG>({0, 1, 1, 2}), box());
    ASSERT_EQ(1, Z_KrnReverseBitmap(b.get(), kSize));
    EXPECT_EQ(std::vector<LONG>({2, 1, 3, 2}), box());
    // A clockwise turn maps x to y and y to height - y: rows 1 to 2 become columns 0 to 1, and
    // columns 2 to 3 become rows 2 to 3.
    ASSERT_EQ(1, Z_KrnRotateBitmap(b.get(), kSize, 9000, 1, F));
    EXPECT_EQ(std::vector<LONG>({0, 2, 1, 3}), box());
    // Only the region goes.
    ASSERT_EQ(1, Z_KrnFreeBitmapParts(b.get(), kSize, ZWKRN_PART_REGION));
    EXPECT_EQ(nullptr, b->region);
    EXPECT_TRUE(b->flags & ZWKRN_BMF_HASDATA);
    ASSERT_EQ(1, Z_KrnFreeBitmapParts(b.get(), kSize, ZWKRN_PART_ALL));
    EXPECT_FALSE(b->flags & ZWKRN_BMF_HASDATA);
}

TEST(KernelTurn, RefusalsLeaveTheRecord) {
    KrnGuard guard;
    Bitmap empty;
    Bitmap b(2, 2, 24);
    // Kept to show that a refused call leaves the very same pixel block in place, not an equal new
    // one.
    uint8_t* data = b->data;
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnFlipBitmap(empty.get(), kSize));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnReverseBitmap(b.get(), kSize - 1));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnRotateBitmap(nullptr, kSize, 100, 1, F));
    // Shear stops at 45 degrees, so 4501 is the first value past the limit.
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnShearBitmap(b.get(), kSize, 4501, 1, F));
    // Rotation accepts 0 in this place and keeps the size; shear refuses it.
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnShearBitmap(b.get(), kSize, 100, 0, F));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnResizeBitmapInto(b.get(), empty.get(), kSize, 2, 2, 0, 1));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnResizeBitmapInto(b.get(), empty.get(), kSize, 0, 2, 0, ZWKRN_RESIZE_NEAREST));
    // Source and destination must be different records; Z_KrnResizeBitmap is the call for resizing
    // in place.
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnResizeBitmapInto(b.get(), b.get(), kSize, 2, 2, 0, ZWKRN_RESIZE_NEAREST));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnResizeBitmapInto(empty.get(), b.get(), kSize, 2, 2, 0, ZWKRN_RESIZE_NEAREST));
    EXPECT_EQ(data, b->data);
    // A full turn and a zero shear change nothing.
    EXPECT_EQ(1, Z_KrnRotateBitmap(b.get(), kSize, 36000, 1, F));
    EXPECT_EQ(1, Z_KrnShearBitmap(b.get(), kSize, 0, 1, F));
    EXPECT_EQ(data, b->data);
    // An allocation that fails leaves the picture.
    Z_KrnDebugFailAt(1);
    // An odd angle needs a new block, so the injected failure strikes before the old picture may
    // be given up.
    EXPECT_EQ(ZWKRN_ERR_NO_MEMORY, Z_KrnRotateBitmap(b.get(), kSize, 4500, 1, F));
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(data, b->data);
    EXPECT_EQ(2, b->width);
}
}  // namespace

// Resizing in place: the record itself becomes the new picture, top-down,
// of its depth and resolution; smooth resampling blends 32-bit pixels with
// their alpha, nearest copies them.
TEST(KernelTurn, ResizeInPlace) {
    KrnGuard guard;
    {
        Bitmap b(2, 1, 32);
        // All four bytes of a pixel are equal, so neither channel order nor byte order affects the
        // expected values.
        const uint32_t left = 0x00000000, right = 0xFFFFFFFF;  // transparent black, opaque white
        std::memcpy(b->data, &left, 4);
        std::memcpy(b->data + 4, &right, 4);
        b->xResolution = 200;
        b->paintFlags = ZWKRN_PAINT_REGION;
        ASSERT_EQ(1, Z_KrnResizeBitmap(b.get(), kSize, 4, 2, ZWKRN_RESIZE_SMOOTH));
        EXPECT_EQ(4, b->width);
        EXPECT_EQ(2, b->height);
        EXPECT_EQ(32, b->bitsPerPixel);
        EXPECT_EQ(200, b->xResolution);
        EXPECT_EQ(uint32_t(ZWKRN_PAINT_REGION), b->paintFlags);
        uint32_t px[4];
        // Reads the second output row: the source has one row, so stretching its height must
        // repeat the same blend.
        std::memcpy(px, b->data + b->bytesPerRow, 16);
        EXPECT_EQ(0x00000000u, px[0]);  // the ends keep their pixels
        EXPECT_EQ(0xFFFFFFFFu, px[3]);
        // Output pixel 1 lies at (1 + 0.5) * 2 / 4 - 0.5 = 0.25 in the source, and 255 * 0.25
        // rounds to 64 = 0x40. Pixel 2 lies at 0.75, which gives 191 = 0xBF. Alpha is blended like
        // the colours.
        EXPECT_EQ(0x40404040u, px[1]);  // a quarter of the way
        EXPECT_EQ(0xBFBFBFBFu, px[2]);
    }
    {
        Bitmap b(2, 2, 24, ZWKRN_VIEW_BOTTOMUP);
        b.set(0, 1, RGB(255, 0, 0));  // displayed top-left
        ASSERT_EQ(1, Z_KrnResizeBitmap(b.get(), kSize, 4, 4, ZWKRN_RESIZE_NEAREST));
        EXPECT_EQ(ZWKRN_VIEW_TOPDOWN, b->viewPerspective);
        // Doubling turns each source pixel into a 2 x 2 block. (1, 1) is the last pixel of the red
        // block, and (2, 2) the first of the black one diagonally opposite.
        EXPECT_EQ(COLORREF(RGB(255, 0, 0)), COLORREF(b.pixel(1, 1)));
        EXPECT_EQ(COLORREF(0), COLORREF(b.pixel(2, 2)));
    }
    Bitmap empty;
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnResizeBitmap(empty.get(), kSize, 4, 4, ZWKRN_RESIZE_SMOOTH));
    Bitmap b(2, 2, 24);
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnResizeBitmap(b.get(), kSize, 0, 4, ZWKRN_RESIZE_SMOOTH));
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnResizeBitmap(b.get(), kSize, 4, 4, 3));
    // One byte less than the record's 216.
    EXPECT_EQ(ZWKRN_ERR_PARAM, Z_KrnResizeBitmap(b.get(), 215, 4, 4, ZWKRN_RESIZE_SMOOTH));
    EXPECT_EQ(2, b->width);
}
