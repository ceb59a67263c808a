// The select tool, the right button, the keys and run-mode clicks in the
// automation's window, driven by real messages.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "automation/mouse_handlers.h"
#include "mouse_fixture.h"

namespace {

// A visible hilite (a rectangle that the mouse hits anywhere inside) child of the root with its matrices current.
AnnObject* addRect(MouseScene& s, double l, double t, double r, double b) {
    AnnObject* o = make(ANN_TYPE_HILITE, s.root());
    setRect(o, l, t, r, b);
    EXPECT_EQ(Z_AnnSetVisible(MouseScene::handle(o), 1, 0, nullptr), ANN_SUCCESS);
    EXPECT_EQ(Z_AnnSetWnd(MouseScene::handle(s.root()), s.hwnd()), ANN_SUCCESS);
    return o;
}

AnnRectD rectOf(AnnObject* o) {
    AnnRectD r{};
    EXPECT_EQ(Z_AnnGetRect(MouseScene::handle(o), &r, nullptr), ANN_SUCCESS);
    return r;
}

TEST(MouseSelect, ClickSelectsAloneShiftClickToggles) {
    MouseScene s;
    AnnObject* a = addRect(s, 20, 20, 100, 80);
    AnnObject* b = addRect(s, 200, 20, 280, 80);
    s.down(60, 50);
    s.up(60, 50);
    EXPECT_EQ(a->selected, 1u);
    EXPECT_EQ(b->selected, 0u);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_SELECTION_CHANGED), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
    s.clear();
    s.hold({VK_SHIFT});
    s.down(240, 50, MK_SHIFT);
    s.up(240, 50, MK_SHIFT);
    EXPECT_EQ(a->selected, 1u);
    EXPECT_EQ(b->selected, 1u);
    s.down(60, 50, MK_SHIFT);
    s.up(60, 50, MK_SHIFT);
    EXPECT_EQ(a->selected, 0u);
    EXPECT_EQ(b->selected, 1u);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_SELECTION_CHANGED), 2u);
    // A click on empty space deselects everything.
    MouseScene::hold({});
    s.down(150, 200);
    s.up(150, 200);
    EXPECT_EQ(b->selected, 0u);
}

TEST(MouseSelect, DragMovesTheObjectWithOneUndoLevel) {
    MouseScene s;
    AnnObject* a = addRect(s, 20, 20, 100, 80);
    s.drag(60, 50, 90, 70);
    const AnnRectD r = rectOf(a);
    EXPECT_DOUBLE_EQ(r.left, 50);
    EXPECT_DOUBLE_EQ(r.top, 40);
    EXPECT_DOUBLE_EQ(r.right, 130);
    EXPECT_DOUBLE_EQ(r.bottom, 100);
    EXPECT_EQ(s.undoLevels(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(s.data()->autoFlags & ANN_AUTO_DEFINING, 0u);
    EXPECT_GE(s.countCode(ANN_NOTIFY_OBJECT_CHANGED), 1u);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_CONTAINER_CHANGED), 1u);
    // Ctrl+Z puts it back.
    MouseScene::hold({VK_CONTROL});
    s.key('Z');
    MouseScene::hold({});
    ASSERT_EQ(s.children().size(), 1u);
    const AnnRectD back = rectOf(s.children()[0]);
    EXPECT_DOUBLE_EQ(back.left, 20);
    EXPECT_DOUBLE_EQ(back.top, 20);
}

// A press on a selected object that moves nothing leaves no undo level.
TEST(MouseSelect, PressThatChangesNothingHandsItsSnapshotBack) {
    MouseScene s;
    AnnObject* a = addRect(s, 20, 20, 100, 80);
    ASSERT_EQ(Z_AnnSetSelected(MouseScene::handle(a), 1, 0), ANN_SUCCESS);
    s.down(60, 50);
    s.up(60, 50);
    EXPECT_EQ(s.undoLevels(), 0u);
    s.down(150, 200);  // deselects: a change
    s.up(150, 200);
    EXPECT_EQ(s.undoLevels(), 1u);
}

// A press on a selected object that moves nothing keeps its step when the
// host changed another object meanwhile, and only then.
TEST(MouseSelect, PressThatMovesNothingKeepsAChangeMadeBesideIt) {
    struct Case {
        const char* what;
        int changed;  // the object the host moves during the press, -1 none
        bool back;    // and puts back
        uint32_t levels;
    };
    const Case cases[] = {
        {"nothing changed", -1, false, 0},
        {"an unselected object moved", 2, false, 1},
        {"an unselected object moved and put back", 2, true, 0},
        {"the pressed object moved and put back", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MouseScene s;
        std::vector<AnnObject*> objs;
        for (int i = 0; i < 3; ++i) objs.push_back(addRect(s, 20 + 100 * i, 20, 100 + 100 * i, 80));
        ASSERT_EQ(Z_AnnSetSelected(MouseScene::handle(objs[0]), 1, 0), ANN_SUCCESS);
        s.down(60, 50);
        if (c.changed >= 0) {
            AnnObject* o = objs[c.changed];
            const AnnRectD was = rectOf(o);
            setRect(o, was.left + 5, was.top, was.right + 5, was.bottom);
            if (c.back) setRect(o, was.left, was.top, was.right, was.bottom);
        }
        s.up(60, 50);
        EXPECT_EQ(s.undoLevels(), c.levels);
    }
}

// The release lost: the next move without the button ends the drag as the
// release would.
TEST(MouseSelect, MoveWithoutTheButtonEndsTheDrag) {
    MouseScene s;
    AnnObject* a = addRect(s, 20, 20, 100, 80);
    s.down(60, 50);
    s.move(80, 50);
    EXPECT_EQ(GetCapture(), s.hwnd());
    s.move(90, 50, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(s.data()->autoFlags & ANN_AUTO_DEFINING, 0u);
    EXPECT_EQ(a->defineMode, ANN_MODE_IDLE);
    EXPECT_DOUBLE_EQ(rectOf(a).left, 50);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_CONTAINER_CHANGED), 1u);
}

TEST(MouseSelect, SelectRectangleSelectsWhatLiesInside) {
    MouseScene s;
    AnnObject* a = addRect(s, 20, 20, 60, 60);
    AnnObject* b = addRect(s, 100, 20, 140, 60);
    AnnObject* c = addRect(s, 250, 150, 300, 200);
    s.drag(10, 10, 160, 100);
    EXPECT_EQ(a->selected, 1u);
    EXPECT_EQ(b->selected, 1u);
    EXPECT_EQ(c->selected, 0u);
    EXPECT_EQ(s.root()->defineMode, ANN_MODE_IDLE);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_SELECTION_CHANGED), 1u);
    // Both selected: a drag on one moves both.
    s.drag(40, 40, 50, 60);
    EXPECT_DOUBLE_EQ(rectOf(a).left, 30);
    EXPECT_DOUBLE_EQ(rectOf(b).top, 40);
    EXPECT_DOUBLE_EQ(rectOf(c).left, 250);
}

TEST(MouseSelect, EscCancelsADragUnderTheCancelOption) {
    MouseScene s(ANN_OPT_DEFAULT);
    AnnObject* a = addRect(s, 20, 20, 100, 80);
    s.down(60, 50);
    s.move(90, 90);
    s.key(VK_ESCAPE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(a->defineMode, ANN_MODE_IDLE);
    EXPECT_DOUBLE_EQ(rectOf(a).left, 20);
    EXPECT_EQ(s.count(WM_LBUTTONUP), 1u);
}

// A drawing tool chosen half-way through a select gesture does not take it
// over: Esc, a move or the release ends it as the select tool's, the root
// stays live and untouched, and an object being moved is not finished as a
// new drawing.
TEST(MouseSelect, AToolChangedMidGestureEndsItAsASelection) {
    enum End { kEsc, kMove, kRelease };
    struct Case {
        const char* what;
        int x, y;  // the press: an empty area, or inside the hilite
        uint32_t tool;
        End end;
    } cases[] = {
        {"empty area, tool 25, Esc", 300, 250, ANN_TOOL_ENCRYPT, kEsc},
        {"empty area, rectangle tool, Esc", 300, 250, ANN_TOOL_RECT, kEsc},
        {"empty area, tool 25, move", 300, 250, ANN_TOOL_ENCRYPT, kMove},
        {"empty area, tool 25, release", 300, 250, ANN_TOOL_ENCRYPT, kRelease},
        {"on the hilite, rectangle tool, Esc", 60, 50, ANN_TOOL_RECT, kEsc},
        {"on the hilite, rectangle tool, release", 60, 50, ANN_TOOL_RECT, kRelease},
    };
    for (const Case& c : cases) {
        MouseScene s(ANN_OPT_DEFAULT);
        AnnObject* hilite = addRect(s, 20, 20, 100, 80);
        const HANDLE root = MouseScene::handle(s.root());
        s.down(c.x, c.y);
        s.move(c.x + 5, c.y + 5);
        s.tool(c.tool);
        if (c.end == kEsc) s.key(VK_ESCAPE);
        else if (c.end == kMove) s.move(c.x + 8, c.y + 8);
        else s.up(c.x + 5, c.y + 5);
        s.up(c.x + 8, c.y + 8);
        AnnObject* back = nullptr;
        ASSERT_EQ(ANN_SUCCESS, annLockObject(root, &back)) << c.what;
        EXPECT_EQ(s.root(), back) << c.what;
        EXPECT_EQ(s.data()->container, root) << c.what;
        EXPECT_EQ(nullptr, s.root()->text) << c.what;
        EXPECT_EQ(nullptr, s.root()->parent) << c.what;
        ASSERT_EQ(1u, s.children().size()) << c.what;
        EXPECT_EQ(hilite, s.children()[0]) << c.what;
        EXPECT_EQ(nullptr, hilite->text) << c.what;
        EXPECT_EQ(ANN_MODE_IDLE, hilite->defineMode) << c.what;
        EXPECT_EQ(ANN_MODE_IDLE, s.root()->defineMode) << c.what;
        EXPECT_EQ(0u, s.data()->autoFlags & ANN_AUTO_DEFINING) << c.what;
        EXPECT_EQ(nullptr, GetCapture()) << c.what;
        EXPECT_EQ(0u, s.countCode(ANN_NOTIFY_CREATE_END)) << c.what;
        EXPECT_EQ(0u, s.countCode(ANN_NOTIFY_REMOVED)) << c.what;
    }
}

TEST(MouseSelect, ResizeByACornerHandle) {
    MouseScene s;
    AnnObject* a = addRect(s, 20, 20, 100, 80);
    ASSERT_EQ(Z_AnnSetSelected(MouseScene::handle(a), 1, 0), ANN_SUCCESS);
    POINT pt{100, 80};
    uint32_t code = 0;
    HANDLE hit = nullptr;
    AnnHitTestInfo info{sizeof info, 0, 0, 0};
    ASSERT_EQ(Z_AnnHitTest(MouseScene::handle(s.root()), &pt, &code, &hit, &info, sizeof info), ANN_SUCCESS);
    ASSERT_EQ(code, uint32_t(ANN_HIT_HANDLE));
    s.drag(100, 80, 150, 120);
    const AnnRectD r = rectOf(a);
    EXPECT_DOUBLE_EQ(r.left, 20);
    EXPECT_DOUBLE_EQ(r.top, 20);
    EXPECT_NEAR(r.right, 150, 1);
    EXPECT_GT(r.bottom, 110);  // the corner keeps the rectangle's proportions
    EXPECT_LE(r.bottom, 121);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(MouseSelect, RightClickSelectsAnUnselectedObjectAlone) {
    MouseScene s;
    AnnObject* a = addRect(s, 20, 20, 100, 80);
    AnnObject* b = addRect(s, 200, 20, 280, 80);
    ASSERT_EQ(Z_AnnSetSelected(MouseScene::handle(a), 1, 0), ANN_SUCCESS);
    s.rdown(240, 50);
    EXPECT_EQ(a->selected, 0u);
    EXPECT_EQ(b->selected, 1u);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_SELECTION_CHANGED), 1u);
    EXPECT_EQ(s.count(WM_RBUTTONDOWN), 1u);  // the menu is off: the press goes on
    EXPECT_EQ(s.codes().front(), uint32_t(ANN_NOTIFY_MOUSE_UP));
    s.clear();
    s.rdown(240, 50);  // on a selected object the selection stays
    EXPECT_EQ(b->selected, 1u);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_SELECTION_CHANGED), 0u);
}

// Every key reaches the host unchanged; Ctrl with Shift or Alt is no shortcut.
TEST(MouseKeys, KeysArePassedOnAndUndoNeedsItsModifiers) {
    MouseScene s;
    s.tool(ANN_TOOL_RECT);
    s.drag(20, 20, 80, 80);
    ASSERT_EQ(s.children().size(), 1u);
    s.clear();
    struct Case {
        std::initializer_list<int> held;
        UINT key;
        bool undoes;
    } cases[] = {{{VK_CONTROL, VK_SHIFT}, 'Z', false}, {{VK_CONTROL, VK_MENU}, 'Z', false},
                 {{VK_SHIFT, VK_MENU}, VK_BACK, false}, {{}, 'Z', false},
                 {{VK_MENU}, VK_BACK, true}};
    size_t n = 0;
    for (const Case& c : cases) {
        MouseScene::hold(c.held);
        s.key(c.key, 0x00200001);
        ++n;
        EXPECT_EQ(s.count(WM_KEYDOWN), n);
        LPARAM passed = 0;
        for (const MouseScene::Message& m : s.messages())
            if (m.msg == WM_KEYDOWN) passed = m.lParam;
        EXPECT_EQ(passed, 0x00200001);
        EXPECT_EQ(s.children().empty(), c.undoes) << c.key;
    }
    MouseScene::hold({});
}

// The clipboard and delete shortcuts work on the selection: Ctrl+C copies it,
// Delete removes only the selected object, Ctrl+V brings the copy back.
TEST(MouseKeys, EditShortcutsWorkOnTheSelection) {
    MouseScene s;
    s.tool(ANN_TOOL_RECT);
    s.drag(20, 20, 80, 80);
    s.drag(120, 20, 180, 80);
    ASSERT_EQ(s.children().size(), 2u);
    AnnObject* first = s.children()[0];
    AnnObject* second = s.children()[1];
    ASSERT_EQ(Z_AnnSetSelected(MouseScene::handle(first), 0, 0), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetSelected(MouseScene::handle(second), 1, 0), ANN_SUCCESS);
    MouseScene::hold({VK_CONTROL});
    s.key('C');
    MouseScene::hold({});
    ASSERT_TRUE(OpenClipboard(nullptr));
    UINT format = 0;
    size_t formats = 0;
    while ((format = EnumClipboardFormats(format)) != 0) ++formats;
    CloseClipboard();
    EXPECT_GT(formats, 0u);
    s.key(VK_DELETE);
    ASSERT_EQ(s.children().size(), 1u);
    EXPECT_EQ(s.children()[0], first);
    MouseScene::hold({VK_CONTROL});
    s.key('V');
    MouseScene::hold({});
    EXPECT_EQ(s.children().size(), 2u);
}

TEST(MouseKeys, RunModeOnlyPassesKeysOn) {
    MouseScene s;
    s.tool(ANN_TOOL_RECT);
    s.drag(20, 20, 80, 80);
    s.runMode();
    MouseScene::hold({VK_CONTROL});
    s.key('Z');
    MouseScene::hold({});
    EXPECT_EQ(s.children().size(), 1u);
    EXPECT_EQ(s.count(WM_KEYDOWN), 1u);
}

// Pressing Shift while a rectangle is drawn squares it at once.
TEST(MouseKeys, ShiftPressAppliesTheConstraintAtOnce) {
    MouseScene s;
    s.tool(ANN_TOOL_RECT);
    s.down(100, 100);
    s.move(160, 120);
    s.cursor(160, 120);
    MouseScene::hold({VK_SHIFT});
    s.key(VK_SHIFT);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_MOUSE_MOVE), 2u);
    MouseScene::hold({});
    AnnObject* rect = s.children()[0];
    ASSERT_EQ(rect->pointCount, 2u);
    EXPECT_DOUBLE_EQ(rect->points[1].x, 160);
    EXPECT_DOUBLE_EQ(rect->points[1].y, 160);
    s.up(160, 120);
}

TEST(MouseRun, ButtonPressedLookFollowsTheMouseAndTheReleaseClicks) {
    MouseScene s;
    AnnObject* button = make(ANN_TYPE_BUTTON, s.root());
    setRect(button, 20, 20, 120, 60);
    ASSERT_EQ(Z_AnnSetVisible(MouseScene::handle(button), 1, 0, nullptr), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetWnd(MouseScene::handle(s.root()), s.hwnd()), ANN_SUCCESS);
    s.runMode();
    s.down(60, 40);
    EXPECT_EQ(button->activeState, 1u);
    EXPECT_EQ(GetCapture(), s.hwnd());
    EXPECT_EQ(s.countCode(ANN_NOTIFY_ACTIVATED), 1u);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_MOUSE_DOWN), 0u);  // run mode sends no mouse notification
    s.move(300, 200, MK_LBUTTON);
    EXPECT_EQ(button->activeState, 0u);
    s.move(70, 40, MK_LBUTTON);
    EXPECT_EQ(button->activeState, 1u);
    s.up(70, 40);
    EXPECT_EQ(button->activeState, 0u);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_RUN_CLICK), 1u);
    EXPECT_EQ(s.count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(s.count(WM_LBUTTONUP), 1u);
    // A release off the button clicks nothing.
    s.down(60, 40);
    s.move(300, 200, MK_LBUTTON);
    s.up(300, 200);
    EXPECT_EQ(s.countCode(ANN_NOTIFY_RUN_CLICK), 1u);
    EXPECT_EQ(button->activeState, 0u);
}

TEST(MouseRun, PushpinTogglesAndOtherTypesDrawNothing) {
    MouseScene s;
    AnnObject* pin = make(ANN_TYPE_PUSHPIN, s.root());
    setRect(pin, 20, 20, 60, 60);
    ASSERT_EQ(Z_AnnSetVisible(MouseScene::handle(pin), 1, 0, nullptr), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnSetWnd(MouseScene::handle(s.root()), s.hwnd()), ANN_SUCCESS);
    s.tool(ANN_TOOL_RECT);
    s.runMode();
    const uint32_t before = pin->activeState;
    s.down(40, 40);
    s.up(40, 40);
    EXPECT_NE(pin->activeState, before);
    s.down(40, 40);
    s.up(40, 40);
    EXPECT_EQ(pin->activeState, before);
    s.drag(200, 200, 250, 250);
    EXPECT_EQ(s.children().size(), 1u);  // the rectangle tool draws nothing in run mode
}

// With eight handles, a corner dragged on a rectangle turned by 30 degrees
// stays on the rectangle's diagonal.
TEST(MouseSelect, EightHandleCornerStaysOnTheDiagonal) {
    MouseScene s(ANN_OPT_DEFAULT | ANN_OPT_EIGHT_HANDLES);
    AnnObject* a = addRect(s, 100, 100, 200, 160);
    ASSERT_EQ(Z_AnnRotate(MouseScene::handle(a), 30.0, nullptr, 0), ANN_SUCCESS);
    s.data()->currentObject = MouseScene::handle(a);
    s.data()->gesture.dragHandleIndex = 2;
    const POINT c2 = a->clientPoints[2], c0 = a->clientPoints[0];
    POINT p{c2.x + 40, c2.y + 5};
    ASSERT_EQ(annAutoConstrainHandle(s.automation(), &p), ANN_SUCCESS);
    // The cross product of the diagonal and the offset from the opposite corner is ~0.
    const double dx = c2.x - c0.x, dy = c2.y - c0.y, px = p.x - c0.x, py = p.y - c0.y;
    EXPECT_NEAR((dx * py - dy * px) / std::hypot(dx, dy), 0.0, 1.0);
    s.data()->gesture.dragHandleIndex = -1;
    POINT q{5, 7};
    EXPECT_EQ(annAutoConstrainHandle(s.automation(), &q), ANN_SUCCESS);
    EXPECT_EQ(q.x, 5);
    EXPECT_EQ(annAutoConstrainHandle(nullptr, &q), ANN_ERR_INVALID_PARAMETER);
}

// The release tells the host about the selected objects in walk order,
// whatever order they were selected in, and passes over one the host
// released while it was told about another.
TEST(MouseSelect, ReleaseTellsTheSelectedInWalkOrder) {
    MouseScene s;
    AnnObject* a = addRect(s, 20, 20, 100, 80);
    AnnObject* b = addRect(s, 150, 20, 230, 80);
    AnnObject* c = addRect(s, 280, 20, 360, 80);
    const HANDLE ha = MouseScene::handle(a), hb = MouseScene::handle(b), hc = MouseScene::handle(c);
    // Without undo no snapshot is made between the clicks. c alone, then a
    // and b added to it.
    ASSERT_EQ(Z_AnnSetUndoDepth(s.autoHandle(), 0), ANN_SUCCESS);
    s.down(320, 50);
    s.up(320, 50);
    MouseScene::hold({VK_SHIFT});
    for (int x : {60, 190}) {
        s.down(x, 50, MK_SHIFT);
        s.up(x, 50, MK_SHIFT);
    }
    MouseScene::hold({});
    ASSERT_TRUE(a->selected && b->selected && c->selected);
    std::vector<HANDLE> told;
    bool released = false;
    s.onNotify([&](WPARAM code, LPARAM lp) {
        if (code != ANN_NOTIFY_OBJECT_CHANGED) return;
        told.push_back(HANDLE(lp));
        if (HANDLE(lp) == ha && !released) {
            released = true;
            Z_AnnDestroy(hb, 0);
        }
    });
    s.down(60, 50);
    s.move(70, 60);
    s.move(80, 70);
    told.clear();
    s.up(80, 70);
    s.onNotify(nullptr);
    EXPECT_TRUE(released);
    EXPECT_EQ((std::vector<HANDLE>{ha, hc}), told);
    uint32_t n = 0;
    ASSERT_EQ(Z_AnnGetSelectCount(MouseScene::handle(s.root()), &n), ANN_SUCCESS);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(s.children(), (std::vector<AnnObject*>{a, c}));
}

// A press on empty space deselects every selected object in walk order; the
// host may release one of them while it is told about another.
TEST(MouseSelect, DeselectingEverythingSurvivesAHostThatReleasesOne) {
    MouseScene s;
    AnnObject* a = addRect(s, 20, 20, 100, 80);
    AnnObject* b = addRect(s, 150, 20, 230, 80);
    AnnObject* c = addRect(s, 280, 20, 360, 80);
    ASSERT_EQ(Z_AnnSetUndoDepth(s.autoHandle(), 0), ANN_SUCCESS);
    for (AnnObject* o : {c, a, b}) ASSERT_EQ(Z_AnnSetSelected(MouseScene::handle(o), 1, 0), ANN_SUCCESS);
    uint32_t before = 0;
    ASSERT_EQ(Z_AnnGetSelectCount(MouseScene::handle(s.root()), &before), ANN_SUCCESS);
    ASSERT_EQ(before, 3u);
    const HANDLE hb = MouseScene::handle(b);
    int events = 0;
    s.onNotify([&](WPARAM code, LPARAM) {
        if (code == ANN_NOTIFY_EVENT && ++events == 1) Z_AnnDestroy(hb, 0);
    });
    s.down(150, 200);
    s.up(150, 200);
    s.onNotify(nullptr);
    EXPECT_GT(events, 0);
    EXPECT_EQ(s.children(), (std::vector<AnnObject*>{a, c}));
    EXPECT_EQ(a->selected, 0u);
    EXPECT_EQ(c->selected, 0u);
    uint32_t n = 9;
    ASSERT_EQ(Z_AnnGetSelectCount(MouseScene::handle(s.root()), &n), ANN_SUCCESS);
    EXPECT_EQ(n, 0u);
}

}  // namespace
