// The object tree as a host sees it through Zwannu.dll: containers and
// items, moves between containers with their notifications, z-order,
// enumeration, tags and selection lists.
#include <gtest/gtest.h>

#include <vector>

#include "host_window.h"
#include "zwann.h"

namespace {
// Without a window the tree still works, which the tests use when they look only at links and
// order and not at notifications.
HANDLE container(HWND window = nullptr) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(window, nullptr, 1, &h));
    return h;
}

// A new item goes on top of its parent's existing children, so the expected lists below follow the
// order of creation.
HANDLE item(HANDLE parent, uint32_t type = ANN_TYPE_RECTANGLE) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(parent, type, 1, &h));
    return h;
}

// ANN_SUCCESS keeps the enumeration going; another result would end it early, as stopAt does on
// purpose.
int ZWANN_API collect(HANDLE h, void* data) {
    static_cast<std::vector<HANDLE>*>(data)->push_back(h);
    return ANN_SUCCESS;
}

// ANN_FLAG_CHILDREN visits the direct children only, from back to front. Neither h itself nor the
// contents of a nested container are listed, so a group counts as one entry.
std::vector<HANDLE> children(HANDLE h) {
    std::vector<HANDLE> v;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnEnumerate(h, collect, &v, ANN_FLAG_CHILDREN, nullptr));
    return v;
}

HANDLE containerOf(HANDLE h) {
    // Starts as a value that is neither null nor a real object, so a null result must have been
    // written by the call.
    HANDLE c = HANDLE(1);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetContainer(h, &c));
    return c;
}

// Relies on the library refusing a destroyed handle: the type query fails for it, and the type
// itself is not used.
bool alive(HANDLE h) {
    uint32_t type;
    return Z_AnnGetType(h, &type) == ANN_SUCCESS;
}

// Keeps the order of arrival, so a comparison checks the sequence of notifications as well as
// their number.
std::vector<uint32_t> codes(const HostWindow& host) {
    std::vector<uint32_t> v;
    for (const HostWindow::Message& m : host.messages()) v.push_back(m.code);
    return v;
}
}  // namespace

TEST(ApiTree, LinksOfANewTree) {
    HANDLE root = container();
    HANDLE inner = item(root, ANN_TYPE_CONTAINER);
    HANDLE leaf = item(inner);
    HANDLE out;
    EXPECT_EQ(nullptr, containerOf(root));
    EXPECT_EQ(inner, containerOf(leaf));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTopContainer(leaf, &out));
    EXPECT_EQ(root, out);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTopContainer(root, &out));
    EXPECT_EQ(root, out);
    // Z_AnnGetItem gives a container's first child. For an object that has none it succeeds with
    // null, as leaf shows.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetItem(root, &out));
    EXPECT_EQ(inner, out);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetItem(leaf, &out));
    EXPECT_EQ(nullptr, out);
    uint32_t visible = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetVisible(leaf, &visible));
    EXPECT_EQ(1u, visible);
    Z_AnnDestroy(root, 0);
}

TEST(ApiTree, MoveSendsRemovedThenInserted) {
    HostWindow host;
    HANDLE a = container(host.hwnd());
    HANDLE b = container(host.hwnd());
    HANDLE x = item(a);
    HANDLE b1 = item(b);
    // Creating the items may already have sent messages; clearing them leaves only those of the
    // insertion. Both containers share this window, so the one host hears both halves of the move.
    host.clear();
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsert(b, x, 0));
    EXPECT_TRUE(children(a).empty());
    EXPECT_EQ((std::vector<HANDLE>{b1, x}), children(b));
    EXPECT_EQ((std::vector<uint32_t>{ANN_NOTIFY_REMOVED, ANN_NOTIFY_INSERTED}), codes(host));
    for (const HostWindow::Message& m : host.messages()) EXPECT_EQ(LPARAM(x), m.lParam);
    // Already there: nothing happens.
    host.clear();
    EXPECT_EQ(ANN_SUCCESS, Z_AnnInsert(b, x, 0));
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ((std::vector<HANDLE>{b1, x}), children(b));
    Z_AnnDestroy(a, 0);
    Z_AnnDestroy(b, 0);
}

TEST(ApiTree, MoveBetweenWindowsTellsEachItsOwnPart) {
    // Two windows, so that each half of the move can be told apart by who receives it.
    HostWindow from, to;
    HANDLE a = container(from.hwnd());
    HANDLE b = container(to.hwnd());
    HANDLE g = item(a, ANN_TYPE_CONTAINER);
    HANDLE inside = item(g);
    from.clear();
    to.clear();
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsert(b, g, 0));
    // The window the subtree was shown in hears that it left, the new one
    // that it came, each for the subtree's every object.
    EXPECT_EQ((std::vector<uint32_t>{ANN_NOTIFY_REMOVED, ANN_NOTIFY_REMOVED}), codes(from));
    EXPECT_EQ((std::vector<uint32_t>{ANN_NOTIFY_INSERTED, ANN_NOTIFY_INSERTED}), codes(to));
    // Guards the indexing below. The container g is announced before the object inside it.
    ASSERT_EQ(2u, to.messages().size());
    EXPECT_EQ(LPARAM(g), to.messages()[0].lParam);
    EXPECT_EQ(LPARAM(inside), to.messages()[1].lParam);
    // The object inside g was not named in the call, yet it now reports the new window too.
    HWND wnd = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetWnd(inside, &wnd));
    EXPECT_EQ(to.hwnd(), wnd);
    Z_AnnDestroy(a, 0);
    Z_AnnDestroy(b, 0);
}

TEST(ApiTree, MoveChildrenAppendsThemInOrderAndDestroysTheSource) {
    HostWindow host;
    HANDLE a = container(host.hwnd());
    HANDLE b = container(host.hwnd());
    HANDLE b1 = item(b);
    HANDLE a1 = item(a), a2 = item(a, ANN_TYPE_LINE), a3 = item(a, ANN_TYPE_ELLIPSE);
    host.clear();
    // The last argument of 1 moves the children of a instead of a itself: they land above b1 in
    // their old order, with one insertion notice for each of the three and none for a. The source
    // is destroyed by the call, so only b is left to destroy at the end.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsert(b, a, 1));
    EXPECT_EQ((std::vector<HANDLE>{b1, a1, a2, a3}), children(b));
    EXPECT_FALSE(alive(a));
    EXPECT_EQ(3u, host.count(ANN_NOTIFY_INSERTED));
    Z_AnnDestroy(b, 0);
}

TEST(ApiTree, InsertionThatWouldMakeACycleIsRefused) {
    HANDLE root = container();
    HANDLE inner = item(root, ANN_TYPE_CONTAINER);
    HANDLE deeper = item(inner, ANN_TYPE_CONTAINER);
    HANDLE leaf = item(deeper);
    HANDLE other = item(root);
    struct Case {
        HANDLE target, object;
        uint32_t moveChildren;
    };
    // A move of children can make a cycle as well: with {deeper, inner, 1} the child to be moved
    // is deeper itself, which would end up inside itself. The last case is no cycle, but its
    // target is a rectangle, which cannot hold children.
    const Case cases[] = {
        {inner, root, 0}, {deeper, root, 0}, {deeper, root, 1}, {deeper, inner, 0},
        {deeper, inner, 1}, {root, root, 0}, {inner, inner, 1}, {leaf, other, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnInsert(c.target, c.object, c.moveChildren));
    // A refused insertion must leave the links as they were. The cases run one after another on
    // the same tree, so these checks cover them together.
    EXPECT_EQ(nullptr, containerOf(root));
    EXPECT_EQ(root, containerOf(inner));
    EXPECT_EQ(inner, containerOf(deeper));
    EXPECT_EQ(deeper, containerOf(leaf));
    EXPECT_EQ((std::vector<HANDLE>{inner, other}), children(root));
    Z_AnnDestroy(root, 0);
}

TEST(ApiTree, RemoveDetachesWithoutDestroying) {
    HostWindow host;
    HANDLE root = container(host.hwnd());
    HANDLE x = item(root);
    host.clear();
    ASSERT_EQ(ANN_SUCCESS, Z_AnnRemove(x));
    EXPECT_EQ(nullptr, containerOf(x));
    EXPECT_TRUE(children(root).empty());
    EXPECT_EQ(1u, host.count(ANN_NOTIFY_REMOVED));
    // Starts null, so the handle compared below comes from the call: a detached object still
    // reports the window it was shown in.
    HWND wnd = nullptr;
    Z_AnnGetWnd(x, &wnd);
    EXPECT_EQ(host.hwnd(), wnd);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsert(root, x, 0));
    EXPECT_EQ(root, containerOf(x));
    Z_AnnDestroy(root, 0);
}

TEST(ApiTree, BringToFrontAndSendToBackMoveTheWholeChainOfContainers) {
    HANDLE root = container();
    HANDLE r1 = item(root);
    HANDLE group = item(root, ANN_TYPE_CONTAINER);
    HANDLE r2 = item(root);
    HANDLE g1 = item(group), g2 = item(group);
    // The children of root start as r1, group, r2. Raising g1 puts it above g2 inside the group
    // and also raises the group above r2, so a nested object really comes to the front.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnBringToFront(g1));
    EXPECT_EQ((std::vector<HANDLE>{g2, g1}), children(group));
    EXPECT_EQ((std::vector<HANDLE>{r1, r2, group}), children(root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSendToBack(g1));
    EXPECT_EQ((std::vector<HANDLE>{g1, g2}), children(group));
    EXPECT_EQ((std::vector<HANDLE>{group, r1, r2}), children(root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSendToBack(r2));
    EXPECT_EQ((std::vector<HANDLE>{r2, group, r1}), children(root));
    // The root has no container and so no siblings to be ordered among.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnBringToFront(root));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSendToBack(root));
    Z_AnnDestroy(root, 0);
}

namespace {
// Holds the number of visits after which stopAt ends the walk, and the objects seen so far. The
// count is compared after the push, so with after = 2 the second object is still recorded.
struct StopAt {
    int after;
    std::vector<HANDLE> seen;
};

int ZWANN_API stopAt(HANDLE h, void* data) {
    auto* s = static_cast<StopAt*>(data);
    s->seen.push_back(h);
    return int(s->seen.size()) == s->after ? -7 : ANN_SUCCESS;
}
}  // namespace

TEST(ApiTree, EnumerationStopsAtTheCallbacksResult) {
    HANDLE root = container();
    HANDLE a = item(root), b = item(root);
    item(root);
    StopAt s{2, {}};
    // The callback's own result comes back unchanged. The third child, whose handle is not kept,
    // is not visited.
    EXPECT_EQ(-7, Z_AnnEnumerate(root, stopAt, &s, ANN_FLAG_CHILDREN, nullptr));
    EXPECT_EQ((std::vector<HANDLE>{a, b}), s.seen);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnEnumerate(root, nullptr, &s, 0, nullptr));
    Z_AnnDestroy(root, 0);
}

TEST(ApiTree, ObjectFromTag) {
    HANDLE root = container();
    HANDLE x = item(root);
    HANDLE y = item(root, ANN_TYPE_CONTAINER);
    HANDLE z = item(y);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTag(x, 7, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTag(z, 9, 0));
    HANDLE out = nullptr;
    // z lies two levels down, inside y, so only the recursive search finds tag 9. The same tag is
    // reported as not found below when just the direct children of root are searched.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetObjectFromTag(root, ANN_FLAG_RECURSE, 9, &out));
    EXPECT_EQ(z, out);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetObjectFromTag(root, ANN_FLAG_CHILDREN, 7, &out));
    EXPECT_EQ(x, out);
    // Set to a real object so that the null below shows that a failed search clears the result.
    out = x;
    EXPECT_EQ(ANN_ERR_NOT_FOUND, Z_AnnGetObjectFromTag(root, ANN_FLAG_CHILDREN, 9, &out));
    EXPECT_EQ(nullptr, out);
    Z_AnnDestroy(root, 0);
}

TEST(ApiTree, SelectionListsInWalkOrder) {
    HANDLE root = container();
    HANDLE a = item(root);
    HANDLE g = item(root, ANN_TYPE_CONTAINER);
    HANDLE b = item(g);
    HANDLE c = item(g);
    const AnnRectD ra = {10, 10, 20, 20}, rb = {50, 60, 70, 80};
    Z_AnnSetRect(a, &ra);
    Z_AnnSetRect(b, &rb);
    // Selected in the order g, b, a, which differs from the order in the tree, so the list below
    // cannot pass by repeating the order of selection.
    for (HANDLE h : {g, b, a}) ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(h, 1, 0));
    uint32_t count = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetSelectCount(root, &count));
    EXPECT_EQ(3u, count);
    // Z_AnnGetSelectItems takes no buffer size, so the array has to hold the count just read.
    std::vector<HANDLE> items(count);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetSelectItems(root, items.data()));
    // The container before its selected child.
    EXPECT_EQ((std::vector<HANDLE>{a, g, b}), items);
    // The count includes the object asked about: g itself and b make 2, while c is not selected.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetSelectCount(g, &count));
    EXPECT_EQ(2u, count);
    RECT r;
    // With nothing selected at c the call still succeeds and gives an empty rectangle.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetSelectRect(c, &r));
    EXPECT_TRUE(IsRectEmpty(&r));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetSelectRect(root, &r));
    // Only bounds are checked, because the result may reach beyond the rectangles that were set.
    // It has to enclose both a and b, from (10, 10) to (70, 80).
    EXPECT_LE(r.left, 10);
    EXPECT_GE(r.right, 70);
    EXPECT_LE(r.top, 10);
    EXPECT_GE(r.bottom, 80);
    Z_AnnDestroy(root, 0);
}

TEST(ApiTree, BadHandlesAndPointersAreRefused) {
    HANDLE gone = container();
    Z_AnnDestroy(gone, 0);
    HGLOBAL foreign = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
    HANDLE root = container();
    HANDLE x = item(root);
    HANDLE out;
    uint32_t n;
    RECT r;
    // Three kinds of bad handle: null, an object already destroyed, and a zeroed memory block that
    // the library did not make.
    for (HANDLE bad : {HANDLE(nullptr), gone, HANDLE(foreign)}) {
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetContainer(bad, &out));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetTopContainer(bad, &out));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetItem(bad, &out));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnInsert(bad, x, 0));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnInsert(root, bad, 0));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnRemove(bad));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnBringToFront(bad));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSendToBack(bad));
        // The null data would make collect write through a null pointer, so the handle must be
        // refused before the callback is reached.
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnEnumerate(bad, collect, nullptr, 0, nullptr));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetObjectFromTag(bad, 0, 0, &out));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnDestroy(bad, 0));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetSelectCount(bad, &n));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetSelectItems(bad, &out));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetSelectRect(bad, &r));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGroup(bad, 0, nullptr));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnUngroup(bad, 0, nullptr));
    }
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetContainer(x, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetTopContainer(x, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetItem(root, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetObjectFromTag(root, 0, 0, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetSelectCount(root, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetSelectItems(root, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetSelectRect(root, nullptr));
    // x is a valid object but a rectangle, and grouping needs a container.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGroup(x, 0, nullptr));
    GlobalFree(foreign);
    Z_AnnDestroy(root, 0);
}

TEST(ApiTree, GroupAndUngroupThroughTheExports) {
    HANDLE root = container();
    HANDLE u1 = item(root), s1 = item(root), u2 = item(root), s2 = item(root, ANN_TYPE_LINE);
    Z_AnnSetSelected(s1, 1, 0);
    Z_AnnSetSelected(s2, 1, 0);
    // The new group goes on top of the unselected objects and keeps s1 and s2 in their order: u1,
    // s1, u2, s2 becomes u1, u2, group.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGroup(root, ANN_FLAG_SELECTED, nullptr));
    std::vector<HANDLE> top = children(root);
    ASSERT_EQ(3u, top.size());
    EXPECT_EQ(u1, top[0]);
    EXPECT_EQ(u2, top[1]);
    HANDLE group = top[2];
    uint32_t grouping = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetGrouping(group, &grouping));
    EXPECT_EQ(1u, grouping);
    EXPECT_EQ((std::vector<HANDLE>{s1, s2}), children(group));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUngroup(root, 0, nullptr));
    // Ungrouping puts the contents where the group stood. The order from before the grouping, with
    // s1 below u2, does not come back.
    EXPECT_EQ((std::vector<HANDLE>{u1, u2, s1, s2}), children(root));
    EXPECT_FALSE(alive(group));
    Z_AnnDestroy(root, 0);
}

namespace {
// The selected objects of a subtree, found one object at a time through the
// exports, to check the library's own count against.
uint32_t selectedByWalk(HANDLE h) {
    // Counts h itself and then each direct child's subtree, so an object is counted once, at its
    // own level.
    uint32_t s = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetSelected(h, &s));
    uint32_t n = s ? 1 : 0;
    for (HANDLE c : children(h)) n += selectedByWalk(c);
    return n;
}

uint32_t selectCount(HANDLE h) {
    // Starts at a value no real count reaches, so a call that left it unwritten would not pass for
    // a count of 0.
    uint32_t n = 0xFFFFFFFFu;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetSelectCount(h, &n));
    return n;
}
}  // namespace

// The count is asked for again after every kind of change, so a count kept
// from before the change would show.
TEST(ApiTree, SelectCountFollowsEveryChangeToTheTree) {
    HANDLE root = container();
    HANDLE a = item(root), b = item(root), g = item(root, ANN_TYPE_CONTAINER);
    HANDLE d = item(g);
    EXPECT_EQ(0u, selectCount(root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(a, 1, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(d, 1, 0));
    EXPECT_EQ(2u, selectCount(root));
    EXPECT_EQ(1u, selectCount(g));

    HANDLE copy = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCopy(a, &copy));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsert(root, copy, 0));
    // Compared with the walk and not with a fixed number, which leaves open whether a copy keeps
    // the selection.
    EXPECT_EQ(selectedByWalk(root), selectCount(root));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnRemove(a));
    EXPECT_EQ(selectedByWalk(root), selectCount(root));
    // The removed object keeps its selection and counts itself, although it is no longer part of
    // root's count.
    EXPECT_EQ(1u, selectCount(a));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsert(g, a, 0));
    EXPECT_EQ(2u, selectCount(g));
    EXPECT_EQ(selectedByWalk(root), selectCount(root));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(b, 1, 0));
    // The reference for the rest of the test: grouping and ungrouping must return to it, then
    // hiding d, locking b and destroying a each take one off.
    const uint32_t before = selectCount(root);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGroup(root, ANN_FLAG_SELECTED, nullptr));
    EXPECT_EQ(selectedByWalk(root), selectCount(root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUngroup(root, 0, nullptr));
    EXPECT_EQ(selectedByWalk(root), selectCount(root));
    EXPECT_EQ(before, selectCount(root));

    // Hiding and locking clear the selection.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetVisible(d, 0, 0, nullptr));
    EXPECT_EQ(before - 1, selectCount(root));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLock(b, L"key", 0));
    EXPECT_EQ(before - 2, selectCount(root));
    EXPECT_EQ(selectedByWalk(root), selectCount(root));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(a, 0));
    EXPECT_EQ(selectedByWalk(root), selectCount(root));
    EXPECT_EQ(before - 3, selectCount(root));

    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(root, ANN_FMT_XML, 0, &mem, &size, nullptr));
    HANDLE back = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(GlobalLock(mem), size, &back, nullptr));
    // The loaded tree no longer needs the block, which belongs to the caller and is unlocked
    // before it is freed.
    GlobalUnlock(mem);
    GlobalFree(mem);
    EXPECT_EQ(selectedByWalk(back), selectCount(back));
    // Selects the loaded root itself, so the count is also checked after a change to a tree that
    // came from a file format.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(back, 1, 0));
    EXPECT_EQ(selectedByWalk(back), selectCount(back));
    Z_AnnDestroy(back, 0);
    Z_AnnDestroy(root, 0);
}
