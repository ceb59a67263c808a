// Values a file may hold, however large: what can be seen is drawn, and what
// a draw hands to GDI stays the size of the view. The work is read back from
// an enhanced metafile the draw is recorded into: every point, picture and
// pen GDI was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "canvas.h"
#include "draw_fixture.h"
#include "zwann/features.h"
#include "zwkrn.h"

using namespace drawtest;

namespace {
// The view's size, shared by the tree, the canvas, the metafile's clip and the picture budget, so
// the limits in the test scale with it.
constexpr int kW = 400, kH = 300;

// What one draw handed to GDI.
struct Work {
    // Counts the metafile's own header and end records too, so an empty recording already gives 2.
    uint32_t records = 0;
    double farthest = 0;       // largest coordinate of any point or rectangle
    double picturePixels = 0;  // destination pixels of every picture
    double widestPen = 0;
    double largestScale = 0;   // of any world transform
};

// Keeps the largest absolute value, so a point at x = -5000 counts as 5000 and points left of or
// above the view are measured like the others.
void reach(Work* w, double x, double y) { w->farthest = std::max({w->farthest, std::fabs(x), std::fabs(y)}); }

// EnumEnhMetaFile calls this once per record, with data carrying the Work to add to. Returning 0
// would stop the enumeration early and leave later records unmeasured.
int CALLBACK readRecord(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM data) {
    Work* w = reinterpret_cast<Work*>(data);
    ++w->records;
    switch (r->iType) {
    // These five record types share one layout, a bounds rectangle, a point count and 32-bit
    // points, so one cast reads them all.
    case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIER: case EMR_POLYBEZIERTO: case EMR_POLYLINETO: {
        const auto* p = reinterpret_cast<const EMRPOLYLINE*>(r);
        for (DWORD i = 0; i < p->cptl; ++i) reach(w, p->aptl[i].x, p->aptl[i].y);
        break;
    }
    case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE: {
        const auto* p = reinterpret_cast<const EMRPOLYPOLYLINE*>(r);
        // The points follow the array of counts, whose length varies. With nPolys = 2 and counts 3
        // and 4, they start two DWORDs after aPolyCounts and cptl is 7.
        const POINTL* pts = reinterpret_cast<const POINTL*>(p->aPolyCounts + p->nPolys);
        for (DWORD i = 0; i < p->cptl; ++i) reach(w, pts[i].x, pts[i].y);
        break;
    }
    case EMR_MOVETOEX: case EMR_LINETO: {
        const auto* p = reinterpret_cast<const EMRLINETO*>(r);
        reach(w, p->ptl.x, p->ptl.y);
        break;
    }
    // All three hold one rectangle directly after the record header. The clip set by recordedWork
    // is such a record and accounts for a reach of 400.
    case EMR_RECTANGLE: case EMR_ELLIPSE: case EMR_INTERSECTCLIPRECT: {
        const auto* p = reinterpret_cast<const EMRRECTANGLE*>(r);
        reach(w, p->rclBox.left, p->rclBox.top);
        reach(w, p->rclBox.right, p->rclBox.bottom);
        break;
    }
    case EMR_STRETCHDIBITS: {
        const auto* p = reinterpret_cast<const EMRSTRETCHDIBITS*>(r);
        // Counts source as well as destination pixels, so a huge source shrunk into the view is
        // caught too. Extents are negative for mirrored pictures, hence fabs, and the cast to
        // double comes before the product because 100,000 x 100,000 would overflow a LONG.
        w->picturePixels += std::fabs(double(p->cxDest) * p->cyDest) + std::fabs(double(p->cxSrc) * p->cySrc);
        reach(w, p->xDest, p->yDest);
        break;
    }
    // The three records begin with the same destination fields. PatBlt is recorded as EMR_BITBLT,
    // so plain fills count towards the picture pixels as well.
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_TRANSPARENTBLT: {
        const auto* p = reinterpret_cast<const EMRBITBLT*>(r);
        w->picturePixels += std::fabs(double(p->cxDest) * p->cyDest);
        reach(w, p->xDest, p->yDest);
        break;
    }
    case EMR_EXTCREATEPEN:
        w->widestPen = std::max(w->widestPen, double(reinterpret_cast<const EMREXTCREATEPEN*>(r)->elp.elpWidth));
        break;
    case EMR_CREATEPEN:
        w->widestPen = std::max(w->widestPen, double(reinterpret_cast<const EMRCREATEPEN*>(r)->lopn.lopnWidth.x));
        break;
    case EMR_SETWORLDTRANSFORM: case EMR_MODIFYWORLDTRANSFORM: {
        const XFORM& x = reinterpret_cast<const EMRSETWORLDTRANSFORM*>(r)->xform;
        w->largestScale = std::max({w->largestScale, std::fabs(double(x.eM11)), std::fabs(double(x.eM22))});
        break;
    }
    // Other records add to the count alone. Among them are the 16-bit point records such as
    // EMR_POLYGON16, whose coordinates cannot pass 32,768 and so stay under the limit of 1e6 by
    // themselves.
    default: break;
    }
    return 1;
}

// The tree drawn into a metafile clipped to the view.
Work recordedWork(HANDLE root) {
    HDC screen = GetDC(nullptr);
    HDC rec = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
    ReleaseDC(nullptr, screen);
    Work w;
    // A recording that cannot be created returns zero records, which fails the test's check for
    // more than 2.
    if (!rec) return w;
    IntersectClipRect(rec, 0, 0, kW, kH);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDraw(rec, nullptr, root));
    // Closing ends the recording and frees the DC, so the metafile can be read from here on and
    // must be deleted separately.
    HENHMETAFILE m = CloseEnhMetaFile(rec);
    EnumEnhMetaFile(nullptr, m, readRecord, &w, nullptr);
    DeleteEnhMetaFile(m);
    return w;
}

HENHMETAFILE redPicture() {
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT all{0, 0, 100, 100};
    FillRect(rec, &all, red);
    // The fill is already recorded, so the brush can go before the metafile is closed.
    DeleteObject(red);
    return CloseEnhMetaFile(rec);
}

struct Probe {
    int x, y;
    bool drawn;  // not white
};

struct Case {
    const char* name;
    std::function<void(Tree&)> make;
    std::vector<Probe> probes;
};

// The fill is red and the line blue, so both differ from the white canvas and a probe need not
// tell them apart.
AnnObject* addFilled(Tree& t, uint32_t type, uint32_t lineStyle, double lineWidth) {
    AnnObject* o = lock(t.add(type));
    o->fillMode = 2;
    o->fillPattern = 0;
    o->backColor = kRed;
    o->foreColor = kBlue;
    o->lineStyle = lineStyle;
    o->lineWidth = lineWidth;
    return o;
}

void setPoints(AnnObject* o, const std::vector<AnnPointD>& p) {
    // A failed ASSERT leaves this helper alone; the test body carries on.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(annObjectHandle(o), p.data(), uint32_t(p.size())));
}
}  // namespace

TEST(HostileDrawing, WhatShowsIsDrawnAndTheWorkIsThatOfTheView) {
    Options own(ANN_OPT_DEFAULT | ANN_OPT_OWN_DASHES);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPredefinedMetafile(ANN_PICTURE_HOTSPOT, redPicture()));
    // The probes follow from the shape's edges near the view. For the first polygon, the edges to
    // (100, 1e38) are practically vertical there, at x = 10 and x = 150, so on row 200 the pixel
    // at 80 is inside while 5 and 200 are outside.
    const Case cases[] = {
        {"polygon point at y = 1e38",
         [](Tree& t) { setPoints(addFilled(t, ANN_TYPE_POLYGON, 0, 1), {{10, 10}, {100, 1e38}, {150, 20}}); },
         {{80, 200, true}, {5, 200, false}, {200, 200, false}}},
        {"dashed translucent polygon point at y = -1e300",
         [](Tree& t) {
             AnnObject* o = addFilled(t, ANN_TYPE_POLYGON, 1, 3);
             o->fillMode = 3;
             o->fillAlpha = 128;
             setPoints(o, {{10, 290}, {100, -1e300}, {150, 280}});
         },
         {{80, 100, true}, {5, 100, false}, {200, 100, false}}},
        {"polyline to x = 1e12 and back",
         [](Tree& t) { setPoints(addFilled(t, ANN_TYPE_POLYLINE, 1, 2), {{10, 50}, {1e12, 50}, {10, 150}}); },
         {{5, 100, false}}},
        {"hilite to y = 4294967296",
         [](Tree& t) { addFilled(t, ANN_TYPE_HILITE, 5, 1)->rect3 = rect3(10, 10, 100, 4294967296.0); },
         {{50, 250, true}, {150, 250, false}}},
        {"dashed filled rectangle of line width 16,777,219",
         [](Tree& t) { addFilled(t, ANN_TYPE_RECTANGLE, 1, 16777219)->rect3 = rect3(10, 10, 300, 200); },
         {{150, 100, true}}},
        {"hotspot from x = -1e8",
         [](Tree& t) { lock(t.add(ANN_TYPE_HOTSPOT))->rect3 = rect3(-1e8, 10, 100, 100); },
         {{50, 50, true}, {150, 50, false}, {50, 150, false}}},
        {"bitmap stamp from x = 210 to 100,000,000",
         [](Tree& t) {
             AnnObject* o = lock(t.add(ANN_TYPE_STAMP));
             // Unclipped, the 3 x 3 bitmap would be stretched to 99,999,790 x 50, about 5e9
             // destination pixels, against a budget of 480,000.
             o->rect3 = rect3(210, 150, 100000000, 200);
             o->lineStyle = 5;
             o->showStampBorder = 0;
             ZwBitmap* z = reinterpret_cast<ZwBitmap*>(&o->bitmap);
             ASSERT_EQ(1, Z_KrnAllocBitmap(z, sizeof(AnnBitmap), 3, 3, 24, ZWKRN_ORDER_BGR, nullptr,
                                           ZWKRN_VIEW_TOPDOWN));
             Z_KrnFillBitmap(z, sizeof(AnnBitmap), kRed);
         },
         {{300, 175, true}, {300, 100, false}, {100, 175, false}}},
        {"poly-ruler of 19,851 points, three segments in view",
         [](Tree& t) {
             AnnObject* o = lock(t.add(ANN_TYPE_POLYRULER));
             std::vector<AnnPointD> p{{10, 50}, {390, 50}, {390, 250}};
             // Both coordinates are at least 2000, so no segment between two of these points
             // enters the view. Point 3 is (25757, 16187), and the segment reaching it from (390,
             // 250) is the third one in view.
             for (int i = 3; i < 19851; ++i) p.push_back({2000.0 + (i * 7919) % 100000, 2000.0 + (i * 104729) % 100000});
             setPoints(o, p);
         },
         {{200, 50, true}, {200, 150, false}}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh tree, drawn first onto a bitmap for the probes and then into a
        // metafile for the amount of work.
        Tree tree(kW, kH);
        c.make(tree);
        tree.recalc();
        Canvas canvas(kW, kH);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDraw(canvas.dc(), nullptr, tree.root())) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(p.drawn, canvas.pixel(p.x, p.y) != kWhite) << c.name << " at " << p.x << ", " << p.y;
        const Work w = recordedWork(tree.root());
        EXPECT_GT(w.records, 2u) << c.name;
        EXPECT_LT(w.records, 200000u) << c.name;
        EXPECT_LT(w.farthest, 1e6) << c.name;
        // The budget is four views, 4 x 400 x 300 = 480,000 pixels, summed over all pictures of
        // the draw.
        EXPECT_LE(w.picturePixels, 4.0 * kW * kH) << c.name;
        EXPECT_LE(w.widestPen, 32767) << c.name;
        EXPECT_LE(w.largestScale, 1e3) << c.name;
    }
    // Takes the red picture out again, since the setting outlives this test.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPredefinedMetafile(ANN_PICTURE_HOTSPOT, nullptr));
}
