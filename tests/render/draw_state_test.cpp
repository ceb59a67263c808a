// The DC set-up around object drawers: pen, brush, modes and fonts from the
// object's fields, the translucent fill and the shared painting routines.
#include <gtest/gtest.h>

#include "canvas.h"
#include "draw_fixture.h"
#include "host_window.h"
#include "krn_guard.h"
#include "render/draw.h"
#include "render/drawing_state.h"
#include "zwann/notify.h"
#include "zwann/transform.h"
#include "zwkrn.h"

using namespace drawtest;

namespace {

const AnnMatrix kIdentity{1, 0, 0, 1, 0, 0};

// Reads the pen that is really selected in the DC, so a test sees what drawing would use. The
// record stays zeroed if nothing can be read.
LOGPEN selectedPen(HDC dc) {
    LOGPEN lp = {};
    GetObjectW(GetCurrentObject(dc, OBJ_PEN), sizeof lp, &lp);
    return lp;
}

LOGBRUSH selectedBrush(HDC dc) {
    LOGBRUSH lb = {};
    GetObjectW(GetCurrentObject(dc, OBJ_BRUSH), sizeof lb, &lb);
    return lb;
}

class DrawStateSetup : public ::testing::Test {
protected:
    // The tree owns the object; obj is only borrowed and must not be used after the tree is gone.
    // Each test gets a fresh fixture, so changed fields do not carry over to the next one.
    void SetUp() override {
        obj = lock(tree.add(ANN_TYPE_RECTANGLE));
        obj->rect3 = rect3(10, 10, 50, 40);
        tree.recalc();
    }
    Tree tree;
    AnnObject* obj = nullptr;
    Canvas canvas{100, 60};
};

}  // namespace

// The width is multiplied by the square root of the matrix's absolute determinant, then rounded:
// 2.0 under a zoom of 2 gives 2.0 * sqrt(4) = 4. A result of one pixel becomes the cosmetic pen,
// so 1.4 gives 0 while 1.5 gives 2. A fixed width skips the scaling.
TEST_F(DrawStateSetup, PenWidthFollowsTheViewUnlessFixed) {
    struct Case {
        double width;
        AnnMatrix m;
        uint32_t fixed;
        LONG expected;  // pen width in the DC; 0 is the one-pixel cosmetic pen
    } cases[] = {
        {1.4, kIdentity, 0, 0},
        {1.5, kIdentity, 0, 2},
        {1.0, kIdentity, 0, 0},
        {3.0, {2, 0, 0, 0.5, 0, 0}, 0, 3},   // sqrt(|2 * 0.5|) = 1
        {3.0, {-1, 0, 0, 1, 0, 0}, 0, 3},    // mirrored
        {2.0, {2, 0, 0, 2, 5, 5}, 0, 4},
        {2.0, {2, 0, 0, 2, 5, 5}, 1, 2},     // lineFixedWidth
    };
    for (const Case& c : cases) {
        obj->lineWidth = c.width;
        obj->lineFixedWidth = c.fixed;
        // The set-up lives for one round only, so its pen is released before the next case changes
        // the fields.
        AnnObjectDC set(canvas.dc(), nullptr, obj, &c.m);
        EXPECT_EQ(selectedPen(canvas.dc()).lopnWidth.x, c.expected) << "width " << c.width << " fixed " << c.fixed;
    }
}

TEST_F(DrawStateSetup, PointUsesItsOwnColoursAndFixedSize) {
    AnnObject* point = lock(tree.add(ANN_TYPE_POINT));
    point->pointUseBitmap = 0;
    point->pointBorderColor = kRed;
    point->pointFillColor = kBlue;
    point->pointTransparentFill = 0;
    // Green is used nowhere in the point's own colours. If it turns up in the pen or brush, the
    // general fields were used by mistake.
    point->foreColor = kGreen;
    point->backColor = kGreen;
    point->fillMode = 0;
    point->lineWidth = 2;
    point->pointFixedSize = 1;
    const AnnMatrix zoom3{3, 0, 0, 3, 0, 0};
    {
        // With pointFixedSize set, the width of 2 ignores the zoom of 3.
        AnnObjectDC set(canvas.dc(), nullptr, point, &zoom3);
        const LOGPEN pen = selectedPen(canvas.dc());
        EXPECT_EQ(pen.lopnWidth.x, 2);
        EXPECT_EQ(pen.lopnColor, kRed);
        const LOGBRUSH brush = selectedBrush(canvas.dc());
        EXPECT_EQ(brush.lbStyle, UINT(BS_SOLID));
        EXPECT_EQ(brush.lbColor, kBlue);
    }
    // The object's own fields are back after the set-up.
    EXPECT_EQ(point->foreColor, kGreen);
    EXPECT_EQ(point->backColor, kGreen);
    EXPECT_EQ(point->fillMode, 0u);
    point->pointFixedSize = 0;
    AnnObjectDC set(canvas.dc(), nullptr, point, &zoom3);
    // Without the fixed size the same pen follows the view: 2 * 3 = 6.
    EXPECT_EQ(selectedPen(canvas.dc()).lopnWidth.x, 6);
}

TEST_F(DrawStateSetup, HostReadingAPointWhileItIsDrawnSeesItsOwnFields) {
    // The circle form draws in the point's border and fill colours. A host
    // that reads the point's record from the draw notification, in the middle
    // of the drawing, reads the colours and fill mode it set, not those (the
    // getters refuse a point's colours, so the record is read).
    HANDLE h = tree.add(ANN_TYPE_POINT);
    AnnObject* point = lock(h);
    const AnnPointD at{50, 30};
    ASSERT_EQ(Z_AnnSetPoints(h, &at, 1), ANN_SUCCESS);
    point->pointUseBitmap = 0;
    point->pointRadius = 8;
    point->pointFixedSize = 1;
    point->pointBorderColor = kRed;
    point->pointFillColor = kBlue;
    point->pointTransparentFill = 0;
    point->foreColor = kGreen;
    point->backColor = kBlack;
    point->fillMode = 0;
    point->lineWidth = 1;
    tree.recalc();

    HostWindow host;
    // The starting values cannot come from the object, so a notification that never arrives, or a
    // field that is not read, shows up in the checks.
    struct Seen {
        int draws = 0;
        COLORREF fore = CLR_INVALID, back = CLR_INVALID;
        uint32_t fill = 99;
    } seen;
    host.onNotify([&](uint32_t code, LPARAM) {
        if (code != ANN_NOTIFY_DRAW) return;
        ++seen.draws;
        // The record is looked up again by handle, as a host would do, instead of through the
        // pointer the test already has.
        const AnnObject* now = lock(h);
        seen.fore = now->foreColor;
        seen.back = now->backColor;
        seen.fill = now->fillMode;
    });
    // Carries the host's window, which is where the drawing code sends its notification.
    AnnDrawNotifyRecord rec{sizeof(AnnDrawNotifyRecord), nullptr, 0, 0, nullptr, host.hwnd(), 0};
    {
        KrnGuard guard;
        // The set-up must come first: it selects the point's pen and brush, which the drawer then
        // uses. Both run inside one block so that the DC is restored before the pixels are
        // checked.
        AnnObjectDC set(canvas.dc(), nullptr, point, &point->toClient);
        EXPECT_EQ(annDrawPoint(canvas.dc(), &point->toClient, point, nullptr, &rec), 1);
    }
    EXPECT_EQ(seen.draws, 1);
    EXPECT_EQ(seen.fore, kGreen);
    EXPECT_EQ(seen.back, kBlack);
    EXPECT_EQ(seen.fill, 0u);
    // Drawn in the point's own colours all the same.
    EXPECT_EQ(canvas.pixel(50, 30), kBlue);
    // The radius of 8 puts the left edge of the outline at x = 50 - 8 = 42.
    EXPECT_EQ(canvas.pixel(42, 30), kRed);
    EXPECT_EQ(canvas.count(kGreen), 0);
}

// A nonzero pattern selects a hatch in the foreground colour whatever the fill mode; otherwise
// modes 1 and 2 give a solid brush in the background colour and modes 0 and 3 none. A rop2 value
// without a meaning of its own, such as 9, falls back to R2_COPYPEN.
TEST_F(DrawStateSetup, BrushAndModesFollowTheFields) {
    struct Case {
        uint32_t pattern, fillMode, rop2, polyFill;
        UINT brushStyle;
        ULONG_PTR hatch;
        COLORREF brushColor;
        int bkMode, rop, polyMode;
    } cases[] = {
        {3, 2, 0, 0, BS_HATCHED, HS_DIAGCROSS, kRed, OPAQUE, R2_COPYPEN, WINDING},  // the hatch wins
        {7, 0, 0, 1, BS_HATCHED, HS_HORIZONTAL, kRed, TRANSPARENT, R2_COPYPEN, ALTERNATE},
        {0, 1, 1, 0, BS_SOLID, 0, kBlue, OPAQUE, R2_MASKPEN, WINDING},               // translucent
        {0, 2, 2, 0, BS_SOLID, 0, kBlue, OPAQUE, R2_XORPEN, WINDING},
        {0, 0, 9, 0, BS_NULL, 0, 0, TRANSPARENT, R2_COPYPEN, WINDING},
        {0, 3, 0, 0, BS_NULL, 0, 0, TRANSPARENT, R2_COPYPEN, WINDING},               // alpha: filled later
    };
    obj->foreColor = kRed;
    obj->backColor = kBlue;
    for (const Case& c : cases) {
        obj->fillPattern = c.pattern;
        obj->fillMode = c.fillMode;
        obj->rop2 = c.rop2;
        obj->polyFillMode = c.polyFill;
        AnnObjectDC set(canvas.dc(), nullptr, obj, nullptr);
        HDC dc = canvas.dc();
        const LOGBRUSH b = selectedBrush(dc);
        const std::string what = "pattern " + std::to_string(c.pattern) + " mode " + std::to_string(c.fillMode);
        EXPECT_EQ(b.lbStyle, c.brushStyle) << what;
        // A null brush has no colour worth comparing.
        if (c.brushStyle != BS_NULL) {
            EXPECT_EQ(b.lbColor, c.brushColor) << what;
        }
        // The hatch field only has a meaning for hatched brushes.
        if (c.brushStyle == BS_HATCHED) {
            EXPECT_EQ(b.lbHatch, c.hatch) << what;
        }
        EXPECT_EQ(GetBkMode(dc), c.bkMode) << what;
        EXPECT_EQ(GetROP2(dc), c.rop) << what;
        EXPECT_EQ(GetPolyFillMode(dc), c.polyMode) << what;
        // The background colour is set in every case, even where the mode is TRANSPARENT and it
        // would not show.
        EXPECT_EQ(GetBkColor(dc), kBlue) << what;
    }
}

TEST_F(DrawStateSetup, TextColourFollowsTheTextOption) {
    obj->foreColor = kRed;
    obj->textColor = kGreen;
    {
        // With the text option on, text uses textColor; with it off, foreColor. The block ends
        // this set-up before the second one begins on the same DC.
        Options o(ANN_OPT_TEXT_OPTIONS);
        AnnObjectDC set(canvas.dc(), nullptr, obj, nullptr);
        EXPECT_EQ(GetTextColor(canvas.dc()), kGreen);
    }
    Options o(0);
    AnnObjectDC set(canvas.dc(), nullptr, obj, nullptr);
    EXPECT_EQ(GetTextColor(canvas.dc()), kRed);
}

TEST_F(DrawStateSetup, EndLeavesTheCallersDcAndNoObjects) {
    HDC dc = canvas.dc();
    HRGN callerClip = CreateRectRgn(5, 5, 80, 50);
    // SelectClipRgn copies the region, so the caller's handle can be deleted at once.
    SelectClipRgn(dc, callerClip);
    DeleteObject(callerClip);
    // These values are unlike a new DC's defaults, except for OPAQUE. An end that reset the DC to
    // defaults instead of restoring the caller's state would be noticed.
    SetBkMode(dc, OPAQUE);
    SetROP2(dc, R2_NOT);
    SetTextColor(dc, RGB(1, 2, 3));
    const DcState before(dc);
    KrnGuard guard;
    // The hatch, the XOR mode and the missing fill all differ from what the caller has set, so the
    // set-up has real changes to undo.
    obj->fillPattern = 2;
    obj->rop2 = 2;
    obj->fillMode = 0;
    const RECT paint{20, 20, 40, 40};
    {
        AnnObjectDC set(dc, &paint, obj, nullptr);
        Rectangle(dc, 0, 0, 100, 60);
    }
    // Also when a pen or brush cannot be made: nothing is selected in their place.
    for (int k = 1; k <= 2; ++k) {
        // Armed just before the set-up and disarmed right after it, so the first round hits the
        // pen and the second the brush, and the clean-up at the end of the block runs without
        // forced failures.
        Z_KrnDebugFailAt(k);
        AnnObjectDC set(dc, &paint, obj, nullptr);
        Z_KrnDebugFailAt(0);
    }
    EXPECT_TRUE(DcState(dc) == before) << DcState(dc).diff(before);
}

// Heights are negative because GDI then takes them as character height without the internal
// leading. Size 10 under zoom 2 gives -20, and with the fixed size -10. Scaling by DPI gives 10 *
// 192 / 96 = 20. A tiny size such as 0.3 stops at -1, since 0 would ask for the system's default
// height.
TEST_F(DrawStateSetup, FontHeights) {
    AnnObject* container = tree.rootObj();
    struct Case {
        double size;
        AnnMatrix m;
        uint32_t fixed, dpiScaled;
        double dpi;
        LONG height;
    } cases[] = {
        {0.3, kIdentity, 0, 0, 96, -1},
        {10, {2, 0, 0, 2, 0, 0}, 0, 0, 96, -20},
        {10, {2, 0, 0, 2, 0, 0}, 1, 0, 96, -10},   // textFixedSize
        {10, kIdentity, 0, 1, 192, -20},             // scaled by the image's DPI
        {10, kIdentity, 0, 1, 0, 0},                 // no DPI: the system's size
    };
    for (const Case& c : cases) {
        obj->font.fontSize = c.size;
        obj->textFixedSize = c.fixed;
        obj->textScaleWithDpi = c.dpiScaled;
        // The resolution is read from the container, not from the object whose text is drawn.
        container->bitmapDpiX = c.dpi;
        LOGFONTW lf;
        // The angle is in tenths of a degree, so 450 is 45 degrees. Escapement and orientation
        // must agree, or the letters would not turn with their line.
        annObjectFontRecord(&c.m, obj, 450, &lf);
        EXPECT_EQ(lf.lfHeight, c.height) << "size " << c.size;
        EXPECT_EQ(lf.lfEscapement, 450);
        EXPECT_EQ(lf.lfOrientation, 450);
    }
    obj->nameFont.fontSize = 8;
    obj->nameFont.bold = 1;
    const AnnMatrix zoom{1.5, 0, 0, 1.5, 0, 0};
    LOGFONTW lf;
    annNameFontRecord(&zoom, obj, &lf);
    // The name font has fields of its own: 8 * 1.5 = 12. It takes no angle and stays horizontal.
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfEscapement, 0);
    KrnGuard guard;
    HFONT f = annCreateObjectFont(nullptr, obj, 0);
    EXPECT_NE(f, nullptr);
    // The created font belongs to the caller, which has to delete it.
    Z_KrnDeleteObject(f);
}

// Yellow at alpha 128 on white halves only the blue channel.
TEST_F(DrawStateSetup, AlphaFillBlendsTheBackColour) {
    KrnGuard guard;
    const RECT r{10, 10, 50, 40};
    AnnAlphaFill f{ANN_ALPHA_RECT, &r, 1, RGB(255, 255, 0), 128};
    annAlphaFillShape(&f, canvas.dc(), obj);
    const COLORREF c = canvas.pixel(30, 25);
    EXPECT_EQ(GetRValue(c), 255);
    EXPECT_EQ(GetGValue(c), 255);
    // White's blue of 255 is mixed with yellow's 0: 255 * (255 - 128) / 255 = 127, give or take
    // one for rounding.
    EXPECT_NEAR(GetBValue(c), 127, 1);
    EXPECT_EQ(canvas.pixel(9, 25), kWhite);
    // The right edge is exclusive, so column 50 is already outside.
    EXPECT_EQ(canvas.pixel(50, 25), kWhite);
    // A polygon is filled inside its points only.
    canvas.clear(kWhite);
    const POINT tri[3] = {{10, 10}, {60, 10}, {10, 50}};
    AnnAlphaFill p{ANN_ALPHA_POLYGON, tri, 3, RGB(0, 0, 0), 255};
    annAlphaFillShape(&p, canvas.dc(), obj);
    EXPECT_EQ(canvas.pixel(15, 15), kBlack);
    // This point is inside the triangle's bounding box but beyond its slanted side, so filling the
    // whole box would be caught.
    EXPECT_EQ(canvas.pixel(55, 45), kWhite);
    // Empty requests fill nothing.
    canvas.clear(kWhite);
    // A zero count, a missing point array and an unknown shape kind. Each asks for opaque black,
    // so any fill that slipped through would show.
    AnnAlphaFill empty[] = {{ANN_ALPHA_RECT, &r, 0, 0, 255}, {ANN_ALPHA_RECT, nullptr, 1, 0, 255},
                            {5, &r, 1, 0, 255}};
    for (const AnnAlphaFill& e : empty) annAlphaFillShape(&e, canvas.dc(), obj);
    annAlphaFillShape(nullptr, canvas.dc(), obj);
    EXPECT_EQ(canvas.count(kWhite), 100 * 60);
}

// The fill, and what is drawn after it before the end of the set-up, stay
// inside the paint rectangle and the clip the caller set; the caller's clip
// is the same afterwards.
TEST_F(DrawStateSetup, AlphaFillKeepsThePaintRectangleAndTheCallersClip) {
    HDC dc = canvas.dc();
    HRGN callerClip = CreateRectRgn(0, 0, 60, 60);
    SelectClipRgn(dc, callerClip);
    DeleteObject(callerClip);
    // Taken after the caller's clip is set, so that clip is part of the state to be restored.
    const DcState before(dc);
    KrnGuard guard;
    const RECT paint{20, 0, 100, 60};
    {
        // The paint rectangle starts at x = 20 and the caller's clip ends at 60. Only columns 20
        // to 59 may change, though the shape covers the whole canvas.
        AnnObjectDC set(dc, &paint, obj, nullptr);
        const RECT all{0, 0, 100, 60};
        AnnAlphaFill f{ANN_ALPHA_RECT, &all, 1, kBlack, 255};
        annAlphaFillShape(&f, dc, obj);
        EXPECT_EQ(canvas.pixel(40, 30), kBlack);   // inside both
        EXPECT_EQ(canvas.pixel(10, 30), kWhite);   // left of the paint rectangle
        EXPECT_EQ(canvas.pixel(70, 30), kWhite);   // right of the caller's clip
        // An outline drawn after the fill is clipped as before it.
        HBRUSH red = CreateSolidBrush(kRed);
        // Filling all of the canvas once more shows whether the alpha fill left the clip as it
        // found it; a clip dropped on the way would let red reach x = 10 or 70.
        FillRect(dc, &all, red);
        DeleteObject(red);
        EXPECT_EQ(canvas.pixel(40, 30), kRed);
        EXPECT_EQ(canvas.pixel(10, 30), kWhite);
        EXPECT_EQ(canvas.pixel(70, 30), kWhite);
    }
    EXPECT_TRUE(DcState(dc) == before) << DcState(dc).diff(before);
}

TEST_F(DrawStateSetup, ShadowDarkensEveryOtherPixel) {
    KrnGuard guard;
    const DcState before(canvas.dc());
    annFillShadow(canvas.dc(), 10, 10, 8, 6);
    int black = 0;
    for (int y = 10; y < 16; ++y)
        for (int x = 10; x < 18; ++x) {
            const COLORREF c = canvas.pixel(x, y);
            EXPECT_TRUE(c == kBlack || c == kWhite);
            // Each pixel must differ from its right neighbour, and the last column is compared
            // with its left one to stay inside the rectangle.
            EXPECT_NE(c, canvas.pixel(x + 1 < 18 ? x + 1 : x - 1, y)) << x << "," << y;
            black += c == kBlack;
        }
    EXPECT_EQ(black, 24);
    // Of the 8 * 6 = 48 pixels half are dark. Finding the same 24 on the whole canvas proves that
    // nothing was drawn outside.
    EXPECT_EQ(canvas.countOther(kWhite, RECT{0, 0, 100, 60}), 24);
    EXPECT_TRUE(DcState(canvas.dc()) == before);
}

TEST_F(DrawStateSetup, EdgeLinesAndBevel) {
    KrnGuard guard;
    // The arguments are position and size: 20 by 10 from (10, 10) covers columns 10 to 29 and rows
    // 10 to 19. The dark colour takes both corners that the light and dark edges share.
    annDrawEdgeLines(canvas.dc(), 10, 10, 20, 10, kRed, kBlue);
    EXPECT_EQ(canvas.pixel(10, 10), kRed);    // top row starts light
    EXPECT_EQ(canvas.pixel(28, 10), kRed);
    EXPECT_EQ(canvas.pixel(29, 10), kBlue);   // right column dark from the top
    EXPECT_EQ(canvas.pixel(10, 18), kRed);
    EXPECT_EQ(canvas.pixel(10, 19), kBlue);   // bottom row dark from the left
    EXPECT_EQ(canvas.pixel(29, 19), kBlue);
    EXPECT_EQ(canvas.pixel(15, 15), kWhite);
    // Two full rows of 20, and two columns that add 8 each because their end pixels are already
    // counted in the rows.
    EXPECT_EQ(canvas.countOther(kWhite, RECT{0, 0, 100, 60}), 2 * 20 + 2 * 8);

    canvas.clear(kWhite);
    const RECT r{40, 20, 70, 40};
    annDrawBevel(canvas.dc(), nullptr, &r, 0);
    EXPECT_EQ(canvas.pixel(40, 20), kWhite);   // open corners
    EXPECT_EQ(canvas.pixel(69, 39), kWhite);
    // Compared with the system's current colours rather than fixed values, so the test does not
    // depend on the desktop theme.
    EXPECT_EQ(canvas.pixel(50, 20), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(canvas.pixel(55, 30), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(canvas.pixel(41, 21), GetSysColor(COLOR_BTNHIGHLIGHT));
    // Drawn over the first bevel without clearing: the last argument alone turns the inner
    // top-left edge from highlight to shadow.
    annDrawBevel(canvas.dc(), nullptr, &r, 1);
    EXPECT_EQ(canvas.pixel(41, 21), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(DrawStateSetup, IntersectClipRegion) {
    HDC dc = canvas.dc();
    HRGN a = CreateRectRgn(0, 0, 50, 60);
    HRGN b = CreateRectRgn(30, 0, 100, 60);
    annIntersectClipRgn(dc, a);   // no clip yet: the region itself
    annIntersectClipRgn(dc, b);   // then the intersection
    RECT box;
    // Columns 0 to 49 and 30 to 99 overlap in 30 to 49, a single rectangle, hence SIMPLEREGION and
    // a right edge of 50.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 30);
    EXPECT_EQ(box.right, 50);
    SelectClipRgn(dc, nullptr);
    // The regions still belong to the test after both calls, so it deletes them itself.
    DeleteObject(a);
    DeleteObject(b);
}
