// The library's own dash generator and the dashed drawers: patterns by pen
// style and width, dash runs on pixels (straight and Bezier segments, across
// corners, on the closing side of polygons), the GDI path, and the failure
// and degenerate cases.
#include <gtest/gtest.h>

#include <vector>

#include "object_fixture.h"
#include "canvas.h"
#include "krn_guard.h"
#include "render/dashes.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
constexpr uint32_t kOwn = ANN_OPT_DEFAULT | ANN_OPT_OWN_DASHES;
// Differs from kOwn in the own-dashes bit alone, so a test that runs under both sets compares the
// two drawing paths and nothing else.
constexpr uint32_t kGdi = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_OWN_DASHES);

// A pen (and optionally a brush) selected into the canvas for the test.
class Selected {
public:
    // Takes ownership of the pen and brush. Without a brush the stock null brush is selected, so
    // closed shapes stay unfilled and only the outline adds pixels.
    Selected(HDC dc, HPEN pen, HBRUSH brush = nullptr) : dc_(dc), pen_(pen), brush_(brush) {
        oldPen_ = SelectObject(dc, pen);
        oldBrush_ = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    }
    // The old objects are selected again before the deletes, because GDI objects must not be
    // deleted while a DC holds them. The stock null brush was never stored in brush_, so it is not
    // deleted.
    ~Selected() {
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        DeleteObject(pen_);
        if (brush_) DeleteObject(brush_);
    }

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ oldPen_, oldBrush_;
};

// A cosmetic pen must have width 1, hence the default; pass PS_GEOMETRIC as the type for wider
// ones. The entries alternate between dash and gap lengths.
HPEN userPen(std::vector<DWORD> entries, DWORD width = 1, DWORD type = PS_COSMETIC) {
    const LOGBRUSH lb{BS_SOLID, kRed, 0};
    return ExtCreatePen(type | PS_USERSTYLE | PS_ENDCAP_FLAT, width, &lb, DWORD(entries.size()), entries.data());
}
HPEN wideDashPen(int width) {
    const LOGBRUSH lb{BS_SOLID, kRed, 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, DWORD(width), &lb, 0, nullptr);
}

// Alternating run lengths of the pen's colour along a row, starting with an
// "on" run at x0.
std::vector<int> runs(const Canvas& k, int y, int x0, int x1) {
    // Red, red, white, white, red gives {2, 2, 1}. If the pixel at x0 is not red the first entry
    // is 0, so a pattern that starts late fails the comparison instead of passing as a shifted
    // one.
    std::vector<int> out;
    bool on = true;
    int n = 0;
    for (int x = x0; x < x1; ++x) {
        const bool is = k.pixel(x, y) == kRed;
        if (is == on) {
            ++n;
        } else {
            out.push_back(n);
            on = is;
            n = 1;
        }
    }
    // The last run is cut off at x1 and may be shorter than the pattern's. Tests that check a
    // pattern therefore compare leading runs only.
    out.push_back(n);
    return out;
}

// Keeps at most n runs; a shorter list comes back unchanged, so a line with too few dashes still
// fails against the expected list.
std::vector<int> firstRuns(std::vector<int> r, size_t n) {
    if (r.size() > n) r.resize(n);
    return r;
}

// Dashes and gaps grow with the pen width but dots do not: PS_DASH at width 3 gives 2 * 3 = 6 on
// and 6 off, while PS_DOT at width 4 gives 1 on and 2 * 4 = 8 off. An empty list stands for a
// solid line.
TEST(DashPattern, ByStyleAndWidth) {
    struct Row {
        DWORD style;
        DWORD width;
        std::vector<DWORD> user;
        int kind;
        std::vector<uint32_t> entries;
    } rows[] = {
        {PS_DASH, 3, {}, ANN_DASH_DASH, {6, 6}},
        {PS_DASH, 0, {}, ANN_DASH_DASH, {2, 2}},  // a cosmetic pen counts as width 1
        {PS_DOT, 0, {}, ANN_DASH_DOT, {1, 2}},
        {PS_DOT, 4, {}, ANN_DASH_DOT, {1, 8}},
        {PS_DASHDOT, 2, {}, ANN_DASH_DASHDOT, {4, 4, 1, 4}},
        {PS_DASHDOTDOT, 1, {}, ANN_DASH_DASHDOTDOT, {2, 2, 1, 2, 1, 2}},
        {PS_USERSTYLE, 1, {3, 1, 1, 1}, ANN_DASH_USER, {3, 1, 1, 1}},
        {PS_USERSTYLE, 1, {3, 0}, ANN_DASH_USER, {3, 1}},  // a zero entry would never end
        {PS_USERSTYLE, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}, ANN_DASH_USER, {}},  // more than 8: solid
        {PS_SOLID, 5, {}, ANN_DASH_SOLID, {}},
        {PS_INSIDEFRAME, 5, {}, ANN_DASH_SOLID, {}},
        {PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH, 3, {}, ANN_DASH_DASH, {6, 6}},
    };
    for (const Row& row : rows) {
        struct {
            EXTLOGPEN pen;
            // EXTLOGPEN ends in an array of one style entry. This room behind it holds the rest,
            // of which the nine-entry row needs eight.
            DWORD more[16];
        } buf{};
        buf.pen.elpPenStyle = row.style;
        buf.pen.elpWidth = row.width;
        buf.pen.elpNumEntries = DWORD(row.user.size());
        for (size_t i = 0; i < row.user.size(); ++i) buf.pen.elpStyleEntry[i] = row.user[i];
        EXPECT_EQ(annDashKindFromPenStyle(row.style), row.kind) << row.style;
        uint32_t e[ANN_DASH_MAX_ENTRIES] = {};
        const uint32_t n = annBuildDashPattern(e, &buf.pen, row.kind);
        // Only the n entries reported as written are compared, so a wrong count fails as well as a
        // wrong length.
        EXPECT_EQ(std::vector<uint32_t>(e, e + n), row.entries) << "style " << row.style << " width " << row.width;
    }
}

TEST(DashRuns, AlongAStraightLine) {
    Options own(kOwn);
    struct Row {
        const char* name;
        // A function rather than a pen, so that each row creates its pen when its turn comes and
        // Selected deletes it at the end of that round.
        HPEN (*pen)();
        std::vector<int> expect;  // the first runs from x = 10: on, off, on, ...
    } rows[] = {
        {"dash", [] { return CreatePen(PS_DASH, 1, kRed); }, {2, 2, 2, 2}},
        {"cosmetic dot", [] { return CreatePen(PS_DOT, 0, kRed); }, {1, 2, 1, 2, 1}},
        {"dash-dot", [] { return CreatePen(PS_DASHDOT, 1, kRed); }, {2, 2, 1, 2, 2, 2, 1}},
        {"user 3 1 1 1", [] { return userPen({3, 1, 1, 1}); }, {3, 1, 1, 1, 3, 1, 1}},
    };
    for (const Row& row : rows) {
        Canvas k(130, 30);
        Selected sel(k.dc(), row.pen());
        const POINT line[2] = {{10, 10}, {110, 10}};
        KrnGuard guard;
        EXPECT_EQ(annDashedPolyline(k.dc(), line, 2), 1) << row.name;
        EXPECT_EQ(firstRuns(runs(k, 10, 10, 110), row.expect.size()), row.expect) << row.name;
        // The pixel just left of the start stays clean: the first dash begins at x = 10 and not
        // before it.
        EXPECT_EQ(k.pixel(9, 10), kWhite) << row.name;
    }
}

TEST(DashRuns, UserStyleOfNineEntriesIsLeftToTheSystem) {
    // Too many entries for the generator: the line goes to GDI whole, which
    // draws the pen's style itself.
    const POINT line[2] = {{10, 10}, {110, 10}};
    Canvas ours(130, 30), theirs(130, 30);
    {
        Options own(kOwn);
        // Nine entries are one more than the generator takes. The leading 2 makes the start of the
        // pattern recognisable in the runs.
        Selected sel(ours.dc(), userPen({2, 1, 1, 1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(annDashedPolyline(ours.dc(), line, 2), 1);
    }
    {
        Selected sel(theirs.dc(), userPen({2, 1, 1, 1, 1, 1, 1, 1, 1}));
        Polyline(theirs.dc(), line, 2);
    }
    // Both lines come from the same system code, so here the full run lists are compared, cut end
    // included.
    EXPECT_EQ(runs(ours, 10, 10, 110), runs(theirs, 10, 10, 110));
}

TEST(DashRuns, DashTurnsTheCorner) {
    // A 6-pixel dash of which 3 pixels fit the first segment goes on 3 pixels
    // into the second.
    Options own(kOwn);
    Canvas k(40, 60);
    // Width 3 gives a pattern of 6 on and 6 off, counted along the path and not afresh for each
    // segment.
    Selected sel(k.dc(), wideDashPen(3));
    const POINT line[3] = {{10, 10}, {13, 10}, {13, 40}};
    EXPECT_EQ(annDashedPolyline(k.dc(), line, 3), 1);
    EXPECT_EQ(k.pixel(11, 10), kRed);
    // Three pixels along the first side and two down the second make distance 5, the last pixel of
    // the first dash. A pattern restarted at the corner would still be red here, but would also be
    // red at y = 15.
    EXPECT_EQ(k.pixel(13, 12), kRed);
    EXPECT_EQ(k.pixel(13, 15), kWhite);  // the gap: 13..18
    EXPECT_EQ(k.pixel(13, 18), kWhite);
    EXPECT_EQ(k.pixel(13, 21), kRed);    // the next dash: 19..24
    // Distance 3 + 17 = 20 falls in the second gap, which covers distances 18 to 23, or y 25 to
    // 30.
    EXPECT_EQ(k.pixel(13, 27), kWhite);
}

TEST(DashRuns, DottedPolygonIsDottedOnItsClosingSide) {
    Options own(kOwn);
    Canvas k(70, 70);
    Selected sel(k.dc(), CreatePen(PS_DOT, 0, kRed));
    const POINT square[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    KrnGuard guard;
    // The polygon call is only required to return nonzero, as GDI's own Polygon does, whereas the
    // polyline calls are checked for exactly 1.
    EXPECT_NE(annDashedPolygon(k.dc(), square, 4), 0);
    // The closing side runs up from (10, 50) with a pattern of its own.
    const bool expect[] = {true, false, false, true, false, false, true};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(k.pixel(10, 50 - i) == kRed, expect[i]) << "y " << 50 - i;
    int on = 0;
    // The corners are left out because the neighbouring sides draw there too. Going up from y = 50
    // with one pixel in three, the red ones in this range are 47, 44, and so on to 14, which makes
    // 12.
    for (int y = 13; y <= 47; ++y) on += k.pixel(10, y) == kRed;
    EXPECT_NEAR(on, 12, 1);
    // The first side also starts with a dot, at (10, 10).
    EXPECT_EQ(firstRuns(runs(k, 10, 10, 50), 3), (std::vector<int>{1, 2, 1}));
}

TEST(DashRuns, BezierSegmentsByArcLength) {
    Options own(kOwn);
    Canvas k(120, 30);
    // Evenly spaced control points on a straight line make distance along the curve equal to
    // distance in x, so the expected pixels can be worked out by hand.
    Selected sel(k.dc(), userPen({6, 6}));
    // A straight chain of two segments; the second starts inside a gap.
    const POINT chain[7] = {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {60, 10}, {80, 10}, {100, 10}};
    KrnGuard guard;
    EXPECT_EQ(annDashedPolyBezier(k.dc(), chain, 7), 1);
    // With a 12-pixel period, x is red when (x - 10) mod 12 is below 6. For x = 47 that is 37 mod
    // 12 = 1, a dash; for x = 41 it is 31 mod 12 = 7, a gap. A pattern restarted at the joint, x =
    // 40, would turn 41 red.
    for (int x : {11, 14, 23, 26, 35, 38, 47, 50, 59}) EXPECT_EQ(k.pixel(x, 10), kRed) << x;
    for (int x : {17, 20, 29, 32, 41, 44, 53, 56}) EXPECT_EQ(k.pixel(x, 10), kWhite) << x;
    // The last dash must not run on past the end point at x = 100.
    EXPECT_EQ(k.pixel(101, 10), kWhite);
}

TEST(DashRuns, CurvedBezierIsBrokenIntoDashes) {
    Options own(kOwn);
    Canvas solid(120, 80), dashed(120, 80);
    const POINT chain[4] = {{10, 70}, {30, 0}, {90, 0}, {110, 70}};
    {
        // The solid curve goes through the same drawer and serves as the measure of the full
        // length in pixels.
        Selected sel(solid.dc(), CreatePen(PS_SOLID, 0, kRed));
        EXPECT_EQ(annDashedPolyBezier(solid.dc(), chain, 4), 1);
    }
    {
        Selected sel(dashed.dc(), CreatePen(PS_DASH, 0, kRed));
        EXPECT_EQ(annDashedPolyBezier(dashed.dc(), chain, 4), 1);
    }
    const int all = solid.count(kRed), some = dashed.count(kRed);
    EXPECT_GT(all, 100);
    // Dashes and gaps are both 2 long, so about half the pixels should remain. The tolerance
    // allows for rounding on the slopes, where pixels and arc length do not match one to one.
    EXPECT_NEAR(double(some) / all, 0.5, 0.12) << some << " of " << all;
}

TEST(DashedDrawers, LineToMovesTheCurrentPosition) {
    Options own(kOwn);
    Canvas k(60, 20);
    Selected sel(k.dc(), CreatePen(PS_DASH, 0, kRed));
    MoveToEx(k.dc(), 10, 10, nullptr);
    // The end is at distance 11. Distances 8 and 9 are a dash, 10 and 11 a gap, so the last pixels
    // drawn are x = 18 and 19, yet the current position must still move to 21 as with LineTo.
    EXPECT_EQ(annDashedLineTo(k.dc(), 21, 10), 1);  // ends inside a gap
    POINT p{};
    GetCurrentPositionEx(k.dc(), &p);
    EXPECT_EQ(p.x, 21);
    EXPECT_EQ(p.y, 10);
    // Twelve pixels, x 10 to 21, make exactly six runs of two.
    EXPECT_EQ(firstRuns(runs(k, 10, 10, 22), 6), (std::vector<int>{2, 2, 2, 2, 2, 2}));
}

TEST(DashedDrawers, NothingToDraw) {
    Options own(kOwn);
    Canvas k(60, 40);
    const POINT one[1] = {{10, 10}};
    const POINT line[2] = {{10, 10}, {50, 10}};
    {
        Selected sel(k.dc(), CreatePen(PS_DASH, 0, kRed));
        // One point makes no segment, which counts as success and not as an error.
        EXPECT_EQ(annDashedPolyline(k.dc(), one, 1), 1);  // a single point
    }
    {
        Selected sel(k.dc(), CreatePen(PS_NULL, 0, kRed));
        // A null pen also reports success, so callers need not treat an invisible outline as a
        // failed drawing.
        EXPECT_EQ(annDashedPolyline(k.dc(), line, 2), 1);
        EXPECT_EQ(annDashedPolyBezier(k.dc(), line, 2), 1);
        EXPECT_EQ(annDashedLineTo(k.dc(), 50, 30), 1);
    }
    // One count at the end covers every call above, since they all share this canvas.
    EXPECT_EQ(k.countOther(kWhite, RECT{0, 0, 60, 40}), 0);
}

TEST(DashedDrawers, StepperOutOfMemoryDrawsNothing) {
    Options own(kOwn);
    Canvas k(60, 20);
    Selected sel(k.dc(), CreatePen(PS_DASH, 0, kRed));
    const POINT line[2] = {{10, 10}, {50, 10}};
    KrnGuard guard;
    // The failure is armed again before the second call, so each drawer meets it on its own, and 0
    // disarms it before the test goes on. Both must return 0, and neither may leave a partial line
    // behind.
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(annDashedPolyline(k.dc(), line, 2), 0);
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(annDashedPolygon(k.dc(), line, 2), 0);
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(k.count(kRed), 0);
}

TEST(DashedDrawers, ChainOfAnOddLengthIsNotReadPastItsEnd) {
    // The points sit at the very end of a readable page: a chain of 2 or 3
    // points must not make the stepper read a group of three beyond them.
    Options own(kOwn);
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    auto* base = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * si.dwPageSize, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_TRUE(base);
    DWORD old;
    // Any access to the second page now faults, so reading even one point too many stops the test
    // instead of going unnoticed.
    ASSERT_TRUE(VirtualProtect(base + si.dwPageSize, si.dwPageSize, PAGE_NOACCESS, &old));
    Canvas k(60, 20);
    Selected sel(k.dc(), CreatePen(PS_DASH, 0, kRed));
    // A chain needs 1 + 3k points. Two and three hold no complete segment, and five hold one
    // segment with a point left over; the call succeeds for all of them.
    for (uint32_t n : {2u, 3u, 5u}) {
        // The last point ends exactly at the page boundary: with n = 2 and 8-byte points the array
        // starts 16 bytes before it.
        auto* pts = reinterpret_cast<POINT*>(base + si.dwPageSize - n * sizeof(POINT));
        for (uint32_t i = 0; i < n; ++i) pts[i] = POINT{LONG(10 + 10 * i), 10};
        EXPECT_EQ(annDashedPolyBezier(k.dc(), pts, n), 1) << n;
    }
    // MEM_RELEASE requires a size of 0 and frees both pages together.
    VirtualFree(base, 0, MEM_RELEASE);
}

TEST(DashedDrawers, RectangleOutlineFlag) {
    // The text object passes textShowBorder as the flag: 0 fills without a border.
    for (uint32_t options : {kOwn, kGdi}) {
        // The flag must mean the same on both drawing paths, so each is run with and without the
        // outline.
        Options set(options);
        for (int outline = 0; outline <= 1; ++outline) {
            Canvas k(60, 50);
            Selected sel(k.dc(), CreatePen(PS_SOLID, 0, kRed), CreateSolidBrush(kBlue));
            KrnGuard guard;
            // The right and bottom edges are exclusive, as in GDI's Rectangle: 51 and 41 put the
            // border on column 50 and row 40, which the pixel checks below rely on.
            EXPECT_NE(annDashedRectangle(k.dc(), 10, 10, 51, 41, outline), 0);
            EXPECT_EQ(k.pixel(30, 25), kBlue);
            EXPECT_EQ(k.count(kRed) > 0, outline == 1) << "options " << options << " outline " << outline;
            if (outline) {
                EXPECT_EQ(k.pixel(10, 25), kRed);
                EXPECT_EQ(k.pixel(50, 25), kRed);
                EXPECT_EQ(k.pixel(30, 40), kRed);
                EXPECT_EQ(k.pixel(51, 25), kWhite);
            }
        }
    }
}

TEST(DashedDrawers, WithoutOwnDashesTheyAreTheGdiCalls) {
    Options gdi(kGdi);
    const POINT pts[4] = {{10, 10}, {90, 15}, {60, 60}, {15, 50}};
    const POINT chain[4] = {{10, 60}, {30, 0}, {70, 0}, {90, 60}};
    Canvas ours(100, 70), theirs(100, 70);
    for (Canvas* k : {&ours, &theirs}) {
        // Each canvas gets its own pen and brush, made alike and released at the end of its round.
        Selected sel(k->dc(), CreatePen(PS_DASHDOT, 0, kRed), CreateSolidBrush(kBlue));
        if (k == &ours) {
            KrnGuard guard;
            EXPECT_NE(annDashedPolygon(k->dc(), pts, 4), 0);
            EXPECT_NE(annDashedPolyBezier(k->dc(), chain, 4), 0);
            EXPECT_NE(annDashedPolyline(k->dc(), pts, 3), 0);
        } else {
            Polygon(k->dc(), pts, 4);
            PolyBezier(k->dc(), chain, 4);
            Polyline(k->dc(), pts, 3);
        }
    }
    int differ = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x) differ += ours.pixel(x, y) != theirs.pixel(x, y);
    EXPECT_EQ(differ, 0);
    // Two blank canvases would match as well, so something must have been drawn.
    EXPECT_GT(ours.count(kRed), 0);
}

// The scope overrides the option only while it lives, and leaving the inner block must bring back
// the state from before it.
TEST(DashedDrawers, GdiScopeSwitchesOwnDashesOff) {
    Options own(kOwn);
    EXPECT_TRUE(annOwnDashesActive());
    {
        AnnGdiDashScope gdi;
        EXPECT_FALSE(annOwnDashesActive());
    }
    EXPECT_TRUE(annOwnDashesActive());
}

}  // namespace
