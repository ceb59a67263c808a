// Snapping to the automation's grid: the zoom rule, point and edge
// snapping, what is never snapped, and the grid drawn on a DIB.
#include <gtest/gtest.h>

#include <functional>

#include "automation/snap.h"
#include "canvas.h"
#include "core/multiselect.h"
#include "core/geometry.h"
#include "core/snap_grid.h"
#include "core/update.h"
#include "page_fixture.h"
#include "zwann.h"

using namespace pagefix;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255);

// An automation bound to a page, with its grid on: length 20, a line every
// 5 points, red, snapping, not finer on zoom.
struct Grid {
    Options options{kPlain | ANN_OPT_SNAP_TO_GRID};
    AnnObject* root = page();
    AnnObject* automation = make(ANN_TYPE_AUTOMATION);
    Grid() {
        root->visible = 1;
        automation->autoData->container = handleOf(root);
        root->automation = handleOf(automation);
        set(20, 5, 1, 0);
    }
    ~Grid() {
        root->automation = nullptr;
        destroy(root);
        Z_AnnDestroy(handleOf(automation), 0);
    }
    void set(uint32_t length, uint32_t spacing, uint32_t snap, uint32_t zoom, uint32_t on = 1) {
        AnnSnapGrid g = {};
        g.size = sizeof g;
        g.mask = ANN_GRID_ALL;
        g.color = kRed;
        g.gridLength = length;
        g.lineSpacing = spacing;
        g.snap = snap;
        g.show = 1;
        g.changeOnZoom = zoom;
        ASSERT_EQ(Z_AnnSetSnapToGrid(handleOf(automation), on, &g), ANN_SUCCESS);
    }
    POINT snap(int x, int y, int mode = 1) {
        AnnMousePoint p{0, x, y, MK_LBUTTON, 0};
        annSnapToGrid(automation, &p, mode);
        return POINT{p.x, p.y};
    }
    void tool(uint32_t t) { automation->autoData->tool = t; }
    void current(AnnObject* o) { automation->autoData->currentObject = o ? handleOf(o) : nullptr; }
};

// A visible object (only visible objects are hit and selected).
AnnObject* shown(uint32_t type, AnnObject* parent) {
    AnnObject* o = make(type, parent);
    o->visible = 1;
    return o;
}

void expectAt(POINT p, int x, int y) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
}

}  // namespace

TEST(Snap, SpacingForZoom) {
    struct Case {
        uint32_t length, spacing;
        double zoom;
        uint32_t wantLength, wantSpacing;
    } cases[] = {
        {20, 5, 3.0, 10, 10}, {25, 5, 4.0, 25, 5}, {20, 5, 1.5, 20, 5},
        {20, 5, 8.0, 5, 20},  {20, 5, 1e300, 5, 20}, {999, 100, 1e9, 999, 100},
    };
    AnnObject* c = page();
    for (const Case& k : cases) {
        c->toClient.m11 = k.zoom;
        uint32_t length = k.length, spacing = k.spacing;
        annGridSpacingForZoom(c, &spacing, &length);
        EXPECT_EQ(length, k.wantLength) << k.zoom;
        EXPECT_EQ(spacing, k.wantSpacing) << k.zoom;
    }
    annGridSpacingForZoom(c, nullptr, nullptr);  // nothing to adapt
    destroy(c);
}

TEST(Snap, DrawingToolsSnapThePoint) {
    Grid g;
    g.tool(2);  // rectangle
    expectAt(g.snap(10, 30), 20, 40);
    expectAt(g.snap(29, 9, 0), 20, 0);
    // A scrolled page: the point (-15, 7) of the document goes to (-20, 0).
    g.root->offsetX = -40;
    annUpdateObject(g.root, ANN_UPDATE_RECALC);
    auto client = [&](double x, double y) {
        const AnnPointD d{x, y};
        POINT p;
        annPointsToClient(&g.root->toClient, &d, &p, 1);
        return p;
    };
    const POINT from = client(-15, 7), to = client(-20, 0);
    ASSERT_NE(from.x, -15);  // the page did scroll
    expectAt(g.snap(from.x, from.y), to.x, to.y);
    g.root->offsetX = 0;
    annUpdateObject(g.root, ANN_UPDATE_RECALC);
    // With change on zoom at zoom 2 the dots are every 10 units (20 pixels).
    g.set(20, 5, 1, 1);
    g.root->scalarX = g.root->scalarY = 2;
    annUpdateObject(g.root, ANN_UPDATE_RECALC);
    expectAt(g.snap(31, 9), 40, 0);
}

TEST(Snap, NothingIsSnapped) {
    Grid g;
    g.tool(2);
    AnnObject* r = shown(ANN_TYPE_RECTANGLE, g.root);
    setRect(r, 103, 97, 163, 143);
    struct Case {
        const char* what;
        std::function<void()> arrange, undo;
    };
    const Case cases[] = {
        {"grid off", [&] { g.set(20, 5, 1, 0, 0); }, [&] { g.set(20, 5, 1, 0); }},
        {"snap off", [&] { g.set(20, 5, 0, 0); }, [&] { g.set(20, 5, 1, 0); }},
        {"run mode", [&] { g.root->userMode = ANN_USERMODE_RUN; }, [&] { g.root->userMode = ANN_USERMODE_DESIGN; }},
        {"freehand", [&] { g.tool(7); }, [&] { g.tool(2); }},
        {"freehand hotspot", [&] { g.tool(22); }, [&] { g.tool(2); }},
        {"no container", [&] { g.automation->autoData->container = nullptr; },
         [&] { g.automation->autoData->container = handleOf(g.root); }},
        {"select tool without a current object", [&] { g.tool(0); }, [&] { g.tool(2); }},
        {"select tool on the container", [&] { g.tool(0), g.current(g.root); }, [&] { g.tool(2), g.current(nullptr); }},
        {"select rectangle", [&] { g.tool(0), g.current(r), r->defineMode = 4; },
         [&] { g.tool(2), g.current(nullptr), r->defineMode = -1; }},
        {"rotation", [&] { g.current(r), r->defineMode = 2; }, [&] { g.current(nullptr), r->defineMode = -1; }},
        {"rotate centre", [&] { g.current(r), r->defineMode = 18; }, [&] { g.current(nullptr), r->defineMode = -1; }},
    };
    for (const Case& c : cases) {
        c.arrange();
        expectAt(g.snap(37, 51), 37, 51);
        EXPECT_FALSE(HasFailure()) << c.what;
        c.undo();
    }
    {
        Options off(kPlain);
        expectAt(g.snap(37, 51), 37, 51);
    }
    expectAt(g.snap(37, 51), 40, 60);  // everything put back: it snaps

    // A press on a handle of the selected current object grabs the handle
    // where it is.
    ASSERT_EQ(Z_AnnSetSelected(handleOf(r), 1, 0), ANN_SUCCESS);
    g.current(r);
    const POINT h = r->clientPoints[0];
    ASSERT_EQ(h.x, 103);
    ASSERT_EQ(h.y, 97);
    expectAt(g.snap(h.x, h.y), h.x, h.y);
}

// A press on the rotate grip of the multi-selection frame is not snapped.
TEST(Snap, MultiSelectionRotateGripIsNotSnapped) {
    Grid g;
    Options multi(kPlain | ANN_OPT_SNAP_TO_GRID | ANN_OPT_MULTISELECT | ANN_OPT_ROTATE_HANDLES);
    g.tool(0);
    AnnObject* a = shown(ANN_TYPE_RECTANGLE, g.root);
    setRect(a, 43, 47, 93, 97);
    AnnObject* b = shown(ANN_TYPE_RECTANGLE, g.root);
    setRect(b, 153, 127, 213, 177);
    ASSERT_EQ(Z_AnnSetSelected(handleOf(a), 1, 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetSelected(handleOf(b), 1, 0), ANN_SUCCESS);
    ASSERT_EQ(annMultiSelUpdate(g.root, ANN_MULTISEL_REBUILD), ANN_SUCCESS);
    g.root->cont->multiSelShowRotate = 1;
    const AnnUserHandleList& rot = g.root->cont->multiSelRotateHandles;
    ASSERT_GE(rot.count, 2);
    g.current(a);
    a->defineMode = -1;  // no operation running: a press
    for (int i = 0; i < rot.count; ++i) {
        const POINT p = rot.points[i];
        expectAt(g.snap(p.x, p.y), p.x, p.y);
    }
}

// The select tool moves the point so that the nearer edges of the dragged
// object land on the grid; kept inside the container when it must stay there.
TEST(Snap, SelectToolSnapsTheDraggedEdges) {
    Grid g;
    g.tool(0);
    AnnObject* r = shown(ANN_TYPE_RECTANGLE, g.root);
    setRect(r, 13, 7, 53, 37);
    g.current(r);
    r->defineMode = 8;
    r->defineStart = POINT{20, 20};
    // Moved by (5, 0): left 18 -> 20 (+2) and right 58 -> 60 (+2) tie, the
    // left wins; top 7 -> 0 (-7) against bottom 37 -> 40 (+3): the bottom.
    expectAt(g.snap(25, 20, 0), 27, 23);
    // Already on the grid: the point stays.
    setRect(r, 20, 40, 60, 80);
    expectAt(g.snap(20, 20, 0), 20, 20);
    // At a press the rectangle is aligned where it is.
    setRect(r, 13, 7, 53, 37);
    expectAt(g.snap(100, 100, 1), 107, 103);

    // Near the right edge of the 400-wide page, dragged 10 further right.
    setRect(r, 385, 100, 395, 110);
    r->defineStart = POINT{390, 105};
    expectAt(g.snap(400, 105, 0), 405, 105);  // its left to 400: out of the page
    r->restrictToContainer = 1;
    expectAt(g.snap(400, 105, 0), 395, 105);  // its right to 400, inside
    // A point object snaps its point whatever the tool.
    AnnObject* pt = shown(ANN_TYPE_POINT, g.root);
    ASSERT_EQ(setPoints(pt, {{51, 49}}), ANN_SUCCESS);
    g.current(pt);
    pt->defineMode = 11;
    expectAt(g.snap(51, 49, 0), 60, 40);
}

// The grid drawn through the container drawer: only inside the clip box,
// and no dots closer than 2 pixels.
TEST(Snap, GridDrawnOnlyWhereItShows) {
    Grid g;
    Canvas canvas(400, 300);
    Z_AnnDraw(canvas.dc(), nullptr, handleOf(g.root));
    EXPECT_EQ(canvas.pixel(20, 0), kRed);     // a dot
    EXPECT_EQ(canvas.pixel(100, 37), kRed);   // a line
    EXPECT_EQ(canvas.pixel(37, 200), kRed);
    EXPECT_EQ(canvas.pixel(30, 30), kWhite);

    canvas.clear(kWhite);
    const RECT paint{150, 120, 260, 210};
    HRGN clip = CreateRectRgnIndirect(&paint);
    SelectClipRgn(canvas.dc(), clip);
    DeleteObject(clip);
    Z_AnnDraw(canvas.dc(), &paint, handleOf(g.root));
    SelectClipRgn(canvas.dc(), nullptr);
    EXPECT_EQ(canvas.pixel(200, 130), kRed);
    EXPECT_EQ(canvas.pixel(160, 140), kRed);
    const RECT r = canvas.bounds(kWhite);
    EXPECT_GE(r.left, paint.left);
    EXPECT_GE(r.top, paint.top);
    EXPECT_LE(r.right, paint.right);
    EXPECT_LE(r.bottom, paint.bottom);

    // Zoomed out to 1/20 the dots would be a pixel apart: only the lines,
    // 5 pixels apart, are drawn.
    canvas.clear(kWhite);
    g.root->scalarX = g.root->scalarY = 0.05;
    setRect(g.root, 0, 0, 4000, 3000);
    Z_AnnDraw(canvas.dc(), nullptr, handleOf(g.root));
    EXPECT_EQ(canvas.pixel(5, 50), kRed);
    EXPECT_EQ(canvas.pixel(6, 51), kWhite);
    EXPECT_EQ(canvas.pixel(3, 3), kWhite);
    EXPECT_GT(canvas.count(kRed), 1000);
}
