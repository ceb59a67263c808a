// The object tree's walks, insertion, destruction and grouping, seen from
// inside: trees are built with their selection and owners set directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/group.h"
#include "core/library.h"
#include "core/multiselect.h"
#include "core/notify.h"
#include "core/object.h"
#include "core/tree.h"
#include "core/update.h"
#include "core/walk.h"
#include "host_window.h"
#include "krn_guard.h"
#include "zwann/library.h"
#include "zwann/objects.h"
#include "zwann/tree.h"
#include "zwann.h"

namespace {
// The tests use the result at once without checking it, so this is for handles of living objects
// only. For a handle that may be gone, ask alive() first.
AnnObject* rec(HANDLE h) {
    AnnObject* o = nullptr;
    annLockObject(h, &o);
    return o;
}

// Passing no place for the record turns the lookup into a plain test. It works on the handle of a
// destroyed object because a handle is looked up, not followed like a pointer.
bool alive(HANDLE h) {
    return annLockObject(h, nullptr) == ANN_SUCCESS;
}

// A tree whose objects are named by one letter, kept in their tags.
struct NamedTree {
    HANDLE root = nullptr;
    std::map<char, HANDLE> by;

    // The window is optional; without one the tree has nobody to notify. A constructor cannot use
    // ASSERT, so a failed creation is only recorded as a test failure here.
    explicit NamedTree(HWND window = nullptr) {
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(window, nullptr, 1, &root));
        rec(root)->tag = 'R';
        by['R'] = root;
    }
    // A test may destroy the root itself, so it is looked up first. The map is not updated when
    // objects go: names keep their old handles, which is what lets a test ask alive(t.by['x'])
    // afterwards.
    ~NamedTree() {
        if (alive(root)) Z_AnnDestroy(root, ANN_FLAG_SILENT);
    }
    // Parents have to be added before their children, because by.at throws for an unknown name.
    // Each item goes behind its siblings, so the order of the calls is the drawing order that
    // shape() prints. The selection is written straight into the record, so a test that needs the
    // selection frame must rebuild it.
    HANDLE add(char parent, char name, uint32_t type, bool selected = false, const wchar_t* user = nullptr) {
        HANDLE h = nullptr;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(by.at(parent), type, 1, &h));
        AnnObject* o = rec(h);
        o->tag = uint32_t(name);
        o->selected = selected ? 1 : 0;
        if (user) annDupString(user, &o->user);
        by[name] = h;
        return h;
    }
    AnnObject* operator[](char name) { return rec(by.at(name)); }
};

// The names of a chain and its descendants, depth first, containers'
// children in brackets: "a G(b c) d".
std::string shape(AnnObject* first) {
    // The tree made by buildWalkTree reads "a G(b c) d H(e)". An emptied container prints like a
    // leaf, so "d H" means that H has lost its children. An object made by the library itself
    // needs a tag before it can be recognised here.
    std::string s;
    for (AnnObject* o = first; o; o = o->nextSibling) {
        if (!s.empty()) s += ' ';
        s += char(o->tag);
        if (o->firstChild) {
            s += '(';
            s += shape(o->firstChild);
            s += ')';
        }
    }
    return s;
}

// The letters are read from the records now, not when the handles were collected, so the objects
// must still be alive.
std::string names(const std::vector<HANDLE>& hs) {
    std::string s;
    for (HANDLE h : hs) s += char(rec(h)->tag);
    return s;
}

struct Visits {
    std::vector<HANDLE> seen;
    // The default of -1 never equals a count, so such a walk runs to its end.
    int stopAfter = -1;  // return 5 after this many visits
};

// The handle is recorded before the count is compared, so the visit that stops the walk is still
// in the list. The 5 merely has to differ from ANN_SUCCESS, so that the test can recognise it when
// the walk hands it back.
int ZWANN_API visit(HANDLE h, void* data) {
    auto* v = static_cast<Visits*>(data);
    v->seen.push_back(h);
    return int(v->seen.size()) == v->stopAfter ? 5 : ANN_SUCCESS;
}

// R( a* G*(b* c) d H(e*) ), selected marked *, owners a:"a" b:"b" c:"c" d:"a".
void buildWalkTree(NamedTree& t) {
    // The set holds the cases that tell the flags apart: a selected container with a selected and
    // an unselected child, and an unselected container with a selected child. The containers and e
    // have no owner, so no user list picks them.
    t.add('R', 'a', ANN_TYPE_RECTANGLE, true, L"a");
    t.add('R', 'G', ANN_TYPE_CONTAINER, true);
    t.add('G', 'b', ANN_TYPE_LINE, true, L"b");
    t.add('G', 'c', ANN_TYPE_RECTANGLE, false, L"c");
    t.add('R', 'd', ANN_TYPE_ELLIPSE, false, L"a");
    t.add('R', 'H', ANN_TYPE_CONTAINER);
    t.add('H', 'e', ANN_TYPE_RECTANGLE, true);
}
}  // namespace

// --- walk flags --------------------------------------------------------------------

TEST(TreeWalk, FlagSetsAndTheirVisitOrder) {
    struct Case {
        uint32_t flags;
        const wchar_t* users;
        const char* expected;
    };
    const uint32_t C = ANN_FLAG_CHILDREN, R = ANN_FLAG_RECURSE, S = ANN_FLAG_SELECTED, N = ANN_FLAG_NOCONTAINER,
                   U = ANN_FLAG_USER_LIST;
    // Without CHILDREN the starting object is itself visited, before its descendants. The owner
    // list "a,b" with RECURSE gives a, b and d, because d belongs to owner "a" as well.
    const Case cases[] = {
        {0, nullptr, "R"},
        {S, nullptr, ""},  // the root is not selected
        {C, nullptr, "aGdH"},
        {R, nullptr, "RaGbcdHe"},
        {C | R, nullptr, "aGbcdHe"},
        {C | S, nullptr, "aG"},
        {S | R, nullptr, "aGbe"},  // skipped objects' children are still walked
        {C | N, nullptr, "ad"},
        {N | R, nullptr, "abcde"},
        {C | U | R, L"a,b", "abd"},
        {C | U, L"c", ""},  // without RECURSE c's container is not entered
        {C | U | R, L"c", "c"},
        {C | S | N | R, nullptr, "abe"},
        // Walk flags this walker does not honour change nothing.
        {C | ANN_FLAG_NOREPAINT | ANN_FLAG_MENU_ENABLED, nullptr, "aGdH"},
    };
    // One tree serves all rows, as the walk with this callback changes nothing. Visits is made
    // anew for each row so that the lists do not run together.
    NamedTree t;
    buildWalkTree(t);
    for (const Case& c : cases) {
        Visits v;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnEnumerate(t.root, visit, &v, c.flags, c.users));
        EXPECT_EQ(c.expected, names(v.seen)) << "flags 0x" << std::hex << c.flags;
    }
}

TEST(TreeWalk, CallbackResultOtherThanOneStopsTheWalk) {
    NamedTree t;
    buildWalkTree(t);
    Visits v;
    v.stopAfter = 3;
    // The callback's own value comes back unchanged. The third visit is b, inside G, so the stop
    // also has to get out of the nested level.
    EXPECT_EQ(5, Z_AnnEnumerate(t.root, visit, &v, ANN_FLAG_CHILDREN | ANN_FLAG_RECURSE, nullptr));
    EXPECT_EQ("aGb", names(v.seen));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnEnumerate(t.root, nullptr, &v, 0, nullptr));
}

TEST(TreeWalk, UserListMatchesWholeEntriesOnly) {
    struct Case {
        const wchar_t* user;
        const wchar_t* list;
        bool in;
    };
    // Entries are compared exactly, with case and blanks counting. In "joann,ann" the first place
    // where "ann" occurs is inside another name, and the search has to go on to the real entry.
    // The user "a,b" matches because it equals the whole list. A null matches only a null.
    const Case cases[] = {
        {L"ann", L"ann", true},        {L"ann", L"bob,ann", true},    {L"ann", L"ann,bob", true},
        {L"ann", L"joann,ann2", false}, {L"ann", L"joann,ann", true}, {L"ann", L"Ann", false},
        {L"ann", L" ann", false},       {L"a,b", L"a,b", true},       {nullptr, nullptr, true},
        {L"", L"", true},               {nullptr, L"ann", false},     {L"ann", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in, annIsUserInList(c.user, c.list))
            << (c.user ? c.user : L"(null)") << " in " << (c.list ? c.list : L"(null)");
}

// --- insertion ------------------------------------------------------------------------

TEST(TreeInsert, FilteredMovePullsQualifyingDescendantsIntoTheTarget) {
    NamedTree t;
    buildWalkTree(t);
    NamedTree target;
    // Selected objects at any depth; the selected container G moves with
    // what it still holds after its own selected child was taken.
    ASSERT_EQ(ANN_SUCCESS, annInsertObject(rec(target.root), rec(t.root),
                                           ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, -1, nullptr));
    // The moved objects arrive side by side in walk order: b ends up next to G, not in it, and e
    // leaves H empty. The unselected c comes along only because it is still inside G.
    EXPECT_EQ("d H", shape(rec(t.root)->firstChild));
    EXPECT_EQ("a G(c) b e", shape(rec(target.root)->firstChild));
}

TEST(TreeInsert, UserListNeverMovesContainers) {
    NamedTree t;
    buildWalkTree(t);
    NamedTree target;
    ASSERT_EQ(ANN_SUCCESS, annInsertObject(rec(target.root), rec(t.root),
                                           ANN_FLAG_CHILDREN | ANN_FLAG_USER_LIST | ANN_FLAG_RECURSE, -1, L"a,b"));
    // The match is by owner, so d follows a and b. G and H stay behind with what nobody asked for,
    // even though G is selected.
    EXPECT_EQ("a b d", shape(rec(target.root)->firstChild));
    EXPECT_EQ("G(c) H(e)", shape(rec(t.root)->firstChild));
}

TEST(TreeInsert, CycleIsRefusedAndLeavesTheTreeAsItWas) {
    NamedTree t;
    buildWalkTree(t);
    const std::string before = shape(rec(t.root));
    // Both targets lie inside the source, and the last pair names the same object twice. The third
    // set would move only selected children, yet G is among them and cannot go into itself.
    const uint32_t flagSets[] = {0, ANN_FLAG_NOCONTAINER, ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED};
    for (uint32_t flags : flagSets) {
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annInsertObject(t['G'], t['R'], flags, -1, nullptr));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annInsertObject(t['H'], t['R'], flags, -1, nullptr));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annInsertObject(t['G'], t['G'], flags, -1, nullptr));
    }
    // In the walk a comes before G and could have moved before the conflict was met. The unchanged
    // string shows that no part of the move remains.
    EXPECT_EQ(before, shape(rec(t.root)));
}

TEST(TreeInsert, ReBasingKeepsTheDocumentPlaceBetweenContainers) {
    NamedTree t;
    const AnnRectD inner = {30, 20, 130, 120};
    HANDLE g;
    // This container starts as a root of its own and then becomes a child, so the tree's
    // destruction takes it along. It has no letter and is reached through its handle only.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &inner, 1, &g));
    ASSERT_EQ(ANN_SUCCESS, annInsertObject(rec(t.root), rec(g), 0, -1, nullptr));
    HANDLE x;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(g, ANN_TYPE_RECTANGLE, 1, &x));
    rec(x)->rect3 = AnnRect3{{5, 6}, {5, 16}, {25, 16}};
    // Out of the inner container: its origin (30, 20) is added.
    ASSERT_EQ(ANN_SUCCESS, annInsertObject(rec(t.root), rec(x), 0, -1, nullptr));
    // The left edge 5 becomes 5 + 30 = 35, the top 6 + 20 = 26 and the right edge 25 + 30 = 55, so
    // size and place on the document are kept.
    EXPECT_DOUBLE_EQ(35, rec(x)->rect3.p0.x);
    EXPECT_DOUBLE_EQ(26, rec(x)->rect3.p0.y);
    EXPECT_DOUBLE_EQ(55, rec(x)->rect3.p2.x);
    // And back; the view of the root takes no part.
    rec(t.root)->scalarX = 2;
    // Going back subtracts the same origin, 35 - 30 = 5. If the root's scale of 2 took part, the x
    // value would come out different.
    ASSERT_EQ(ANN_SUCCESS, annInsertObject(rec(g), rec(x), 0, -1, nullptr));
    EXPECT_DOUBLE_EQ(5, rec(x)->rect3.p0.x);
    EXPECT_DOUBLE_EQ(6, rec(x)->rect3.p0.y);
    // With matrices kept, the coordinates stay as they are.
    ASSERT_EQ(ANN_SUCCESS, annInsertObject(rec(t.root), rec(x), ANN_FLAG_KEEP_MATRIX, -1, nullptr));
    // The stored 5 is now relative to the root, so this time the object does change its place on
    // the document.
    EXPECT_DOUBLE_EQ(5, rec(x)->rect3.p0.x);
}

TEST(TreeInsert, NewIdentitiesForTheWholeSubtree) {
    NamedTree t;
    buildWalkTree(t);
    const uint32_t a = t['a']->objectId, b = t['b']->objectId;
    EXPECT_NE(a, b);
    NamedTree target;
    ASSERT_EQ(ANN_SUCCESS, annInsertObject(rec(target.root), t['G'], ANN_FLAG_NEW_IDS, -1, nullptr));
    // Identities are given from the top down: G gets one above b's old one, and b then gets one
    // above G's. The handles in the map still work, as they do not depend on objectId. The object
    // a did not move and keeps its own.
    EXPECT_GT(t['G']->objectId, b);
    EXPECT_GT(t['b']->objectId, t['G']->objectId);
    EXPECT_EQ(a, t['a']->objectId);
}

// --- removal and the selection frame ---------------------------------------------------

namespace {
// The largest x of the four corners is taken, so the result does not depend on which corner the
// frame starts from.
double frameRight(AnnObject* root) {
    AnnPointD q[4];
    annRectToQuad(nullptr, &root->cont->multiSelFrame, q);
    return std::max(std::max(q[0].x, q[1].x), std::max(q[2].x, q[3].x));
}
}  // namespace

TEST(TreeRemove, SelectionFrameNoLongerCountsTheRemovedObject) {
    // The options are saved and put back at the end because the setting is not tied to this tree
    // and would carry over into other tests.
    const uint32_t options = annGetOptions();
    Z_AnnSetOptions(nullptr, options | ANN_OPT_MULTISELECT);
    NamedTree t;
    // Each rectangle is 10 wide, so the right edges are 20, 50 and 210. With z in the selection
    // the frame ends at 210, and without it at 50.
    const double lefts[] = {10, 40, 200};
    for (int i = 0; i < 3; ++i) {
        HANDLE h = t.add('R', char('x' + i), ANN_TYPE_RECTANGLE, true);
        rec(h)->rect3 = AnnRect3{{lefts[i], 10}, {lefts[i], 20}, {lefts[i] + 10, 20}};
    }
    // Selection and rectangles were written straight into the records, so the frame knows nothing
    // of them until it is rebuilt.
    annMultiSelUpdate(rec(t.root), ANN_MULTISEL_REBUILD);
    ASSERT_DOUBLE_EQ(210, frameRight(rec(t.root)));
    // Removal only detaches z. It stays alive outside the tree, and since destroying the root no
    // longer reaches it, the test destroys it separately below.
    ASSERT_EQ(ANN_SUCCESS, annRemoveObject(t['z'], 0));
    EXPECT_DOUBLE_EQ(50, frameRight(rec(t.root)));
    Z_AnnDestroy(t.by['z'], 0);
    Z_AnnSetOptions(nullptr, options);
}

// --- the destroy walk -------------------------------------------------------------------

namespace {
// A root in a host window, with an automation whose events are on.
struct HostedTree : NamedTree {
    // The window is only referred to, so it has to outlive the tree; the tests declare it first.
    HostWindow& host;
    HANDLE automation = nullptr;
    explicit HostedTree(HostWindow& h) : NamedTree(h.hwnd()), host(h) {
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
        // The two are tied together in both directions by hand, the automation to its container
        // and the root to its automation.
        rec(automation)->autoData->container = root;
        rec(root)->automation = automation;
    }
    // This runs before the base class destroys the root, so the link is cut first and the
    // automation never hangs on a root that is gone. It uses the root's record, so a test with
    // this tree must leave the root alive.
    ~HostedTree() {
        rec(root)->automation = nullptr;
        Z_AnnDestroy(automation, 0);
    }
};
}  // namespace

TEST(TreeDestroy, VetoOnTheSecondOfThreeEndsTheWalk) {
    HostWindow host;
    {
        HostedTree t(host);
        t.add('R', 'u', ANN_TYPE_RECTANGLE);
        t.add('R', 'x', ANN_TYPE_RECTANGLE, true);
        HANDLE y = t.add('R', 'y', ANN_TYPE_LINE, true);
        t.add('R', 'z', ANN_TYPE_ELLIPSE, true);
        // Building the tree may already have sent messages; clearing them lets the counts below
        // start from zero.
        host.clear();
        host.veto(ANN_EVENT_DESTROY, y);
        // The unselected u is passed over, x is destroyed, y is refused, and z is never asked.
        // What was destroyed before the veto stays destroyed, and the result is 0 rather than
        // success.
        EXPECT_EQ(0, Z_AnnDestroy(t.root, ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED));
        EXPECT_FALSE(alive(t.by['x']));
        EXPECT_EQ("u y z", shape(rec(t.root)->firstChild));
        // x: before, after; y: before (vetoed).
        std::vector<AnnNotifyRecord> ev = host.events(ANN_EVENT_DESTROY);
        // The count is asserted because the lines below index into the list. Three events mean
        // that y got no after event and that z got none at all.
        ASSERT_EQ(3u, ev.size());
        EXPECT_EQ(t.by['x'], ev[0].object);
        EXPECT_EQ(t.by['x'], ev[1].object);
        EXPECT_EQ(1u, ev[1].phase);
        EXPECT_EQ(y, ev[2].object);
        EXPECT_EQ(1u, host.count(ANN_NOTIFY_REMOVED));

        // Silent destruction (inside the library only: the export drops the
        // bit) ignores both the veto and the filters.
        EXPECT_EQ(0, Z_AnnDestroy(t.root, ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED | ANN_FLAG_SILENT));
        EXPECT_EQ("u y z", shape(rec(t.root)->firstChild));
        // The inner function also takes u, which is not selected, and y, whose veto is still set.
        EXPECT_EQ(ANN_SUCCESS, annDestroyObjects(rec(t.root), ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED | ANN_FLAG_SILENT, 0, 4));
        EXPECT_EQ(nullptr, rec(t.root)->firstChild);
    }
}

TEST(TreeDestroy, ContainerGoesWithItsWholeSubtreeWithoutFilters) {
    KrnGuard guard;
    HostWindow host;
    {
        HostedTree t(host);
        buildWalkTree(t);
        // G is selected; its unselected child c goes with it. H is not: with
        // RECURSE its selected child e is destroyed on its own.
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(t.root, ANN_FLAG_CHILDREN | ANN_FLAG_SELECTED | ANN_FLAG_RECURSE));
        // With a, G and e gone, H is left as an empty container. It was entered because of RECURSE
        // but not destroyed, since it is not selected itself.
        EXPECT_EQ("d H", shape(rec(t.root)->firstChild));
        EXPECT_FALSE(alive(t.by['c']));
        // A veto inside the subtree keeps the container too.
        t.add('H', 'f', ANN_TYPE_LINE);
        // The veto is on the child, while the call below names only the container. Neither may go,
        // so the tree must come out with f still inside H.
        host.veto(ANN_EVENT_DESTROY, t.by['f']);
        EXPECT_EQ(0, Z_AnnDestroy(t.by['H'], 0));
        EXPECT_EQ("d H(f)", shape(rec(t.root)->firstChild));
    }
}

TEST(TreeDestroy, MenuItemFilterOnlyWithTheFlag) {
    NamedTree t;
    HANDLE a = t.add('R', 'a', ANN_TYPE_RECTANGLE);
    // The object's own override switches item 4 (destroy) off.
    AnnObject* o = rec(a);
    // The object has to own its rare part before the menu bits in it are written.
    ASSERT_NE(annOwnRarePart(o), nullptr);
    // Items are counted from the high bit of the first byte, so item 4 is 0x80 >> 4 = 0x08. The
    // bit in menuFlags says that the object decides for itself, and the cleared bit in menuState
    // says that the item is off.
    o->rare->menuFlags.bits[0] |= 0x80 >> 4;
    o->rare->menuState.bits[0] &= uint8_t(~(0x80 >> 4));
    // Passing over an object whose item is off is not an error, so the call succeeds although
    // nothing was destroyed.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(t.root, ANN_FLAG_CHILDREN | ANN_FLAG_MENU_ENABLED));
    EXPECT_TRUE(alive(a));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(t.root, ANN_FLAG_CHILDREN));
    EXPECT_FALSE(alive(a));
}

// --- change notifications ------------------------------------------------------------------

TEST(TreeNotify, ObjectsChangedThenChangesDone) {
    HostWindow host;
    NamedTree t(host.hwnd());
    buildWalkTree(t);
    host.clear();
    ASSERT_EQ(ANN_SUCCESS, annNotifyObjects(t['R'], ANN_FLAG_RECURSE | ANN_FLAG_SELECTED, 0));
    // The letters follow the order of the messages, and "!" marks the one that reports the changes
    // as done. The handle travels in lParam, so the objects have to be alive when the string is
    // built.
    std::string seen;
    for (const HostWindow::Message& m : host.messages())
        seen += std::string(m.code == ANN_NOTIFY_CHANGES_DONE ? "!" : "") + char(rec(HANDLE(m.lParam))->tag);
    // The root is not selected but a container: it gets the closing notice.
    EXPECT_EQ("!RaGbe", seen);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annNotifyObjects(nullptr, 0, 0));
}

// --- grouping ----------------------------------------------------------------------------

namespace {
// R( u1 s1* u2 s2* ) in a root whose rectangle starts at (100, 50).
struct GroupTree : NamedTree {
    // The names alternate between unselected digits and selected letters: 1 and 2 are not
    // selected, a and b are. Their left edges are 10, 40, 70 and 100, each is 20 wide, and none
    // overlaps another.
    GroupTree() {
        AnnObject* r = rec(root);
        r->rect3 = AnnRect3{{100, 50}, {100, 450}, {500, 450}};
        // rect3 was set directly, so docRect is given the same extent by hand. The recalculation
        // at the end then derives the client bounds that the tests compare.
        r->docRect = AnnRectD{100, 50, 500, 450};
        const char order[] = "1a2b";
        for (int i = 0; i < 4; ++i) {
            HANDLE h = add('R', order[i], ANN_TYPE_RECTANGLE, i % 2 == 1);
            double x = 10 + 30 * i;
            rec(h)->rect3 = AnnRect3{{x, 5}, {x, 25}, {x + 20, 25}};
        }
        annRecalcObjects(r, 0);
    }
    RECT bounds(char name) { return (*this)[name]->clientBounds; }
};

bool sameRect(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != 0;
}
}  // namespace

TEST(TreeGroup, GroupAndUngroupKeepDrawingOrderAndPlace) {
    KrnGuard guard;
    {
        GroupTree t;
        std::map<char, RECT> before;
        for (char c : std::string("1a2b")) before[c] = t.bounds(c);

        ASSERT_EQ(ANN_SUCCESS, Z_AnnGroup(t.root, ANN_FLAG_SELECTED, nullptr));
        // The new group is put behind its siblings, so it is the last one. The call returns no
        // handle for it, which is why it is looked up and given a letter here.
        AnnObject* group = annGetLastSibling(rec(t.root)->firstChild);
        ASSERT_EQ(uint32_t(ANN_TYPE_CONTAINER), group->type);
        group->tag = 'G';
        // Members keep their order among themselves but leave their old places between the others,
        // and a is now drawn after 2. Ungrouping puts them at the end in the same way, so the
        // first order "1 a 2 b" does not come back.
        EXPECT_EQ("1 2 G(a b)", shape(rec(t.root)->firstChild));
        EXPECT_EQ(1u, group->grouping);
        annRecalcObjects(rec(t.root), 0);
        // The members now belong to another parent, so equal client bounds show that they did not
        // shift on the window.
        for (char c : std::string("1a2b")) EXPECT_TRUE(sameRect(before[c], t.bounds(c))) << c;

        ASSERT_EQ(ANN_SUCCESS, Z_AnnUngroup(t.root, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE, nullptr));
        EXPECT_EQ("1 2 a b", shape(rec(t.root)->firstChild));
        annRecalcObjects(rec(t.root), 0);
        for (char c : std::string("1a2b")) EXPECT_TRUE(sameRect(before[c], t.bounds(c))) << c;
    }
}

TEST(TreeGroup, UngroupOfAMovedGroupKeepsItsMembersWhereTheyAre) {
    GroupTree t;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGroup(t.root, ANN_FLAG_SELECTED, nullptr));
    AnnObject* group = annGetLastSibling(rec(t.root)->firstChild);
    // The group was dragged by (7, 9): its members, relative to it, follow.
    group->rect3.p0.x += 7, group->rect3.p1.x += 7, group->rect3.p2.x += 7;
    group->rect3.p0.y += 9, group->rect3.p1.y += 9, group->rect3.p2.y += 9;
    // docRect is moved by hand to agree with rect3. Before the drag the group began at (0, 0) of
    // the root, so its members had the same numbers as before grouping.
    group->docRect = AnnRectD{7, 9, 407, 409};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUngroup(t.root, 0, nullptr));
    EXPECT_EQ("1 2 a b", shape(rec(t.root)->firstChild));
    // The place in the root is the member's own plus the group's: 40 + 7 = 47 across and 5 + 9 =
    // 14 down. The object 1 was never in the group and keeps its 10.
    EXPECT_DOUBLE_EQ(47, t['a']->rect3.p0.x);
    EXPECT_DOUBLE_EQ(14, t['a']->rect3.p0.y);
    EXPECT_DOUBLE_EQ(10, t['1']->rect3.p0.x);
}

TEST(TreeGroup, NothingToGroupLeavesNoEmptyGroup) {
    GroupTree t;
    // a and b are selected, but no object belongs to this owner, so nothing qualifies. The call
    // still succeeds, and the string shows neither a new container nor a changed order.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGroup(t.root, ANN_FLAG_SELECTED | ANN_FLAG_USER_LIST, L"nobody"));
    EXPECT_EQ("1 a 2 b", shape(rec(t.root)->firstChild));
    HANDLE line;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(t.root, ANN_TYPE_LINE, 1, &line));
    // Only something that can hold children can be grouped in, so a line is refused by both calls.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGroup(line, 0, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnUngroup(line, 0, nullptr));
}

// --- the command bracket ------------------------------------------------------------------

TEST(CommandBracket, AnErrorInsideTheWalkClearsTheCommandInProgress) {
    HostWindow host;
    HostedTree t(host);
    AnnAutomationData* a = rec(t.automation)->autoData;
    {
        // The scope stands for the command: the bracket's destructor runs at its end whether or
        // not close() was called.
        AnnCommandBracket bracket;
        EXPECT_EQ(ANN_NOTIFY_SENT, bracket.open(rec(t.root), ANN_EVENT_SET_PROPERTIES));
        EXPECT_EQ(uint32_t(ANN_BUSY_SET_PROPERTIES), a->commandsBusy & ANN_BUSY_SET_PROPERTIES);
        // The walk fails here and returns without closing the bracket.
    }
    EXPECT_EQ(0u, a->commandsBusy & ANN_BUSY_SET_PROPERTIES);
    // One event means that the destructor only clears the busy bit and sends no after event for a
    // command that did not complete.
    EXPECT_EQ(1u, host.events(ANN_EVENT_SET_PROPERTIES).size());

    // A completed walk sends the after event, which also ends the command.
    {
        AnnCommandBracket bracket;
        bracket.open(rec(t.root), ANN_EVENT_SET_PROPERTIES);
        bracket.close();
    }
    std::vector<AnnNotifyRecord> ev = host.events(ANN_EVENT_SET_PROPERTIES);
    // The host was not cleared, so the count includes the single event of the first scope. The
    // completed command adds two, before and after, and the destructor adds nothing once the
    // bracket is closed.
    ASSERT_EQ(3u, ev.size());
    EXPECT_EQ(1u, ev[2].phase);
    EXPECT_EQ(0u, a->commandsBusy & ANN_BUSY_SET_PROPERTIES);

    // A vetoed before event still leaves the bracket to clean up after itself.
    host.veto(ANN_EVENT_SET_PROPERTIES);
    {
        AnnCommandBracket bracket;
        EXPECT_EQ(ANN_NOTIFY_VETOED, bracket.open(rec(t.root), ANN_EVENT_SET_PROPERTIES));
    }
    EXPECT_EQ(0u, a->commandsBusy & ANN_BUSY_SET_PROPERTIES);
}

TEST(CommandBracket, LeavesABitSetByAnOuterCommand) {
    HostWindow host;
    HostedTree t(host);
    AnnAutomationData* a = rec(t.automation)->autoData;
    // The bit is set by hand to stand for an outer command that is still running. The inner
    // bracket must clear only what it set itself, or the outer command would look finished too
    // early.
    a->commandsBusy |= ANN_BUSY_SET_PROPERTIES;
    {
        AnnCommandBracket bracket;
        bracket.open(rec(t.root), ANN_EVENT_SET_PROPERTIES);
    }
    EXPECT_EQ(uint32_t(ANN_BUSY_SET_PROPERTIES), a->commandsBusy & ANN_BUSY_SET_PROPERTIES);
    // No outer bracket exists to clear the bit, so the test does it before the tree is taken down.
    a->commandsBusy = 0;
}

// An item made in a tree without a window takes a shorter way (nothing to
// repaint, nobody to tell); it must end up exactly as one made in a tree with
// a host window, and both trees must go without leaving anything behind.
TEST(TreeInsert, ItemEndsTheSameWithOrWithoutAWindow) {
    HostWindow host;
    KrnGuard guard;
    for (uint32_t visible : {0u, 1u}) {
        AnnRectD page{0, 0, 400, 300};
        HANDLE bare = nullptr, hosted = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &page, 1, &bare));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(host.hwnd(), &page, 1, &hosted));
        HANDLE group[2] = {}, item[2] = {};
        // Index 0 is the tree without a window and index 1 the one with it, in all of these
        // arrays. The item sits one level down, so what it takes from the root has to pass through
        // the group.
        const HANDLE roots[2] = {bare, hosted};
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(roots[k], ANN_TYPE_CONTAINER, 1, &group[k]));
            ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(group[k], ANN_TYPE_RECTANGLE, visible, &item[k]));
        }
        AnnObject* o[2] = {};
        ASSERT_EQ(ANN_SUCCESS, annLockObject(item[0], &o[0]));
        ASSERT_EQ(ANN_SUCCESS, annLockObject(item[1], &o[1]));
        EXPECT_EQ(nullptr, o[0]->window);
        EXPECT_EQ(host.hwnd(), o[1]->window);
        // Both items are held against the hosted one, which makes its own round trivial except for
        // the visible check. The matrix is compared byte by byte, so even a difference in rounding
        // would fail.
        for (AnnObject* x : o) {
            EXPECT_EQ(visible, x->visible);
            EXPECT_EQ(o[1]->userMode, x->userMode);
            EXPECT_TRUE(EqualRect(&o[1]->clientBounds, &x->clientBounds));
            EXPECT_TRUE(EqualRect(&o[1]->updateRect, &x->updateRect));
            EXPECT_EQ(0, std::memcmp(&o[1]->toClient, &x->toClient, sizeof x->toClient));
        }
        // The 9 is neither of the two possible answers, so a call that succeeded without writing
        // would be noticed.
        uint32_t got = 9;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetVisible(item[0], &got));
        EXPECT_EQ(visible, got);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(bare, 0));
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(hosted, 0));
    }
}
