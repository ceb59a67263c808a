// Painting bitmap records into a 32-bit DIB section: every view perspective,
// colour order and depth shows the same picture; source rectangles, clip
// rectangles, raster operations, bitmap regions and the DC's own mapping.
#include <gtest/gtest.h>

#include "krn_guard.h"
#include "picture_fixture.h"
#include "zwdis.h"

using namespace fixture;

namespace {
struct Layout {
    int bpp;
    int order;
};
class PaintLayout : public ::testing::TestWithParam<Layout> {};

// Each stored form of the picture, painted 10 times enlarged, shows it upright.
TEST_P(PaintLayout, EveryViewPerspectiveShowsThePictureUpright) {
    const Layout l = GetParam();
    const std::vector<RGBQUAD> pal = sixColorPalette();
    for (const Stored& s : storedPictures()) {
        SCOPED_TRACE(testing::Message() << "view perspective " << s.vp);
        KrnGuard guard;
        Bitmap bmp(s.width, s.height, l.bpp, s.vp, l.order, l.bpp <= 8 ? pal.data() : nullptr);
        ASSERT_TRUE(bmp.ok());
        fill(bmp, s);
        Canvas canvas(40, 30);
        const RECT dst = {0, 0, 30, 20};
        ASSERT_EQ(1, Z_DisPaintBitmap(canvas.dc(), bmp.get(), nullptr, 0, &dst, nullptr, SRCCOPY));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(kShown[y][x], canvas.pixel(10 * x, 10 * y)) << x << "," << y;
                EXPECT_EQ(kShown[y][x], canvas.pixel(10 * x + 9, 10 * y + 9)) << x << "," << y;
            }
        EXPECT_EQ(W, canvas.pixel(30, 5));
        EXPECT_EQ(W, canvas.pixel(5, 20));
    }
}

INSTANTIATE_TEST_SUITE_P(Display, PaintLayout,
                         ::testing::Values(Layout{24, ZWKRN_ORDER_BGR}, Layout{24, ZWKRN_ORDER_RGB},
                                           Layout{32, ZWKRN_ORDER_BGR}, Layout{32, ZWKRN_ORDER_RGB},
                                           Layout{8, ZWKRN_ORDER_BGR}));

// A source rectangle picks part of the picture, counted from its top in the
// displayed picture whatever the row order (bottom-up DIBs count from the bottom).
TEST(DisplayPaint, SourceRectangleInDisplayedPixels) {
    struct Case {
        RECT src;
        COLORREF topLeft, bottomRight;
    };
    const Case cases[] = {
        {{1, 0, 3, 2}, G, Y},
        {{0, 1, 3, 2}, W, Y},
        {{0, 0, 1, 1}, R, R},
        {{2, 0, 3, 1}, B, B},
    };
    for (int vp : {1, 4, 6}) {
        const Stored& s = storedPictures()[vp - 1];
        Bitmap bmp(s.width, s.height, 24, vp);
        fill(bmp, s);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "vp " << vp << " source " << c.src.left << "," << c.src.top);
            Canvas canvas(30, 30);
            const RECT dst = {0, 0, 20, 20};
            ASSERT_EQ(1, Z_DisPaintBitmap(canvas.dc(), bmp.get(), &c.src, 0, &dst, nullptr, SRCCOPY));
            EXPECT_EQ(c.topLeft, canvas.pixel(0, 0));
            EXPECT_EQ(c.bottomRight, canvas.pixel(19, 19));
            EXPECT_EQ(W, canvas.pixel(20, 20));
        }
    }
}

TEST(DisplayPaint, ClipRectangleRasterOperationAndTheDcLeftAsItWas) {
    KrnGuard guard;
    Bitmap bmp(3, 2, 24);
    fill(bmp, storedPictures()[0]);
    Canvas canvas(40, 30, G);
    const int mode = GetStretchBltMode(canvas.dc());
    const RECT dst = {0, 0, 30, 20}, clip = {0, 0, 15, 20};
    ASSERT_EQ(1, Z_DisPaintBitmap(canvas.dc(), bmp.get(), nullptr, 0, &dst, &clip, SRCCOPY));
    EXPECT_EQ(R, canvas.pixel(5, 5));
    EXPECT_EQ(G, canvas.pixel(14, 5));  // green painted green
    EXPECT_EQ(G, canvas.pixel(15, 15)); // black half clipped away
    EXPECT_EQ(K, canvas.pixel(14, 15));
    EXPECT_EQ(G, canvas.pixel(25, 5));
    // No clip and no stretch mode stay behind.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(0, GetClipRgn(canvas.dc(), probe));
    DeleteObject(probe);
    EXPECT_EQ(mode, GetStretchBltMode(canvas.dc()));

    // SRCAND: red AND green is black; white AND green is green.
    Canvas and_(30, 20, G);
    ASSERT_EQ(1, Z_DisPaintBitmap(and_.dc(), bmp.get(), nullptr, 0, &dst, nullptr, SRCAND));
    EXPECT_EQ(K, and_.pixel(5, 5));
    EXPECT_EQ(G, and_.pixel(5, 15));
}

TEST(DisplayPaint, MirroredDestination) {
    Bitmap bmp(3, 2, 24);
    fill(bmp, storedPictures()[0]);
    Canvas canvas(30, 20);
    const RECT dst = {30, 0, 0, 20};  // right to left
    ASSERT_EQ(1, Z_DisPaintBitmap(canvas.dc(), bmp.get(), nullptr, 0, &dst, nullptr, SRCCOPY));
    EXPECT_EQ(B, canvas.pixel(5, 5));
    EXPECT_EQ(R, canvas.pixel(25, 5));
}

TEST(DisplayPaint, BadArguments) {
    KrnGuard guard;
    Bitmap bmp(3, 2, 24);
    Bitmap empty;
    Canvas canvas(10, 10);
    const RECT dst = {0, 0, 10, 10}, flat = {1, 1, 1, 2};
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisPaintBitmap(nullptr, bmp.get(), nullptr, 0, &dst, nullptr, SRCCOPY));
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisPaintBitmap(canvas.dc(), bmp.get(), nullptr, 0, nullptr, nullptr, SRCCOPY));
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisPaintBitmap(canvas.dc(), nullptr, nullptr, 0, &dst, nullptr, SRCCOPY));
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisPaintBitmap(canvas.dc(), empty.get(), nullptr, 0, &dst, nullptr, SRCCOPY));
    EXPECT_EQ(ZWDIS_ERR_PARAM, Z_DisPaintBitmapRgn(canvas.dc(), bmp.get(), &flat, 0, &dst, nullptr, SRCCOPY));
    // An empty destination paints nothing and is no error.
    EXPECT_EQ(1, Z_DisPaintBitmap(canvas.dc(), bmp.get(), nullptr, 0, &flat, nullptr, SRCCOPY));
    EXPECT_EQ(W, canvas.pixel(1, 1));
}

// The region form paints only the region's pixels, mapped onto the
// destination through the stretch and the DC's own window/viewport mapping.
TEST(DisplayPaintRegion, OnlyInsideTheRegionThroughTheDcMapping) {
    KrnGuard guard;
    Bitmap bmp(3, 2, 24, ZWKRN_VIEW_BOTTOMUP);
    fill(bmp, storedPictures()[3]);
    ASSERT_EQ(1, Z_DisSetBitmapRegionColor(bmp.get(), W, ZWDIS_RGN_DIFFERENT));  // white is transparent
    Canvas canvas(80, 60, G);
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc(), 1, 1, nullptr);
    SetViewportExtEx(canvas.dc(), 2, 2, nullptr);      // one logical unit is two pixels
    SetViewportOrgEx(canvas.dc(), 10, 4, nullptr);
    const RECT dst = {0, 0, 30, 20};                    // device (10, 4) - (70, 44)
    ASSERT_EQ(1, Z_DisPaintBitmapRgn(canvas.dc(), bmp.get(), nullptr, 0, &dst, nullptr, SRCCOPY));
    EXPECT_EQ(R, canvas.pixel(10, 4));
    EXPECT_EQ(R, canvas.pixel(29, 23));
    EXPECT_EQ(G, canvas.pixel(9, 4));
    EXPECT_EQ(G, canvas.pixel(10, 24));   // the white pixel stays out
    EXPECT_EQ(G, canvas.pixel(29, 43));
    EXPECT_EQ(K, canvas.pixel(30, 24));
    EXPECT_EQ(Y, canvas.pixel(69, 43));
    EXPECT_EQ(G, canvas.pixel(70, 43));
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(0, GetClipRgn(canvas.dc(), probe));  // the region does not stay as the clip
    DeleteObject(probe);

    // The plain form keeps to the region when the record's paint flags ask for it.
    bmp->paintFlags = ZWKRN_PAINT_REGION;
    ASSERT_EQ(1, Z_DisPaintBitmap(canvas.dc(), bmp.get(), nullptr, 0, &dst, nullptr, SRCCOPY));
    EXPECT_EQ(G, canvas.pixel(10, 24));
    // Without them it paints the white pixel too.
    bmp->paintFlags = 0;
    ASSERT_EQ(1, Z_DisPaintBitmap(canvas.dc(), bmp.get(), nullptr, 0, &dst, nullptr, SRCCOPY));
    EXPECT_EQ(W, canvas.pixel(10, 24));
}

// A bitmap without a region is painted whole by the region form (the lock
// mark's picture has none).
TEST(DisplayPaintRegion, NoRegionPaintsTheWholePicture) {
    KrnGuard guard;
    Bitmap bmp(3, 2, 24);
    fill(bmp, storedPictures()[0]);
    ASSERT_EQ(0, Z_DisBitmapHasRegion(bmp.get()));
    Canvas canvas(30, 20, G);
    const RECT dst = {0, 0, 30, 20}, clip = {0, 0, 30, 10};
    ASSERT_EQ(1, Z_DisPaintBitmapRgn(canvas.dc(), bmp.get(), nullptr, 0, &dst, &clip, SRCCOPY));
    EXPECT_EQ(R, canvas.pixel(0, 0));
    EXPECT_EQ(B, canvas.pixel(29, 9));
    EXPECT_EQ(G, canvas.pixel(0, 10));  // the clip rectangle still holds
}

TEST(DisplayPaint, FlagsReturnThePreviousOnesAndRestore) {
    const uint32_t start = Z_DisSetPaintFlags(0, 0);
    EXPECT_EQ(uint32_t(ZWDIS_PAINT_DEFAULT), start);
    EXPECT_EQ(start, Z_DisSetPaintFlags(0x85, 0x81));
    EXPECT_EQ(0x81u, Z_DisSetPaintFlags(0x85, ZWDIS_PAINT_HALFTONE));
    EXPECT_EQ(uint32_t(ZWDIS_PAINT_HALFTONE), Z_DisSetPaintFlags(0, 0));
    EXPECT_EQ(uint32_t(ZWDIS_PAINT_HALFTONE), Z_DisSetPaintFlags(0xFFFFFFFFu, start));
    EXPECT_EQ(start, Z_DisSetPaintFlags(0, 0));
}

// Shrinking a black and white stripe pattern by half: dropping pixels keeps
// pure colours. The stretch mode chosen for the paint does not stay on the DC.
TEST(DisplayPaint, StretchModeFollowsTheFlags) {
    KrnGuard guard;
    Bitmap bmp(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) bmp.set(x, y, (x & 1) ? W : K);
    const RECT dst = {0, 0, 4, 4};
    const uint32_t old = Z_DisSetPaintFlags(0x85, ZWDIS_PAINT_COLORONCOLOR);
    Canvas exact(4, 4);
    SetStretchBltMode(exact.dc(), BLACKONWHITE);  // would turn the stripes black
    ASSERT_EQ(1, Z_DisPaintBitmap(exact.dc(), bmp.get(), nullptr, 0, &dst, nullptr, SRCCOPY));
    int white = 0;
    for (int x = 0; x < 4; ++x) white += exact.pixel(x, 1) == W;
    EXPECT_GT(white, 0);
    EXPECT_EQ(BLACKONWHITE, GetStretchBltMode(exact.dc()));
    Z_DisSetPaintFlags(0x85, ZWDIS_PAINT_HALFTONE);
    Canvas blended(4, 4);
    const int mode = GetStretchBltMode(blended.dc());
    ASSERT_EQ(1, Z_DisPaintBitmap(blended.dc(), bmp.get(), nullptr, 0, &dst, nullptr, SRCCOPY));
    EXPECT_EQ(mode, GetStretchBltMode(blended.dc()));
    Z_DisSetPaintFlags(0xFFFFFFFFu, old);
}

TEST(DisplayPaint, PaletteOfAPaletteImage) {
    KrnGuard guard;
    const std::vector<RGBQUAD> pal = sixColorPalette();
    Bitmap bmp(3, 2, 4, ZWKRN_VIEW_TOPDOWN, ZWKRN_ORDER_BGR, pal.data());
    const int before = Z_KrnDebugCount(ZWKRN_KIND_OBJECT);
    HPALETTE p = Z_DisCreatePaintPalette(nullptr, bmp.get());
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(before + 1, Z_KrnDebugCount(ZWKRN_KIND_OBJECT));  // tracked
    PALETTEENTRY e[16];
    ASSERT_EQ(16u, GetPaletteEntries(p, 0, 16, e));
    EXPECT_EQ(255, e[0].peRed);
    EXPECT_EQ(0, e[0].peGreen);
    EXPECT_EQ(255, e[5].peGreen);
    EXPECT_EQ(0, e[5].peBlue);
    EXPECT_TRUE(Z_KrnDeleteObject(p));

    // A true-colour picture on a device without palettes needs none.
    Bitmap rgb(3, 2, 24);
    Canvas canvas(4, 4);
    EXPECT_EQ(nullptr, Z_DisCreatePaintPalette(canvas.dc(), rgb.get()));
    Bitmap empty;
    EXPECT_EQ(nullptr, Z_DisCreatePaintPalette(nullptr, empty.get()));
}
}  // namespace
