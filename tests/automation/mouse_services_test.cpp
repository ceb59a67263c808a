// Cursor confinement, the selection's window area and the mouse
// notifications the handlers share.
#include <gtest/gtest.h>

#include <algorithm>

#include "auto_window.h"
#include "automation/mouse_services.h"
#include "core/bounds.h"
#include "zwann.h"

namespace {
RECT clipNow() {
    RECT r;
    GetClipCursor(&r);
    return r;
}
void expectRect(const RECT& r, LONG l, LONG t, LONG rt, LONG b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.bottom, b);
}
}  // namespace

TEST(RestrictCursor, ConfinesToTheContainer) {
    AutoWindow w;  // client and screen coordinates coincide
    ClipCursor(nullptr);
    const RECT whole = clipNow();
    const RECT bounds = w.root()->clientBounds;
    ASSERT_FALSE(IsRectEmpty(&bounds));
    const HANDLE root = AutoWindow::handle(w.root());

    RECT previous{};
    EXPECT_EQ(Z_AnnRestrictCursor(root, nullptr, nullptr, &previous, 0), 1);
    expectRect(clipNow(), bounds.left, bounds.top, bounds.right, bounds.bottom);
    expectRect(previous, whole.left, whole.top, whole.right, whole.bottom);

    // An empty limit is no limit.
    ClipCursor(nullptr);
    const RECT empty{5, 5, 5, 5};
    EXPECT_EQ(Z_AnnRestrictCursor(root, &empty, nullptr, nullptr, 0), 1);
    expectRect(clipNow(), bounds.left, bounds.top, bounds.right, bounds.bottom);

    // A limit dragged along from a point inside it: the range shrinks by the
    // point's distances to the limit's edges.
    ClipCursor(nullptr);
    const RECT limit{10, 10, 60, 40};
    const POINT at{30, 20};
    EXPECT_EQ(Z_AnnRestrictCursor(root, &limit, &at, nullptr, 0), 1);
    expectRect(clipNow(), bounds.left + 20, bounds.top + 10, bounds.right - 30, bounds.bottom - 20);

    // A limit without a point: the limit itself, within the container.
    ClipCursor(nullptr);
    const RECT part{300, 200, 500, 450};
    EXPECT_EQ(Z_AnnRestrictCursor(root, &part, nullptr, nullptr, 0), 1);
    expectRect(clipNow(), 300, 200, bounds.right, bounds.bottom);

    // The confinement only narrows what is in force.
    const RECT narrow{50, 60, 120, 130};
    ClipCursor(&narrow);
    EXPECT_EQ(Z_AnnRestrictCursor(root, nullptr, nullptr, &previous, 0), 1);
    expectRect(clipNow(), 50, 60, 120, 130);
    expectRect(previous, 50, 60, 120, 130);

    // A bad handle changes nothing and writes nothing.
    ClipCursor(nullptr);
    previous = RECT{1, 2, 3, 4};
    EXPECT_EQ(Z_AnnRestrictCursor(HANDLE(0x1234), nullptr, nullptr, &previous, 0), 0);
    expectRect(clipNow(), whole.left, whole.top, whole.right, whole.bottom);
    expectRect(previous, 1, 2, 3, 4);
    // A limit wider than the container leaves a one-pixel range, not a
    // place outside it.
    const RECT wide{0, 0, 600, 10};
    const POINT from{300, 5};
    EXPECT_EQ(Z_AnnRestrictCursor(root, &wide, &from, nullptr, 0), 1);
    const RECT got = clipNow();
    EXPECT_EQ(got.right - got.left, 1);
    EXPECT_GE(got.left, bounds.left);
    EXPECT_LT(got.left, bounds.right);
    ClipCursor(nullptr);
}

TEST(RestrictCursor, VisiblePartOnly) {
    AutoWindow w;
    ClipCursor(nullptr);
    AnnObject* root = w.root();
    const RECT saved = root->updateRect;
    root->updateRect = RECT{-50, 100, 900, 700};  // beyond the window
    EXPECT_EQ(Z_AnnRestrictCursor(AutoWindow::handle(root), nullptr, nullptr, nullptr, 1), 1);
    RECT client;
    GetClientRect(w.hwnd(), &client);
    const RECT& b = root->clientBounds;
    expectRect(clipNow(), std::max(b.left, 0L), std::max(b.top, 100L), std::min(b.right, client.right),
               std::min(b.bottom, client.bottom));
    root->updateRect = saved;
    ClipCursor(nullptr);
}

TEST(MouseServices, SelectedClientRect) {
    AutoWindow w;
    AnnObject* a = make(ANN_TYPE_RECTANGLE, w.root());
    setRect(a, 10, 20, 50, 60);
    AnnObject* group = make(ANN_TYPE_CONTAINER, w.root());
    setRect(group, 0, 0, 400, 300);
    AnnObject* b = make(ANN_TYPE_RECTANGLE, group);
    setRect(b, 200, 100, 260, 150);
    AnnObject* c = make(ANN_TYPE_RECTANGLE, w.root());
    setRect(c, 300, 250, 350, 290);
    a->selected = b->selected = 1;
    RECT r{1, 2, 3, 4};
    annCalcSelectedClientRect(b, &r, 0);  // from any object: the whole tree
    RECT ra, rb;
    annGetObjectClientRect(a, &a->toClient, &ra, nullptr, 0);
    annGetObjectClientRect(b, &b->toClient, &rb, nullptr, 0);
    RECT want;
    UnionRect(&want, &ra, &rb);
    EXPECT_TRUE(EqualRect(&r, &want));
    a->selected = b->selected = 0;
    annCalcSelectedClientRect(w.root(), &r, 0);
    EXPECT_TRUE(IsRectEmpty(&r));
}

// The host may move the point it is told about; the cursor follows.
TEST(MouseServices, HostMovesTheMousePoint) {
    AutoWindow w;
    w.onNotify([](WPARAM code, LPARAM lp) {
        auto* p = reinterpret_cast<AnnMousePoint*>(lp);
        if (code == ANN_NOTIFY_MOUSE_DOWN && p->keys == MK_LBUTTON) {
            p->x += 5;
            p->moved = 1;
        }
    });
    SetCursorPos(100, 100);
    AnnMousePoint p{0, 100, 100, MK_LBUTTON, 0};
    EXPECT_EQ(annNotifyMousePoint(w.hwnd(), ANN_NOTIFY_MOUSE_DOWN, &p, 100, 100), 55);
    EXPECT_EQ(p.x, 105);
    POINT now;
    GetCursorPos(&now);
    EXPECT_EQ(now.x, 105);
    EXPECT_EQ(now.y, 100);
    // A host that leaves the point: the cursor stays.
    SetCursorPos(80, 90);
    AnnMousePoint q{0, 80, 90, MK_RBUTTON, 0};
    annNotifyMousePoint(w.hwnd(), ANN_NOTIFY_MOUSE_DOWN, &q, 80, 90);
    GetCursorPos(&now);
    EXPECT_EQ(now.x, 80);
    EXPECT_EQ(w.notifyCodes(), (std::vector<uint32_t>{ANN_NOTIFY_MOUSE_DOWN, ANN_NOTIFY_MOUSE_DOWN}));
}
