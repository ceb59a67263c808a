// Measurement objects drawn on a DIB: tic marks at the spacing their length
// gives, gauge bars, the label beside the ruler, the protractor's angle label
// placed away from its arms, the poly-ruler through changing point counts,
// and their hit areas.
#include <gtest/gtest.h>

#include <vector>

#include "canvas.h"
#include "core/bounds.h"
#include "core/measurement.h"
#include "draw_fixture.h"
#include "krn_guard.h"
#include "render/draw.h"
#include "render/measure_draw.h"
#include "zwann/draw.h"
#include "zwann/hittest.h"
#include "zwann/measure.h"
#include "zwann/objects.h"
#include "zwann/transform.h"

using namespace drawtest;

namespace {

// Left ends of the runs of non-white pixels on row y from x0 to x1.
std::vector<int> darkRuns(const Canvas& c, int y, int x0, int x1) {
    std::vector<int> runs;
    bool in = false;
    for (int x = x0; x <= x1; ++x) {
        const bool dark = c.pixel(x, y) != kWhite;
        if (dark && !in) runs.push_back(x);
        in = dark;
    }
    return runs;
}

// A horizontal ruler from (50, 100) to (350, 100) in a 400 x 200 page, at
// 25.4 pixels per inch (a pixel is a millimetre), in smart metric: 30 cm,
// so one mark every 10 pixels.
struct RulerPage {
    Tree tree{400, 200};
    HANDLE ruler;
    explicit RulerPage(uint32_t show = ANN_RULERSHOW_LENGTH | ANN_RULERSHOW_TICMARKS) {
        ruler = tree.add(ANN_TYPE_RULER);
        const AnnPointD pts[2] = {{50, 100}, {350, 100}};
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetPoints(ruler, pts, 2));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetBitmapDpiX(ruler, 25.4, 0));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetBitmapDpiY(ruler, 25.4, 0));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetUnit(ruler, ANN_UNIT_SMART_METRIC, nullptr, 1, 0));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetTicMarkLength(ruler, 20, 0));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetShowFlags(ruler, show, 0));
    }
};

}  // namespace

TEST(MeasureDraw, TicMarksStandAtTheComputedSpacing) {
    RulerPage page;
    Canvas c(400, 200);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(c.dc(), nullptr, page.tree.root()));
    {
        // A second drawing makes and keeps nothing (the first may load
        // process-wide pictures).
        KrnGuard guard;
        c.clear(kWhite);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(c.dc(), nullptr, page.tree.root()));
    }
    // Every mark reaches 2 pixels below the line (the shortest is 5 long).
    std::vector<int> expected;
    for (int x = 50; x < 350; x += 10) expected.push_back(x);
    EXPECT_EQ(darkRuns(c, 102, 40, 349), expected);
    // 6 pixels below only the whole-length marks (every 10 cm) reach.
    EXPECT_EQ(darkRuns(c, 106, 40, 349), (std::vector<int>{50, 150, 250}));
    // No mark on the end point.
    EXPECT_EQ(c.pixel(350, 103), kWhite);
    EXPECT_STREQ(lock(page.ruler)->measure->lengthText, L"30.0 cm");
}

TEST(MeasureDraw, GaugeBarsReplaceTheFirstMark) {
    RulerPage page(ANN_RULERSHOW_GAUGE | ANN_RULERSHOW_TICMARKS);
    Canvas c(400, 200);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(c.dc(), nullptr, page.tree.root()));
    // The bars (30 long) at both ends, the marks between.
    const std::vector<int> runs = darkRuns(c, 112, 40, 360);
    EXPECT_EQ(runs, (std::vector<int>{50, 350}));
    EXPECT_EQ(darkRuns(c, 102, 40, 360).size(), 31u);
}

TEST(MeasureDraw, LabelIsDrawnBesideTheRulerEnd) {
    Canvas with(400, 200), without(400, 200);
    {
        RulerPage page;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(with.dc(), nullptr, page.tree.root()));
        // The label's box lies inside the ruler's bounds, right of its end.
        const RECT& b = lock(page.ruler)->clientBounds;
        EXPECT_GT(b.right, 360);
    }
    {
        RulerPage page(ANN_RULERSHOW_TICMARKS);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(without.dc(), nullptr, page.tree.root()));
    }
    const RECT beyond{352, 80, 400, 120};
    EXPECT_GT(with.countOther(kWhite, beyond), 0);
    EXPECT_EQ(without.countOther(kWhite, beyond), 0);
    // Nothing of the label left of the ruler's end or far above it.
    EXPECT_EQ(with.countOther(kWhite, RECT{0, 0, 400, 70}), 0);
}

TEST(MeasureDraw, ProtractorLabelSitsAwayFromItsArms) {
    Tree tree(400, 200);
    HANDLE p = tree.add(ANN_TYPE_PROTRACTOR);
    // First arm right and up, second right and down: the label goes left of
    // and above the vertex.
    const AnnPointD pts[3] = {{300, 50}, {200, 100}, {300, 150}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(p, pts, 3));
    double angle = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAngle(p, &angle));
    EXPECT_NEAR(angle, 53.13, 0.01);
    const RECT r = lock(p)->measure->angleTextRect;
    EXPECT_LE(r.right, 200);
    EXPECT_LE(r.bottom, 100);
    EXPECT_GT(r.right - r.left, 0);
    Canvas c(400, 200);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(c.dc(), nullptr, tree.root()));
    EXPECT_GT(c.countOther(kWhite, r), 0);
    // Reflex: 360 - 53.13.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetProtractorOptions(p, 0, ANN_ANGLE_DEGREES, nullptr, 2, 30, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAngle(p, &angle));
    EXPECT_NEAR(angle, 306.87, 0.01);
}

// Printing draws through another matrix; the arms' stored lengths stay those
// of the object's own view.
TEST(MeasureDraw, DrawingThroughAnotherMatrixKeepsTheStoredLengths) {
    Tree tree(400, 200);
    HANDLE p = tree.add(ANN_TYPE_PROTRACTOR);
    const AnnPointD pts[3] = {{300, 100}, {200, 100}, {200, 0}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(p, pts, 3));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetShowFlags(p, ANN_RULERSHOW_LENGTH, 0));
    double first = 0, second = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance(p, &first, &second));
    AnnObject* o = lock(p);
    AnnMatrix print = o->toClient;
    print.m11 = print.m22 = 4;
    Canvas c(1600, 800);
    ASSERT_EQ(1, annDrawProtractorArms(c.dc(), &print, o->points, 3, o, 0x14, o->protractorRadius));
    EXPECT_EQ(o->measure->length1.value, first);
    EXPECT_EQ(o->measure->length2.value, second);
    EXPECT_GT(c.countOther(kWhite, RECT{790, 390, 1210, 410}), 0);  // drawn at four times the size
}

TEST(MeasureDraw, PolyRulerThroughChangingPointCounts) {
    Canvas c(400, 200);
    {
        RulerPage warm;  // loads what drawing keeps for the process
        Z_AnnDraw(c.dc(), nullptr, warm.tree.root());
    }
    KrnGuard guard;
    Tree tree(400, 200);
    HANDLE poly = tree.add(ANN_TYPE_POLYRULER);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetBitmapDpiX(poly, 100, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetBitmapDpiY(poly, 100, 0));
    for (uint32_t n : {3u, 12u, 1u, 0u, 3u}) {
        SCOPED_TRACE(n);
        std::vector<AnnPointD> pts;
        for (uint32_t i = 0; i < n; ++i) pts.push_back(AnnPointD{20.0 + 30 * i, i % 2 ? 60.0 : 100.0});
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(poly, n ? pts.data() : nullptr, n));
        c.clear(kWhite);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(c.dc(), nullptr, tree.root()));
        uint32_t count = 77;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetDistance2(poly, &count, nullptr, nullptr, 0));
        EXPECT_EQ(count, n >= 2 ? n - 1 : 0);
        if (n < 2) {
            EXPECT_EQ(c.countOther(kWhite), 0);
        }
    }
    // The total's label sits beyond the last point (80, 100), segments have none.
    EXPECT_GT(c.countOther(kWhite, RECT{84, 90, 200, 115}), 0);
    EXPECT_EQ(c.countOther(kWhite, RECT{0, 0, 400, 40}), 0);
    Z_AnnDestroy(poly, 0);
}

TEST(MeasureHit, LineMarksAndLabelAnswer) {
    RulerPage page;
    AnnObject* r = lock(page.ruler);
    const struct {
        POINT p;
        bool hit;
    } rows[] = {
        {{55, 100}, true},   // on the line
        {{55, 106}, false},  // between two marks, off the line
        {{150, 108}, true},  // on a whole-length mark
        {{100, 104}, true},  // on a half-length mark (5 cm)
        {{100, 108}, false}, // beyond its end
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.p.x << "," << row.p.y);
        EXPECT_EQ(row.hit, annHitTestMeasureShape(r, row.p));
    }
    // The label's box, once stored by the recompute, answers too.
    const RECT& label = r->measure->lengthTextRect;
    ASSERT_GT(label.right, label.left);
    EXPECT_TRUE(annHitTestMeasureShape(r, POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2}));
    // Through Z_AnnHitTest: the ruler on a mark, the page itself off it.
    POINT at{150, 108};
    uint32_t code = 0;
    HANDLE hit = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnHitTest(page.tree.root(), &at, &code, &hit, nullptr, 0));
    EXPECT_EQ(hit, page.ruler);
    EXPECT_EQ(code, 1u);
    at = POINT{100, 108};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnHitTest(page.tree.root(), &at, &code, &hit, nullptr, 0));
    EXPECT_EQ(hit, page.tree.root());
}

TEST(MeasureDraw, InvertedLabelLeavesWhiteAndInvertsUnderGlyphs) {
    Canvas c(200, 60);
    RECT black{100, 0, 200, 60};
    FillRect(c.dc(), &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    LOGFONTW lf{};
    lf.lfHeight = -30;
    lstrcpyW(lf.lfFaceName, L"Arial");
    HFONT font = CreateFontIndirectW(&lf);
    SetBkColor(c.dc(), RGB(255, 255, 255));
    SetTextColor(c.dc(), RGB(0, 0, 0));
    const SIZE size{180, 40};
    ASSERT_EQ(ANN_SUCCESS, annDrawInvertedText(c.dc(), 10, 10, L"WWWWWWWW", 8, font, size));
    DeleteObject(font);
    // Glyphs ink the white half and clear the black half; the rest is as it was.
    EXPECT_GT(c.count(kBlack, RECT{10, 10, 100, 50}), 0);
    EXPECT_GT(c.count(kWhite, RECT{100, 10, 190, 50}), 0);
    EXPECT_EQ(c.countOther(kWhite, RECT{0, 0, 100, 10}), 0);
    EXPECT_EQ(c.countOther(kBlack, RECT{100, 50, 200, 60}), 0);
}
