// Z_AnnDefine: the state table, new objects drawn point by point, one object
// and the selection moved, turned and resized with the host's drag events,
// point, corner and name moves, the preview states and the XOR feedback.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>

#include "automation/define.h"
#include "automation/define_feedback.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/convert.h"
#include "core/multiselect.h"
#include "render/multiselect_draw.h"
#include "define_fixture.h"
#include "krn_guard.h"
#include "zwann.h"

using namespace definefix;

namespace {

// Compares only p0 with the left top and p2 with the right bottom. p1 is left out, so a test that
// must rule out a turn or a skew checks p1 or all four corners itself.
void expectRect(const AnnObject* obj, double l, double t, double r, double b) {
    EXPECT_NEAR(obj->rect3.p0.x, l, 1e-6);
    EXPECT_NEAR(obj->rect3.p0.y, t, 1e-6);
    EXPECT_NEAR(obj->rect3.p2.x, r, 1e-6);
    EXPECT_NEAR(obj->rect3.p2.y, b, 1e-6);
}

}  // namespace

// Runs through the state numbers on one rectangle to see which need a point, which need a drag
// already begun, and what mode each leaves behind.
TEST(Define, StateTable) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* rect = s.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 40);
    const POINT p{20, 20};
    // A record that was never begun is idle: the step states refuse it.
    EXPECT_EQ(rect->defineMode, ANN_MODE_IDLE);
    // The three step states continue a drag, so on an idle record they return an error and must
    // leave the geometry alone.
    for (uint32_t state : {5u, 6u, 7u}) EXPECT_EQ(Z_AnnDefine(handleOf(rect), &p, state), ANN_ERR_INVALID_PARAMETER);
    expectRect(rect, 10, 10, 50, 40);
    EXPECT_EQ(Z_AnnDefine(nullptr, &p, 1), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnDefine(handleOf(rect), &p, 19), ANN_ERR_INVALID_PARAMETER);
    // States 0 to 13 work from a point, so a null one is refused before the mode matters; 14 to 18
    // take no point and accept null.
    for (uint32_t state = 0; state <= 13; ++state)
        EXPECT_EQ(Z_AnnDefine(handleOf(rect), nullptr, state), ANN_ERR_INVALID_PARAMETER) << state;
    for (uint32_t state = 14; state <= 17; ++state) EXPECT_EQ(Z_AnnDefine(handleOf(rect), nullptr, state), 1);
    expectRect(rect, 10, 10, 50, 40);  // the preview without a drag applies the identity
    // State 18 does more than return 1: it leaves the record in a mode of its own, and state 5 is
    // refused in that mode just as when idle.
    EXPECT_EQ(Z_AnnDefine(handleOf(rect), nullptr, 18), 1);
    EXPECT_EQ(rect->defineMode, ANN_MODE_ROTATE_CENTRE);
    EXPECT_EQ(Z_AnnDefine(handleOf(rect), &p, 5), ANN_ERR_INVALID_PARAMETER);
    // Nothing above ends the mode state 18 has set, so it is put back by hand before the anchor
    // check.
    rect->defineMode = ANN_MODE_IDLE;
    // Setting the anchor stores the point and raises anchorSet; a later rotation turns about it
    // and clears the flag, as ResizeAndRotate shows.
    EXPECT_EQ(define(rect, 30, 25, ANN_DEFINE_SET_ANCHOR), 1);
    EXPECT_EQ(rect->anchorSet, 1u);
    expectPoint(rect->anchor, 30, 25);
    // A copy is idle whatever its source is doing.
    rect->defineMode = ANN_MODE_MOVE;
    // The copy is taken while the source's mode says MOVE. It has to be locked to read its record,
    // and it belongs to the test, which destroys it.
    HANDLE copy = nullptr;
    ASSERT_EQ(Z_AnnCopy(handleOf(rect), &copy), ANN_SUCCESS);
    AnnObject* c;
    ASSERT_EQ(annLockObject(copy, &c), ANN_SUCCESS);
    EXPECT_EQ(c->defineMode, ANN_MODE_IDLE);
    Z_AnnDestroy(copy, 0);
    // This mode was set by hand with no drag behind it, so it is taken back before the scene goes.
    rect->defineMode = ANN_MODE_IDLE;
}

// The final geometry of new objects drawn from (100, 100) through the steps.
TEST(Define, CreateGeometry) {
    Options opt(kPlain);
    KrnGuard guard;
    {
        // The inner block ends the scene while the guard outside is still alive.
        DefineScene s;
        // One call after the begin: the state number and the client point handed to define().
        struct Step {
            uint32_t state;
            LONG x, y;
        };
        // The steps start after the common begin at (100, 100), so that point appears in the
        // wanted result but not in the steps.
        struct Case {
            uint32_t type;
            std::vector<Step> steps;
            std::vector<AnnPointD> want;
        };
        const std::vector<Case> cases = {
            {ANN_TYPE_LINE, {{6, 130, 120}, {7, 140, 130}}, {{100, 100}, {140, 130}}},
            // A click without a drag doubles the single point.
            {ANN_TYPE_POLYLINE, {{7, 100, 100}}, {{100, 100}, {100, 100}}},
            // Vertices by state 5; the rubber band by 6; an equal last point is dropped.
            {ANN_TYPE_POLYLINE, {{6, 150, 100}, {5, 150, 100}, {6, 150, 150}, {7, 150, 150}},
             {{100, 100}, {150, 100}, {150, 150}}},
            // A polygon closed on its first point loses the closing vertices.
            {ANN_TYPE_POLYGON, {{6, 150, 100}, {5, 150, 100}, {6, 150, 150}, {5, 150, 150}, {6, 100, 100}, {7, 100, 100}},
             {{100, 100}, {150, 100}, {150, 150}}},
            // A curve keeps an equal last point.
            {ANN_TYPE_CURVE, {{6, 150, 100}, {5, 150, 100}, {7, 150, 100}}, {{100, 100}, {150, 100}, {150, 100}}},
            // The protractor's first click is its vertex, point 1.
            {ANN_TYPE_PROTRACTOR, {{6, 150, 100}, {5, 150, 100}, {6, 100, 50}, {7, 100, 50}},
             {{150, 100}, {100, 100}, {100, 50}}},
        };
        for (const Case& k : cases) {
            // Made without add(), which would give it a rectangle first. The window and the
            // matrices must then be brought up to date by hand before the first point arrives.
            AnnObject* obj = make(k.type, s.root);
            annSetWindowTree(s.root, s.hwnd());
            annRecalcObjects(s.root, 0);
            ASSERT_EQ(define(obj, 100, 100, ANN_DEFINE_BEGIN_CREATE), 1) << k.type;
            // The mode stays CREATE through all the steps; only the final state 7 makes it idle
            // again.
            EXPECT_EQ(obj->defineMode, ANN_MODE_CREATE);
            for (const Step& st : k.steps) EXPECT_EQ(define(obj, st.x, st.y, st.state), 1) << k.type;
            EXPECT_EQ(obj->defineMode, ANN_MODE_IDLE) << k.type;
            // Stops the test on a wrong count, since the loop below reads as many points as the
            // case wants.
            ASSERT_EQ(obj->pointCount, k.want.size()) << k.type;
            for (size_t i = 0; i < k.want.size(); ++i) expectPoint(obj->points[i], k.want[i].x, k.want[i].y);
            // Once ended the steps are refused again.
            EXPECT_EQ(define(obj, 1, 1, ANN_DEFINE_APPEND), ANN_ERR_INVALID_PARAMETER);
        }
        // A rectangle: its box from the two points, whichever way it was drawn.
        AnnObject* rect = make(ANN_TYPE_RECTANGLE, s.root);
        annSetWindowTree(s.root, s.hwnd());
        annRecalcObjects(s.root, 0);
        // Drawn leftwards from (100, 100) to (40, 150), the box still comes out with left 40 and
        // right 100. The step at (60, 130) leaves no trace in the result.
        ASSERT_EQ(define(rect, 100, 100, 0), 1);
        ASSERT_EQ(define(rect, 60, 130, 6), 1);
        ASSERT_EQ(define(rect, 40, 150, 7), 1);
        expectRect(rect, 40, 100, 100, 150);
        // Cross-product: the second line perpendicular through the middle, as long.
        AnnObject* cp = make(ANN_TYPE_CROSSPRODUCT, s.root);
        annSetWindowTree(s.root, s.hwnd());
        annRecalcObjects(s.root, 0);
        // The drawn line goes 60 across and 80 down, so it is 100 long and its middle is (130,
        // 140). Points 0 and 1 are that line, 2 is the middle, 3 and 4 are the second line.
        ASSERT_EQ(define(cp, 100, 100, 0), 1);
        ASSERT_EQ(define(cp, 160, 180, 7), 1);
        ASSERT_EQ(cp->pointCount, 5u);
        const AnnPointD* q = cp->points;
        expectPoint(q[2], 130, 140);
        // The dot product of the two directions is zero exactly when the lines are perpendicular.
        const double dot = (q[1].x - q[0].x) * (q[4].x - q[3].x) + (q[1].y - q[0].y) * (q[4].y - q[3].y);
        EXPECT_NEAR(dot, 0, 1e-6);
        EXPECT_NEAR(std::hypot(q[4].x - q[3].x, q[4].y - q[3].y), 100, 1e-6);
        // Near the container's left edge the second line is cut there.
        AnnObject* edge = make(ANN_TYPE_CROSSPRODUCT, s.root);
        annSetWindowTree(s.root, s.hwnd());
        annRecalcObjects(s.root, 0);
        // A vertical line of length 100 with its middle at (10, 150): the second line would run
        // from x = -40 to 60. The container starts at 0, so the left end is cut there while the
        // right end keeps 60.
        ASSERT_EQ(define(edge, 10, 100, 0), 1);
        ASSERT_EQ(define(edge, 10, 200, 7), 1);
        // Min and max are used so that the check does not depend on which of points 3 and 4 is the
        // left one.
        const double left = std::min(edge->points[3].x, edge->points[4].x);
        const double right = std::max(edge->points[3].x, edge->points[4].x);
        EXPECT_NEAR(left, 0, 1e-6);
        EXPECT_NEAR(right, 60, 1e-6);
        // A pointer: drawn from its tail to its tip.
        AnnObject* ptr = make(ANN_TYPE_POINTER, s.root);
        annSetWindowTree(s.root, s.hwnd());
        annRecalcObjects(s.root, 0);
        ASSERT_EQ(define(ptr, 100, 100, 0), 1);
        ASSERT_EQ(define(ptr, 140, 130, 7), 1);
        expectPoint(ptr->pointerPoints[0], 140, 130);  // the tip, where the head sits
        expectPoint(ptr->pointerPoints[1], 100, 100);
    }
}

// Offers more points than a freehand line can hold. The surplus steps must still succeed, and the
// line must simply stop growing.
TEST(Define, FreehandStopsAtItsCapacity) {
    Options opt(kPlain);
    KrnGuard guard;
    DefineScene s;
    AnnObject* f = make(ANN_TYPE_FREEHAND, s.root);
    annSetWindowTree(s.root, s.hwnd());
    annRecalcObjects(s.root, 0);
    ASSERT_EQ(define(f, 0, 0, 0), 1);
    // The points sweep the container row by row, 299 being (299, 0) and 300 being (0, 1), so no
    // two neighbours are equal. With the begin, 16500 points are offered and 16384 kept.
    for (int i = 1; i < 16500; ++i) ASSERT_EQ(define(f, i % 300, i / 300, ANN_DEFINE_TRACK), 1);
    EXPECT_EQ(f->pointCount, 16384u);
    ASSERT_EQ(define(f, 5, 5, 7), 1);
    // Ending may cost the line one point at most, so both 16384 and 16383 pass.
    EXPECT_LE(f->pointCount, 16384u);
    EXPECT_GE(f->pointCount, 16383u);
    // After the end the block is exactly as large as the points in it, with no spare room left
    // from drawing.
    EXPECT_EQ(trackedBytes(f->points), f->pointCount * sizeof(AnnPointD));
}

TEST(Define, MoveSendsEventPairsAndAppliesAtTheEnd) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* rect = s.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 40);
    ASSERT_EQ(define(rect, 20, 20, ANN_DEFINE_BEGIN_MOVE), 1);
    EXPECT_EQ(rect->defineMode, ANN_MODE_MOVE);
    ASSERT_EQ(define(rect, 25, 22, ANN_DEFINE_TRACK), 1);
    expectRect(rect, 10, 10, 50, 40);  // only feedback while dragging
    ASSERT_EQ(define(rect, 40, 30, ANN_DEFINE_END), 1);
    EXPECT_EQ(rect->defineMode, ANN_MODE_IDLE);
    // The whole drag is (40, 30) less (20, 20), so the box moves by (20, 10). The offset counts
    // from the begin, and the step in between adds nothing of its own.
    expectRect(rect, 30, 20, 70, 50);
    const auto st = s.stages(ANN_EVENT_MOVE);
    // Each pair is (stage, phase): stage 1 for the begin, 2 for the step and 3 for the end, each
    // sent first with phase 0 and then with phase 1.
    const std::vector<std::pair<uint32_t, uint32_t>> want = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
    EXPECT_EQ(st, want);
    const auto ev = s.host.events(ANN_EVENT_MOVE);
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].size, 64u);
    EXPECT_EQ(ev[0].valueKind, 13u);
    EXPECT_EQ(ev[0].value.u32[0], 16u);
    // Event 2 opens the step's pair and event 4 the end's. Both give the offset from the start of
    // the drag: 25 - 20 = 5 for the step, 40 - 20 = 20 for the end. The words are unsigned, so
    // they are cast to read a signed offset.
    EXPECT_EQ(int32_t(ev[2].value.u32[2]), 5);
    EXPECT_EQ(int32_t(ev[2].value.u32[3]), 2);
    EXPECT_EQ(int32_t(ev[4].value.u32[2]), 20);
    EXPECT_EQ(ev[4].object, handleOf(rect));
}

TEST(Define, VetoesAtBeginTrackAndEnd) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* rect = s.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 40);
    // A vetoed begin: no feedback, the mode already set for a move.
    s.host.veto(ANN_EVENT_MOVE);
    // Emptied here so that the check below sees only what this begin draws.
    s.draws.clear();
    ASSERT_EQ(define(rect, 20, 20, 1), 1);
    EXPECT_EQ(rect->defineMode, ANN_MODE_MOVE);
    EXPECT_TRUE(s.draws.empty());
    s.host.clearVetoes();
    // A begin is accepted even though the vetoed one has left the mode at MOVE.
    ASSERT_EQ(define(rect, 20, 20, 1), 1);
    // A vetoed step keeps the matrix whose feedback is on screen.
    ASSERT_EQ(define(rect, 30, 20, 5), 1);
    s.host.veto(ANN_EVENT_MOVE);
    ASSERT_EQ(define(rect, 45, 20, 5), 1);
    // The vetoed step at 45 would have made this 25; it is still the 10 of the step at 30. The
    // next erase must use the matrix the image was drawn with, or the XOR would miss it.
    EXPECT_NEAR(rect->defineMatrix.dx, 10, 1e-9);
    // A vetoed end leaves the object and the mode.
    ASSERT_EQ(define(rect, 45, 20, 7), 1);
    EXPECT_EQ(rect->defineMode, ANN_MODE_MOVE);
    expectRect(rect, 10, 10, 50, 40);
    s.host.clearVetoes();
    // Because the vetoed end kept the mode, the same end can be sent again. Now it applies 45 - 20
    // = 25, which takes the left edge from 10 to 35.
    ASSERT_EQ(define(rect, 45, 20, 7), 1);
    expectRect(rect, 35, 10, 75, 40);
    // Without events everything goes ahead.
    s.automation->autoData->eventsEnabled = 0;
    s.host.clear();
    // The veto is set on purpose: with events off the host is not asked, so it cannot stop the
    // move.
    s.host.veto(ANN_EVENT_MOVE);
    ASSERT_EQ(define(rect, 40, 20, 1), 1);
    ASSERT_EQ(define(rect, 50, 20, 7), 1);
    expectRect(rect, 45, 10, 85, 40);
    EXPECT_TRUE(s.host.events(ANN_EVENT_MOVE).empty());
}

TEST(Define, ResizeAndRotate) {
    Options opt(kPlain);
    DefineScene s;
    // The right edge of a 100-wide box dragged 20 to the right: the left edge stays.
    AnnObject* box = s.add(ANN_TYPE_RECTANGLE, 100, 50, 200, 100);
    // The point grabbed decides what the resize does: here it is the middle of the right edge, so
    // only the width changes.
    ASSERT_EQ(define(box, 200, 75, ANN_DEFINE_BEGIN_RESIZE), 1);
    ASSERT_EQ(define(box, 200, 75, ANN_DEFINE_TRACK), 1);
    EXPECT_NEAR(box->defineMatrix.m11, 1, 1e-9);  // back at the start: the identity
    // The width grows from 100 to 120, a scale of 1.2 about the left edge at x = 100.
    ASSERT_EQ(define(box, 220, 75, ANN_DEFINE_END), 1);
    expectRect(box, 100, 50, 220, 100);
    // The left edge dragged 20 to the right: the right edge stays.
    ASSERT_EQ(define(box, 100, 75, ANN_DEFINE_BEGIN_RESIZE), 1);
    ASSERT_EQ(define(box, 120, 75, ANN_DEFINE_END), 1);
    expectRect(box, 120, 50, 220, 100);
    // The first drag had a begin, a step and an end, the second only a begin and an end. That
    // makes five stages of two events each.
    EXPECT_EQ(s.stages(ANN_EVENT_RESIZE).size(), 10u);
    // A quarter turn about an anchor set with state 13, reported in degrees.
    AnnObject* r = s.add(ANN_TYPE_RECTANGLE, 10, 10, 30, 20);
    ASSERT_EQ(define(r, 10, 10, ANN_DEFINE_SET_ANCHOR), 1);
    // The grab lies to the right of the anchor and the end straight below it. With y running down,
    // that is a quarter turn clockwise on the screen and is reported as +90.
    ASSERT_EQ(define(r, 30, 10, ANN_DEFINE_BEGIN_ROTATE), 1);
    EXPECT_EQ(r->defineMode, ANN_MODE_ROTATE);
    ASSERT_EQ(define(r, 10, 30, ANN_DEFINE_END), 1);
    EXPECT_EQ(r->anchorSet, 0u);
    AnnPointD q[4];
    annRectToQuad(nullptr, &r->rect3, q);
    expectPoint(q[0], 10, 10);
    // Seen from the anchor (10, 10) this corner was at (20, 10). The quarter turn takes it to
    // (-10, 20), which is (0, 30) on the page.
    expectPoint(q[2], 0, 30);
    const auto ev = s.host.events(ANN_EVENT_ROTATE);
    ASSERT_FALSE(ev.empty());
    double angle;
    // The angle is a double that begins at word 3 of the value, so it is copied out bytewise and
    // not read through a cast pointer.
    std::memcpy(&angle, &ev.back().value.u32[3], 8);
    EXPECT_NEAR(angle, 90, 1e-6);
    // A note does not turn alone.
    AnnObject* note = s.add(ANN_TYPE_NOTE, 200, 200, 250, 250);
    EXPECT_EQ(define(note, 210, 210, ANN_DEFINE_BEGIN_ROTATE), ANN_ERR_NOT_SUPPORTED);
    // An applied decryptor is neither moved nor resized.
    AnnObject* dec = s.add(ANN_TYPE_ENCRYPT, 300, 200, 350, 250);
    // These two fields put the object into the applied state. Both begins are then refused
    // outright, before any drag starts.
    dec->encryptor = 0;
    dec->neverEncrypted = 0;
    EXPECT_EQ(define(dec, 310, 210, ANN_DEFINE_BEGIN_MOVE), ANN_ERR_NOT_SUPPORTED);
    EXPECT_EQ(define(dec, 310, 210, ANN_DEFINE_BEGIN_RESIZE), ANN_ERR_NOT_SUPPORTED);
}

TEST(Define, HoldFlagDiscardsTheEnd) {
    Options opt(kPlain | ANN_OPT_CANCEL_EMPTY);
    DefineScene s;
    AnnObject* rect = s.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 40);
    s.automation->autoData->holdFlag = 1;
    ASSERT_EQ(define(rect, 20, 20, 1), 1);
    // The end returns 1 and makes the mode idle, but the move by 40 is dropped. A vetoed end
    // differs: it keeps the mode, so the drag can still be ended.
    ASSERT_EQ(define(rect, 60, 20, 7), 1);
    expectRect(rect, 10, 10, 50, 40);
    EXPECT_EQ(rect->defineMode, ANN_MODE_IDLE);
    s.automation->autoData->holdFlag = 0;
}

TEST(Define, SelectRectangleWorksOnTheRoot) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* a = s.add(ANN_TYPE_RECTANGLE, 10, 10, 40, 40);
    AnnObject* b = s.add(ANN_TYPE_RECTANGLE, 100, 100, 140, 140);
    // The begin is sent to an object, but the mode lands on the root. The steps must therefore go
    // to the root, and an end sent to the object is refused.
    ASSERT_EQ(define(a, 0, 0, ANN_DEFINE_BEGIN_SELECT_RECT), 1);
    EXPECT_EQ(s.root->defineMode, ANN_MODE_SELECT_RECT);
    EXPECT_EQ(define(a, 60, 60, ANN_DEFINE_END), ANN_ERR_INVALID_PARAMETER);
    ASSERT_EQ(define(s.root, 60, 60, ANN_DEFINE_TRACK), 1);
    // The area from (0, 0) to (60, 60) takes in the first box, which ends at 40, and misses the
    // second, which starts at 100.
    ASSERT_EQ(define(s.root, 60, 60, ANN_DEFINE_END), 1);
    EXPECT_EQ(s.root->defineMode, ANN_MODE_IDLE);
    EXPECT_EQ(a->selected, 1u);
    EXPECT_EQ(b->selected, 0u);
    EXPECT_EQ(s.root->selected, 0u);
    EXPECT_EQ(s.host.count(ANN_NOTIFY_CHANGES_DONE), 1u);
}

TEST(Define, FeedbackDrawnTwiceLeavesTheWindowAsItWas) {
    Options opt(kPlain);
    KrnGuard guard;
    DefineScene s;
    // One object of each listed kind, because the feedback has to cancel itself out for every one
    // of these shapes.
    AnnObject* objs[] = {
        s.add(ANN_TYPE_RECTANGLE, 50, 50, 150, 120),
        s.add(ANN_TYPE_ELLIPSE, 60, 60, 160, 130),
        s.addPoints(ANN_TYPE_POLYLINE, {{20, 200}, {100, 250}, {180, 210}}),
        s.addPoints(ANN_TYPE_POLYGON, {{220, 200}, {300, 250}, {380, 210}}),
        s.addPoints(ANN_TYPE_CURVE, {{20, 20}, {80, 60}, {140, 20}}),
        s.addPoints(ANN_TYPE_LINE, {{200, 20}, {300, 80}}),
        s.addPoints(ANN_TYPE_RULER, {{220, 120}, {320, 150}}),
        s.addPoints(ANN_TYPE_PROTRACTOR, {{300, 160}, {250, 190}, {330, 220}}),
        s.addPoints(ANN_TYPE_POINTER, {{150, 160}, {100, 130}}),
    };
    // The window as it looks before any feedback; each erase below must bring back exactly these
    // pixels.
    const std::vector<COLORREF> before = s.pixels();
    const AnnMatrix drag{1, 0, 0, 1, 7, 5};
    for (AnnObject* obj : objs) {
        s.draws.clear();
        // The last argument is 0 to draw and 1 to erase. Both XOR the same image, so the erase
        // needs the same matrix as the draw, and each call sends the host one draw record.
        annDrawDefineFeedback(&drag, obj, ANN_FEEDBACK_WHOLE, 0);
        EXPECT_NE(s.pixels(), before) << obj->type;
        annDrawDefineFeedback(&drag, obj, ANN_FEEDBACK_WHOLE, 1);
        EXPECT_EQ(s.pixels(), before) << obj->type;
        ASSERT_EQ(s.draws.size(), 2u) << obj->type;
        EXPECT_EQ(s.draws[0].record.size, 28u);
        EXPECT_EQ(s.draws[0].record.flag, 0u);
        EXPECT_EQ(s.draws[1].record.flag, 1u);
        EXPECT_EQ(s.draws[0].record.object, handleOf(obj));
    }
    // The rectangle reports its two corners, moved by the drag.
    s.draws.clear();
    annDrawDefineFeedback(&drag, objs[0], ANN_FEEDBACK_WHOLE, 0);
    ASSERT_EQ(s.draws.size(), 1u);
    ASSERT_EQ(s.draws[0].points.size(), 2u);
    EXPECT_EQ(s.draws[0].points[0].x, 57);
    EXPECT_EQ(s.draws[0].points[0].y, 55);
    // Takes off the image just drawn, so that the comparisons with the first pixels still hold
    // further down.
    annDrawDefineFeedback(&drag, objs[0], ANN_FEEDBACK_WHOLE, 1);
    // Without a rubber band an erase repaints instead of drawing.
    s.automation->autoData->rubberBand = 0;
    s.draws.clear();
    annDrawDefineFeedback(&drag, objs[0], ANN_FEEDBACK_WHOLE, 1);
    EXPECT_TRUE(s.draws.empty());
    s.automation->autoData->rubberBand = 1;
    // The select rectangle too.
    s.root->defineStart = POINT{10, 10};
    // No drag is running, so the two corners of the select rectangle are filled in by hand.
    s.root->defineCurrent = POINT{200, 150};
    annDrawSelectRectFeedback(s.root);
    EXPECT_NE(s.pixels(), before);
    // This function takes no erase flag: calling it again with unchanged corners is what removes
    // the image.
    annDrawSelectRectFeedback(s.root);
    EXPECT_EQ(s.pixels(), before);
}

TEST(Define, PointMove) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* line = s.addPoints(ANN_TYPE_POLYLINE, {{20, 20}, {100, 20}, {100, 100}});
    ASSERT_EQ(define(line, 103, 18, ANN_DEFINE_BEGIN_POINT_MOVE), 1);  // within handle 1's box
    EXPECT_EQ(line->defineMode, ANN_MODE_POINT_MOVE);
    EXPECT_EQ(line->defineHandleIndex, 1u);
    ASSERT_EQ(define(line, 123, 28, ANN_DEFINE_TRACK), 1);
    ASSERT_EQ(define(line, 133, 38, ANN_DEFINE_END), 1);
    EXPECT_EQ(line->defineMode, ANN_MODE_IDLE);
    expectPoint(line->points[0], 20, 20);
    // The vertex moves by the drag and does not jump to the pointer: (133, 38) less (103, 18) is
    // (30, 20), added to (100, 20).
    expectPoint(line->points[1], 130, 40);
    expectPoint(line->points[2], 100, 100);
    const auto ev = s.host.events(ANN_EVENT_POINT_MOVE);
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev[0].valueKind, 14u);
    EXPECT_EQ(ev[0].value.u32[0], 36u);
    // Word 4 carries the index of the dragged point, the same 1 as in defineHandleIndex.
    EXPECT_EQ(ev[0].value.u32[4], 1u);
    // Nothing under the point: -13.
    EXPECT_EQ(define(line, 60, 60, ANN_DEFINE_BEGIN_POINT_MOVE), ANN_ERR_INVALID_PARAMETER);
}

TEST(Define, CornerMoveFailureLeavesNoPreviewBehind) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* note = s.add(ANN_TYPE_NOTE, 50, 50, 100, 100);
    // A grab on the corner of a note is refused. The refusal must leave no trace in
    // transformActive or in the mode, because later drags work on the same record.
    EXPECT_EQ(define(note, 100, 100, ANN_DEFINE_BEGIN_POINT_MOVE), ANN_ERR_NOT_SUPPORTED);
    EXPECT_EQ(note->transformActive, 0u);
    EXPECT_EQ(note->defineMode, ANN_MODE_IDLE);
    const AnnPointD corner{100, 100};
    // The same refusal through the second entry point, which takes the point in doubles.
    EXPECT_EQ(Z_AnnDefine2(handleOf(note), &corner, ANN_DEFINE2_CORNER_MOVE), ANN_ERR_NOT_SUPPORTED);
    EXPECT_EQ(note->transformActive, 0u);
    // The note still moves.
    ASSERT_EQ(define(note, 60, 60, 1), 1);
    ASSERT_EQ(define(note, 70, 60, 7), 1);
    expectRect(note, 60, 50, 110, 100);
}

TEST(Define, CornerMoveScalesTheBoxAboutTheOppositeCorner) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* rect = s.add(ANN_TYPE_RECTANGLE, 100, 100, 200, 200);
    const AnnPointD corner{200, 200};
    ASSERT_EQ(Z_AnnDefine2(handleOf(rect), &corner, ANN_DEFINE2_CORNER_MOVE), 1);
    EXPECT_EQ(rect->transformActive, 1u);
    EXPECT_EQ(rect->defineMode, ANN_MODE_POINT_MOVE);
    // The corner dragged out along its own diagonal: the box grows, the
    // opposite corner stays, nothing turns.
    ASSERT_EQ(define(rect, 250, 250, ANN_DEFINE_APPEND), 1);
    ASSERT_EQ(define(rect, 250, 250, ANN_DEFINE_END), 1);
    EXPECT_EQ(rect->transformActive, 0u);
    EXPECT_EQ(rect->defineMode, ANN_MODE_IDLE);
    // The opposite corner (100, 100) is fixed and the dragged one goes from 100 to 150 away on
    // each axis, so the box is scaled by 1.5.
    expectRect(rect, 100, 100, 250, 250);
    // expectRect does not look at p1; with p1 still at the left edge the box has not turned.
    EXPECT_NEAR(rect->rect3.p1.x, 100, 1e-6);
    const auto st = s.stages(ANN_EVENT_CORNER_MOVE);
    // The begin, the step and the end each send two events, and the last one is stage 3 with phase
    // 1.
    ASSERT_EQ(st.size(), 6u);
    EXPECT_EQ(st.back(), std::make_pair(3u, 1u));
}

TEST(Define, NameMoveVetoedEndKeepsTheMode) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* rect = s.add(ANN_TYPE_RECTANGLE, 50, 50, 100, 100);
    const AnnPointD offset = rect->nameOffset;
    ASSERT_EQ(define(rect, 60, 40, ANN_DEFINE_BEGIN_NAME_MOVE), 1);
    ASSERT_EQ(define(rect, 70, 45, ANN_DEFINE_APPEND), 1);
    s.host.veto(ANN_EVENT_NAME_MOVE);
    ASSERT_EQ(define(rect, 80, 50, ANN_DEFINE_END), 1);
    EXPECT_EQ(rect->defineMode, ANN_MODE_NAME_MOVE);
    s.host.clearVetoes();
    // The vetoed end kept the mode, so the end can be repeated. The name moves by (80, 50) less
    // (60, 40), which is (20, 10), counted once from the begin.
    ASSERT_EQ(define(rect, 80, 50, ANN_DEFINE_END), 1);
    EXPECT_EQ(rect->defineMode, ANN_MODE_IDLE);
    expectPoint(rect->nameOffset, offset.x + 20, offset.y + 10);
}

TEST(Define, SelectionMovesTogetherUnderOneEvent) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* a = s.add(ANN_TYPE_RECTANGLE, 10, 10, 40, 40);
    AnnObject* b = s.add(ANN_TYPE_ELLIPSE, 100, 100, 140, 140);
    // Selected with the others but not movable. It must be passed over without failing the drag
    // for the rest.
    AnnObject* dec = s.add(ANN_TYPE_ENCRYPT, 200, 200, 240, 240);
    dec->encryptor = 0;
    dec->neverEncrypted = 0;
    for (AnnObject* o : {a, b, dec}) o->selected = 1;
    // The begin goes to one object, and the mode is set on the other selected ones too.
    ASSERT_EQ(define(a, 20, 20, ANN_DEFINE_BEGIN_MOVE_SELECTED), 1);
    EXPECT_EQ(b->defineMode, ANN_MODE_MOVE_SELECTED);
    ASSERT_EQ(define(a, 25, 25, ANN_DEFINE_TRACK), 1);
    ASSERT_EQ(define(a, 30, 35, ANN_DEFINE_END), 1);
    // The drag is (30, 35) less (20, 20), so both movable objects shift by (10, 15).
    expectRect(a, 20, 25, 50, 55);
    expectRect(b, 110, 115, 150, 155);
    expectRect(dec, 200, 200, 240, 240);
    for (AnnObject* o : {a, b, dec}) EXPECT_EQ(o->defineMode, ANN_MODE_IDLE);
    // One pair at stage 0 stands for the whole group drag, with no further pair for the step or
    // the end.
    EXPECT_EQ(s.stages(ANN_EVENT_MOVE_SELECTED), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {0, 1}}));
    // The MOVE events of the single objects carry the group's busy bit, which tells the host they
    // belong to a selection drag.
    for (const AnnNotifyRecord& r : s.host.events(ANN_EVENT_MOVE))
        EXPECT_TRUE(r.commandsBusy & ANN_BUSY_MOVE_SELECTED);
    EXPECT_EQ(s.automation->autoData->commandsBusy, 0u);
}

TEST(Define, CancelledSelectionDragResetsEveryMode) {
    Options opt(kPlain | ANN_OPT_CANCEL_EMPTY);
    DefineScene s;
    AnnObject* a = s.add(ANN_TYPE_RECTANGLE, 10, 10, 40, 40);
    AnnObject* b = s.add(ANN_TYPE_RECTANGLE, 100, 100, 140, 140);
    a->selected = b->selected = 1;
    ASSERT_EQ(define(a, 20, 20, ANN_DEFINE_BEGIN_MOVE_SELECTED), 1);
    // The flag is raised only after the begin, so the drag is already running on both objects when
    // its end is discarded.
    s.automation->autoData->holdFlag = 1;
    ASSERT_EQ(define(a, 50, 50, ANN_DEFINE_END), 1);
    s.automation->autoData->holdFlag = 0;
    expectRect(a, 10, 10, 40, 40);
    expectRect(b, 100, 100, 140, 140);
    EXPECT_EQ(a->defineMode, ANN_MODE_IDLE);
    EXPECT_EQ(b->defineMode, ANN_MODE_IDLE);
    // Cancelling still leaves the group's event pair complete, and the busy bits are cleared as
    // after a normal end.
    EXPECT_EQ(s.stages(ANN_EVENT_MOVE_SELECTED).size(), 2u);
    EXPECT_EQ(s.automation->autoData->commandsBusy, 0u);
}

TEST(Define, FrameStandsAtTheSharedAngle) {
    Options opt(kPlain | ANN_OPT_MULTISELECT | ANN_OPT_EIGHT_HANDLES);
    DefineScene s;
    AnnObject* a = s.add(ANN_TYPE_RECTANGLE, 50, 50, 150, 100);
    AnnObject* b = s.add(ANN_TYPE_RECTANGLE, 200, 150, 260, 190);
    for (AnnObject* o : {a, b}) {
        ASSERT_EQ(Z_AnnRotate(handleOf(o), 30, nullptr, 0), ANN_SUCCESS);
        o->selected = 1;
    }
    // The selected fields were written directly, so the frame has to be rebuilt before it can be
    // read.
    ASSERT_EQ(annMultiSelUpdate(s.root, ANN_MULTISEL_REBUILD), ANN_SUCCESS);
    EXPECT_EQ(s.root->cont->multiSelShown, 1u);
    double frameAngle = 0;
    // Asked of the root, the rotation is that of the selection frame.
    ASSERT_EQ(annGetRotation(s.root, &frameAngle, nullptr, nullptr), ANN_SUCCESS);
    double objAngle = 0;
    annGetRotation(a, &objAngle, nullptr, nullptr);
    EXPECT_NEAR(frameAngle, objAngle, 1e-6);
    // Every corner lies inside the turned frame, and the frame is tight.
    const AnnRect3& f = s.root->cont->multiSelFrame;
    // The frame's own axes start at p1: u runs along the side to p2 and v along the side to p0.
    const double ux = f.p2.x - f.p1.x, uy = f.p2.y - f.p1.y, vx = f.p0.x - f.p1.x, vy = f.p0.y - f.p1.y;
    const double w = std::hypot(ux, uy), h = std::hypot(vx, vy);
    double minU = 1e9, maxU = -1e9, minV = 1e9, maxV = -1e9;
    for (AnnObject* o : {a, b}) {
        AnnPointD q[4];
        annRectToQuad(nullptr, &o->rect3, q);
        for (const AnnPointD& p : q) {
            // Projects the corner on an axis. Dividing by the side's length gives a distance, so a
            // corner lying on p2 has u = w and v = 0.
            const double u = ((p.x - f.p1.x) * ux + (p.y - f.p1.y) * uy) / w;
            const double v = ((p.x - f.p1.x) * vx + (p.y - f.p1.y) * vy) / h;
            minU = std::min(minU, u), maxU = std::max(maxU, u), minV = std::min(minV, v), maxV = std::max(maxV, v);
        }
    }
    // Minima of 0 and maxima of w and h prove both things at once: no corner sticks out, and each
    // side of the frame is touched by one.
    EXPECT_NEAR(minU, 0, 1e-6);
    EXPECT_NEAR(maxU, w, 1e-6);
    EXPECT_NEAR(minV, 0, 1e-6);
    EXPECT_NEAR(maxV, h, 1e-6);
    // A note among them stands the frame upright.
    AnnObject* note = s.add(ANN_TYPE_NOTE, 300, 20, 340, 60);
    note->selected = 1;
    ASSERT_EQ(annMultiSelUpdate(s.root, ANN_MULTISEL_REBUILD), ANN_SUCCESS);
    annGetRotation(s.root, &frameAngle, nullptr, nullptr);
    EXPECT_NEAR(frameAngle, 0, 1e-9);
}

TEST(Define, FrameEdgeDragScalesTheSelection) {
    Options opt(kPlain | ANN_OPT_MULTISELECT | ANN_OPT_EIGHT_HANDLES);
    DefineScene s;
    AnnObject* a = s.add(ANN_TYPE_RECTANGLE, 100, 100, 150, 150);
    AnnObject* b = s.add(ANN_TYPE_RECTANGLE, 160, 120, 200, 180);
    a->selected = b->selected = 1;
    ASSERT_EQ(annMultiSelUpdate(s.root, ANN_MULTISEL_REBUILD), ANN_SUCCESS);
    ASSERT_EQ(s.root->cont->multiSelHandles.count, 8u);
    // Handle 6 (the right edge) dragged 10 to the right on a selection 100 wide.
    s.root->cont->multiSelHit.handleId = 6;
    // The test sends no mouse input, so the handle hit and the drag angle are set by hand before
    // the begin.
    s.automation->autoData->gesture.dragAngle = 0;
    ASSERT_EQ(define(s.root, 200, 140, ANN_DEFINE_BEGIN_RESIZE_SELECTED), 1);
    ASSERT_EQ(define(s.root, 205, 140, ANN_DEFINE_TRACK), 1);
    ASSERT_EQ(define(s.root, 210, 140, ANN_DEFINE_END), 1);
    // The frame grows from 100 to 110 wide, a scale of 1.1 about x = 100: 150 becomes 155, 160
    // becomes 166 and 200 becomes 210. The heights stay.
    expectRect(a, 100, 100, 155, 150);
    expectRect(b, 166, 120, 210, 180);
    EXPECT_NEAR(s.root->cont->multiSelFrame.p2.x, 210, 1e-6);
    EXPECT_NEAR(s.root->cont->multiSelFrame.p0.x, 100, 1e-6);
    EXPECT_EQ(s.stages(ANN_EVENT_RESIZE_SELECTED).size(), 2u);
    EXPECT_EQ(s.automation->autoData->commandsBusy, 0u);
}

TEST(Define, FrameDrawsFourOrEightHandles) {
    KrnGuard guard;
    for (uint32_t eight : {0u, 1u}) {
        Options opt(kPlain | ANN_OPT_MULTISELECT | (eight ? uint32_t(ANN_OPT_EIGHT_HANDLES) : 0u));
        DefineScene s;
        AnnObject* a = s.add(ANN_TYPE_RECTANGLE, 100, 100, 150, 150);
        AnnObject* b = s.add(ANN_TYPE_RECTANGLE, 160, 120, 200, 180);
        a->selected = b->selected = 1;
        s.root->visible = 1;
        ASSERT_EQ(annMultiSelUpdate(s.root, ANN_MULTISEL_REBUILD), ANN_SUCCESS);
        Canvas c(400, 300);
        // The frame spans (100, 100) to (200, 180), which puts the right edge's middle at y = 140.
        // The pixels read below lie 3 to the left of the handle centres, on the handles' left
        // borders.
        ASSERT_EQ(annMultiSelDraw(c.dc(), s.root), ANN_SUCCESS);
        // The corner handle at (200, 180) is always drawn: its black border.
        EXPECT_EQ(c.pixel(197, 180), RGB(0, 0, 0));
        // The right edge's middle handle at (200, 140) only with eight handles.
        EXPECT_EQ(c.pixel(197, 140), eight ? RGB(0, 0, 0) : RGB(255, 255, 255)) << eight;
    }
}

TEST(Define, KeepInsidePutsTheCursorBackAtTheLastValidPoint) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* rect = s.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 40);
    rect->restrictToContainer = 1;
    ASSERT_EQ(define(rect, 20, 20, ANN_DEFINE_BEGIN_MOVE), 1);
    ASSERT_EQ(define(rect, 30, 20, ANN_DEFINE_TRACK), 1);
    // This step would put the box at x = -110, outside the container. It is not taken, and the
    // matrix keeps the 10 of the step before.
    ASSERT_EQ(define(rect, -100, 20, ANN_DEFINE_TRACK), 1);
    EXPECT_NEAR(rect->defineMatrix.dx, 10, 1e-9);
    POINT cursor, want{30, 20};
    GetCursorPos(&cursor);
    // The last valid point is in client coordinates while GetCursorPos reports screen coordinates,
    // so it is converted before comparing.
    ClientToScreen(s.hwnd(), &want);
    EXPECT_EQ(cursor.x, want.x);
    EXPECT_EQ(cursor.y, want.y);
    // An end outside the container still ends the drag, with the last valid offset of 10 and not
    // the -120 of the pointer.
    ASSERT_EQ(define(rect, -100, 20, ANN_DEFINE_END), 1);
    expectRect(rect, 20, 10, 60, 40);
    // Without the restriction the object may leave.
    rect->restrictToContainer = 0;
    ASSERT_EQ(define(rect, 30, 20, ANN_DEFINE_BEGIN_MOVE), 1);
    // Now the full offset of -70 - 30 = -100 is applied, and the box lies wholly outside at -80 to
    // -40.
    ASSERT_EQ(define(rect, -70, 20, ANN_DEFINE_END), 1);
    expectRect(rect, -80, 10, -40, 40);
}

TEST(Define, SelectionTurnsAboutTheRootAnchor) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* a = s.add(ANN_TYPE_RECTANGLE, 100, 10, 120, 20);
    AnnObject* b = s.add(ANN_TYPE_RECTANGLE, 200, 10, 220, 20);
    a->selected = b->selected = 1;
    // The anchor is set on the root, and the selection turns about it as one group, not each
    // object about its own centre.
    ASSERT_EQ(define(s.root, 0, 0, ANN_DEFINE_SET_ANCHOR), 1);
    ASSERT_EQ(define(s.root, 100, 0, ANN_DEFINE_BEGIN_ROTATE_SELECTED), 1);
    ASSERT_EQ(define(s.root, 50, 50, ANN_DEFINE_TRACK), 1);
    // From (100, 0) by way of (50, 50) to (0, 100) is a quarter turn about the origin, which takes
    // (x, y) to (-y, x). The corner (100, 10) ends at (-10, 100) and (200, 10) at (-10, 200).
    ASSERT_EQ(define(s.root, 0, 100, ANN_DEFINE_END), 1);
    AnnPointD q[4];
    annRectToQuad(nullptr, &a->rect3, q);
    expectPoint(q[0], -10, 100);
    annRectToQuad(nullptr, &b->rect3, q);
    expectPoint(q[0], -10, 200);
    EXPECT_EQ(s.stages(ANN_EVENT_ROTATE_SELECTED).size(), 2u);
    for (const AnnNotifyRecord& r : s.host.events(ANN_EVENT_ROTATE))
        EXPECT_TRUE(r.commandsBusy & ANN_BUSY_ROTATE_SELECTED);
    // The objects turned about the root's anchor, and none is left set on the object itself.
    EXPECT_EQ(a->anchorSet, 0u);
}

TEST(Define, TextPointerPhases) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* tp = make(ANN_TYPE_TEXTPOINTER, s.root);
    annSetWindowTree(s.root, s.hwnd());
    annRecalcObjects(s.root, 0);
    ASSERT_EQ(define(tp, 100, 100, 0), 1);
    // In the first phase a step stretches the box from the begin at (100, 100).
    ASSERT_EQ(define(tp, 200, 150, ANN_DEFINE_TRACK), 1);  // the box
    tp->createPhase = 1;                                     // the box placed
    ASSERT_EQ(define(tp, 300, 250, ANN_DEFINE_TRACK), 1);  // the tip
    // The first step after the box was placed moves the phase on from 1 to 2 by itself; phases 1
    // and 3 are set by the test.
    EXPECT_EQ(tp->createPhase, 2u);
    tp->createPhase = 3;
    ASSERT_EQ(define(tp, 300, 250, ANN_DEFINE_END), 1);
    ASSERT_EQ(tp->pointCount, 4u);
    expectPoint(tp->points[2], 300, 250);
    expectPoint(tp->points[3], 200, 150);  // the box corner nearest the tip
    // The tip lies outside the box and does not widen it.
    expectRect(tp, 100, 100, 200, 150);
}

TEST(Define, VetoedTrackLeavesNoStrayFeedback) {
    Options opt(kPlain);
    DefineScene s;
    AnnObject* rect = s.add(ANN_TYPE_RECTANGLE, 10, 10, 50, 40);
    // Taken before the drag starts, so it holds no feedback image.
    const std::vector<COLORREF> before = s.pixels();
    ASSERT_EQ(define(rect, 20, 20, ANN_DEFINE_BEGIN_MOVE), 1);
    ASSERT_EQ(define(rect, 30, 20, ANN_DEFINE_TRACK), 1);
    s.host.veto(ANN_EVENT_MOVE);
    // A vetoed step must neither draw at the new place nor forget the old one. The end erases by
    // XOR what the step at (30, 20) drew, and with any other matrix both images would stay on the
    // window.
    ASSERT_EQ(define(rect, 200, 150, ANN_DEFINE_TRACK), 1);
    s.host.clearVetoes();
    ASSERT_EQ(define(rect, 40, 20, ANN_DEFINE_END), 1);
    // The window paints no annotations: once the moved object's areas are
    // repainted, no XOR image may be left anywhere.
    EXPECT_EQ(s.pixels(), before);
}
