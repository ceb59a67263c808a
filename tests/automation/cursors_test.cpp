// The automation's cursors: the exports, the resize cursor of a handle and
// the cursor WM_SETCURSOR shows at the attached window.
#include <gtest/gtest.h>

#include <cmath>

#include "auto_window.h"
#include "automation/auto_cursors.h"
#include "core/cursors.h"
#include "core/handles.h"
#include "core/library.h"
#include "krn_guard.h"
#include "page_fixture.h"
#include "zwann.h"

using pagefix::kPlain;

namespace {

// A cursor whose hotspot x tells which one it is.
HCURSOR markedCursor(int mark) {
    BYTE andMask[128], xorMask[128] = {};
    for (BYTE& b : andMask) b = 0xFF;
    return CreateCursor(GetModuleHandleW(nullptr), mark, 0, 32, 32, andMask, xorMask);
}

int hotspotX(HCURSOR c) {
    ICONINFO info = {};
    if (!c || !GetIconInfo(c, &info)) return -1;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return int(info.xHotspot);
}

// Every cursor of the automation overridden by one marked with its index.
void markAll(HANDLE automation) {
    for (int i = 0; i < ANN_CURSOR_COUNT; ++i) {
        HCURSOR c = markedCursor(i);
        ASSERT_EQ(Z_AnnSetAutoCursor(automation, uint32_t(i), c), ANN_SUCCESS);
        DestroyCursor(c);  // the automation keeps its own copy
    }
}

AnnObject* box(AnnObject* parent, double l, double t, double r, double b) {
    AnnObject* o = make(ANN_TYPE_RECTANGLE, parent);
    o->visible = 1;
    o->fillMode = ANN_FILLMODE_OPAQUE;  // hit inside, not only on the border
    setRect(o, l, t, r, b);
    return o;
}

// The rectangle (0, 0)-(w, h) turned by the angle about its centre.
void turn(AnnObject* o, double w, double h, double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
    auto at = [&](double x, double y) {
        x -= w / 2, y -= h / 2;
        return AnnPointD{w / 2 + x * c - y * s, h / 2 + x * s + y * c};
    };
    o->rect3 = AnnRect3{at(0, 0), at(0, h), at(w, h)};
}

}  // namespace

TEST(AutoCursor, ExportStatusesAndCopies) {
    KrnGuard guard;
    AnnObject* automation = make(ANN_TYPE_AUTOMATION);
    AnnObject* rect = make(ANN_TYPE_RECTANGLE);
    const HANDLE h = annObjectHandle(automation);
    HCURSOR mine = markedCursor(7);
    HCURSOR out = nullptr;
    EXPECT_EQ(Z_AnnSetAutoCursor(h, ANN_CURSOR_COUNT, mine), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSetAutoCursor(annObjectHandle(rect), 0, mine), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSetAutoCursor(HANDLE(0x1234), 0, mine), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetAutoCursor(h, ANN_CURSOR_COUNT, &out), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetAutoCursor(h, 0, nullptr), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetAutoCursor(annObjectHandle(rect), 0, &out), ANN_ERR_INVALID_PARAMETER);

    // The override is a copy: the caller's cursor may go; reading gives a
    // further copy for the caller.
    ASSERT_EQ(Z_AnnSetAutoCursor(h, ANN_CURSOR_MOVE, mine), ANN_SUCCESS);
    DestroyCursor(mine);
    ASSERT_EQ(Z_AnnGetAutoCursor(h, ANN_CURSOR_MOVE, &out), ANN_SUCCESS);
    EXPECT_EQ(hotspotX(out), 7);
    EXPECT_NE(out, automation->autoData->cursors[ANN_CURSOR_MOVE]);
    EXPECT_TRUE(DestroyCursor(out));
    // The process table is not touched by an automation's override.
    EXPECT_NE(hotspotX(annGetProcessCursor(ANN_CURSOR_MOVE)), 7);

    // Index 43 gives a copy of the process's stamp-tool cursor.
    ASSERT_EQ(Z_AnnGetAutoCursor(h, ANN_CURSOR_STAMP_TOOL, &out), ANN_SUCCESS);
    EXPECT_EQ(hotspotX(out), hotspotX(annGetProcessCursor(ANN_CURSOR_STAMP_TOOL)));
    EXPECT_TRUE(DestroyCursor(out));

    // A null cursor clears the override: the process entry shows again.
    ASSERT_EQ(Z_AnnSetAutoCursor(h, ANN_CURSOR_MOVE, nullptr), ANN_SUCCESS);
    EXPECT_EQ(automation->autoData->cursors[ANN_CURSOR_MOVE], nullptr);
    EXPECT_EQ(annAutoCursor(automation, ANN_CURSOR_MOVE), annGetProcessCursor(ANN_CURSOR_MOVE));

    // Handing back the cursor the entry shows keeps it usable.
    HCURSOR again = markedCursor(9);
    ASSERT_EQ(Z_AnnSetAutoCursor(h, ANN_CURSOR_SELECT, again), ANN_SUCCESS);
    DestroyCursor(again);
    ASSERT_EQ(Z_AnnSetAutoCursor(h, ANN_CURSOR_SELECT, annAutoCursor(automation, ANN_CURSOR_SELECT)), ANN_SUCCESS);
    EXPECT_EQ(hotspotX(annAutoCursor(automation, ANN_CURSOR_SELECT)), 9);

    // Overrides die with their automation (and with the copy of one).
    markAll(h);
    HANDLE copy = nullptr;
    ASSERT_EQ(Z_AnnCopy(h, &copy), ANN_SUCCESS);
    AnnObject* c;
    ASSERT_EQ(annLockObject(copy, &c), ANN_SUCCESS);
    EXPECT_EQ(hotspotX(annAutoCursor(c, 12)), 12);
    EXPECT_NE(c->autoData->cursors[12], automation->autoData->cursors[12]);
    Z_AnnDestroy(copy, 0);
    EXPECT_EQ(hotspotX(annAutoCursor(automation, 12)), 12);
    Z_AnnDestroy(h, 0);
    Z_AnnDestroy(annObjectHandle(rect), 0);
}

// Clearing the process entries: the system's shared cursors are never
// destroyed, and a cleared entry shows the system arrow.
TEST(AutoCursor, ProcessEntries) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_EQ(Z_AnnSetAutoCursor(nullptr, ANN_CURSOR_DEFAULT, nullptr), ANN_SUCCESS);
    EXPECT_EQ(annGetProcessCursor(ANN_CURSOR_DEFAULT), nullptr);
    EXPECT_EQ(annAutoCursor(nullptr, ANN_CURSOR_DEFAULT), arrow);
    EXPECT_EQ(hotspotX(arrow), hotspotX(LoadCursorW(nullptr, IDC_ARROW)));  // still alive
    HCURSOR out = nullptr;
    ASSERT_EQ(Z_AnnGetAutoCursor(nullptr, ANN_CURSOR_DEFAULT, &out), ANN_SUCCESS);
    EXPECT_EQ(hotspotX(out), hotspotX(arrow));
    DestroyCursor(out);

    HCURSOR mine = markedCursor(3);
    ASSERT_EQ(Z_AnnSetAutoCursor(nullptr, ANN_CURSOR_DRAW, mine), ANN_SUCCESS);
    DestroyCursor(mine);
    EXPECT_EQ(hotspotX(annGetProcessCursor(ANN_CURSOR_DRAW)), 3);
    annLoadAutoCursors(GetModuleHandleW(nullptr));
    EXPECT_EQ(annGetProcessCursor(ANN_CURSOR_DEFAULT), arrow);
}

TEST(AutoCursor, ResizeCursorTurnsWithTheObject) {
    Obj rect(ANN_TYPE_RECTANGLE);
    struct Case {
        double degrees;
        bool mirrored;
        uint32_t handle;
        int cursor;
    } cases[] = {
        {0, false, 0, ANN_CURSOR_SIZE_NWSE}, {0, false, 1, ANN_CURSOR_SIZE_NESW}, {0, false, 2, ANN_CURSOR_SIZE_NWSE},
        {0, false, 4, ANN_CURSOR_SIZE_WE},   {0, false, 5, ANN_CURSOR_SIZE_NS},   {30, false, 0, ANN_CURSOR_SIZE_NS},
        {30, false, 4, ANN_CURSOR_SIZE_NWSE}, {-30, false, 0, ANN_CURSOR_SIZE_WE}, {90, false, 4, ANN_CURSOR_SIZE_NS},
        {170, false, 0, ANN_CURSOR_SIZE_NWSE}, {0, true, 0, ANN_CURSOR_SIZE_NESW}, {0, true, 1, ANN_CURSOR_SIZE_NWSE},
        {0, true, 5, ANN_CURSOR_SIZE_NS},
    };
    for (const Case& c : cases) {
        turn(rect.get(), 40, 20, c.degrees);
        if (c.mirrored) rect->rect3 = AnnRect3{{40, 0}, {40, 20}, {0, 20}};  // left and right swapped
        EXPECT_EQ(annGetResizeCursor(rect.get(), c.handle), c.cursor) << c.degrees << " " << c.mirrored << " "
                                                                       << c.handle;
    }
    EXPECT_EQ(annGetResizeCursor(rect.get(), 8), 0);
    EXPECT_EQ(annGetResizeCursor(nullptr, 0), 0);
}

class CursorChoice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
        markAll(w.autoHandle());
    }
    int at(int x, int y, UINT mouse = WM_MOUSEMOVE) { return hotspotX(w.cursorAt(x, y, mouse)); }
    int setTool(uint32_t tool) { return int(w.automation()->autoData->tool = tool); }
    Options options{kPlain | ANN_OPT_TOOL_CURSORS};
    AutoWindow w;
    const int host = hotspotX(AutoWindow::hostCursor());
};

TEST_F(CursorChoice, DrawingTools) {
    setTool(12);  // stamp
    EXPECT_EQ(at(200, 150), ANN_CURSOR_TOOL_FIRST + 12 - 1);
    setTool(29);  // the first rubber stamp
    EXPECT_EQ(at(200, 150), ANN_CURSOR_STAMP_TOOL);
    setTool(300);  // a host tool
    EXPECT_EQ(at(200, 150), ANN_CURSOR_DRAW);
    // Outside the container the host decides.
    EXPECT_EQ(at(500, 400), host);
    {
        Options plain(kPlain & ~uint32_t(ANN_OPT_TOOL_CURSORS));
        setTool(12);
        EXPECT_EQ(at(200, 150), ANN_CURSOR_DRAW);
    }
    // A hit-test code other than the client area, or drawing switched off: the host's.
    SetCursorPos(200, 150);
    SendMessageW(w.hwnd(), WM_SETCURSOR, WPARAM(w.hwnd()), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
    EXPECT_EQ(hotspotX(GetCursor()), host);
    w.automation()->autoData->autoFlags &= ~0x10u;
    EXPECT_EQ(at(200, 150), host);
}

TEST_F(CursorChoice, SelectTool) {
    setTool(0);
    AnnObject* r = box(w.root(), 100, 100, 200, 160);
    EXPECT_EQ(at(20, 20), ANN_CURSOR_DEFAULT);
    EXPECT_EQ(at(20, 20, WM_LBUTTONDOWN), ANN_CURSOR_SELECT_RECT);
    EXPECT_EQ(at(150, 130), ANN_CURSOR_SELECT);
    ASSERT_EQ(Z_AnnSetSelected(annObjectHandle(r), 1, 0), ANN_SUCCESS);
    EXPECT_EQ(at(150, 130), ANN_CURSOR_MOVE);
    // Its handles: corner 0 at the top left, upright.
    ASSERT_GE(r->defaultHandleCount, 4u);
    const POINT h0 = r->clientPoints[0];
    EXPECT_EQ(h0.x, 100);
    EXPECT_EQ(at(h0.x, h0.y), ANN_CURSOR_SIZE_NWSE);
    {
        Options plain(kPlain & ~uint32_t(ANN_OPT_TOOL_CURSORS));
        EXPECT_EQ(at(h0.x, h0.y), ANN_CURSOR_HANDLE);
    }
    // A handle with a cursor of its own shows it.
    HCURSOR own = markedCursor(30);
    ASSERT_TRUE(annOwnDefaultHandles(r, 8));
    r->defaultHandles[0].cursor = own;
    EXPECT_EQ(at(h0.x, h0.y), 30);
    r->defaultHandles[0].cursor = nullptr;
    DestroyCursor(own);
    // While the context menu is open the host decides.
    w.automation()->autoData->contextMenu = HMENU(1);
    EXPECT_EQ(at(150, 130), host);
    w.automation()->autoData->contextMenu = nullptr;
}

TEST_F(CursorChoice, RunMode) {
    AnnObject* plain = make(ANN_TYPE_NOTE, w.root());
    AnnObject* linked = make(ANN_TYPE_NOTE, w.root());
    AnnObject* button = make(ANN_TYPE_BUTTON, w.root());
    plain->visible = linked->visible = button->visible = 1;
    setRect(plain, 20, 20, 80, 60);
    setRect(linked, 200, 20, 260, 60);
    ASSERT_EQ(Z_AnnSetHyperlink(annObjectHandle(linked), 1, WM_USER + 9, 0, nullptr, 0), ANN_SUCCESS);
    setRect(button, 100, 200, 160, 240);
    ASSERT_EQ(Z_AnnSetUserMode(annObjectHandle(w.root()), ANN_USERMODE_RUN), ANN_SUCCESS);
    EXPECT_EQ(at(50, 40), host);
    EXPECT_EQ(at(230, 40), ANN_CURSOR_RUN_ACTIVE);
    EXPECT_EQ(at(130, 220), ANN_CURSOR_RUN_ACTIVE);
    EXPECT_EQ(at(300, 150), host);
}

// Without an attached automation the window's cursor is DefWindowProcW's.
TEST(AutoCursor, DetachedWindowLeavesTheCursorAlone) {
    AutoWindow w;
    EXPECT_EQ(hotspotX(w.cursorAt(200, 150)), hotspotX(AutoWindow::hostCursor()));
    ASSERT_EQ(Z_AnnSetActiveState(w.autoHandle(), 1), ANN_SUCCESS);
    SetPropW(w.hwnd(), MAKEINTATOM(annPropertyAtom()), nullptr);
    HCURSOR mine = markedCursor(5);
    SetCursor(mine);
    SendMessageW(w.hwnd(), WM_SETCURSOR, WPARAM(w.hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(hotspotX(GetCursor()), hotspotX(AutoWindow::hostCursor()));
    SetPropW(w.hwnd(), MAKEINTATOM(annPropertyAtom()), w.autoHandle());
    SetCursor(nullptr);
    DestroyCursor(mine);
}
