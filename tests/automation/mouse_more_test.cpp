// More of the mouse handlers: the context menu's re-posted press, tools that
// cannot make their object, long freehand strokes, the text pointer's
// phases and the rotate grip.
#include <gtest/gtest.h>

#include "mouse_fixture.h"

namespace {

// While the menu is open a right press closes it and comes again with its
// own client point.
TEST(MouseRight, PressWhileTheMenuIsOpenIsPostedAgainAtItsPoint) {
    MouseScene s;
    HMENU menu = CreatePopupMenu();
    s.data()->contextMenu = menu;
    SetCursorPos(50, 60);
    MouseScene::pump();
    SendMessageW(s.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 60));
    MSG first{}, second{};
    ASSERT_TRUE(PeekMessageW(&first, s.hwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(first.wParam), 111u);
    ASSERT_TRUE(PeekMessageW(&second, s.hwnd(), WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(second.lParam, MAKELPARAM(50, 60));
    EXPECT_EQ(second.wParam, WPARAM(MK_RBUTTON));
    EXPECT_EQ(s.count(WM_RBUTTONDOWN), 0u);  // not passed on
    s.data()->contextMenu = nullptr;
    DestroyMenu(menu);
}

// Without the multimedia kit the video tool makes nothing and keeps no
// snapshot; the press does not reach the host.
TEST(MousePress, VideoToolWithoutTheKitMakesNothing) {
    MouseScene s;
    s.tool(ANN_TOOL_VIDEO);
    s.down(30, 30);
    s.up(30, 30);
    EXPECT_TRUE(s.children().empty());
    EXPECT_EQ(s.count(WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(s.undoLevels(), 0u);
    EXPECT_EQ(s.data()->autoFlags & (ANN_AUTO_DEFINING | ANN_AUTO_INSERTING), 0u);
}

// A freehand stroke longer than the point array holds stops adding points
// and ends whole.
TEST(MousePress, FreehandPastItsCapacity) {
    MouseScene s;
    s.tool(ANN_TOOL_FREEHAND);
    s.down(10, 10);
    for (int i = 0; i < 16500; ++i)
        SendMessageW(s.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10 + (i % 300), 10 + (i / 300) % 200));
    s.up(20, 20);
    ASSERT_EQ(s.children().size(), 1u);
    AnnObject* stroke = s.children()[0];
    EXPECT_LE(stroke->pointCount, 16384u);
    EXPECT_GT(stroke->pointCount, 16000u);
    EXPECT_EQ(stroke->visible, 1u);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The text pointer: a drag draws the box, the mouse then leads the pointer,
// and a press finishes it.
TEST(MousePress, TextPointerInThreeSteps) {
    MouseScene s;
    s.tool(ANN_TOOL_TEXT_POINTER);
    s.down(50, 50);
    s.move(120, 100);
    s.up(120, 100);
    ASSERT_EQ(s.children().size(), 1u);
    AnnObject* tp = s.children()[0];
    EXPECT_EQ(tp->createPhase, 1u);
    EXPECT_EQ(s.data()->autoFlags & ANN_AUTO_DEFINING, uint32_t(ANN_AUTO_DEFINING));
    s.move(220, 200, 0);
    s.move(230, 210, 0);
    EXPECT_EQ(tp->createPhase, 2u);
    s.down(230, 210);
    s.up(230, 210);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_CREATE_END), 1u);
    EXPECT_EQ(tp->visible, 1u);
    EXPECT_EQ(s.data()->autoFlags & ANN_AUTO_DEFINING, 0u);
}

// The rotate grip of a selected object turns it about its centre.
TEST(MouseSelect, RotateGripTurnsTheObject) {
    MouseScene s;
    AnnObject* a = make(ANN_TYPE_HILITE, s.root());
    setRect(a, 100, 100, 200, 160);
    ASSERT_EQ(Z_AnnSetVisible(MouseScene::handle(a), 1, 0, nullptr), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetWnd(MouseScene::handle(s.root()), s.hwnd()), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetSelected(MouseScene::handle(a), 1, 0), ANN_SUCCESS);
    a->showRotateHandles = 1;
    a->rebuildRotateHandles = 1;
    UpdateWindow(s.hwnd());
    if (a->rotateHandles.count < 2 || !a->rotateHandles.points) GTEST_SKIP() << "no rotate handles shown";
    const POINT centre = a->rotateHandles.points[0], grip = a->rotateHandles.points[1];
    // A quarter turn: the grip goes to where the centre-to-grip vector turned by 90 degrees points.
    const int gx = centre.x - (grip.y - centre.y), gy = centre.y + (grip.x - centre.x);
    s.down(grip.x, grip.y);
    EXPECT_EQ(s.data()->gesture.rotateDragHandleId, 101u);
    s.move((grip.x + gx) / 2, (grip.y + gy) / 2);
    s.move(gx, gy);
    s.up(gx, gy);
    double angle = 0;
    ASSERT_EQ(Z_AnnGetRotateAngle(MouseScene::handle(a), &angle), ANN_SUCCESS);
    EXPECT_GT(std::abs(angle), 1.0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(s.data()->gesture.rotateDragHandleId, 0u);
}

// With Shift the next vertex of a polyline lands where the constrained
// rubber band showed it, and the next segment starts there.
TEST(MousePress, ShiftVertexOfAPolylineLandsOnTheConstrainedPoint) {
    MouseScene s;
    s.tool(ANN_TOOL_POLYLINE);
    s.down(50, 50);
    s.up(50, 50);
    MouseScene::hold({VK_SHIFT});
    s.move(150, 58, MK_SHIFT);
    s.down(150, 58, MK_SHIFT);
    s.up(150, 58, MK_SHIFT);
    MouseScene::hold({});
    AnnObject* poly = s.children()[0];
    ASSERT_GE(poly->pointCount, 2u);
    const AnnPointD& vertex = poly->points[poly->pointCount - 1];
    EXPECT_DOUBLE_EQ(vertex.x, 150);
    EXPECT_DOUBLE_EQ(vertex.y, 50);
    EXPECT_EQ(s.data()->gesture.mouseDownPoint.y, 50);
    s.rdown(150, 120);
}

// Esc without the cancel option only marks the press; the drawing ends
// normally at the release.
TEST(MousePress, EscWithoutTheCancelOptionWaitsForTheRelease) {
    MouseScene s;
    s.tool(ANN_TOOL_RECT);
    s.down(30, 30);
    s.move(90, 80);
    s.key(VK_ESCAPE);
    EXPECT_EQ(s.data()->holdFlag, 1u);
    EXPECT_EQ(GetCapture(), s.hwnd());
    s.up(90, 80);
    ASSERT_EQ(s.children().size(), 1u);
    EXPECT_EQ(s.children()[0]->visible, 1u);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
