// Handle marks and lock marks.
#include <gtest/gtest.h>

#include "canvas.h"
#include "core/bounds.h"
#include "core/handles.h"
#include "draw_fixture.h"
#include "krn_guard.h"
#include "render/draw.h"
#include "render/marks.h"
#include "zwann/draw.h"

using namespace drawtest;

namespace {

// Starts from the defaults of annInitHandles and then overrides shape and colours, so a test need
// set just the fields it is about.
AnnHandle handle(uint32_t shape, COLORREF pen = kRed, COLORREF fill = kBlue) {
    AnnHandle h;
    annInitHandles(&h, 1);
    h.shape = shape;
    h.pen = pen;
    h.fill = fill;
    return h;
}

}  // namespace

// Squares fill their corners, circles do not; bit 4 adds a cross in the pen colour.
TEST(Handles, ShapesAndCrosses) {
    // Without bit 4, shapes 0, 1 and 3 are squares and 2 is a circle. 5 is 4 + 1, a square with a
    // cross, and 6 is 4 + 2, a circle with one.
    struct Case {
        uint32_t shape;
        bool square, cross;
    } cases[] = {{1, true, false}, {2, false, false}, {3, true, false},
                 {5, true, true},  {6, false, true},  {0, true, false}};
    for (const Case& c : cases) {
        Canvas canvas(40, 40);
        // Taken before drawing and compared afterwards: drawing a handle must leave the DC's state
        // as it found it.
        const DcState before(canvas.dc());
        KrnGuard guard;
        const AnnHandle h = handle(c.shape);
        const POINT p{20, 20};
        annDrawHandle(canvas.dc(), &h, &p);
        // The handle covers 17 to 23 both ways, so (17, 17) is its corner: pen colour on a square,
        // untouched white on a circle.
        EXPECT_EQ(canvas.pixel(17, 17), c.square ? kRed : kWhite) << "shape " << c.shape;
        // One pixel right of the centre lies on the cross's horizontal arm. Two pixels below the
        // centre, checked next, is fill for all shapes, so the vertical arm ends before that row.
        EXPECT_EQ(canvas.pixel(21, 20), c.cross ? kRed : kBlue) << "shape " << c.shape;
        EXPECT_EQ(canvas.pixel(20, 22), kBlue) << "shape " << c.shape;
        // The right edge is exclusive: the last coloured column is 23.
        EXPECT_EQ(canvas.bounds(kWhite).right, 24) << "shape " << c.shape;  // 7 pixels: x - 3 .. x + 3
        EXPECT_EQ(canvas.bounds(kWhite).left, 17) << "shape " << c.shape;
        EXPECT_TRUE(DcState(canvas.dc()) == before);
    }
    Canvas canvas(40, 40);
    AnnHandle hidden = handle(1);
    hidden.visible = 0;
    const POINT p{20, 20};
    annDrawHandle(canvas.dc(), &hidden, &p);
    // An invisible handle leaves all 1600 pixels white, whether or not it is given a point.
    annDrawHandle(canvas.dc(), &hidden, nullptr);
    EXPECT_EQ(canvas.count(kWhite), 40 * 40);
}

// Gives one selected rectangle three handle lists, each with its own fill: blue for its own
// handles, red for the user handle and green for the rotation handles. One pixel inside a handle
// then tells whether its list was drawn.
class HandleLists : public ::testing::Test {
protected:
    void SetUp() override {
        obj = lock(tree.addBox(ANN_TYPE_RECTANGLE, 20, 40, 80, 80, kWhite));
        obj->selected = 1;
        // The loop below writes eight entries, so the object must have its own array of that size
        // first. If this fails, the test body does not run.
        ASSERT_TRUE(annOwnDefaultHandles(obj, 8));
        for (int i = 0; i < 8; ++i) obj->defaultHandles[i].fill = kBlue;
        // One user handle and the rotation handles, told apart by their fills.
        AnnHandle user = handle(1, kBlack, kRed);
        // Well to the right of the rectangle, so its mark cannot be confused with the rectangle's
        // own handles.
        user.x = 120;
        user.y = 50;
        annHandleListAppend(&obj->userHandles, &user, nullptr, 127);
        annBuildRotateHandles(obj, 0);  // around the rectangle as placed
        tree.recalc();
        for (int i = 0; i < obj->rotateHandles.count; ++i) obj->rotateHandles.handles[i].fill = kGreen;
    }
    bool ownShown() const {
        const POINT c = obj->clientPoints[0];
        // Two pixels off the centre is still inside the 7-pixel mark, which reaches three pixels
        // each way, but clear of its outline.
        return canvas.pixel(c.x + 2, c.y + 2) == kBlue;
    }
    bool userShown() const { return canvas.pixel(121, 51) == kRed; }
    bool rotateShown() const {
        // Guards the read of points[1] when the list is empty or holds a single handle.
        if (obj->rotateHandles.count < 2) return false;
        const POINT g = obj->rotateHandles.points[1];
        return canvas.pixel(g.x, g.y + 2) == kGreen;
    }
    // Clears the canvas first, so each call is judged by its own marks. selectionCount stands for
    // the number of selected objects without others having to exist.
    void draw(uint32_t selectionCount) {
        canvas.clear(kWhite);
        const RECT all{0, 0, 200, 100};
        annDrawHandles(canvas.dc(), &all, obj, obj->clientPoints, obj->defaultHandleCount, selectionCount);
    }
    Tree tree;
    AnnObject* obj = nullptr;
    Canvas canvas{200, 100};
};

TEST_F(HandleLists, WhichListsAppear) {
    // With multiple selection on, a second selected object hides the own and the rotation handles
    // but not the user handle. Without that option the own handles stay at a count of 2, and the
    // rotation handles still go.
    struct Case {
        uint32_t options, count;
        bool own, user, rotate;
    } cases[] = {
        {ANN_OPT_MULTISELECT | ANN_OPT_ROTATE_HANDLES, 1, true, true, true},
        {ANN_OPT_MULTISELECT | ANN_OPT_ROTATE_HANDLES, 2, false, true, false},
        {ANN_OPT_ROTATE_HANDLES, 2, true, true, false},
        {ANN_OPT_MULTISELECT, 1, true, true, false},
    };
    // Set for all rows, so that the options and the count alone decide about the rotation handles.
    obj->showRotateHandles = 1;
    for (const Case& c : cases) {
        Options o(c.options | ANN_OPT_EIGHT_HANDLES);
        draw(c.count);
        EXPECT_EQ(ownShown(), c.own) << std::hex << c.options << " count " << c.count;
        EXPECT_EQ(userShown(), c.user) << std::hex << c.options << " count " << c.count;
        EXPECT_EQ(rotateShown(), c.rotate) << std::hex << c.options << " count " << c.count;
    }
}

// Lists are drawn from the last handle to the first, so the first is on top;
// an invisible handle leaves no mark but keeps its place.
TEST_F(HandleLists, FirstHandleOnTop) {
    Options o(ANN_OPT_EIGHT_HANDLES);
    // Drops the user handle that SetUp added; the list is initialised again before the three below
    // are appended.
    annHandleListClear(&obj->userHandles);
    annHandleListInit(&obj->userHandles);
    AnnHandle first = handle(1, kBlack, kRed), second = handle(1, kBlack, kGreen), hidden = handle(1, kBlack, kBlue);
    first.flags = second.flags = hidden.flags = 0;
    hidden.visible = 0;
    // The first two marks cover x = 117 to 123 and 120 to 126. They overlap at 121, where the
    // first one's red must win, while 125 belongs to the second alone and stays green.
    const POINT p1{120, 50}, p2{123, 50}, p3{160, 50};
    annHandleListAppend(&obj->userHandles, &first, &p1, 127);
    annHandleListAppend(&obj->userHandles, &second, &p2, 127);
    annHandleListAppend(&obj->userHandles, &hidden, &p3, 127);
    draw(1);
    EXPECT_EQ(canvas.pixel(121, 50), kRed);
    EXPECT_EQ(canvas.pixel(125, 50), kGreen);
    EXPECT_EQ(canvas.pixel(160, 50), kWhite);
}

// A rebuild asked for between paints happens at the next paint.
TEST_F(HandleLists, PendingRotationRebuildAtNextPaint) {
    Options o(ANN_OPT_ROTATE_HANDLES | ANN_OPT_EIGHT_HANDLES);
    obj->showRotateHandles = 1;
    // With the list emptied, a count of 2 after the draw can come from the rebuild alone. The draw
    // must also clear the request.
    annHandleListClear(&obj->rotateHandles);
    annHandleListInit(&obj->rotateHandles);
    obj->rebuildRotateHandles = 1;
    draw(1);
    EXPECT_EQ(obj->rebuildRotateHandles, 0u);
    EXPECT_EQ(obj->rotateHandles.count, 2);
}

class LockMark : public ::testing::Test {
protected:
    // An object that draws nothing itself, locked.
    void SetUp() override {
        HANDLE h = tree.add(ANN_TYPE_RECTANGLE);
        obj = lock(h);
        obj->rect3 = rect3(30, 20, 40, 30);
        // Line style 5 and fill mode 0 leave the rectangle itself invisible, so each coloured
        // pixel on the canvas belongs to the lock mark.
        obj->lineStyle = 5;
        obj->fillMode = 0;
        // The key is what makes the object locked; WhenItIsShown frees it and expects the mark to
        // vanish.
        annDupString(L"key", &obj->lockKey);
        tree.recalc();
    }
    // The box of the mark's coloured pixels (the picture has a one-pixel white border).
    RECT drawMark() {
        canvas.clear(kWhite);
        EXPECT_EQ(Z_AnnDraw(canvas.dc(), nullptr, tree.root()), ANN_SUCCESS);
        return canvas.bounds(kWhite);
    }
    RECT objectRect() {
        RECT r;
        // Labels are left out, because the mark is measured from the corner of the shape itself.
        annGetObjectClientRect(obj, &obj->toClient, &r, nullptr, ANN_BOUNDS_NO_LABELS);
        return r;
    }
    // Declared before the tree, so the options are in force when the tree is built and until after
    // it is gone.
    Options options{ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_OWN_DASHES)};
    Tree tree{200, 150};
    AnnObject* obj = nullptr;
    Canvas canvas{200, 150};
};

TEST_F(LockMark, AtTheObjectsCornerScaledByTheView) {
    // Must stop the test on null, since the next lines read through the pointer.
    ASSERT_NE(annLockIcon(), nullptr);
    EXPECT_EQ(annLockIcon()->width, 13);
    EXPECT_EQ(annLockIcon()->height, 20);
    RECT r = objectRect();
    RECT m = drawMark();
    // The picture is 13 x 20 with a white border of one pixel, so the coloured part starts 1 in
    // from the corner and ends, exclusively, at 13 - 1 = 12 and 20 - 1 = 19.
    EXPECT_EQ(m.left, r.left + 1);
    EXPECT_EQ(m.top, r.top + 1);
    EXPECT_EQ(m.right, r.left + 12);
    EXPECT_EQ(m.bottom, r.top + 19);

    tree.setZoom(2);  // 26 x 40
    // The object's rectangle moves with the zoom and is read again. The border is now 2 pixels,
    // giving 26 - 2 = 24 and 40 - 2 = 38.
    r = objectRect();
    m = drawMark();
    EXPECT_EQ(m.left, r.left + 2);
    EXPECT_EQ(m.top, r.top + 2);
    EXPECT_EQ(m.right, r.left + 24);
    EXPECT_EQ(m.bottom, r.top + 38);
}

TEST_F(LockMark, WhenItIsShown) {
    // Hotspots of both types hide the mark in run mode, though a hotspot shows it in design mode.
    // Clearing showLockedIcon hides it on a plain rectangle too.
    struct Case {
        uint32_t type, userMode, selected, showLockedIcon;
        bool shown;
    } cases[] = {
        {ANN_TYPE_RECTANGLE, ANN_USERMODE_RUN, 0, 1, true},  // also unselected in run mode
        {ANN_TYPE_RECTANGLE, ANN_USERMODE_DESIGN, 0, 0, false},
        {ANN_TYPE_HOTSPOT, ANN_USERMODE_RUN, 0, 1, false},
        {ANN_TYPE_FREEHANDHOTSPOT, ANN_USERMODE_RUN, 0, 1, false},
        {ANN_TYPE_HOTSPOT, ANN_USERMODE_DESIGN, 0, 1, true},
    };
    for (const Case& c : cases) {
        obj->type = c.type;
        obj->userMode = c.userMode;
        obj->selected = c.selected;
        obj->showLockedIcon = c.showLockedIcon;
        canvas.clear(kWhite);
        const RECT all{0, 0, 200, 150};
        // The result is 1 whether or not a mark is drawn, so the pixels have to tell.
        EXPECT_EQ(annDrawLockedIcon(canvas.dc(), &all, obj, &obj->toClient), 1);
        // The lock picture's body colour.
        EXPECT_EQ(canvas.count(RGB(0xE0, 0xB0, 0x00)) > 0, c.shown) << "type " << c.type << " mode " << c.userMode;
    }
    // Back to a type that shows the mark in either mode, so that the missing key is the reason
    // nothing appears.
    obj->type = ANN_TYPE_RECTANGLE;
    annFreeString(&obj->lockKey);
    canvas.clear(kWhite);
    EXPECT_EQ(annDrawLockedIcon(canvas.dc(), nullptr, obj, &obj->toClient), 1);
    EXPECT_EQ(canvas.count(kWhite), 200 * 150);
}

TEST_F(LockMark, ClippedToTheClipRectangle) {
    const RECT r = objectRect();
    // 5 x 5 pixels at the mark's corner, much smaller than its 13 x 20. The clip must hold for the
    // drawing and be gone from the DC afterwards, which the state comparison checks.
    const RECT clip{r.left, r.top, r.left + 5, r.top + 5};
    const DcState before(canvas.dc());
    annDrawLockedIcon(canvas.dc(), &clip, obj, &obj->toClient);
    const RECT b = canvas.bounds(kWhite);
    EXPECT_LE(b.right, clip.right);
    EXPECT_LE(b.bottom, clip.bottom);
    EXPECT_TRUE(DcState(canvas.dc()) == before);
}
