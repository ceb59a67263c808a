// Transforms, points, handles and regions as a host sees them through
// Zwannu.dll: results, the geometry read back, and what the window is asked
// to repaint.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "host_fixture.h"
#include "shown_window.h"
#include "zwann.h"

namespace {

// The handle counts below rest on this set: with the eight-handle bit cleared a rectangle has four
// handles of its own, and with the rotate bit cleared its rotate options read back with show at 0.
constexpr uint32_t kPlain = ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES | ANN_OPT_ROTATE_HANDLES |
                                                         ANN_OPT_MULTISELECT | ANN_OPT_CANCEL_EMPTY);

// The destructor body runs before the members are torn down, so the tree is destroyed while its
// window still exists. Tests declare Options first, so that object outlives the scene as well.
struct Scene {
    ShownWindow window;
    HANDLE root = nullptr;
    Scene() {
        const AnnRectD page{0, 0, 400, 300};
        // EXPECT here and in the helpers below, because the ASSERT macros only work in functions
        // that return void.
        EXPECT_EQ(Z_AnnCreateContainer(window.hwnd(), &page, 1, &root), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetRect(root, &page), ANN_SUCCESS);
    }
    ~Scene() { Z_AnnDestroy(root, 0); }
    HANDLE item(uint32_t type) {
        HANDLE h = nullptr;
        EXPECT_EQ(Z_AnnCreateItem(root, type, 1, &h), ANN_SUCCESS);
        return h;
    }
    HANDLE rectangle(double l, double t, double r, double b) {
        HANDLE h = item(ANN_TYPE_RECTANGLE);
        const AnnRectD rect{l, t, r, b};
        EXPECT_EQ(Z_AnnSetRect(h, &rect), ANN_SUCCESS);
        return h;
    }
};

// The status is not checked; r starts zeroed, so a call that wrote nothing would give an empty
// rectangle instead of stray values.
RECT boundsOf(HANDLE h) {
    RECT r{};
    Z_AnnGetBoundingRect(h, &r, nullptr);
    return r;
}

// Seven pixels each way, since a RECT leaves out its right and bottom edges: square(10, 20) is {7,
// 17, 14, 24}, pixels 7 to 13 across, with 10 in the middle.
RECT square(LONG x, LONG y) { return RECT{x - 3, y - 3, x + 4, y + 4}; }

// The count comes first because Z_AnnGetPoints is given no buffer size. No points and a failed
// call look the same to the test: an empty vector.
std::vector<AnnPointD> pointsOf(HANDLE h) {
    uint32_t n = 0;
    if (Z_AnnGetPointCount(h, &n) != ANN_SUCCESS) return {};
    std::vector<AnnPointD> p(n);
    if (n && Z_AnnGetPoints(h, p.data()) != ANN_SUCCESS) return {};
    return p;
}

int ZWANN_API stopAtOnce(HANDLE, AnnHandleInfo*, void*) { return 0; }

// A COLORREF is laid out as 0x00BBGGRR, so 0xFF0000 is blue. Returning 1 makes the new fill stick,
// where stopAtOnce's 0 ends the enumeration and collectOwnFills' 2 goes on to the next handle.
int ZWANN_API paintBlue(HANDLE, AnnHandleInfo* info, void* calls) {
    ++*static_cast<int*>(calls);
    info->fill = 0xFF0000;
    info->clientX += 100;  // positions are never taken back
    return 1;
}

}  // namespace

TEST(ApiTransform, MoveRepaintsOldAndNewPlaceUnlessNoRepaint) {
    Options opt(kPlain);
    Scene s;
    HANDLE rect = s.rectangle(10, 20, 110, 70);
    s.window.validate();
    EXPECT_EQ(Z_AnnMove(s.root, 10, 0, ANN_FLAG_CHILDREN | ANN_FLAG_NOREPAINT), ANN_SUCCESS);
    EXPECT_TRUE(s.window.nothingToPaint());
    AnnRectD doc;
    ASSERT_EQ(Z_AnnGetRect(rect, &doc, nullptr), ANN_SUCCESS);
    EXPECT_EQ(doc.left, 20);

    // Read after the silent move, so this is the place the second move starts from. Nothing was
    // left to paint, so the window needs no validate() in between.
    const RECT before = boundsOf(rect);
    EXPECT_EQ(Z_AnnMove(s.root, 0, 100, ANN_FLAG_CHILDREN), ANN_SUCCESS);
    const RECT after = boundsOf(rect);
    EXPECT_EQ(after.top, before.top + 100);
    EXPECT_TRUE(s.window.updateIs({before, after}));
}

TEST(ApiTransform, SelectionMoveTakesTextPointersAlong) {
    Options opt(kPlain);
    Scene s;
    HANDLE rect = s.rectangle(0, 0, 10, 10);
    HANDLE tp = s.item(ANN_TYPE_TEXTPOINTER);
    const AnnPointD given[3] = {{0, 0}, {20, 10}, {40, 30}};
    ASSERT_EQ(Z_AnnSetPoints(tp, given, 3), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetSelected(rect, 1, 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetSelected(tp, 1, 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnMove(s.root, 10, 5, ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED), ANN_SUCCESS);
    // Three points were given but five come back, with the tip last: (40, 30) moved by (10, 5) is
    // (50, 35) at index 4.
    const std::vector<AnnPointD> p = pointsOf(tp);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].x, 10);
    EXPECT_EQ(p[0].y, 5);
    EXPECT_EQ(p[4].x, 50);  // the tip
    EXPECT_EQ(p[4].y, 35);
    EXPECT_EQ(pointsOf(rect)[0].x, 10);
}

TEST(ApiTransform, SetPointsRepaintsWhereTheObjectWasAndIs) {
    Options opt(kPlain);
    Scene s;
    HANDLE line = s.item(ANN_TYPE_POLYLINE);
    const AnnPointD first[2] = {{10, 10}, {50, 30}};
    ASSERT_EQ(Z_AnnSetPoints(line, first, 2), ANN_SUCCESS);
    // Has to be read before the second Z_AnnSetPoints, which replaces the points and with them the
    // bounds.
    const RECT before = boundsOf(line);
    s.window.validate();
    const AnnPointD second[3] = {{200, 100}, {260, 150}, {220, 180}};
    ASSERT_EQ(Z_AnnSetPoints(line, second, 3), ANN_SUCCESS);
    EXPECT_TRUE(s.window.covers(before));
    EXPECT_TRUE(s.window.covers(boundsOf(line)));
    // GetUpdateRect gives the box around the whole update region. The new line reaches x = 260, so
    // 300 leaves room for its outline yet stays below the page width of 400.
    RECT all;
    GetUpdateRect(s.window.hwnd(), &all, FALSE);
    EXPECT_LT(all.right, 300);  // the old and the new place, not the whole window
}

TEST(ApiHandles, EnumerationStopAndRestyle) {
    Options opt(kPlain);
    Scene s;
    HANDLE rect = s.rectangle(10, 20, 110, 70);
    s.window.validate();
    // Stopping gives the status 2 and repaints nothing, even though a handle was visited.
    EXPECT_EQ(Z_AnnEnumerateHandles(rect, stopAtOnce, nullptr), 2);
    EXPECT_TRUE(s.window.nothingToPaint());

    int calls = 0;
    EXPECT_EQ(Z_AnnEnumerateHandles(rect, paintBlue, &calls), ANN_SUCCESS);
    // The square at (60, 45) is the rotate centre, halfway between 10 and 110 and between 20 and
    // 70.
    EXPECT_EQ(calls, 6);  // four corners, the rotate centre and grip
    // The handles are repainted where they are (the grip lies above the window).
    EXPECT_TRUE(s.window.updateIs({square(10, 20), square(10, 70), square(110, 70), square(110, 20), square(60, 45)}));
    EXPECT_EQ(Z_AnnEnumerateHandles(rect, nullptr, nullptr), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnEnumerateHandles(nullptr, stopAtOnce, nullptr), ANN_ERR_INVALID_PARAMETER);
}

namespace {
// Filtering on kind leaves out the rotate centre and grip, so a rectangle gives four fills here
// where paintBlue counts six calls.
int ZWANN_API collectOwnFills(HANDLE, AnnHandleInfo* info, void* fills) {
    if (info->kind == ANN_HANDLES_OWN) static_cast<std::vector<COLORREF>*>(fills)->push_back(info->fill);
    return 2;
}
}  // namespace

TEST(ApiHandles, RestylingOneObjectsHandlesLeavesOtherObjectsAsTheyWere) {
    Options opt(kPlain);
    Scene s;
    HANDLE first = s.rectangle(10, 20, 110, 70);
    HANDLE second = s.rectangle(150, 20, 250, 70);
    int calls = 0;
    ASSERT_EQ(Z_AnnEnumerateHandles(first, paintBlue, &calls), ANN_SUCCESS);
    HANDLE copy = nullptr;
    // Copied after first was restyled, so a fill kept in shared state would show up in the copy as
    // well as in second.
    ASSERT_EQ(Z_AnnCopy(second, &copy), ANN_SUCCESS);
    for (HANDLE h : {first, second, copy}) {
        std::vector<COLORREF> fills;
        ASSERT_EQ(Z_AnnEnumerateHandles(h, collectOwnFills, &fills), ANN_SUCCESS);
        ASSERT_EQ(fills.size(), 4u);
        for (COLORREF f : fills) EXPECT_EQ(f, h == first ? COLORREF(0xFF0000) : COLORREF(0xFFFFFF));
    }
    // The copy was not inserted under root, so Scene's destructor does not cover it.
    Z_AnnDestroy(copy, 0);
}

TEST(ApiHandles, UserHandleLifeAndRepaint) {
    Options opt(kPlain);
    Scene s;
    HANDLE rect = s.rectangle(10, 20, 110, 70);
    AnnHandle h = {};
    h.size = sizeof h;
    h.x = 200;
    h.y = 150;
    h.id = 9;
    h.visible = 1;
    h.flags = ANN_HANDLE_ALL;
    s.window.validate();
    ASSERT_EQ(Z_AnnAddUserHandle(rect, &h), ANN_SUCCESS);
    // Adding one handle also repaints the rectangle's corners and rotate centre, not just the new
    // square.
    EXPECT_TRUE(s.window.updateIs({square(200, 150), square(10, 20), square(10, 70), square(110, 70),
                                   square(110, 20), square(60, 45)}));
    AnnHandle got = {};
    ASSERT_EQ(Z_AnnGetUserHandle(rect, 0, &got), ANN_SUCCESS);
    EXPECT_EQ(got.size, 20u);
    EXPECT_EQ(got.flags, 0u);
    EXPECT_EQ(got.clientX, 200);
    EXPECT_EQ(Z_AnnGetUserHandle(rect, 1, &got), ANN_ERR_INVALID_PARAMETER);
    s.window.validate();
    ASSERT_EQ(Z_AnnDeleteUserHandle(rect, 0), ANN_SUCCESS);
    RECT r;
    ASSERT_TRUE(GetUpdateRect(s.window.hwnd(), &r, FALSE));
    // GetUpdateRgn copies into a region that must already exist, hence the empty one, which the
    // test then has to delete.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(s.window.hwnd(), rgn, FALSE);
    EXPECT_TRUE(PtInRegion(rgn, 200, 150));
    DeleteObject(rgn);
    // Starts at 5 so that the 0 must have been written by the call. A null array asks for the
    // count alone.
    uint32_t count = 5;
    ASSERT_EQ(Z_AnnGetUserHandles(rect, nullptr, &count), ANN_SUCCESS);
    EXPECT_EQ(count, 0u);
}

TEST(ApiHandles, RotateOptionRecords) {
    Options opt(kPlain);
    Scene s;
    HANDLE rect = s.rectangle(10, 20, 110, 70);
    AnnRotateOptions o = {};
    EXPECT_EQ(Z_AnnGetRotateOptions(rect, &o, 12), ANN_ERR_STRUCT_SIZE);
    o.mask = 1;
    ASSERT_EQ(Z_AnnGetRotateOptions(rect, &o, sizeof o), ANN_SUCCESS);
    EXPECT_EQ(o.size, 16u);
    EXPECT_EQ(o.show, 0u);  // made without ANN_OPT_ROTATE_HANDLES
    // The record goes back with the size of 16 that the read filled in; the same record with size
    // 20 is refused below.
    o.show = 1;
    ASSERT_EQ(Z_AnnSetRotateOptions(rect, &o, 0), ANN_SUCCESS);
    // Cleared so that the 1 read back must come from the object and not from the earlier
    // assignment.
    o.show = 0;
    ASSERT_EQ(Z_AnnGetRotateOptions(rect, &o, sizeof o), ANN_SUCCESS);
    EXPECT_EQ(o.show, 1u);
    o.size = 20;
    EXPECT_EQ(Z_AnnSetRotateOptions(rect, &o, 0), ANN_ERR_STRUCT_SIZE);
    EXPECT_EQ(Z_AnnSetRotateOptions(rect, nullptr, 0), ANN_ERR_INVALID_PARAMETER);
}

TEST(ApiRegions, HostOwnsTheRegion) {
    Options opt(kPlain);
    Scene s;
    HANDLE rect = s.rectangle(0, 0, 10, 20);
    HRGN rgn = nullptr;
    ASSERT_EQ(Z_AnnGetRgnHandle(rect, nullptr, &rgn), ANN_SUCCESS);
    EXPECT_TRUE(PtInRegion(rgn, 5, 10));
    // The right edge lies outside the region: x runs from 0 to 9, which fits the area of 10 * 20 =
    // 200.
    EXPECT_FALSE(PtInRegion(rgn, 10, 10));
    EXPECT_TRUE(DeleteObject(rgn));
    uint32_t area = 0;
    ASSERT_EQ(Z_AnnGetArea(rect, &area), ANN_SUCCESS);
    EXPECT_EQ(area, 200u);
    HANDLE line = s.item(ANN_TYPE_LINE);
    EXPECT_EQ(Z_AnnGetRgnHandle(line, nullptr, &rgn), ANN_ERR_INVALID_PARAMETER);
    RECT bounds, name;
    ASSERT_EQ(Z_AnnGetBoundingRect(rect, &bounds, &name), ANN_SUCCESS);
    EXPECT_EQ(name.right, 0);
    EXPECT_EQ(Z_AnnGetBoundingRect(nullptr, &bounds, nullptr), ANN_ERR_INVALID_PARAMETER);
}

// Z_AnnDefine through the library: statuses and a move driven by a host.
TEST(DefineApi, StatesThroughTheExport) {
    HANDLE rect = nullptr;
    ASSERT_EQ(Z_AnnCreate(ANN_TYPE_RECTANGLE, &rect), ANN_SUCCESS);
    const AnnRectD r{10, 10, 50, 40};
    ASSERT_EQ(Z_AnnSetRect(rect, &r), ANN_SUCCESS);
    const POINT start{20, 20}, end{30, 25};
    EXPECT_EQ(Z_AnnDefine(nullptr, &start, ANN_DEFINE_BEGIN_MOVE), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnDefine(rect, &start, 19), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnDefine(rect, nullptr, ANN_DEFINE_BEGIN_MOVE), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnDefine(rect, &end, ANN_DEFINE_END), ANN_ERR_INVALID_PARAMETER);  // nothing in progress
    ASSERT_EQ(Z_AnnDefine(rect, &start, ANN_DEFINE_BEGIN_MOVE), ANN_SUCCESS);
    // The object moves by the difference of the two points, (30 - 20, 25 - 20) = (10, 5), so left
    // goes from 10 to 20 and top from 10 to 15.
    ASSERT_EQ(Z_AnnDefine(rect, &end, ANN_DEFINE_END), ANN_SUCCESS);
    AnnRectD moved{};
    ASSERT_EQ(Z_AnnGetRect(rect, &moved, nullptr), ANN_SUCCESS);
    EXPECT_DOUBLE_EQ(moved.left, 20);
    EXPECT_DOUBLE_EQ(moved.top, 15);
    // Unlike a move, this state accepts a null point. The object is then destroyed without an
    // ANN_DEFINE_END.
    EXPECT_EQ(Z_AnnDefine(rect, nullptr, ANN_DEFINE_BEGIN_ROTATE_CENTRE), ANN_SUCCESS);
    Z_AnnDestroy(rect, 0);
}
