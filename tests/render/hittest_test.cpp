// Hit testing: the handle boxes, the tolerance primitives, the shape test of
// each type through Z_AnnHitTest, the walk (front to back, invisible and
// locked objects, containers, name labels), the handles of selected objects,
// the multi-selection frame, and selection by point and by rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/handles.h"
#include "core/object.h"
#include "core/selection.h"
#include "core/tree.h"
#include "core/update.h"
#include "draw_fixture.h"
#include "krn_guard.h"
#include "render/handle_find.h"
#include "render/hittest.h"
#include "render/select.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

using drawtest::lock;
using drawtest::rect3;
using drawtest::Tree;

struct Probe {
    POINT p;
    bool hit;
};

// Replaces the object's points; the client point and handle arrays hold at
// least max(count, 9) entries, as the recompute expects.
void setPoints(AnnObject* o, std::initializer_list<AnnPointD> pts) {
    const uint32_t n = uint32_t(pts.size());
    const uint32_t cap = n > 9 ? n : 9;
    if (o->points) KRN_FREE(o->points);
    if (o->clientPoints) KRN_FREE(o->clientPoints);
    annFreeDefaultHandles(o);
    o->points = static_cast<AnnPointD*>(KRN_ALLOC(n, sizeof(AnnPointD)));
    o->clientPoints = static_cast<POINT*>(KRN_ALLOCZ(cap, sizeof(POINT)));
    o->defaultHandles = static_cast<AnnHandle*>(KRN_ALLOC(cap, sizeof(AnnHandle)));
    annInitHandles(o->defaultHandles, int(cap));
    std::memcpy(o->points, pts.begin(), n * sizeof(AnnPointD));
    o->pointCount = n;
}

struct HitResult {
    int status;
    uint32_t code;
    HANDLE object;
    POINT moved;
};

HitResult hitAt(HANDLE container, POINT p, AnnHitTestInfo* info = nullptr) {
    HitResult r{0, 99, reinterpret_cast<HANDLE>(1), p};
    r.status = Z_AnnHitTest(container, &r.moved, &r.code, &r.object, info, info ? sizeof *info : 0);
    return r;
}

// --- handle boxes ------------------------------------------------------------------

TEST(HitHandleFind, BoxReachesThreeBeforeAndThreeAfterTheHandle) {
    const POINT pts[2] = {{10, 10}, {30, 10}};
    AnnHandle h[2];
    annInitHandles(h, 2);
    const struct {
        POINT p;
        int index;
    } cases[] = {{{10, 10}, 0}, {{7, 7}, 0}, {{13, 13}, 0}, {{14, 10}, 2}, {{6, 10}, 2},
                 {{10, 14}, 2}, {{27, 10}, 1}, {{33, 13}, 1}, {{20, 10}, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(annFindHandleAtPoint(pts, h, 2, c.p, 0), c.index) << c.p.x << "," << c.p.y;
}

TEST(HitHandleFind, InvisibleHandlesAnswerOnlyWhenAnyIsAsked) {
    const POINT pts[2] = {{10, 10}, {12, 10}};
    AnnHandle h[2];
    annInitHandles(h, 2);
    h[0].visible = 0;
    EXPECT_EQ(annFindHandleAtPoint(pts, h, 2, POINT{10, 10}, 0), 1);
    EXPECT_EQ(annFindHandleAtPoint(pts, h, 2, POINT{10, 10}, 1), 0);
    EXPECT_EQ(annFindHandleAtPoint(pts, h, 0, POINT{10, 10}, 1), 0);

    AnnUserHandleList list;
    annHandleListInit(&list);
    EXPECT_EQ(annFindListHandleAtPoint(&list, POINT{0, 0}), 0);
    AnnHandle one;
    annInitHandles(&one, 1);
    one.visible = 0;
    POINT at{50, 50};
    ASSERT_EQ(annHandleListAppend(&list, &one, &at, 127), ANN_SUCCESS);
    one.visible = 1;
    ASSERT_EQ(annHandleListAppend(&list, &one, &at, 127), ANN_SUCCESS);
    EXPECT_EQ(annFindListHandleAtPoint(&list, POINT{52, 48}), 1);
    EXPECT_EQ(annFindListHandleAtPoint(&list, POINT{54, 50}), 2);
    annHandleListClear(&list);
}

// --- primitives --------------------------------------------------------------------

TEST(HitPrimitives, SegmentTolerance) {
    const struct {
        POINT a, b;
        int width;
        POINT p;
        bool hit;
    } cases[] = {
        // Width 1: t = 3 / 2 + 1 = 2; the box is right- and bottom-exclusive.
        {{10, 10}, {50, 10}, 1, {8, 8}, true},
        {{10, 10}, {50, 10}, 1, {51, 11}, true},
        {{10, 10}, {50, 10}, 1, {52, 10}, false},
        {{10, 10}, {50, 10}, 1, {7, 10}, false},
        {{10, 10}, {50, 10}, 1, {30, 12}, false},
        // Width 9: t = 5.
        {{10, 10}, {50, 10}, 9, {30, 14}, true},
        {{10, 10}, {50, 10}, 9, {30, 15}, false},
        // Vertical and a single point.
        {{20, 10}, {20, 40}, 1, {18, 25}, true},
        {{20, 10}, {20, 40}, 1, {22, 25}, false},
        {{20, 20}, {20, 20}, 1, {21, 21}, true},
        {{20, 20}, {20, 20}, 1, {22, 20}, false},
        // Flat oblique (10,10)-(50,30): y = 10 + (x - 10) / 2, within 2 (inclusive).
        {{10, 10}, {50, 30}, 1, {30, 22}, true},
        {{50, 30}, {10, 10}, 1, {30, 18}, true},
        {{10, 10}, {50, 30}, 1, {30, 23}, false},
        {{10, 10}, {50, 30}, 1, {53, 31}, false},
        // Steep oblique (10,10)-(30,50): x = 10 + (y - 10) / 2.
        {{10, 10}, {30, 50}, 1, {22, 30}, true},
        {{30, 50}, {10, 10}, 1, {18, 30}, true},
        {{10, 10}, {30, 50}, 1, {17, 30}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(annHitTestSegment(c.a, c.b, c.width, c.p), c.hit)
            << "(" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y << ") w" << c.width << " at "
            << c.p.x << "," << c.p.y;
}

TEST(HitPrimitives, PointListReportsTheSegmentHit) {
    const POINT tri[3] = {{10, 10}, {50, 10}, {50, 50}};
    EXPECT_EQ(annHitTestPointList(tri, 3, 1, POINT{30, 10}, 0), 0);
    EXPECT_EQ(annHitTestPointList(tri, 3, 1, POINT{50, 30}, 0), 1);
    EXPECT_EQ(annHitTestPointList(tri, 3, 1, POINT{30, 30}, 0), -1);
    EXPECT_EQ(annHitTestPointList(tri, 3, 1, POINT{30, 30}, 1), 2);
    EXPECT_EQ(annHitTestPointList(tri, 0, 1, POINT{10, 10}, 1), -1);
}

TEST(HitPrimitives, RectBorderBand) {
    // (10,10)-(50,30) covers the pixels (10,10,51,31).
    const AnnRect3 r = rect3(10, 10, 50, 30);
    const struct {
        double width;
        POINT p;
        bool hit;
    } cases[] = {
        // Band 3 for thin lines: inside (9,9,52,32), outside (12,12,49,29).
        {1, {9, 20}, true},   {1, {11, 20}, true},  {1, {12, 20}, false}, {1, {51, 20}, true},
        {1, {52, 20}, false}, {1, {30, 9}, true},   {1, {30, 8}, false},  {1, {30, 20}, false},
        // Band 8: inside (6,6,55,35), outside (14,14,47,27).
        {8, {6, 20}, true},   {8, {13, 20}, true},  {8, {14, 20}, false}, {8, {5, 20}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(annHitTestRectBorder(nullptr, nullptr, &r, c.p, c.width), c.hit)
            << "w" << c.width << " at " << c.p.x << "," << c.p.y;

    // A turned rectangle: the diamond (50,10) (10,50) (50,90) (90,50), its
    // edges within 2 pixels.
    const AnnRect3 d{{50, 10}, {10, 50}, {50, 90}};
    EXPECT_TRUE(annHitTestRectBorder(nullptr, nullptr, &d, POINT{30, 30}, 1));
    EXPECT_TRUE(annHitTestRectBorder(nullptr, nullptr, &d, POINT{30, 32}, 1));
    EXPECT_FALSE(annHitTestRectBorder(nullptr, nullptr, &d, POINT{30, 33}, 1));
    EXPECT_FALSE(annHitTestRectBorder(nullptr, nullptr, &d, POINT{50, 50}, 1));
}

TEST(HitPrimitives, PolylineScalesTheWidthWithTheMatrix) {
    const AnnPointD line[2] = {{10, 10}, {50, 10}};
    const AnnMatrix zoom3{3, 0, 0, 3, 0, 0};  // (30,30)-(150,30), width 3: t = 2
    const AnnMatrix zoom9{9, 0, 0, 9, 0, 0};  // (90,90)-(450,90), width 9: t = 5
    EXPECT_TRUE(annHitTestPolyline(nullptr, &zoom3, line, 2, POINT{90, 31}, 0, 1.0));
    EXPECT_FALSE(annHitTestPolyline(nullptr, &zoom3, line, 2, POINT{90, 33}, 0, 1.0));
    EXPECT_TRUE(annHitTestPolyline(nullptr, &zoom9, line, 2, POINT{200, 94}, 0, 1.0));
    EXPECT_FALSE(annHitTestPolyline(nullptr, &zoom9, line, 2, POINT{200, 95}, 0, 1.0));
    // A fixed width is not scaled.
    AnnObject* o = nullptr;
    ASSERT_EQ(annAllocObject(ANN_TYPE_LINE, &o), ANN_SUCCESS);
    o->lineFixedWidth = 1;
    EXPECT_FALSE(annHitTestPolyline(o, &zoom9, line, 2, POINT{200, 94}, 0, 1.0));
    EXPECT_TRUE(annHitTestPolyline(o, &zoom9, line, 2, POINT{200, 91}, 0, 1.0));
    annFreeObject(o);
    EXPECT_FALSE(annHitTestPolyline(nullptr, nullptr, line, 0, POINT{10, 10}, 0, 1.0));
}

TEST(HitPrimitives, BitmapPixelHitsBlackAndPaletteIndexZero) {
    const RECT r{0, 0, 20, 20};
    AnnBitmap none{};
    EXPECT_TRUE(annHitTestBitmapPixel(&r, &none, POINT{19, 19}));
    EXPECT_FALSE(annHitTestBitmapPixel(&r, &none, POINT{20, 10}));

    for (int bpp : {24, 8}) {
        AnnBitmap b{};
        auto* z = reinterpret_cast<ZwBitmap*>(&b);
        Z_KrnInitBitmap(z, sizeof *z);
        ASSERT_EQ(Z_KrnAllocBitmap(z, sizeof *z, 2, 2, bpp, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN), 1);
        // Stored row 0: black (index 0) then white (index 1); row 1: white.
        Z_KrnAccessBitmap(z, sizeof *z);
        uint8_t row0[8] = {}, row1[8] = {};
        if (bpp == 24) {
            std::memset(row0 + 3, 0xFF, 3);
            std::memset(row1, 0xFF, 6);
        } else {
            row0[1] = 1;
            row1[0] = row1[1] = 1;
        }
        Z_KrnPutBitmapRow(z, sizeof *z, 0, row0, sizeof row0);
        Z_KrnPutBitmapRow(z, sizeof *z, 1, row1, sizeof row1);
        Z_KrnReleaseBitmap(z, sizeof *z);
        // Columns and rows by MulDiv (rounded): 0 up to 4, 1 from 5.
        EXPECT_TRUE(annHitTestBitmapPixel(&r, &b, POINT{2, 2})) << bpp;
        EXPECT_TRUE(annHitTestBitmapPixel(&r, &b, POINT{4, 4})) << bpp;
        EXPECT_FALSE(annHitTestBitmapPixel(&r, &b, POINT{10, 2})) << bpp;
        EXPECT_FALSE(annHitTestBitmapPixel(&r, &b, POINT{2, 10})) << bpp;
        // Shown bottom-up, the black pixel is at the bottom left.
        b.viewPerspective = ZWKRN_VIEW_BOTTOMUP;
        EXPECT_TRUE(annHitTestBitmapPixel(&r, &b, POINT{2, 10})) << bpp;
        EXPECT_FALSE(annHitTestBitmapPixel(&r, &b, POINT{2, 2})) << bpp;
        Z_KrnFreeBitmap(z, sizeof *z);
    }
}

TEST(HitPrimitives, SegmentDistanceAndBezierChain) {
    // t = max(width / 2, 1).
    EXPECT_TRUE(annHitTestSegmentDistance(POINT{0, 0}, POINT{40, 40}, POINT{21, 20}, 1));
    EXPECT_FALSE(annHitTestSegmentDistance(POINT{0, 0}, POINT{40, 40}, POINT{22, 20}, 1));
    EXPECT_TRUE(annHitTestSegmentDistance(POINT{0, 0}, POINT{40, 40}, POINT{22, 20}, 4));
    EXPECT_FALSE(annHitTestSegmentDistance(POINT{0, 0}, POINT{40, 40}, POINT{23, 20}, 4));
    EXPECT_FALSE(annHitTestSegmentDistance(POINT{0, 0}, POINT{40, 40}, POINT{42, 42}, 1));
    EXPECT_TRUE(annHitTestSegmentDistance(POINT{5, 5}, POINT{5, 5}, POINT{6, 4}, 1));

    // Two straight cubic segments along y = 10, then down x = 60.
    const POINT chain[7] = {{0, 10}, {10, 10}, {20, 10}, {30, 10}, {60, 10}, {60, 40}, {60, 40}};
    EXPECT_TRUE(annHitTestBezier(chain, 7, POINT{15, 11}, 1, 0.05));
    EXPECT_FALSE(annHitTestBezier(chain, 7, POINT{15, 12}, 1, 0.05));
    EXPECT_TRUE(annHitTestBezier(chain, 7, POINT{59, 38}, 1, 0.05));
    EXPECT_FALSE(annHitTestBezier(chain, 4, POINT{59, 38}, 1, 0.05));
    EXPECT_FALSE(annHitTestBezier(chain, 3, POINT{10, 10}, 1, 0.05));
}

TEST(HitPrimitives, ProtractorArcAndItsInversions) {
    AnnObject* o = nullptr;
    ASSERT_EQ(annAllocObject(ANN_TYPE_PROTRACTOR, &o), ANN_SUCCESS);
    o->protractorRadius = 20;
    const POINT upperRight{64, 36}, lowerLeft{36, 64}, farOut{71, 29};
    // Arms to the right (angle 0) and up (-pi/2); the vertex at (50,50).
    for (bool reversed : {false, true}) {
        if (reversed)
            setPoints(o, {{50, 0}, {50, 50}, {100, 50}});
        else
            setPoints(o, {{100, 50}, {50, 50}, {50, 0}});
        o->protractorAcute = 1;
        EXPECT_TRUE(annHitTestProtractor(o, upperRight)) << reversed;
        EXPECT_FALSE(annHitTestProtractor(o, lowerLeft)) << reversed;
        EXPECT_FALSE(annHitTestProtractor(o, farOut)) << reversed;
        o->protractorAcute = 0;
        EXPECT_FALSE(annHitTestProtractor(o, upperRight)) << reversed;
        EXPECT_TRUE(annHitTestProtractor(o, lowerLeft)) << reversed;
    }
    annFreeObject(o);
}

// --- shapes through Z_AnnHitTest -------------------------------------------------

struct ShapeCase {
    const char* name;
    uint32_t type;
    std::function<void(AnnObject*)> setup;
    std::vector<Probe> probes;
};

void rectGeometry(AnnObject* o, uint32_t fillMode) {
    o->rect3 = rect3(20, 20, 120, 60);
    o->fillMode = fillMode;
    o->fillPattern = 0;
    o->lineStyle = 0;
    o->lineWidth = 1;
}

// A square turned by 45 degrees: the diamond (100,20) (60,60) (100,100) (140,60).
void turnedGeometry(AnnObject* o, uint32_t fillMode) {
    rectGeometry(o, fillMode);
    o->rect3 = AnnRect3{{100, 20}, {60, 60}, {100, 100}};
}

const std::vector<ShapeCase>& shapeCases() {
    static const std::vector<ShapeCase> cases = {
        {"pointer", ANN_TYPE_POINTER,
         [](AnnObject* o) {
             o->pointerPoints[0] = {50, 50};
             o->pointerPoints[1] = {150, 50};
         },
         {{{100, 50}, true}, {{100, 51}, true}, {{100, 48}, true}, {{100, 52}, false}, {{100, 47}, false},
          {{51, 50}, true}, {{100, 90}, false}}},
        {"turned pointer", ANN_TYPE_POINTER,
         [](AnnObject* o) {
             o->pointerPoints[0] = {50, 50};
             o->pointerPoints[1] = {150, 150};
         },
         {{{100, 100}, true}, {{100, 102}, true}, {{100, 103}, false}}},
        {"button", ANN_TYPE_BUTTON, [](AnnObject* o) { rectGeometry(o, 2); },
         {{{70, 40}, true}, {{20, 20}, true}, {{130, 40}, false}}},
        {"hotspot", ANN_TYPE_HOTSPOT, [](AnnObject* o) { rectGeometry(o, 0); }, {{{70, 40}, true}, {{70, 70}, false}}},
        {"note", ANN_TYPE_NOTE, [](AnnObject* o) { rectGeometry(o, 2); }, {{{70, 40}, true}, {{10, 40}, false}}},
        {"encryptor", ANN_TYPE_ENCRYPT, [](AnnObject* o) { rectGeometry(o, 0); }, {{{70, 40}, true}}},
        {"ellipse ring", ANN_TYPE_ELLIPSE,
         [](AnnObject* o) {
             rectGeometry(o, 0);
             o->rect3 = rect3(20, 20, 120, 80);
         },
         {{{20, 50}, true}, {{70, 20}, true}, {{26, 50}, false}, {{70, 50}, false}, {{21, 21}, false}}},
        {"filled ellipse", ANN_TYPE_ELLIPSE,
         [](AnnObject* o) {
             rectGeometry(o, 2);
             o->rect3 = rect3(20, 20, 120, 80);
         },
         {{{70, 50}, true}, {{26, 50}, true}, {{21, 21}, false}}},
        {"turned ellipse ring", ANN_TYPE_ELLIPSE, [](AnnObject* o) { turnedGeometry(o, 0); },
         {{{128, 60}, true}, {{100, 32}, true}, {{100, 60}, false}, {{135, 25}, false}}},
        {"turned filled ellipse", ANN_TYPE_ELLIPSE, [](AnnObject* o) { turnedGeometry(o, 2); },
         {{{100, 60}, true}, {{135, 25}, false}}},
        {"line", ANN_TYPE_LINE, [](AnnObject* o) { setPoints(o, {{20, 20}, {120, 70}}); },
         {{{70, 45}, true}, {{70, 47}, true}, {{70, 43}, true}, {{70, 48}, false}, {{70, 42}, false}}},
        {"thick line", ANN_TYPE_LINE,
         [](AnnObject* o) {
             setPoints(o, {{20, 50}, {120, 50}});
             o->lineWidth = 9;
         },
         {{{70, 54}, true}, {{70, 46}, true}, {{70, 55}, false}}},
        {"freehand", ANN_TYPE_FREEHAND, [](AnnObject* o) { setPoints(o, {{20, 20}, {120, 70}}); },
         {{{70, 45}, true}, {{70, 48}, false}}},
        {"polyline", ANN_TYPE_POLYLINE, [](AnnObject* o) { setPoints(o, {{20, 20}, {120, 20}, {120, 80}}); },
         {{{70, 21}, true}, {{118, 50}, true}, {{117, 50}, false}, {{70, 50}, false}}},
        {"hilite", ANN_TYPE_HILITE,
         [](AnnObject* o) {
             rectGeometry(o, 1);
             o->lineStyle = 5;
         },
         {{{70, 40}, true}, {{120, 60}, true}, {{122, 40}, false}}},
        {"turned redact", ANN_TYPE_REDACT, [](AnnObject* o) { turnedGeometry(o, 2); },
         {{{100, 60}, true}, {{65, 25}, false}}},
        {"filled polygon", ANN_TYPE_POLYGON,
         [](AnnObject* o) {
             setPoints(o, {{20, 20}, {120, 20}, {70, 90}});
             o->fillMode = 2;
         },
         {{{70, 40}, true}, {{70, 19}, false}}},
        {"hollow polygon", ANN_TYPE_POLYGON,
         [](AnnObject* o) {
             setPoints(o, {{20, 20}, {120, 20}, {70, 90}});
             o->fillMode = 0;
             o->fillPattern = 0;
         },
         {{{70, 19}, true}, {{45, 55}, true}, {{43, 55}, true}, {{42, 55}, false}, {{70, 40}, false}}},
        {"hollow rectangle", ANN_TYPE_RECTANGLE, [](AnnObject* o) { rectGeometry(o, 0); },
         {{{20, 40}, true}, {{19, 40}, true}, {{21, 40}, true}, {{120, 40}, true}, {{22, 40}, false},
          {{70, 40}, false}}},
        {"hollow thick rectangle", ANN_TYPE_RECTANGLE,
         [](AnnObject* o) {
             rectGeometry(o, 0);
             o->lineWidth = 8;
         },
         {{{16, 40}, true}, {{23, 40}, true}, {{24, 40}, false}}},
        {"filled rectangle", ANN_TYPE_RECTANGLE, [](AnnObject* o) { rectGeometry(o, 2); },
         {{{70, 40}, true}, {{19, 40}, true}}},
        {"turned hollow rectangle", ANN_TYPE_RECTANGLE, [](AnnObject* o) { turnedGeometry(o, 0); },
         {{{80, 40}, true}, {{80, 42}, true}, {{80, 43}, false}, {{100, 60}, false}}},
        {"stamp", ANN_TYPE_STAMP, [](AnnObject* o) { rectGeometry(o, 0); }, {{{70, 40}, true}, {{19, 40}, true}}},
        {"stamp without a pen", ANN_TYPE_STAMP,
         [](AnnObject* o) {
             rectGeometry(o, 0);
             o->lineStyle = 5;
         },
         {{{70, 40}, true}, {{19, 40}, false}}},
        {"text", ANN_TYPE_TEXT, [](AnnObject* o) { rectGeometry(o, 0); }, {{{70, 40}, true}, {{19, 40}, true}}},
        {"rich text", ANN_TYPE_RTF, [](AnnObject* o) { rectGeometry(o, 0); }, {{{70, 40}, true}, {{19, 40}, true}}},
        {"point picture", ANN_TYPE_POINT, [](AnnObject* o) { setPoints(o, {{100, 50}}); },
         {{{100, 50}, true}, {{100, 90}, false}}},
        {"point ellipse", ANN_TYPE_POINT,
         [](AnnObject* o) {
             setPoints(o, {{100, 50}});
             o->pointUseBitmap = 0;
             o->pointRadius = 10;
         },
         {{{100, 50}, true}, {{100, 41}, true}, {{91, 41}, false}}},
        {"point ring", ANN_TYPE_POINT,
         [](AnnObject* o) {
             setPoints(o, {{100, 50}});
             o->pointUseBitmap = 0;
             o->pointRadius = 10;
             o->pointTransparentFill = 1;
         },
         {{{100, 41}, true}, {{100, 50}, false}}},
        {"fixed point ring", ANN_TYPE_POINT,
         [](AnnObject* o) {
             setPoints(o, {{100, 50}});
             o->pointUseBitmap = 0;
             o->pointFixedSize = 1;
             o->pointRadius = 10;
             o->pointTransparentFill = 1;
         },
         {{{100, 40}, true}, {{100, 50}, false}}},
        {"video", ANN_TYPE_VIDEO, [](AnnObject* o) { rectGeometry(o, 0); },
         {{{70, 40}, true}, {{118, 40}, true}, {{125, 40}, false}}},
        {"pushpin", ANN_TYPE_PUSHPIN, [](AnnObject* o) { rectGeometry(o, 2); },
         {{{70, 40}, true}, {{110, 55}, true}}},
        {"freehand hotspot", ANN_TYPE_FREEHANDHOTSPOT,
         [](AnnObject* o) { setPoints(o, {{20, 20}, {120, 20}, {70, 90}}); },
         {{{70, 40}, true}, {{70, 19}, false}}},
        {"curve", ANN_TYPE_CURVE,
         [](AnnObject* o) {
             setPoints(o, {{20, 50}, {70, 50}, {120, 50}});
             // The Bezier chain the drawer caches, here straight along y = 50.
             o->bezierPoints = static_cast<POINT*>(KRN_ALLOC(4, sizeof(POINT)));
             const POINT chain[4] = {{20, 50}, {50, 50}, {90, 50}, {120, 50}};
             std::memcpy(o->bezierPoints, chain, sizeof chain);
             o->bezierCount = 4;
         },
         {{{70, 50}, true}, {{21, 50}, true}, {{125, 50}, false}}},
        {"curve with a short cache", ANN_TYPE_CURVE,
         [](AnnObject* o) {
             setPoints(o, {{20, 50}, {70, 50}, {120, 50}});
             o->bezierPoints = static_cast<POINT*>(KRN_ALLOC(3, sizeof(POINT)));
             const POINT chain[3] = {{20, 50}, {70, 50}, {120, 50}};
             std::memcpy(o->bezierPoints, chain, sizeof chain);
             o->bezierCount = 3;
         },
         {{{70, 50}, false}, {{20, 50}, false}}},
        {"filled closed curve", ANN_TYPE_CLOSEDCURVE,
         [](AnnObject* o) {
             setPoints(o, {{20, 20}, {120, 20}, {70, 90}});
             o->fillMode = 2;
         },
         {{{70, 45}, true}}},
        {"hollow closed curve", ANN_TYPE_CLOSEDCURVE,
         [](AnnObject* o) {
             setPoints(o, {{20, 20}, {120, 20}, {70, 90}});
             o->fillMode = 0;
         },
         {{{70, 45}, false}}},
        {"text pointer", ANN_TYPE_TEXTPOINTER,
         [](AnnObject* o) {
             o->rect3 = rect3(100, 20, 180, 60);
             setPoints(o, {{100, 20}, {180, 60}, {30, 90}, {100, 40}});
         },
         {{{65, 65}, true}, {{65, 67}, true}, {{65, 69}, false}, {{140, 40}, true}, {{99, 30}, true}}},
        {"ruler", ANN_TYPE_RULER, [](AnnObject* o) { setPoints(o, {{20, 150}, {120, 150}}); },
         {{{70, 150}, true}, {{250, 20}, false}}},
    };
    return cases;
}

TEST(HitShapes, EachTypeAnswersOnItsShape) {
    Options opts(ANN_OPT_DEFAULT);
    for (const ShapeCase& c : shapeCases()) {
        Tree t(300, 200);
        // Linked directly: a video object needs no multimedia kit to be hit.
        AnnObject* o = nullptr;
        ASSERT_EQ(annAllocObject(c.type, &o), ANN_SUCCESS) << c.name;
        ASSERT_EQ(annInsertChild(t.rootObj(), o, 0), ANN_SUCCESS) << c.name;
        HANDLE h = annObjectHandle(o);
        o->visible = 1;
        c.setup(o);
        t.recalc();
        // The tests release every region and copy they make.
        KrnGuard guard;
        for (const Probe& pr : c.probes) {
            const HitResult r = hitAt(t.root(), pr.p);
            ASSERT_EQ(r.status, ANN_SUCCESS) << c.name;
            EXPECT_EQ(r.object == h, pr.hit) << c.name << " at " << pr.p.x << "," << pr.p.y;
            if (pr.hit) {
                EXPECT_EQ(r.code, uint32_t(ANN_HIT_OBJECT)) << c.name;
            }
            // A miss inside the root answers the root itself.
            if (!pr.hit) {
                EXPECT_EQ(r.object, t.root()) << c.name << " at " << pr.p.x << "," << pr.p.y;
            }
        }
    }
}

TEST(HitShapes, AudioAnswersOverItsLoudspeakerOnly) {
    Tree t(300, 200);
    HANDLE h = t.add(ANN_TYPE_AUDIO);
    rectGeometry(lock(h), 0);
    t.recalc();
    // Idle or playing, the mask lies over the left 7813/14982 of the rectangle
    // (20 to 72): the same points answer in both states, none to the right.
    auto hits = [&](uint32_t active) {
        lock(h)->activeState = active;
        std::vector<POINT> v;
        for (int y = 20; y < 60; y += 3)
            for (int x = 20; x < 120; ++x)
                if (hitAt(t.root(), POINT{x, y}).object == h) v.push_back(POINT{x, y});
        return v;
    };
    const std::vector<POINT> idle = hits(0), playing = hits(1);
    ASSERT_FALSE(idle.empty());
    ASSERT_EQ(idle.size(), playing.size());
    for (size_t i = 0; i < idle.size(); ++i) {
        EXPECT_EQ(idle[i].x, playing[i].x);
        EXPECT_EQ(idle[i].y, playing[i].y);
        EXPECT_LT(playing[i].x, 73);
    }
}

TEST(HitShapes, ClosedPushpinInRunModeAnswersOnItsPinOnly) {
    Tree t(300, 200);
    HANDLE h = t.add(ANN_TYPE_PUSHPIN);
    AnnObject* o = lock(h);
    rectGeometry(o, 2);
    o->userMode = ANN_USERMODE_RUN;
    t.recalc();
    ASSERT_TRUE(o->secondaryBitmap->flags & ZWKRN_BMF_HASDATA);
    const int w = o->secondaryBitmap->width, hgt = o->secondaryBitmap->height;
    EXPECT_EQ(hitAt(t.root(), POINT{26, 26}).object, h);
    EXPECT_EQ(hitAt(t.root(), POINT{25 + w - 1, 25 + hgt - 1}).object, h);
    EXPECT_NE(hitAt(t.root(), POINT{25 + w, 25 + hgt}).object, h);
    EXPECT_NE(hitAt(t.root(), POINT{24, 24}).object, h);
    o->activeState = 1;
    EXPECT_EQ(hitAt(t.root(), POINT{110, 55}).object, h);
    o->activeState = 0;
    Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(o->secondaryBitmap), sizeof(ZwBitmap));
    EXPECT_NE(hitAt(t.root(), POINT{26, 26}).object, h);
}

TEST(HitShapes, ZoomScalesShapeAndWidth) {
    Tree t(300, 200);
    HANDLE h = t.add(ANN_TYPE_LINE);
    setPoints(lock(h), {{10, 20}, {60, 20}});
    t.setZoom(3);  // (30,60)-(180,60) with width 3: t = 2
    EXPECT_EQ(hitAt(t.root(), POINT{100, 61}).object, h);
    EXPECT_EQ(hitAt(t.root(), POINT{100, 58}).object, h);
    EXPECT_NE(hitAt(t.root(), POINT{100, 62}).object, h);
    EXPECT_NE(hitAt(t.root(), POINT{40, 20}).object, h);
}

TEST(HitShapes, RegionThatCannotBeMadeIsAMiss) {
    Tree t(300, 200);
    HANDLE h = t.add(ANN_TYPE_HILITE);
    rectGeometry(lock(h), 1);
    t.recalc();
    KrnGuard guard;
    Z_KrnDebugFailAt(1);
    const HitResult r = hitAt(t.root(), POINT{70, 40});
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(r.status, ANN_SUCCESS);
    EXPECT_NE(r.object, h);
    EXPECT_EQ(hitAt(t.root(), POINT{70, 40}).object, h);
}

// --- the walk ------------------------------------------------------------------------

TEST(HitWalk, FrontMostVisibleUnlockedObjectIsFound) {
    Tree t(300, 200);
    HANDLE back = t.addBox(ANN_TYPE_RECTANGLE, 20, 20, 120, 80, drawtest::kRed);
    HANDLE front = t.addBox(ANN_TYPE_RECTANGLE, 60, 40, 160, 100, drawtest::kBlue);
    EXPECT_EQ(hitAt(t.root(), POINT{80, 60}).object, front);
    EXPECT_EQ(hitAt(t.root(), POINT{30, 30}).object, back);
    lock(front)->visible = 0;
    annSelectionChanged();  // as every writer of these fields does
    EXPECT_EQ(hitAt(t.root(), POINT{80, 60}).object, back);
    lock(front)->visible = 1;
    annSelectionChanged();
    ASSERT_TRUE(annDupString(L"key", &lock(front)->lockKey));
    annSelectionChanged();
    EXPECT_EQ(hitAt(t.root(), POINT{80, 60}).object, back);
    annFreeString(&lock(front)->lockKey);
    annSelectionChanged();

    // Nothing but the root: the root answers inside its update rectangle.
    const HitResult inRoot = hitAt(t.root(), POINT{250, 150});
    EXPECT_EQ(inRoot.object, t.root());
    EXPECT_EQ(inRoot.code, uint32_t(ANN_HIT_OBJECT));
    const HitResult outside = hitAt(t.root(), POINT{400, 150});
    EXPECT_EQ(outside.object, nullptr);
    EXPECT_EQ(outside.code, uint32_t(ANN_HIT_NONE));
    // An invisible root answers nothing.
    t.rootObj()->visible = 0;
    annSelectionChanged();
    EXPECT_EQ(hitAt(t.root(), POINT{250, 150}).object, nullptr);
}

TEST(HitWalk, ContainersAreEnteredOnlyWhenVisibleUnlockedAndUnderThePoint) {
    Tree t(300, 200);
    HANDLE outer = t.addBox(ANN_TYPE_RECTANGLE, 20, 20, 280, 180, drawtest::kRed);
    HANDLE group = t.addGroup(50, 50, 150, 150);
    // Inside the group's rectangle, and a child beyond it (group coordinates).
    HANDLE inside = t.addBox(ANN_TYPE_RECTANGLE, 10, 10, 40, 40, drawtest::kBlue, CLR_INVALID, group);
    HANDLE beyond = t.addBox(ANN_TYPE_RECTANGLE, 150, 10, 180, 40, drawtest::kBlue, CLR_INVALID, group);
    t.recalc();
    EXPECT_EQ(hitAt(t.root(), POINT{75, 75}).object, inside);
    // The group's bounds do not hold the point: its child there is not found.
    EXPECT_EQ(hitAt(t.root(), POINT{215, 75}).object, outer);
    (void)beyond;
    // A group with children is passed by, never returned itself.
    EXPECT_EQ(hitAt(t.root(), POINT{120, 120}).object, outer);
    lock(group)->visible = 0;
    annSelectionChanged();
    EXPECT_EQ(hitAt(t.root(), POINT{75, 75}).object, outer);
    lock(group)->visible = 1;
    annSelectionChanged();
    ASSERT_TRUE(annDupString(L"key", &lock(group)->lockKey));
    annSelectionChanged();
    EXPECT_EQ(hitAt(t.root(), POINT{75, 75}).object, outer);
    annFreeString(&lock(group)->lockKey);
    annSelectionChanged();
    // Searching from the group searches the whole tree.
    EXPECT_EQ(hitAt(group, POINT{75, 75}).object, inside);
}

TEST(HitWalk, NameLabelAnswersWithItsOwnCode) {
    Tree t(300, 200);
    HANDLE h = t.addBox(ANN_TYPE_RECTANGLE, 50, 80, 150, 150, drawtest::kRed);
    AnnObject* o = lock(h);
    o->showName = 1;
    ASSERT_TRUE(annDupString(L"Label", &o->nameText));
    t.recalc();
    ASSERT_FALSE(IsRectEmpty(&o->nameRect));
    const POINT mid{(o->nameRect.left + o->nameRect.right) / 2, (o->nameRect.top + o->nameRect.bottom) / 2};
    const HitResult r = hitAt(t.root(), mid);
    EXPECT_EQ(r.object, h);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_NAME));
    EXPECT_EQ(hitAt(t.root(), POINT{100, 100}).code, uint32_t(ANN_HIT_OBJECT));
}

// --- handles -------------------------------------------------------------------------

TEST(HitHandles, SelectedObjectInDesignModeAnswersOnItsHandles) {
    Options opts(ANN_OPT_DEFAULT);
    Tree t(300, 200);
    HANDLE h = t.addBox(ANN_TYPE_RECTANGLE, 40, 60, 140, 120, drawtest::kRed);
    AnnObject* o = lock(h);
    o->selected = 1;
    ASSERT_EQ(annBuildRotateHandles(o, 0), ANN_SUCCESS);
    t.recalc();

    AnnHitTestInfo info{};
    // Two pixels inside the bottom-right corner (handle 2 of p0, p1, p2, p3).
    HitResult r = hitAt(t.root(), POINT{138, 118}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_HANDLE));
    EXPECT_EQ(r.object, h);
    EXPECT_EQ(r.moved.x, 140);
    EXPECT_EQ(r.moved.y, 120);
    EXPECT_EQ(info.size, 16u);
    EXPECT_EQ(info.handleIndex, 2);

    // The body of a selected object resets the handle index.
    info.handleIndex = 77;
    r = hitAt(t.root(), POINT{70, 80}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_OBJECT));
    EXPECT_EQ(info.handleIndex, -1);

    // The rotate grip (id 101) 30 units above the middle of the top edge.
    ASSERT_EQ(o->rotateHandles.count, 2);
    r = hitAt(t.root(), POINT{91, 31}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_ROTATE_HANDLE));
    EXPECT_EQ(r.moved.x, 90);
    EXPECT_EQ(r.moved.y, 30);
    EXPECT_EQ(info.handleIndex, 1);
    EXPECT_EQ(info.handleId, uint32_t(101));

    // A user handle.
    AnnHandle uh;
    annInitHandles(&uh, 1);
    uh.id = 42;
    uh.clientX = uh.clientY = 100;  // given in pixels
    ASSERT_EQ(annHandleListAppend(&o->userHandles, &uh, nullptr, 127 & ~4u), ANN_SUCCESS);
    t.recalc();
    r = hitAt(t.root(), POINT{102, 98}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_USER_HANDLE));
    EXPECT_EQ(info.handleId, 42u);
    EXPECT_EQ(r.moved.x, 100);

    // Without the rotate option the grip is not tested.
    {
        Options noRotate(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_ROTATE_HANDLES));
        t.recalc();
        EXPECT_NE(hitAt(t.root(), POINT{91, 31}).code, uint32_t(ANN_HIT_ROTATE_HANDLE));
    }

    // In run mode the corner is body (or nothing), never a handle.
    o->userMode = ANN_USERMODE_RUN;
    r = hitAt(t.root(), POINT{138, 118});
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_OBJECT));
    EXPECT_EQ(r.moved.x, 138);
    // Unselected, the same.
    o->userMode = ANN_USERMODE_DESIGN;
    o->selected = 0;
    t.recalc();
    EXPECT_EQ(hitAt(t.root(), POINT{138, 118}).code, uint32_t(ANN_HIT_OBJECT));
}

TEST(HitHandles, TwoSelectedObjectsWithoutTheFrameKeepTheirOwnHandlesOnly) {
    Options opts(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_MULTISELECT));
    Tree t(300, 200);
    HANDLE a = t.addBox(ANN_TYPE_RECTANGLE, 40, 60, 140, 120, drawtest::kRed);
    HANDLE b = t.addBox(ANN_TYPE_RECTANGLE, 200, 60, 260, 120, drawtest::kRed);
    lock(a)->selected = lock(b)->selected = 1;
    annBuildRotateHandles(lock(a), 0);
    t.recalc();
    EXPECT_EQ(hitAt(t.root(), POINT{138, 118}).code, uint32_t(ANN_HIT_HANDLE));
    // Rotate handles answer only while one object is selected.
    EXPECT_NE(hitAt(t.root(), POINT{90, 30}).code, uint32_t(ANN_HIT_ROTATE_HANDLE));
}

TEST(HitHandles, MultiSelectionFrameAnswersForTheContainer) {
    Options opts(ANN_OPT_DEFAULT);
    Tree t(300, 200);
    HANDLE a = t.addBox(ANN_TYPE_RECTANGLE, 40, 60, 100, 100, drawtest::kRed);
    HANDLE b = t.addBox(ANN_TYPE_RECTANGLE, 160, 120, 240, 160, drawtest::kRed);
    ASSERT_EQ(Z_AnnSetSelected(a, 1, 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetSelected(b, 1, 0), ANN_SUCCESS);
    AnnObject* root = t.rootObj();
    ASSERT_TRUE(root->cont->multiSelShown);

    AnnHitTestInfo info{};
    info.reserved = 9;
    // The frame runs (40,60)-(240,160); handle 2 is its bottom-right corner.
    HitResult r = hitAt(t.root(), POINT{238, 158}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_MULTI_HANDLE));
    EXPECT_EQ(r.object, t.root());
    EXPECT_EQ(r.moved.x, 240);
    EXPECT_EQ(r.moved.y, 160);
    EXPECT_EQ(info.handleIndex, 2);
    EXPECT_EQ(info.handleId, 2u);
    EXPECT_EQ(info.reserved, 0u);
    EXPECT_EQ(info.size, 16u);
    EXPECT_EQ(root->cont->multiSelHit.handleIndex, 2);

    // The objects' own corners are no handles now: a's bottom-right is its body.
    r = hitAt(t.root(), POINT{99, 99});
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_OBJECT));
    EXPECT_EQ(r.object, a);
    // The border band between handles.
    r = hitAt(t.root(), POINT{100, 60});
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_MULTI_FRAME));
    EXPECT_EQ(r.object, t.root());
    // The frame's rotate centre at (140,110).
    r = hitAt(t.root(), POINT{141, 111}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_MULTI_ROTATE));
    EXPECT_EQ(info.handleId, 100u);
    {
        Options noRotate(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_ROTATE_HANDLES));
        EXPECT_NE(hitAt(t.root(), POINT{141, 111}).code, uint32_t(ANN_HIT_MULTI_ROTATE));
    }
    // With four resize handles the edge middles are not handles.
    {
        Options four(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES));
        EXPECT_EQ(hitAt(t.root(), POINT{140, 60}).code, uint32_t(ANN_HIT_MULTI_FRAME));
    }
    EXPECT_EQ(hitAt(t.root(), POINT{140, 60}).code, uint32_t(ANN_HIT_MULTI_HANDLE));
    // In run mode the frame is not tested.
    t.rootObj()->userMode = ANN_USERMODE_RUN;
    EXPECT_NE(hitAt(t.root(), POINT{238, 158}).code, uint32_t(ANN_HIT_MULTI_HANDLE));
}

// --- selection -----------------------------------------------------------------------

TEST(HitSelect, RectangleSelectsWhatLiesWhollyInside) {
    Options opts(ANN_OPT_DEFAULT);
    Tree t(300, 200);
    HANDLE a = t.addBox(ANN_TYPE_RECTANGLE, 40, 60, 100, 100, drawtest::kRed);
    HANDLE b = t.addBox(ANN_TYPE_RECTANGLE, 160, 60, 240, 100, drawtest::kRed);
    HANDLE locked = t.addBox(ANN_TYPE_RECTANGLE, 40, 120, 100, 160, drawtest::kRed);
    ASSERT_TRUE(annDupString(L"key", &lock(locked)->lockKey));
    const RECT ca = lock(a)->clientShapeHandlesRect;

    // Only a's left edge: nothing.
    RECT r{ca.left - 5, 0, ca.left + 10, 200};
    EXPECT_EQ(Z_AnnSelectRect(t.root(), &r), ANN_SUCCESS);
    EXPECT_FALSE(lock(a)->selected);
    // Exactly a's rectangle (right and bottom inclusive).
    r = ca;
    EXPECT_EQ(Z_AnnSelectRect(a, &r), ANN_SUCCESS);
    EXPECT_TRUE(lock(a)->selected);
    EXPECT_FALSE(lock(b)->selected);
    // A rectangle over all three; a stays selected, the locked one is
    // refused, b joins, the root (larger) does not, and the frame now
    // surrounds a and b.
    UnionRect(&r, &ca, &lock(b)->clientShapeHandlesRect);
    UnionRect(&r, &r, &lock(locked)->clientShapeHandlesRect);
    EXPECT_EQ(Z_AnnSelectRect(b, &r), ANN_SUCCESS);
    EXPECT_TRUE(lock(a)->selected);
    EXPECT_TRUE(lock(b)->selected);
    EXPECT_FALSE(lock(locked)->selected);
    EXPECT_FALSE(t.rootObj()->selected);
    EXPECT_TRUE(t.rootObj()->cont->multiSelShown);
    EXPECT_EQ(hitAt(t.root(), POINT{240, 100}).code, uint32_t(ANN_HIT_MULTI_HANDLE));

    EXPECT_EQ(Z_AnnSelectRect(nullptr, &r), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSelectRect(a, nullptr), ANN_ERR_INVALID_PARAMETER);
}

TEST(HitSelect, RectangleSelectsGroupMembersTogetherAndReachesIntoGroups) {
    Tree t(300, 200);
    HANDLE group = t.addGroup(20, 20, 280, 180);
    lock(group)->grouping = 1;
    HANDLE m1 = t.addBox(ANN_TYPE_RECTANGLE, 10, 10, 50, 50, drawtest::kRed, CLR_INVALID, group);
    HANDLE m2 = t.addBox(ANN_TYPE_RECTANGLE, 200, 100, 240, 140, drawtest::kRed, CLR_INVALID, group);
    t.recalc();
    RECT r{25, 25, 80, 80};
    EXPECT_EQ(Z_AnnSelectRect(t.root(), &r), ANN_SUCCESS);
    EXPECT_TRUE(lock(m1)->selected);
    EXPECT_TRUE(lock(m2)->selected);
    EXPECT_FALSE(lock(group)->selected);

    // The root itself is selected when it lies inside.
    const RECT all{-10, -10, 400, 400};
    EXPECT_EQ(Z_AnnSelectRect(m1, &all), ANN_SUCCESS);
    EXPECT_TRUE(t.rootObj()->selected);
}

TEST(HitSelect, PointSelectsTheObjectHitButNeverAContainer) {
    Options opts(ANN_OPT_DEFAULT);
    Tree t(300, 200);
    HANDLE a = t.addBox(ANN_TYPE_RECTANGLE, 40, 60, 100, 100, drawtest::kRed);
    POINT p{250, 150};
    EXPECT_EQ(Z_AnnSelectPoint(t.root(), &p), ANN_SUCCESS);
    EXPECT_FALSE(t.rootObj()->selected);
    p = POINT{300 + 50, 10};
    EXPECT_EQ(Z_AnnSelectPoint(t.root(), &p), ANN_SUCCESS);
    p = POINT{70, 80};
    EXPECT_EQ(Z_AnnSelectPoint(t.root(), &p), ANN_SUCCESS);
    EXPECT_TRUE(lock(a)->selected);
    // Now selected: a press near its corner lands on the handle.
    p = POINT{98, 98};
    EXPECT_EQ(Z_AnnSelectPoint(t.root(), &p), ANN_SUCCESS);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(Z_AnnSelectPoint(a, &p), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSelectPoint(t.root(), nullptr), ANN_ERR_INVALID_PARAMETER);
}

}  // namespace

// Hit tests on an unchanged tree may keep a flat copy of its layout; every
// change a host makes through the exports between two hit tests must show in
// the next answer. The tree is large enough for the copy to be split in rows.
TEST(HitWalk, AnswersFollowEveryChangeBetweenHitTests) {
    Tree t(1000, 1000);
    std::vector<HANDLE> boxes;
    for (int i = 0; i < 100; ++i) {
        const double x = 10.0 * (i % 10) * 10, y = 10.0 * (i / 10) * 10;
        boxes.push_back(t.addBox(ANN_TYPE_RECTANGLE, x, y, x + 50, y + 50, drawtest::kRed));
    }
    HANDLE group = t.addGroup(600, 600, 800, 800);
    HANDLE inGroup = t.addBox(ANN_TYPE_RECTANGLE, 10, 10, 60, 60, drawtest::kBlue, CLR_INVALID, group);
    t.recalc();
    const POINT p{20, 20};  // inside box 0 only
    const POINT g{620, 620};  // inside box 66 and the group's child
    const POINT empty{75, 75};  // on the page only
    ASSERT_EQ(hitAt(t.root(), p).object, boxes[0]);
    ASSERT_EQ(hitAt(t.root(), g).object, inGroup);
    ASSERT_EQ(hitAt(t.root(), empty).object, t.root());

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetVisible(boxes[0], 0, 0, nullptr));
    EXPECT_EQ(hitAt(t.root(), p).object, t.root());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetVisible(boxes[0], 1, 0, nullptr));
    EXPECT_EQ(hitAt(t.root(), p).object, boxes[0]);

    // Moved away, then moved over the empty point.
    AnnRectD moved{60, 60, 90, 90};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetRect(boxes[0], &moved));
    EXPECT_EQ(hitAt(t.root(), p).object, t.root());
    EXPECT_EQ(hitAt(t.root(), empty).object, boxes[0]);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLock(boxes[0], L"key", 0));
    EXPECT_EQ(hitAt(t.root(), empty).object, t.root());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUnlock(boxes[0], L"key", 0));
    EXPECT_EQ(hitAt(t.root(), empty).object, boxes[0]);

    // Hiding the group hides its child; the box under it answers instead.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetVisible(group, 0, 0, nullptr));
    EXPECT_EQ(hitAt(t.root(), g).object, boxes[66]);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetVisible(group, 1, 0, nullptr));
    EXPECT_EQ(hitAt(t.root(), g).object, inGroup);
    // The box brought to the front covers the group's child.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnBringToFront(boxes[66]));
    EXPECT_EQ(hitAt(t.root(), g).object, boxes[66]);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(boxes[66], 0));
    EXPECT_EQ(hitAt(t.root(), g).object, inGroup);

    // A new object in front answers at once.
    HANDLE added = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(t.root(), ANN_TYPE_RECTANGLE, 1, &added));
    AnnRectD over{610, 610, 640, 640};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetRect(added, &over));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFillMode(added, ANN_FILLMODE_OPAQUE, -1, 0));
    EXPECT_EQ(hitAt(t.root(), g).object, added);
    // Another tree tested in between does not confuse the two.
    Tree other(100, 100);
    EXPECT_EQ(hitAt(other.root(), POINT{20, 20}).object, other.root());
    EXPECT_EQ(hitAt(t.root(), g).object, added);
}

// Moving an object (Z_AnnMove, selecting an object whose nodes show) changes
// its bounds only in the recalculation, which the kept layout follows object
// by object: after each step every point answers as on a tree tested for the
// first time. The steps cross rows, leave the rows' extent above and below,
// move one object twice, move a group's member, and move more objects than
// are followed one by one.
TEST(HitWalk, MovedObjectsAnswerAsOnAFreshTree) {
    Tree t(1000, 1000);
    std::vector<HANDLE> boxes;
    for (int i = 0; i < 100; ++i) {
        const double x = 100.0 * (i % 10), y = 100.0 * (i / 10);
        boxes.push_back(t.addBox(ANN_TYPE_RECTANGLE, x, y, x + 50, y + 50, drawtest::kRed));
    }
    HANDLE group = t.addGroup(600, 600, 800, 800);
    HANDLE inGroup = t.addBox(ANN_TYPE_RECTANGLE, 10, 10, 60, 60, drawtest::kBlue, CLR_INVALID, group);
    lock(boxes[44])->showNodes = 1;
    t.recalc();
    // Every store of a field moves the layout on: the next hit test walks
    // the tree again.
    Tree other(100, 100);
    HANDLE spare = other.addBox(ANN_TYPE_RECTANGLE, 10, 10, 20, 20, drawtest::kRed);
    auto answers = [&] {
        std::vector<std::pair<HANDLE, uint32_t>> out;
        auto probe = [&](int x, int y) {
            const HitResult r = hitAt(t.root(), POINT{x, y});
            out.push_back({r.object, r.code});
        };
        for (int y = -40; y < 1300; y += 25)
            for (int x = 5; x < 1000; x += 25) probe(x, y);
        // Finely around the object whose nodes show, for its handles.
        for (int y = 390; y < 462; y += 3)
            for (int x = 390; x < 462; x += 3) probe(x, y);
        return out;
    };
    auto move = [](HANDLE h, double dx, double dy) { ASSERT_EQ(ANN_SUCCESS, Z_AnnMove(h, dx, dy, 0)); };
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"down across rows", [&] { move(boxes[0], 30, 420); }},
        {"above the rows", [&] { move(boxes[5], 0, -30); }},
        {"below the rows", [&] { move(boxes[99], 0, 300); }},
        {"twice", [&] { move(boxes[12], 40, 0), move(boxes[12], 0, 160); }},
        {"a group's member", [&] { move(inGroup, 90, 90); }},
        {"selected with nodes", [&] { ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(boxes[44], 1, 0)); }},
        {"deselected with nodes", [&] { ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(boxes[44], 0, 0)); }},
        {"many", [&] { for (int i = 20; i < 90; ++i) move(boxes[size_t(i)], 25, 25); }},
    };
    auto before = answers();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        const auto kept = answers();
        EXPECT_NE(kept, before);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetVisible(spare, 1, 0, nullptr));
        EXPECT_EQ(kept, answers());
        before = kept;
    }
}

namespace {
// The bytes of every block in use in the process's heaps.
size_t heapBytesInUse() {
    HANDLE heaps[256];
    const DWORD n = GetProcessHeaps(256, heaps);
    size_t bytes = 0;
    for (DWORD i = 0; i < n && i < 256; ++i) {
        PROCESS_HEAP_ENTRY e{};
        if (!HeapLock(heaps[i])) continue;
        while (HeapWalk(heaps[i], &e))
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += e.cbData;
        HeapUnlock(heaps[i]);
    }
    return bytes;
}

// A page of boxes made, tested at a point and destroyed: the bytes it
// leaves in use.
size_t bytesLeftByAPage(int boxes) {
    const size_t before = heapBytesInUse();
    {
        Tree t(2000, 2000);
        for (int i = 0; i < boxes; ++i) {
            const double x = (i % 200) * 10, y = (i / 200) * 10;
            lock(t.add(ANN_TYPE_RECTANGLE))->rect3 = rect3(x, y, x + 8, y + 8);
        }
        t.recalc();
        EXPECT_NE(hitAt(t.root(), POINT{0, 4}).object, t.root());
    }
    const size_t after = heapBytesInUse();
    return after > before ? after - before : 0;
}
}  // namespace

// The flat copy of a tree's layout the hit test keeps, and the room the
// tables of live records and blocks took for it, go with the tree.
TEST(HitWalk, TheKeptLayoutGoesWithItsTree) {
    bytesLeftByAPage(10000);  // the heaps at their working sizes
    // The copy of 40,000 entries alone would take well over a megabyte.
    EXPECT_LT(bytesLeftByAPage(40000), size_t(256 * 1024));
}
