// Z_AnnDraw: the walk in drawing order, visibility, clipping to the update
// rectangle, statuses, and that the caller's DC and the tracked GDI objects
// are left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "canvas.h"
#include "core/companions.h"
#include "core/handles.h"
#include "core/multiselect.h"
#include "draw_fixture.h"
#include "krn_guard.h"
#include "render/draw.h"
#include "render/marks.h"
#include "zwann.h"
#include "zwann/snap_grid.h"

using namespace drawtest;

namespace {

class DrawWalk : public ::testing::Test {
protected:
    Options options{ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_OWN_DASHES)};
    Tree tree;
    Canvas canvas{200, 100};
};

}  // namespace

TEST_F(DrawWalk, SiblingsInOrderEachBeforeItsChildren) {
    HANDLE back = tree.addBox(ANN_TYPE_RECTANGLE, 10, 10, 60, 60, kRed);
    tree.addBox(ANN_TYPE_RECTANGLE, 40, 40, 90, 90, kBlue);
    HANDLE group = tree.addGroup(100, 0, 200, 100);
    AnnObject* g = lock(group);
    g->fillMode = 2;
    g->backColor = kGreen;
    tree.addBox(ANN_TYPE_RECTANGLE, 10, 10, 30, 30, kRed, CLR_INVALID, group);  // at (110, 10) in the window
    tree.recalc();

    EXPECT_EQ(Z_AnnDraw(canvas.dc(), nullptr, tree.root()), ANN_SUCCESS);
    EXPECT_EQ(canvas.pixel(20, 20), kRed);
    EXPECT_EQ(canvas.pixel(50, 50), kBlue);    // the later sibling is in front
    EXPECT_EQ(canvas.pixel(150, 80), kGreen);  // the group's own fill ...
    EXPECT_EQ(canvas.pixel(120, 20), kRed);    // ... under its child

    ASSERT_EQ(Z_AnnBringToFront(back), ANN_SUCCESS);
    tree.recalc();
    canvas.clear(kWhite);
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(canvas.pixel(50, 50), kRed);
}

TEST_F(DrawWalk, AnInvisibleObjectHidesItsSubtree) {
    HANDLE group = tree.addGroup(0, 0, 100, 100);
    tree.addBox(ANN_TYPE_RECTANGLE, 10, 10, 40, 40, kRed, CLR_INVALID, group);
    tree.addBox(ANN_TYPE_RECTANGLE, 120, 10, 150, 40, kBlue);
    lock(group)->visible = 0;
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(canvas.pixel(20, 20), kWhite);
    EXPECT_EQ(canvas.pixel(130, 20), kBlue);
}

TEST_F(DrawWalk, AnObjectDrawsItselfAndItsFollowingSiblings) {
    tree.addBox(ANN_TYPE_RECTANGLE, 0, 0, 20, 20, kGreen);
    HANDLE a = tree.addBox(ANN_TYPE_RECTANGLE, 10, 10, 100, 90, kRed);
    tree.addBox(ANN_TYPE_RECTANGLE, 50, 30, 70, 50, kBlue);    // inside a's update rectangle
    tree.addBox(ANN_TYPE_RECTANGLE, 150, 30, 170, 50, kBlue);  // outside it
    const RECT all{0, 0, 200, 100};
    Z_AnnDraw(canvas.dc(), &all, a);
    EXPECT_EQ(canvas.pixel(5, 5), kWhite);  // the earlier sibling is not drawn
    EXPECT_EQ(canvas.pixel(30, 20), kRed);
    EXPECT_EQ(canvas.pixel(60, 40), kBlue);
    EXPECT_EQ(canvas.pixel(160, 40), kBlue);
    // Without an update rectangle the first object's own one clips them all.
    canvas.clear(kWhite);
    Z_AnnDraw(canvas.dc(), nullptr, a);
    EXPECT_EQ(canvas.pixel(60, 40), kBlue);
    EXPECT_EQ(canvas.pixel(160, 40), kWhite);
}

TEST_F(DrawWalk, DrawingStaysInsideTheUpdateRectangle) {
    tree.addBox(ANN_TYPE_RECTANGLE, 10, 10, 190, 90, kRed, kBlack);
    const RECT update{50, 20, 120, 60};
    Z_AnnDraw(canvas.dc(), &update, tree.root());
    EXPECT_EQ(canvas.pixel(50, 20), kRed);
    EXPECT_EQ(canvas.pixel(119, 59), kRed);
    EXPECT_EQ(canvas.bounds(kWhite).left, 50);
    EXPECT_EQ(canvas.bounds(kWhite).top, 20);
    EXPECT_EQ(canvas.bounds(kWhite).right, 120);  // not widened by the lock mark's room
    EXPECT_EQ(canvas.bounds(kWhite).bottom, 60);
}

// Painting never changes the stored update rectangles: repeated paints used
// to widen them by the lock mark's size each time.
TEST_F(DrawWalk, RepeatedPaintsKeepTheUpdateRectangles) {
    HANDLE a = tree.addBox(ANN_TYPE_RECTANGLE, 10, 10, 60, 40, kRed);
    const RECT rootBefore = tree.rootObj()->updateRect;
    const RECT before = lock(a)->updateRect;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Z_AnnDraw(canvas.dc(), nullptr, tree.root()), ANN_SUCCESS);
        const RECT update{0, 0, 200, 100};
        EXPECT_EQ(Z_AnnDraw(canvas.dc(), &update, a), ANN_SUCCESS);
    }
    EXPECT_TRUE(EqualRect(&lock(a)->updateRect, &before));
    EXPECT_TRUE(EqualRect(&tree.rootObj()->updateRect, &rootBefore));
}

// The lock mark may reach beyond a small object's update rectangle; it is
// still drawn whole.
TEST_F(DrawWalk, TheLockMarkOfASmallObjectIsWhole) {
    HANDLE a = tree.addBox(ANN_TYPE_RECTANGLE, 20, 20, 24, 24, kRed);
    annDupString(L"key", &lock(a)->lockKey);
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    const RECT b = canvas.bounds(kWhite);
    EXPECT_GE(b.right - b.left, 11);
    EXPECT_GE(b.bottom - b.top, 18);
}

TEST_F(DrawWalk, Statuses) {
    EXPECT_EQ(Z_AnnDraw(canvas.dc(), nullptr, nullptr), ANN_ERR_INVALID_PARAMETER);
    int notAnObject = 0;
    EXPECT_EQ(Z_AnnDraw(canvas.dc(), nullptr, &notAnObject), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(annDrawObjectList(canvas.dc(), nullptr, nullptr, 0), ANN_ERR_INVALID_PARAMETER);
}

// Without the display library the export says so, before it looks at the handle.
TEST_F(DrawWalk, MissingDisplayLibrary) {
    annUnloadCompanions();
    annSetCompanionFolder(L"C:\\no such folder");
    EXPECT_EQ(Z_AnnDraw(canvas.dc(), nullptr, tree.root()), ANN_ERR_DISPLAY_UNAVAILABLE);
    EXPECT_EQ(Z_AnnDraw(canvas.dc(), nullptr, nullptr), ANN_ERR_DISPLAY_UNAVAILABLE);
    annSetCompanionFolder(nullptr);
    EXPECT_EQ(Z_AnnDraw(canvas.dc(), nullptr, tree.root()), ANN_SUCCESS);
}

// Every type draws without leaving tracked GDI objects or memory behind and
// hands the caller's DC back as it was.
TEST_F(DrawWalk, EveryTypeLeavesTheDcAndTheTrackedObjects) {
    const uint32_t rectTypes[] = {ANN_TYPE_AUDIO, ANN_TYPE_BUTTON, ANN_TYPE_ELLIPSE, ANN_TYPE_HILITE,
                                  ANN_TYPE_HOTSPOT, ANN_TYPE_NOTE, ANN_TYPE_RECTANGLE, ANN_TYPE_REDACT,
                                  ANN_TYPE_STAMP, ANN_TYPE_TEXT, ANN_TYPE_PUSHPIN, ANN_TYPE_ENCRYPT};
    double x = 5;
    for (uint32_t t : rectTypes) {
        HANDLE h = tree.addBox(t, x, 5, x + 12, 30, kRed, kBlack);
        AnnObject* o = lock(h);
        o->fillMode = (t == ANN_TYPE_ELLIPSE || t == ANN_TYPE_RECTANGLE) ? 3 : 2;
        o->fillAlpha = 128;
        o->selected = 1;
        annDupString(L"key", &o->lockKey);
        annDupString(L"name", &o->nameText);
        x += 15;
    }
    const AnnPointD pts[3] = {{10, 50}, {60, 90}, {110, 55}};
    const uint32_t pointTypes[] = {ANN_TYPE_FREEHAND, ANN_TYPE_LINE, ANN_TYPE_POLYGON, ANN_TYPE_POLYLINE,
                                   ANN_TYPE_CURVE, ANN_TYPE_CLOSEDCURVE, ANN_TYPE_FREEHANDHOTSPOT};
    for (uint32_t t : pointTypes) {
        AnnObject* o = lock(tree.add(t));
        const uint32_t n = t == ANN_TYPE_LINE ? 2 : 3;
        o->points = static_cast<AnnPointD*>(Z_KrnAlloc(n, sizeof(AnnPointD), __LINE__, __FILE__));
        for (uint32_t i = 0; i < n; ++i) o->points[i] = pts[i];
        o->pointCount = n;
        o->fillMode = 3;
        o->fillAlpha = 100;
        o->lineStyle = 1;
    }
    AnnObject* pointer = lock(tree.add(ANN_TYPE_POINTER));
    pointer->pointerPoints[0] = AnnPointD{150, 60};
    pointer->pointerPoints[1] = AnnPointD{190, 90};
    tree.recalc();

    const HDC dc = canvas.dc();
    Z_AnnDraw(dc, nullptr, tree.root());  // loads the pictures kept for later paints
    HRGN callerClip = CreateRectRgn(0, 0, 180, 90);
    SelectClipRgn(dc, callerClip);
    DeleteObject(callerClip);
    const DcState before(dc);
    KrnGuard guard;
    const uint32_t optionWords[] = {ANN_OPT_DEFAULT,
                                    ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_OWN_DASHES | ANN_OPT_MULTISELECT)};
    for (uint32_t options : optionWords) {
        Options o(options);
        EXPECT_EQ(Z_AnnDraw(dc, nullptr, tree.root()), ANN_SUCCESS);
        const RECT part{30, 10, 120, 70};
        EXPECT_EQ(Z_AnnDraw(dc, &part, tree.root()), ANN_SUCCESS);
    }
    EXPECT_TRUE(DcState(dc) == before) << DcState(dc).diff(before);
}

// The shapes put back only what they change in the caller's DC: its own
// colours, modes, brush origin, current position and clip come back, every
// shape is clipped to its own update rectangle and no further, and nothing is
// drawn outside the caller's clip, with the library's dashes and with GDI's.
TEST_F(DrawWalk, ShapesHandBackTheCallersAttributesAndClip) {
    HANDLE dashed = tree.addBox(ANN_TYPE_RECTANGLE, 10, 10, 50, 40, kRed, kBlue);
    lock(dashed)->lineStyle = ANN_LINESTYLE_DASH;
    tree.addBox(ANN_TYPE_ELLIPSE, 60, 10, 100, 40, kGreen, kBlack);
    tree.addBox(ANN_TYPE_NOTE, 110, 10, 150, 40, kRed);
    const AnnPointD corners[3] = {{10, 60}, {60, 95}, {40, 50}};
    AnnObject* polygon = lock(tree.add(ANN_TYPE_POLYGON));
    polygon->points = static_cast<AnnPointD*>(Z_KrnAlloc(3, sizeof(AnnPointD), __LINE__, __FILE__));
    std::copy(corners, corners + 3, polygon->points);
    polygon->pointCount = 3;
    polygon->fillMode = 2;
    polygon->backColor = kBlue;
    polygon->lineStyle = ANN_LINESTYLE_DOT;
    // Drawn last, across the caller's clip edge at x = 180.
    AnnObject* line = lock(tree.add(ANN_TYPE_LINE));
    line->points = static_cast<AnnPointD*>(Z_KrnAlloc(2, sizeof(AnnPointD), __LINE__, __FILE__));
    line->points[0] = AnnPointD{70, 70};
    line->points[1] = AnnPointD{195, 70};
    line->pointCount = 2;
    line->foreColor = kRed;
    line->lineWidth = 3;
    tree.recalc();

    const HDC dc = canvas.dc();
    HRGN callerClip = CreateRectRgn(0, 0, 180, 100);
    SelectClipRgn(dc, callerClip);
    DeleteObject(callerClip);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    SetBkMode(dc, OPAQUE);
    SetROP2(dc, R2_NOTXORPEN);
    SetPolyFillMode(dc, WINDING);
    SetBrushOrgEx(dc, 3, 5, nullptr);
    MoveToEx(dc, 7, 9, nullptr);
    const DcState before(dc);
    const uint32_t optionWords[] = {ANN_OPT_DEFAULT, ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_OWN_DASHES)};
    for (uint32_t options : optionWords) {
        Options o(options);
        canvas.clear(kWhite);
        EXPECT_EQ(Z_AnnDraw(dc, nullptr, tree.root()), ANN_SUCCESS);
        EXPECT_TRUE(DcState(dc) == before) << DcState(dc).diff(before);
        POINT at{};
        GetCurrentPositionEx(dc, &at);
        EXPECT_EQ(at.x, 7);
        EXPECT_EQ(at.y, 9);
        EXPECT_EQ(canvas.pixel(20, 25), kRed);     // the rectangle's fill
        EXPECT_EQ(canvas.pixel(80, 25), kGreen);   // the ellipse's
        EXPECT_EQ(canvas.pixel(120, 70), kRed);    // the line, after the other shapes
        EXPECT_EQ(canvas.pixel(178, 70), kRed);
        EXPECT_EQ(canvas.countOther(kWhite, RECT{180, 0, 200, 100}), 0);  // the caller's clip holds
        const RECT part{0, 0, 100, 100};
        canvas.clear(kWhite);
        EXPECT_EQ(Z_AnnDraw(dc, &part, tree.root()), ANN_SUCCESS);
        EXPECT_TRUE(DcState(dc) == before) << DcState(dc).diff(before);
        EXPECT_EQ(canvas.pixel(80, 70), kRed);
        EXPECT_EQ(canvas.countOther(kWhite, RECT{100, 0, 200, 100}), 0);
    }
    SelectClipRgn(dc, nullptr);
}

TEST_F(DrawWalk, HandlesOfASelectedObjectInDesignModeOnly) {
    HANDLE a = tree.addBox(ANN_TYPE_RECTANGLE, 20, 20, 80, 60, kGreen);
    AnnObject* o = lock(a);
    o->selected = 1;
    ASSERT_TRUE(annOwnDefaultHandles(o, 8));
    for (int i = 0; i < 8; ++i) o->defaultHandles[i].fill = kBlue;
    tree.recalc();
    const POINT corner = o->clientPoints[0];
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(canvas.pixel(corner.x - 3, corner.y - 3), kBlack);  // the handle's outline
    EXPECT_EQ(canvas.pixel(corner.x + 2, corner.y + 2), kBlue);   // and its fill

    canvas.clear(kWhite);
    tree.rootObj()->userMode = ANN_USERMODE_RUN;
    o->userMode = ANN_USERMODE_RUN;
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(canvas.pixel(corner.x - 3, corner.y - 3), kWhite);
    EXPECT_EQ(canvas.pixel(corner.x + 2, corner.y + 2), kGreen);
}

// Two selected objects with multi-selection: no own handles on either, the
// frame around both instead.
TEST_F(DrawWalk, MultiSelectionFrame) {
    Options options(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_OWN_DASHES | ANN_OPT_ROTATE_HANDLES));
    HANDLE a = tree.addBox(ANN_TYPE_RECTANGLE, 20, 20, 60, 50, kWhite);
    HANDLE b = tree.addBox(ANN_TYPE_RECTANGLE, 100, 40, 160, 80, kWhite);
    for (HANDLE h : {a, b}) {
        ASSERT_TRUE(annOwnDefaultHandles(lock(h), 8));
        for (int i = 0; i < 8; ++i) lock(h)->defaultHandles[i].fill = kBlue;
        lock(h)->selected = 1;
    }
    tree.recalc();
    annMultiSelUpdate(tree.rootObj(), ANN_MULTISEL_REBUILD);
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    const POINT corner = lock(a)->clientPoints[0];
    EXPECT_NE(canvas.pixel(corner.x + 2, corner.y + 2), kBlue);
    // The dotted green frame runs along the union's top edge from (20, 20) to (160, 20).
    int green = 0, black = 0;
    for (int x = 30; x < 90; ++x) {
        green += canvas.pixel(x, 20) == kGreen;
        black += canvas.pixel(x, 20) == kBlack;
    }
    EXPECT_GT(green, 20);
    EXPECT_GT(black, 20);
    EXPECT_EQ(canvas.pixel(90, 30), kWhite);  // inside the frame, between the objects

    // Without the option, each object has its own handles and there is no frame.
    canvas.clear(kWhite);
    Options single(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_OWN_DASHES | ANN_OPT_ROTATE_HANDLES | ANN_OPT_MULTISELECT));
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(canvas.pixel(corner.x + 2, corner.y + 2), kBlue);
    EXPECT_NE(canvas.pixel(90, 20), kGreen);
}

// The container draws its automation's grid beneath its children, in design
// mode only: lines every spacing grid points, dots at every grid point.
TEST_F(DrawWalk, SnapGridOfTheContainer) {
    Options options(ANN_OPT_DEFAULT | ANN_OPT_SNAP_TO_GRID);
    HANDLE automation = nullptr;
    ASSERT_EQ(Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation), ANN_SUCCESS);
    AnnSnapGrid grid = {};
    grid.size = sizeof grid;
    grid.mask = ANN_GRID_ALL;
    grid.color = kRed;
    grid.gridLength = 10;
    grid.lineSpacing = 5;
    grid.lineStyle = PS_SOLID;
    grid.show = 1;
    ASSERT_EQ(Z_AnnSetSnapToGrid(automation, 1, &grid), ANN_SUCCESS);
    tree.rootObj()->automation = automation;
    tree.addBox(ANN_TYPE_RECTANGLE, 120, 60, 180, 90, kBlue);

    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(canvas.pixel(50, 33), kRed);   // a vertical line
    EXPECT_EQ(canvas.pixel(77, 50), kRed);   // a horizontal line
    EXPECT_EQ(canvas.pixel(20, 30), kRed);   // a dot
    EXPECT_EQ(canvas.pixel(25, 35), kWhite);
    EXPECT_EQ(canvas.pixel(130, 70), kBlue); // the child covers it

    canvas.clear(kWhite);
    tree.rootObj()->userMode = ANN_USERMODE_RUN;
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(canvas.count(kRed), 0);
    tree.rootObj()->userMode = ANN_USERMODE_DESIGN;

    canvas.clear(kWhite);
    Z_AnnSetSnapToGrid(automation, 0, nullptr);
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(canvas.count(kRed), 0);
    tree.rootObj()->automation = nullptr;
    Z_AnnDestroy(automation, 0);
}

// Within one paint, consecutive shapes that share their look share a pen and
// a brush, and shapes differing in one attribute must not: the page drawn in
// one call matches its objects drawn one call each, on a DC with a window
// offset, a caller's clip and an update rectangle across the shapes.
TEST_F(DrawWalk, APageMatchesItsObjectsDrawnOneByOne) {
    struct Look {
        uint32_t type;
        double l, t, r, b;
        COLORREF fore, back;
        double width;
        uint32_t style, fillMode, pattern, rop2;
    };
    const uint32_t R = ANN_TYPE_RECTANGLE, E = ANN_TYPE_ELLIPSE, P = ANN_TYPE_POLYGON, L = ANN_TYPE_LINE;
    const COLORREF blue = kBlue, red = kRed;
    // Each row differs from the one before it in one attribute.
    const Look looks[] = {
        {R, 5, 5, 60, 45, blue, kGreen, 1, ANN_LINESTYLE_DASH, 2, 0, 0},
        {R, 20, 15, 75, 55, blue, kGreen, 1, ANN_LINESTYLE_DASH, 2, 0, 0},   // the same look
        {R, 35, 25, 90, 65, red, kGreen, 1, ANN_LINESTYLE_DASH, 2, 0, 0},    // line colour
        {E, 50, 10, 110, 60, red, kGreen, 4, ANN_LINESTYLE_DASH, 2, 0, 0},   // width
        {E, 70, 20, 130, 70, red, kGreen, 4, ANN_LINESTYLE_SOLID, 2, 0, 0},  // style
        {P, 90, 5, 150, 80, red, kBlue, 4, ANN_LINESTYLE_SOLID, 2, 0, 0},    // fill colour
        {P, 100, 30, 160, 95, red, kBlue, 4, ANN_LINESTYLE_SOLID, 1, ANN_FILLPATTERN_CROSS, 0},  // hatch
        {R, 110, 40, 170, 95, red, kBlue, 4, ANN_LINESTYLE_SOLID, 0, ANN_FILLPATTERN_CROSS, 0},  // fill mode
        {R, 120, 10, 190, 70, red, kBlue, 4, ANN_LINESTYLE_SOLID, 0, ANN_FILLPATTERN_CROSS, ANN_ROP2_XOR},
        {ANN_TYPE_NOTE, 130, 50, 195, 98, red, kBlue, 4, ANN_LINESTYLE_SOLID, 0, 0, ANN_ROP2_XOR},
        {L, 2, 90, 195, 8, red, kBlue, 4, ANN_LINESTYLE_DOT, 0, 0, ANN_ROP2_XOR},
        {L, 2, 8, 195, 90, red, kBlue, 1, ANN_LINESTYLE_DOT, 0, 0, ANN_ROP2_XOR},  // width
    };
    std::vector<AnnObject*> objects;
    HANDLE first = nullptr;
    for (const Look& k : looks) {
        const HANDLE h = tree.add(k.type);
        if (!first) first = h;
        AnnObject* o = lock(h);
        if (k.type == P || k.type == L) {
            const AnnPointD tri[3] = {{k.l, k.b}, {(k.l + k.r) / 2, k.t}, {k.r, k.b}};
            const AnnPointD ends[2] = {{k.l, k.t}, {k.r, k.b}};
            const uint32_t n = k.type == P ? 3 : 2;
            o->points = static_cast<AnnPointD*>(Z_KrnAlloc(n, sizeof(AnnPointD), __LINE__, __FILE__));
            std::copy(k.type == P ? tri : ends, (k.type == P ? tri : ends) + n, o->points);
            o->pointCount = n;
        } else {
            o->rect3 = rect3(k.l, k.t, k.r, k.b);
        }
        o->foreColor = k.fore;
        o->backColor = k.back;
        o->lineWidth = k.width;
        o->lineStyle = k.style;
        o->fillMode = k.fillMode;
        o->fillPattern = k.pattern;
        o->rop2 = k.rop2;
        objects.push_back(o);
    }
    tree.recalc();

    Canvas whole(200, 100), oneByOne(200, 100);
    // Loads what the library keeps for the whole process (the lock mark).
    EXPECT_EQ(Z_AnnDraw(whole.dc(), nullptr, tree.root()), ANN_SUCCESS);
    for (const bool shifted : {false, true}) {
        // The shifted DC shows logical (0, 0) at device (6, 4) and is clipped
        // by its caller; the update rectangle then cuts through the shapes.
        const RECT update = shifted ? RECT{15, 0, 170, 85} : RECT{0, 0, 200, 100};
        for (const Canvas* c : {&whole, &oneByOne}) {
            SetViewportOrgEx(c->dc(), shifted ? 6 : 0, shifted ? 4 : 0, nullptr);
            HRGN clip = shifted ? CreateRectRgn(0, 10, 185, 100) : nullptr;
            SelectClipRgn(c->dc(), clip);
            if (clip) DeleteObject(clip);
        }
        for (const uint32_t options : {uint32_t(ANN_OPT_DEFAULT), ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_OWN_DASHES)}) {
            Options o(options);
            whole.clear(kWhite);
            oneByOne.clear(kWhite);
            {
                KrnGuard guard;
                const DcState before(whole.dc());
                EXPECT_EQ(Z_AnnDraw(whole.dc(), &update, first), ANN_SUCCESS);
                EXPECT_TRUE(DcState(whole.dc()) == before) << DcState(whole.dc()).diff(before);
                for (AnnObject* shown : objects) {
                    for (AnnObject* each : objects) each->visible = each == shown;
                    EXPECT_EQ(Z_AnnDraw(oneByOne.dc(), &update, first), ANN_SUCCESS);
                }
                for (AnnObject* each : objects) each->visible = 1;
            }
            int differ = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x) differ += whole.pixel(x, y) != oneByOne.pixel(x, y);
            EXPECT_EQ(differ, 0) << "shifted " << shifted << ", options 0x" << std::hex << options;
            EXPECT_GT(whole.countOther(kWhite), 4000);
        }
        for (const Canvas* c : {&whole, &oneByOne}) {
            SetViewportOrgEx(c->dc(), 0, 0, nullptr);
            SelectClipRgn(c->dc(), nullptr);
        }
    }
}
