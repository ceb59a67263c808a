// Stamps drawn through the object drawer: bitmaps upright, turned, mirrored
// and skewed, the raster cache of metafiles, old view perspectives, text
// stamps (frame rule, centred lines) and what is left after each draw.
#include <gtest/gtest.h>

#include <cmath>

#include "canvas.h"
#include "core/companions.h"
#include "core/fields.h"
#include "core/geometry.h"
#include "draw_fixture.h"
#include "krn_guard.h"
#include "render/draw.h"
#include "render/stamp.h"
#include "zwkrn.h"

using namespace drawtest;

namespace {
ZwBitmap* zw(AnnBitmap* b) { return reinterpret_cast<ZwBitmap*>(b); }

// A 2 x 2 picture:  red green / blue black.
void quarters(AnnBitmap* b) {
    ZwBitmap* z = zw(b);
    ASSERT_EQ(1, Z_KrnAllocBitmap(z, sizeof(AnnBitmap), 2, 2, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    const COLORREF c[4] = {kRed, kGreen, kBlue, kBlack};
    for (int i = 0; i < 4; ++i) {
        uint8_t* p = z->data + (i / 2) * z->bytesPerRow + 3 * (i % 2);
        p[0] = GetBValue(c[i]), p[1] = GetGValue(c[i]), p[2] = GetRValue(c[i]);
    }
}

struct StampTest : testing::Test {
    Tree tree{200, 100};
    AnnObject* stamp = nullptr;
    void SetUp() override {
        stamp = lock(tree.add(ANN_TYPE_STAMP));
        stamp->lineStyle = 5;
        stamp->showStampBorder = 0;
        stamp->transparent = 0;
    }
    void place(const AnnRect3& r) {
        stamp->rect3 = r;
        tree.recalc();
    }
    int draw(Canvas& c) { return annDrawObject(c.dc(), nullptr, stamp, &stamp->toClient, 0); }
};

TEST_F(StampTest, BitmapUprightTurnedAndMirrored) {
    quarters(&stamp->bitmap);
    struct Case {
        const char* name;
        AnnRect3 r;
        COLORREF tl, tr, bl, br;
    };
    const Case cases[] = {
        {"upright", rect3(10, 10, 50, 50), kRed, kGreen, kBlue, kBlack},
        // Turned a quarter clockwise about its centre: the top-left corner is now top-right.
        {"quarter", AnnRect3{{50, 10}, {10, 10}, {10, 50}}, kBlue, kRed, kBlack, kGreen},
        // Mirrored top to bottom: the picture, which the flip itself turns, is shown as it is.
        {"mirrored", AnnRect3{{10, 50}, {10, 10}, {50, 10}}, kRed, kGreen, kBlue, kBlack},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(100, 100);
        place(k.r);
        KrnGuard guard;
        EXPECT_EQ(1, draw(c));
        EXPECT_EQ(k.tl, c.pixel(20, 20));
        EXPECT_EQ(k.tr, c.pixel(40, 20));
        EXPECT_EQ(k.bl, c.pixel(20, 40));
        EXPECT_EQ(k.br, c.pixel(40, 40));
        EXPECT_EQ(0, c.countOther(kWhite, RECT{0, 0, 100, 8}));  // nothing outside the stamp
        EXPECT_EQ(0, c.countOther(kWhite, RECT{53, 0, 100, 100}));
    }
}

TEST_F(StampTest, SkewedBitmapFillsItsParallelogram) {
    ZwBitmap* z = zw(&stamp->bitmap);
    ASSERT_EQ(1, Z_KrnAllocBitmap(z, sizeof(AnnBitmap), 4, 4, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    Z_KrnFillBitmap(z, sizeof(AnnBitmap), kRed);
    // 60 degrees: the top edge is tan(60) * 20 to the right of the bottom one
    // (one shear of 45 degrees, then one of about 35).
    const double shift = 20 * std::tan(60 * ANN_HALF_TURN / 180);
    place(AnnRect3{{10 + shift, 40}, {10, 60}, {50, 60}});
    Canvas c(120, 100);
    KrnGuard guard;
    EXPECT_EQ(1, draw(c));
    EXPECT_EQ(kRed, c.pixel(30, 58));                   // near the bottom edge
    EXPECT_EQ(kRed, c.pixel(int(30 + shift), 42));      // near the top edge
    EXPECT_EQ(kRed, c.pixel(int(30 + shift / 2), 50));  // the middle
    EXPECT_EQ(kWhite, c.pixel(14, 42));                 // left of the slanted edge
    EXPECT_EQ(kWhite, c.pixel(int(50 + shift) + 4, 58));
    EXPECT_GT(c.count(kRed), 600);                      // about 40 x 20
}

TEST_F(StampTest, RightAngleSkewDrawsNothingAndFails) {
    quarters(&stamp->bitmap);
    place(AnnRect3{{30, 60}, {10, 60}, {50, 60.5}});  // the side lies on the base
    Canvas c(100, 100);
    KrnGuard guard;
    EXPECT_EQ(0, annDrawStamp(c.dc(), nullptr, stamp, &stamp->toClient));
    EXPECT_EQ(0, c.countOther(kWhite));
}

TEST_F(StampTest, TwoPixelStampDrawsItsOutlineOnly) {
    quarters(&stamp->bitmap);
    stamp->lineStyle = 0;
    place(rect3(10, 10, 11, 50));
    Canvas c(100, 100);
    EXPECT_EQ(1, annDrawStamp(c.dc(), nullptr, stamp, &stamp->toClient));
    EXPECT_EQ(0, c.count(kRed) + c.count(kGreen) + c.count(kBlue));
}

TEST_F(StampTest, OlderPicturesHaveTheirPerspectiveRemappedOnce) {
    quarters(&stamp->bitmap);
    place(rect3(10, 10, 50, 50));
    stamp->stampImageVersion = 13;
    Canvas c(100, 100);
    draw(c);
    EXPECT_EQ(2, zw(&stamp->bitmap)->viewPerspective);  // 1 of an older file means 2
    EXPECT_EQ(14u, stamp->stampImageVersion);
    EXPECT_EQ(kGreen, c.pixel(20, 20));                 // shown mirrored
    draw(c);
    EXPECT_EQ(2, zw(&stamp->bitmap)->viewPerspective);
}

// An enhanced metafile with a red rectangle over the left half of its frame.
AnnDrawing halfRedPicture() {
    const RECT frame{0, 0, 2000, 2000};  // 0.01 mm
    HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(mdc, red);
    SelectObject(mdc, GetStockObject(NULL_PEN));
    Rectangle(mdc, 0, 0, 38, 76);
    SelectObject(mdc, old);
    DeleteObject(red);
    HENHMETAFILE emf = CloseEnhMetaFile(mdc);
    AnnDrawing d{};
    EXPECT_EQ(1, annDisplay()->drawingFromMetafile(emf, reinterpret_cast<ZwDrawing*>(&d)));
    return d;
}

TEST_F(StampTest, MetafileThroughTheRasterCache) {
    place(AnnRect3{{50, 10}, {10, 10}, {10, 50}});  // a quarter clockwise
    KrnGuard guard;
    stamp->metafile = halfRedPicture();
    stamp->rop2 = 1;  // a turned stamp that cannot use a world transform
    Canvas c(100, 100);
    EXPECT_EQ(1, draw(c));
    ASSERT_NE(nullptr, stamp->stampRaster);
    EXPECT_TRUE(stamp->stampRaster->flags & ZWKRN_BMF_HASDATA);
    EXPECT_FALSE(stamp->bitmap.flags & ZWKRN_BMF_HASDATA);  // the cache is lent only for the draw
    EXPECT_EQ(kRed, c.pixel(30, 15));  // the left half is now the top half
    EXPECT_EQ(kWhite, c.pixel(30, 45));  // the cache's background is transparent
    // The same size reuses the cache.
    const void* data = zw(stamp->stampRaster)->data;
    c.clear(kWhite);
    EXPECT_EQ(1, draw(c));
    EXPECT_EQ(data, zw(stamp->stampRaster)->data);
    EXPECT_EQ(kRed, c.pixel(30, 15));
    // A new picture drops the cache.
    AnnDrawing other = halfRedPicture();
    ASSERT_EQ(ANN_SUCCESS, annSetField(stamp, ANN_TYPES_ALL, ANN_FIELD_OF(metafile), uintptr_t(&other),
                                       ANN_FIELD_PICTURE, 0, 0, ANN_MENU_NONE, nullptr, 0));
    annDisplay()->freeDrawing(reinterpret_cast<ZwDrawing*>(&other));
    EXPECT_EQ(nullptr, stamp->stampRaster);
    EXPECT_EQ(1, draw(c));
    ASSERT_NE(nullptr, stamp->stampRaster);
    // A larger stamp renders it again.
    place(AnnRect3{{90, 10}, {10, 10}, {10, 90}});
    EXPECT_EQ(1, draw(c));
    EXPECT_GE(zw(stamp->stampRaster)->width, 80);
    annDisplay()->freeDrawing(reinterpret_cast<ZwDrawing*>(&stamp->metafile));
    Z_KrnFreeBitmap(zw(stamp->stampRaster), sizeof(AnnBitmap));
    KRN_FREE(stamp->stampRaster);
    stamp->stampRaster = nullptr;
}

TEST_F(StampTest, TurnedMetafileThroughTheWorldTransform) {
    place(AnnRect3{{50, 10}, {10, 10}, {10, 50}});  // a quarter clockwise
    KrnGuard guard;
    stamp->metafile = halfRedPicture();
    Canvas c(100, 100);
    EXPECT_EQ(1, draw(c));
    EXPECT_EQ(nullptr, stamp->stampRaster);
    EXPECT_EQ(kRed, c.pixel(30, 15));  // the left half is now the top half
    EXPECT_EQ(kWhite, c.pixel(30, 45));
    annDisplay()->freeDrawing(reinterpret_cast<ZwDrawing*>(&stamp->metafile));
}

// --- text stamps ----------------------------------------------------------------------

TEST_F(StampTest, TextFrameRule) {
    annSetString(&stamp->text, L"X");
    stamp->lineStyle = 0;
    stamp->foreColor = kBlue;
    struct Case {
        uint32_t options, showBorder;
        bool frame;
    } cases[] = {{0, 0, true}, {ANN_OPT_TEXT_OPTIONS, 0, false}, {ANN_OPT_TEXT_OPTIONS, 1, true}};
    place(rect3(10, 10, 150, 60));
    for (const Case& k : cases) {
        Options opt((ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_TEXT_OPTIONS)) | k.options);
        stamp->textShowBorder = k.showBorder;
        stamp->textShowText = 1;
        Canvas c(200, 100);
        EXPECT_EQ(1, draw(c));
        EXPECT_EQ(k.frame, c.pixel(10, 30) == kBlue) << k.options << " " << k.showBorder;
    }
}

TEST_F(StampTest, TextLinesAreCentredAlsoWhenTurned) {
    Options opt(ANN_OPT_DEFAULT | ANN_OPT_TEXT_OPTIONS);
    annSetString(&stamp->text, L"WWWW\r\nWW\nWWWWWW");
    stamp->textShowBorder = 0;
    stamp->textShowText = 1;
    stamp->textColor = kBlack;
    stamp->font.fontSize = 12;
    struct Case {
        const char* name;
        AnnRect3 r;
        bool tall;
    } cases[] = {
        {"upright", rect3(20, 10, 180, 90), false},
        {"quarter", AnnRect3{{140, 20}, {60, 20}, {60, 180}}, true},  // 160 tall, 80 wide
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        place(k.r);
        Canvas c(200, 200);
        KrnGuard guard;
        EXPECT_EQ(1, draw(c));
        RECT ink = c.bounds(kWhite);
        ASSERT_FALSE(IsRectEmpty(&ink));
        RECT box;
        annRectToClientRect(&stamp->toClient, &stamp->rect3, &box);
        EXPECT_NEAR((ink.left + ink.right) / 2.0, (box.left + box.right) / 2.0, 3);
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (box.top + box.bottom) / 2.0, 3);
        EXPECT_EQ(k.tall, ink.bottom - ink.top > ink.right - ink.left);
        RECT inside;
        EXPECT_TRUE(IntersectRect(&inside, &ink, &box) && EqualRect(&inside, &ink));
    }
}
TEST_F(StampTest, WithoutTheDisplayLibraryAPictureStampFails) {
    quarters(&stamp->bitmap);
    place(rect3(10, 10, 50, 50));
    Canvas c(100, 100);
    const DcState before(c.dc());
    annSetCompanionFolder(L"C:\\no-such-folder");
    annUnloadCompanions();
    const int rc = draw(c);
    annSetCompanionFolder(nullptr);
    annUnloadCompanions();
    EXPECT_EQ(ANN_ERR_DISPLAY_UNAVAILABLE, rc);
    EXPECT_TRUE(DcState(c.dc()) == before) << DcState(c.dc()).diff(before);
    EXPECT_EQ(0, c.countOther(kWhite));
}

TEST_F(StampTest, ClipRegionGrowsWithTheBorder) {
    place(rect3(10, 10, 50, 50));
    stamp->lineWidth = 6;
    RECT plain, framed;
    {
        AnnGdiOwner<HRGN> r(annCreateStampClipRgn(&stamp->toClient, stamp));
        GetRgnBox(r.get(), &plain);
    }
    stamp->showStampBorder = 1;
    {
        AnnGdiOwner<HRGN> r(annCreateStampClipRgn(&stamp->toClient, stamp));
        GetRgnBox(r.get(), &framed);
    }
    EXPECT_EQ(plain.left - 3, framed.left);
    EXPECT_EQ(plain.bottom + 3, framed.bottom);
    // Turned, the frame grows in the stamp's own directions.
    place(AnnRect3{{50, 10}, {10, 10}, {10, 50}});
    AnnGdiOwner<HRGN> r(annCreateStampClipRgn(&stamp->toClient, stamp));
    EXPECT_TRUE(PtInRegion(r.get(), 8, 30));
    EXPECT_FALSE(PtInRegion(r.get(), 2, 30));
}
}  // namespace
