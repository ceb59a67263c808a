// Hit testing and selection as a host sees them through Zwannu.dll: the
// statuses, which object and part a point finds, handles in design and run
// mode, the multi-selection frame, and selection by point and rectangle.
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "zwann.h"

namespace {

// A root container of 300 x 200 pixels (zoom 1) with rectangles in it.
class Page {
public:
    Page() {
        const AnnRectD r{0, 0, 300, 200};
        EXPECT_EQ(Z_AnnCreateContainer(nullptr, &r, 1, &root_), ANN_SUCCESS);
    }
    // Destroying the root is the page's whole cleanup; the rectangles that rect() hands out are
    // not recorded anywhere.
    ~Page() { Z_AnnDestroy(root_, 0); }
    // A copy would hold the same root, and both destructors would then destroy it.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    HANDLE root() const { return root_; }
    // A new rectangle lies in front of the earlier ones, so the order of the calls decides which
    // one answers where they overlap. Filled means fill mode 2 and hollow means 0, which leaves
    // the inside open to whatever is behind.
    HANDLE rect(double l, double t, double r, double b, bool filled) {
        HANDLE h = nullptr;
        EXPECT_EQ(Z_AnnCreateItem(root_, ANN_TYPE_RECTANGLE, 1, &h), ANN_SUCCESS);
        const AnnRectD rc{l, t, r, b};
        EXPECT_EQ(Z_AnnSetRect(h, &rc), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetFillMode(h, filled ? 2 : 0, 0, 0), ANN_SUCCESS);
        EXPECT_EQ(Z_AnnSetFillPattern(h, 0, 0), ANN_SUCCESS);
        return h;
    }

private:
    HANDLE root_ = nullptr;
};

struct Hit {
    int status;
    uint32_t code;
    HANDLE object;
    POINT at;
};

// The point goes in as a copy inside the result, because the hit test may move it onto the handle
// it finds: (142,122) comes back as (140,120) in a test below. The code 77 and the object 1 are
// markers for values that were not written.
Hit hitAt(HANDLE container, POINT p, AnnHitTestInfo* info = nullptr) {
    Hit h{0, 77, reinterpret_cast<HANDLE>(1), p};
    h.status = Z_AnnHitTest(container, &h.at, &h.code, &h.object, info, info ? 16 : 0);
    return h;
}

uint32_t selected(HANDLE h) {
    // The status is not checked here; a getter that fails without writing leaves 9, which matches
    // neither expected state.
    uint32_t v = 9;
    Z_AnnGetSelected(h, &v);
    return v;
}

TEST(HitTestApi, Statuses) {
    Page page;
    HANDLE box = page.rect(20, 20, 120, 80, true);
    POINT p{50, 50};
    uint32_t code = 5;
    HANDLE obj = reinterpret_cast<HANDLE>(1);
    AnnHitTestInfo info{};
    EXPECT_EQ(Z_AnnHitTest(nullptr, &p, &code, &obj, nullptr, 0), ANN_ERR_INVALID_PARAMETER);
    // A live rectangle is refused just as null is, because the search has to start at a container.
    EXPECT_EQ(Z_AnnHitTest(box, &p, &code, &obj, nullptr, 0), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnHitTest(page.root(), nullptr, &code, &obj, nullptr, 0), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnHitTest(page.root(), &p, nullptr, &obj, nullptr, 0), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnHitTest(page.root(), &p, &code, nullptr, nullptr, 0), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnHitTest(page.root(), &p, &code, &obj, &info, 12), ANN_ERR_STRUCT_SIZE);
    // 5 is still there after all the refused calls, so an error writes no code.
    EXPECT_EQ(code, 5u);

    info.size = 0;
    EXPECT_EQ(Z_AnnHitTest(page.root(), &p, &code, &obj, &info, 16), ANN_SUCCESS);
    // The field went in as 0, so the size argument is what counts, and the export fills in the
    // field itself.
    EXPECT_EQ(info.size, 16u);
    EXPECT_EQ(code, uint32_t(ANN_HIT_OBJECT));
    EXPECT_EQ(obj, box);
    // Outside everything: 1 with nothing found.
    p = POINT{500, 500};
    EXPECT_EQ(Z_AnnHitTest(page.root(), &p, &code, &obj, nullptr, 0), ANN_SUCCESS);
    EXPECT_EQ(code, uint32_t(ANN_HIT_NONE));
    EXPECT_EQ(obj, nullptr);
    // A destroyed handle is refused.
    HANDLE gone = page.rect(0, 0, 10, 10, true);
    ASSERT_EQ(Z_AnnDestroy(gone, 0), ANN_SUCCESS);
    EXPECT_EQ(Z_AnnHitTest(gone, &p, &code, &obj, nullptr, 0), ANN_ERR_INVALID_PARAMETER);
}

TEST(HitTestApi, FrontMostObjectAndTheRootBehindEverything) {
    Page page;
    HANDLE back = page.rect(20, 20, 120, 80, true);
    HANDLE front = page.rect(60, 40, 160, 100, true);
    // (80,60) lies in both rectangles, and the one created last answers.
    EXPECT_EQ(hitAt(page.root(), POINT{80, 60}).object, front);
    ASSERT_EQ(Z_AnnBringToFront(back), ANN_SUCCESS);
    EXPECT_EQ(hitAt(page.root(), POINT{80, 60}).object, back);
    ASSERT_EQ(Z_AnnSetVisible(back, 0, 0, nullptr), ANN_SUCCESS);
    // The hidden rectangle is still first in the order but is passed over, so the one behind it
    // answers.
    EXPECT_EQ(hitAt(page.root(), POINT{80, 60}).object, front);
    // Where no object is, the root answers.
    const Hit r = hitAt(page.root(), POINT{250, 150});
    EXPECT_EQ(r.object, page.root());
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_OBJECT));
}

// Each change that decides what a point finds is seen by the next hit test:
// locks, unlocks, visibility, order, geometry, insertion and destruction.
TEST(HitTestApi, EveryChangeIsSeenByTheNextHitTest) {
    Page page;
    HANDLE back = page.rect(20, 20, 120, 80, true);
    HANDLE front = page.rect(60, 40, 160, 100, true);
    const POINT p{80, 60};
    EXPECT_EQ(hitAt(page.root(), p).object, front);
    // A locked object is passed over by the hit test, so the point falls through to the one
    // behind.
    ASSERT_EQ(Z_AnnLock(front, L"key", 0), ANN_SUCCESS);
    EXPECT_EQ(hitAt(page.root(), p).object, back);
    // ANN_FLAG_NOREPAINT holds back the drawing; the next hit test must still see the change, so
    // its answer cannot depend on a repaint.
    ASSERT_EQ(Z_AnnUnlock(front, L"key", ANN_FLAG_NOREPAINT), ANN_SUCCESS);
    EXPECT_EQ(hitAt(page.root(), p).object, front);
    ASSERT_EQ(Z_AnnSetVisible(front, 0, ANN_FLAG_NOREPAINT, nullptr), ANN_SUCCESS);
    EXPECT_EQ(hitAt(page.root(), p).object, back);
    ASSERT_EQ(Z_AnnSetVisible(front, 1, ANN_FLAG_NOREPAINT, nullptr), ANN_SUCCESS);
    // The new place no longer covers (80,60), and (240,150) is its centre, so one move is checked
    // at both the old and the new position.
    const AnnRectD away{200, 120, 280, 180};
    ASSERT_EQ(Z_AnnSetRect(front, &away), ANN_SUCCESS);
    EXPECT_EQ(hitAt(page.root(), p).object, back);
    EXPECT_EQ(hitAt(page.root(), POINT{240, 150}).object, front);
    HANDLE added = page.rect(70, 50, 90, 70, true);
    EXPECT_EQ(hitAt(page.root(), p).object, added);
    ASSERT_EQ(Z_AnnDestroy(added, 0), ANN_SUCCESS);
    EXPECT_EQ(hitAt(page.root(), p).object, back);
}

TEST(HitTestApi, HollowRectangleAnswersOnItsBorderOnly) {
    Page page;
    HANDLE h = page.rect(20, 20, 120, 80, false);
    // The border answers a little to either side of the line: x 19 is one pixel outside the left
    // edge at 20, and y 21 below is one pixel inside the top edge.
    EXPECT_EQ(hitAt(page.root(), POINT{19, 50}).object, h);
    EXPECT_EQ(hitAt(page.root(), POINT{120, 50}).object, h);
    EXPECT_EQ(hitAt(page.root(), POINT{70, 21}).object, h);
    EXPECT_EQ(hitAt(page.root(), POINT{70, 50}).object, page.root());
    // Nothing but the fill mode changes, and the same inner point now finds the rectangle where
    // the root answered before.
    ASSERT_EQ(Z_AnnSetFillMode(h, 2, 0, 0), ANN_SUCCESS);
    EXPECT_EQ(hitAt(page.root(), POINT{70, 50}).object, h);
}

TEST(HitTestApi, HandlesOfASelectedObjectInDesignModeOnly) {
    Options opts(ANN_OPT_DEFAULT);
    Page page;
    HANDLE h = page.rect(40, 60, 140, 120, true);
    ASSERT_EQ(Z_AnnSetSelected(h, 1, 0), ANN_SUCCESS);
    AnnHitTestInfo info{};
    // (142,122) lies two pixels outside the corner (140,120), so a handle reaches beyond the body.
    // The point comes back moved to the exact corner.
    Hit r = hitAt(page.root(), POINT{142, 122}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_HANDLE));
    EXPECT_EQ(r.object, h);
    EXPECT_EQ(r.at.x, 140);
    EXPECT_EQ(r.at.y, 120);
    EXPECT_EQ(info.handleIndex, 2);
    // The middle of the right edge is handle 6 of eight.
    r = hitAt(page.root(), POINT{139, 91}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_HANDLE));
    EXPECT_EQ(info.handleIndex, 6);
    {
        // Four handles from the next recompute on.
        Options four(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_EIGHT_HANDLES));
        // The rectangle is the one it already has. Setting it again moves nothing but makes the
        // handles be worked out anew under the changed option; the middle of the edge is then
        // plain body.
        const AnnRectD rc{40, 60, 140, 120};
        ASSERT_EQ(Z_AnnSetRect(h, &rc), ANN_SUCCESS);
        EXPECT_EQ(hitAt(page.root(), POINT{139, 91}).code, uint32_t(ANN_HIT_OBJECT));
    }

    ASSERT_EQ(Z_AnnSetUserMode(page.root(), ANN_USERMODE_RUN), ANN_SUCCESS);
    // The point is one pixel inside the corner, so the body can answer once the handles are off.
    // Its x stays 139 because a hit on the body does not move the point.
    r = hitAt(page.root(), POINT{139, 119}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_OBJECT));
    EXPECT_EQ(r.at.x, 139);
}

TEST(HitTestApi, MultiSelectionFrameAnswersForTheContainer) {
    Options opts(ANN_OPT_DEFAULT);
    Page page;
    HANDLE a = page.rect(40, 60, 100, 100, true);
    HANDLE b = page.rect(160, 120, 240, 160, true);
    ASSERT_EQ(Z_AnnSetSelected(a, 1, 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetSelected(b, 1, 0), ANN_SUCCESS);

    AnnHitTestInfo info{};
    // The frame (40,60)-(240,160): the top-left corner is handle 0.
    Hit r = hitAt(page.root(), POINT{42, 58}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_MULTI_HANDLE));
    EXPECT_EQ(r.object, page.root());
    EXPECT_EQ(r.at.x, 40);
    EXPECT_EQ(r.at.y, 60);
    EXPECT_EQ(info.handleIndex, 0);
    // The border between handles.
    r = hitAt(page.root(), POINT{240, 140});
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_MULTI_FRAME));
    EXPECT_EQ(r.object, page.root());
    // The rotate centre in the middle of the frame.
    r = hitAt(page.root(), POINT{140, 110}, &info);
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_MULTI_ROTATE));
    EXPECT_EQ(info.handleId, 100u);
    // The objects' own corners are body, not handles.
    r = hitAt(page.root(), POINT{99, 99});
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_OBJECT));
    EXPECT_EQ(r.object, a);
    // One selected again: its own handles answer.
    ASSERT_EQ(Z_AnnSetSelected(b, 0, 0), ANN_SUCCESS);
    r = hitAt(page.root(), POINT{99, 99});
    EXPECT_EQ(r.code, uint32_t(ANN_HIT_HANDLE));
    EXPECT_EQ(r.object, a);
}

TEST(HitTestApi, SelectRectSelectsWhatLiesWhollyInside) {
    Options opts(ANN_OPT_DEFAULT);
    Page page;
    HANDLE a = page.rect(100, 100, 150, 140, true);
    HANDLE b = page.rect(200, 100, 250, 140, true);
    // This rectangle ends at x 120 and a runs from 100 to 150, so they overlap but a is not
    // enclosed and stays unselected.
    RECT leftEdge{60, 40, 120, 190};
    EXPECT_EQ(Z_AnnSelectRect(page.root(), &leftEdge), ANN_SUCCESS);
    EXPECT_EQ(selected(a), 0u);
    RECT around{60, 40, 190, 190};
    // The handle passed is an item, not the container, and the selection still reaches its sibling
    // a. b starts at x 200, beyond the right side at 190, so naming it does not select it.
    EXPECT_EQ(Z_AnnSelectRect(b, &around), ANN_SUCCESS);
    EXPECT_EQ(selected(a), 1u);
    EXPECT_EQ(selected(b), 0u);
    EXPECT_EQ(selected(page.root()), 0u);
    EXPECT_EQ(Z_AnnSelectRect(page.root(), nullptr), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSelectRect(nullptr, &around), ANN_ERR_INVALID_PARAMETER);
}

TEST(HitTestApi, SelectPointSelectsTheObjectButNeverTheContainer) {
    Page page;
    HANDLE a = page.rect(100, 100, 150, 140, true);
    POINT p{250, 20};
    // Here the hit test would answer with the root; the call succeeds but selects nothing. The
    // next point, off the page altogether, gives the same result.
    EXPECT_EQ(Z_AnnSelectPoint(page.root(), &p), ANN_SUCCESS);
    p = POINT{400, 300};
    EXPECT_EQ(Z_AnnSelectPoint(page.root(), &p), ANN_SUCCESS);
    // The count starts at 9, so the 0 expected below has to be written by the export.
    uint32_t count = 9;
    ASSERT_EQ(Z_AnnGetSelectCount(page.root(), &count), ANN_SUCCESS);
    EXPECT_EQ(count, 0u);
    p = POINT{120, 120};
    EXPECT_EQ(Z_AnnSelectPoint(page.root(), &p), ANN_SUCCESS);
    EXPECT_EQ(selected(a), 1u);
    // The point lies inside a, but unlike Z_AnnSelectRect this export refuses an item in place of
    // the container.
    EXPECT_EQ(Z_AnnSelectPoint(a, &p), ANN_ERR_INVALID_PARAMETER);
}

}  // namespace
