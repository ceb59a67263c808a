// Curves and closed curves: the Bezier chain through the points, drawn solid,
// dashed, filled and translucent, turned; its bounds, cache and region; the
// draw record; bad arguments and a missing display library.
#include <gtest/gtest.h>

#include <vector>

#include "object_fixture.h"
#include "canvas.h"
#include "core/companions.h"
#include "core/geometry.h"
#include "core/object.h"
#include "host_window.h"
#include "krn_guard.h"
#include "render/curves.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

// Pure colours, so that a pixel can be compared exactly.
constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);

const std::vector<AnnPointD> kZigzag = {{20, 100}, {60, 30}, {100, 100}, {140, 30}};
const std::vector<AnnPointD> kTriangle = {{40, 110}, {100, 20}, {160, 110}};

// Gives the object its own copy of the points, from the tracked allocator, and a red line. It
// overwrites the pointer without freeing what was there, so it is meant for an object that has no
// points yet.
void setPoints(AnnObject* o, const std::vector<AnnPointD>& pts) {
    o->points = static_cast<AnnPointD*>(KRN_ALLOC(uint32_t(pts.size()), sizeof(AnnPointD)));
    for (size_t i = 0; i < pts.size(); ++i) o->points[i] = pts[i];
    o->pointCount = uint32_t(pts.size());
    o->foreColor = kRed;
}

// Accepts the colour anywhere in the 3 x 3 pixels about the rounded point, which leaves a pixel of
// play for rounding along the line.
bool around(const Canvas& k, double x, double y, COLORREF c) {
    const int cx = annRound(x), cy = annRound(y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (k.pixel(cx + dx, cy + dy) == c) return true;
    return false;
}

RECT whole(const Canvas& k) { return RECT{0, 0, k.width(), k.height()}; }

// Draws the object twice: the first draw makes its chain cache, the second
// must leave the tracked resources as it found them.
void drawTwice(Canvas& k, AnnObject* obj, const AnnMatrix* m = nullptr) {
    const RECT paint = whole(k);
    annDrawCurveObject(k.dc(), &paint, obj, m);
    // Cleared so that the pixels the tests read come from the second draw alone.
    k.clear(kWhite);
    // Made after the first draw, or the cache that draw leaves in the object would count as a
    // change.
    KrnGuard guard;
    annDrawCurveObject(k.dc(), &paint, obj, m);
}

TEST(CurveObject, OpenCurvePassesThroughItsPoints) {
    // Runs with the library's own dashes on and off; a solid curve must come out the same either
    // way.
    for (uint32_t options : {uint32_t(ANN_OPT_DEFAULT), ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_OWN_DASHES)}) {
        Options set(options);
        Canvas k(170, 130);
        Obj curve(ANN_TYPE_CURVE);
        setPoints(curve.get(), kZigzag);
        drawTwice(k, curve.get());
        for (const AnnPointD& p : kZigzag) EXPECT_TRUE(around(k, p.x, p.y, kRed)) << p.x << "," << p.y;
        EXPECT_EQ(k.pixel(20, 30), kWhite);
        EXPECT_EQ(k.pixel(80, 100), kWhite);  // open: no side back to the start
        // The cache holds the chain: 3(n - 1) + 1 points through the input points.
        ASSERT_EQ(curve->bezierCount, 10u);
        // For four points the chain has 3 * 3 + 1 = 10 entries. Indexes 0, 3, 6 and 9 are the
        // input points, and the pairs between them are control points, which are not checked.
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(curve->bezierPoints[3 * i].x, annRound(kZigzag[i].x));
            EXPECT_EQ(curve->bezierPoints[3 * i].y, annRound(kZigzag[i].y));
        }
    }
}

TEST(CurveObject, DashedCurve) {
    Options set(ANN_OPT_DEFAULT);
    Canvas solid(170, 130), dashed(170, 130);
    Obj a(ANN_TYPE_CURVE), b(ANN_TYPE_CURVE);
    setPoints(a.get(), kZigzag);
    setPoints(b.get(), kZigzag);
    // The line style is the only difference between the two objects, so the ratio of red pixels
    // measures the dashes.
    b->lineStyle = 1;
    drawTwice(solid, a.get());
    drawTwice(dashed, b.get());
    const int all = solid.count(kRed), some = dashed.count(kRed);
    // Makes sure there is enough of a curve for the ratio to mean something; the dashed one may
    // then show 38 to 62 percent of it.
    EXPECT_GT(all, 150);
    EXPECT_NEAR(double(some) / all, 0.5, 0.12) << some << " of " << all;
}

TEST(CurveObject, ClosedCurveFilledAndTranslucent) {
    Options set(ANN_OPT_DEFAULT);
    struct Row {
        uint32_t fillMode;
        COLORREF inside;
    } rows[] = {{2, kBlue}, {3, RGB(255, 255, 127)}, {0, kWhite}};
    // In mode 3 yellow is laid over white at alpha 128, so blue falls to 255 * (255 - 128) / 255 =
    // 127 while red and green stay at 255. In mode 0 the back colour is still blue, so a fill
    // drawn by mistake would show.
    for (const Row& row : rows) {
        Canvas k(200, 140);
        Obj curve(ANN_TYPE_CLOSEDCURVE);
        setPoints(curve.get(), kTriangle);
        curve->fillMode = row.fillMode;
        curve->backColor = row.fillMode == 3 ? kYellow : kBlue;
        curve->fillAlpha = 128;
        drawTwice(k, curve.get());
        const COLORREF c = k.pixel(100, 80);
        // Blue is the channel that blending changes, so it may be off by 2; red is 0 or 255 before
        // and after and must match exactly.
        EXPECT_LE(std::abs(GetBValue(c) - GetBValue(row.inside)), 2) << "fill mode " << row.fillMode << " " << std::hex << c;
        EXPECT_EQ(GetRValue(c), GetRValue(row.inside));
        for (const AnnPointD& p : kTriangle) EXPECT_TRUE(around(k, p.x, p.y, kRed));
        EXPECT_EQ(k.pixel(5, 5), kWhite);
        EXPECT_EQ(curve->bezierCount, 10u);  // closed: 3n + 1
        // Three points give 3 * 3 + 1 = 10 entries, and the last, at index 9, repeats the first to
        // close the chain.
        EXPECT_EQ(curve->bezierPoints[9].x, curve->bezierPoints[0].x);
        EXPECT_EQ(curve->bezierPoints[9].y, curve->bezierPoints[0].y);
    }
}

TEST(CurveObject, TurnedWithItsMatrix) {
    Options set(ANN_OPT_DEFAULT);
    Canvas k(200, 200);
    Obj curve(ANN_TYPE_CURVE);
    setPoints(curve.get(), kZigzag);
    AnnMatrix m;
    // The middle of the zigzag's bounds, x from 20 to 140 and y from 30 to 100. The turn leaves it
    // in place and the shift moves it to (100, 95), so the turned curve fits the 200 x 200 canvas.
    const AnnPointD c{80, 65};
    annRotateMatrix(&m, &c, ANN_HALF_TURN / 4);
    m.dx += 20;
    m.dy += 30;
    drawTwice(k, curve.get(), &m);
    // p is a copy, because the transform works in place and the shared points must not change.
    for (AnnPointD p : kZigzag) {
        annTransformPoints(&m, &p, 1);
        EXPECT_TRUE(around(k, p.x, p.y, kRed));
    }
}

TEST(CurveObject, WithoutPointsNothingIsDrawn) {
    Canvas k(50, 50);
    Obj curve(ANN_TYPE_CURVE);
    const RECT paint = whole(k);
    EXPECT_EQ(annDrawCurveObject(k.dc(), &paint, curve.get(), nullptr), 0);
    EXPECT_EQ(k.countOther(kWhite, paint), 0);
}

TEST(ComputeCurve, BoundsOnlyMeasure) {
    Canvas k(200, 140);
    std::vector<POINT> pts;
    for (const AnnPointD& p : kZigzag) pts.push_back(POINT{LONG(p.x), LONG(p.y)});
    // Starts at -1 so that a call that wrote nothing would fail the checks on right and bottom
    // below.
    RECT bounds{-1, -1, -1, -1};
    KrnGuard guard;
    EXPECT_EQ(annComputeCurve(k.dc(), pts.data(), 4, 0, nullptr, nullptr, &bounds, nullptr, nullptr), 1);
    // The limits are one-sided: the bounds must take in the input points, but may reach further
    // where the curve swings out or for the line.
    EXPECT_LE(bounds.left, 20);
    EXPECT_LE(bounds.top, 30);
    EXPECT_GE(bounds.right, 140);
    EXPECT_GE(bounds.bottom, 100);
    EXPECT_EQ(k.countOther(kWhite, whole(k)), 0);  // measured, not drawn

    // One point gives a chain of one point: the bounds stay as they were.
    RECT untouched{1, 2, 3, 4};
    EXPECT_EQ(annComputeCurve(k.dc(), pts.data(), 1, 0, nullptr, nullptr, &untouched, nullptr, nullptr), 1);
    const RECT before{1, 2, 3, 4};
    EXPECT_TRUE(EqualRect(&untouched, &before));
}

TEST(ComputeCurve, BadArgumentsAndNoMemory) {
    Canvas k(50, 50);
    const POINT pts[3] = {{10, 10}, {30, 40}, {45, 10}};
    const AnnPointD doc[3] = {{10, 10}, {30, 40}, {45, 10}};
    EXPECT_EQ(annComputeCurve(k.dc(), nullptr, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // The calls that succeed here pass 0 or 1 as the fourth argument; 2 is refused even with good
    // points.
    EXPECT_EQ(annComputeCurve(k.dc(), pts, 3, 2, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(annComputeCurveDoc(k.dc(), nullptr, doc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // The failures below must give back whatever they had obtained before they stopped.
    KrnGuard guard;
    // The document version needs window points before it can build the chain, so its first
    // allocation is theirs. The call further down is given window points, and its first allocation
    // is the chain.
    Z_KrnDebugFailAt(1);  // the window points
    EXPECT_EQ(annComputeCurveDoc(k.dc(), nullptr, doc, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    Z_KrnDebugFailAt(1);  // the chain
    EXPECT_EQ(annComputeCurve(k.dc(), pts, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // Disarmed so that no injected failure is left waiting for a later test.
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(k.countOther(kWhite, whole(k)), 0);
}

TEST(ComputeCurve, RecordGetsTheInputPoints) {
    HostWindow host;
    Canvas k(100, 100);
    const POINT pts[3] = {{10, 10}, {50, 80}, {90, 10}};
    AnnDrawNotifyRecord rec{sizeof(AnnDrawNotifyRecord), nullptr, 0, 0, nullptr, host.hwnd(), 0};
    EXPECT_EQ(annComputeCurve(k.dc(), pts, 3, 1, nullptr, nullptr, nullptr, &rec, nullptr), 1);
    EXPECT_EQ(host.count(ANN_NOTIFY_DRAW), 1u);
    // The record tells of the 3 input points, not of the 3 * 2 + 1 = 7 of the chain.
    EXPECT_EQ(rec.pointCount, 3u);
    // Compares pointers: the record refers to the caller's own array and is good only as long as
    // that array lives.
    EXPECT_EQ(rec.points, pts);
}

TEST(ComputeCurve, WithoutTheDisplayLibrary) {
    Canvas k(50, 50);
    const POINT pts[3] = {{10, 10}, {30, 40}, {45, 10}};
    annSetCompanionFolder(L"C:\\no-such-folder");
    // Libraries loaded earlier must go, or the call would still find them and the empty folder
    // would not matter.
    annUnloadCompanions();
    const int rc = annComputeCurve(k.dc(), pts, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The folder is put back and the libraries dropped before the result is checked, so later
    // tests load them normally.
    annSetCompanionFolder(nullptr);
    annUnloadCompanions();
    EXPECT_EQ(rc, ANN_ERR_DISPLAY_UNAVAILABLE);
}

TEST(CurveRegion, ClosedCurveRegion) {
    Options set(ANN_OPT_DEFAULT);
    Obj curve(ANN_TYPE_CLOSEDCURVE);
    setPoints(curve.get(), kTriangle);
    const RECT clip{0, 0, 400, 400};
    POINT* cache = nullptr;
    uint32_t cacheCount = 0;
    // Starts with a null cache, which the call fills with the chain. The region and the cache both
    // become the caller's, released at the end by different calls.
    HRGN rgn = annCreateCurveRgn(curve.get(), nullptr, &clip, &cache, &cacheCount);
    ASSERT_TRUE(rgn);
    EXPECT_TRUE(PtInRegion(rgn, 100, 80));
    EXPECT_FALSE(PtInRegion(rgn, 5, 5));
    EXPECT_EQ(cacheCount, 10u);
    // Read after the region is made, to show that making it leaves the options as the test set
    // them.
    uint32_t options = 0;
    Z_AnnGetOptions(&options);
    EXPECT_EQ(options, uint32_t(ANN_OPT_DEFAULT));  // own dashes are still on
    Z_KrnDeleteObject(rgn);
    KRN_FREE(cache);
}

}  // namespace
