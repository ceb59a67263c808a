// Object features: fixed state and its conversion, locks, hyperlinks and
// owners, and their ANSI twins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/features.h"
#include "core/library.h"
#include "core/tree.h"
#include "core/update.h"
#include "host_window.h"
#include "features_fixture.h"
#include "krn_guard.h"
#include "object_fixture.h"
#include "resource_ids.h"
#include "zwann.h"
#include "core/companions.h"
#include "zwkrn.h"

using namespace features;

// --- fixed annotations ---------------------------------------------------------------

TEST(Fixed, FixingWithAdjustConvertsToPixelsAndKeepsTheScreenPlace) {
    Options opt(kPlain);
    AnnObject* root = root400();
    // The zoom is set before the line exists, so the line gets its client bounds only from the
    // recalculation after its points and width are in place.
    zoom(root, 2);
    AnnObject* line = make(ANN_TYPE_LINE, root);
    const AnnPointD pts[2] = {{10, 10}, {20, 10}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(H(line), pts, 2));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetLineWidth(H(line), 3, 0));
    annRecalcObjects(root, 0);
    // Reference for the whole test: every later step is compared with these pixel bounds, so they
    // must be read after the recalculation.
    const RECT before = line->clientBounds;

    // The second 1 asks for the adjustment: at zoom 2 the points (10,10) and (20,10) become
    // (20,20) and (40,20), and the width 3 becomes 6.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFixed(H(line), 1, 1, 0));
    std::vector<AnnPointD> p = pointsOf(line);
    ASSERT_EQ(2u, p.size());
    EXPECT_NEAR(p[0].x, 20, 1e-9);
    EXPECT_NEAR(p[0].y, 20, 1e-9);
    EXPECT_NEAR(p[1].x, 40, 1e-9);
    EXPECT_NEAR(p[1].y, 20, 1e-9);
    EXPECT_NEAR(line->lineWidth, 6, 1e-9);
    EXPECT_TRUE(sameRect(before, line->clientBounds));

    // Zoom and scroll of the root leave it where it is on screen.
    zoom(root, 3, 25, -7);
    EXPECT_TRUE(sameRect(before, line->clientBounds));

    // Unfixing with adjust converts back through the new zoom: same screen place.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFixed(H(line), 0, 1, 0));
    // Dividing pixels by a zoom of 3 need not give whole numbers, so one pixel of rounding is
    // allowed here.
    EXPECT_TRUE(nearRect(before, line->clientBounds));
    // The width does not return to 3: the 6 pixels are divided by the zoom now in force, 6 / 3 =
    // 2.
    EXPECT_NEAR(line->lineWidth, 2, 1e-9);
    destroy(root);
}

// A fixed object in a group that does not start at (0, 0), at zoom 2: the
// conversion goes through the group's shift, so nothing jumps.
TEST(Fixed, NestedGroupAtZoomTwoKeepsThePlaceThroughTheShift) {
    Options opt(kPlain);
    AnnObject* root = root400();
    AnnObject* group = make(ANN_TYPE_CONTAINER, root);
    // Both containers start away from their parent's corner, so a conversion that only multiplied
    // by the zoom would show up as a jump.
    setRect(group, 60, 40, 300, 200);
    AnnObject* inner = make(ANN_TYPE_CONTAINER, group);
    setRect(inner, 20, 30, 200, 150);
    AnnObject* box = make(ANN_TYPE_RECTANGLE, inner);
    setRect(box, 10, 10, 50, 30);
    zoom(root, 2, 5, 3);
    const RECT before = box->clientBounds;

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFixed(H(box), 1, 1, 0));
    EXPECT_TRUE(sameRect(before, box->clientBounds)) << box->clientBounds.left << "," << box->clientBounds.top;
    zoom(root, 0.5, -40, 11);
    EXPECT_TRUE(sameRect(before, box->clientBounds));
    // A zoom on the group, not only on the root, must also leave the fixed box alone. The helper
    // recalculates from the root container whichever container it is given.
    zoom(group, 1.5);
    EXPECT_TRUE(sameRect(before, box->clientBounds));

    // A push un-fixes it in place; the pop fixes it again in place.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnPushFixedState(H(box), 0));
    EXPECT_EQ(0u, box->fixed);
    // Un-fixing goes back through the zooms of root and group together, hence the comparison
    // within a pixel.
    EXPECT_TRUE(nearRect(before, box->clientBounds));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnPopFixedState(H(box), 0));
    EXPECT_EQ(1u, box->fixed);
    EXPECT_TRUE(nearRect(before, box->clientBounds));
    destroy(root);
}

// Push saves the current state and un-fixes the object; pop restores the last state saved. Pushes
// and pops may be unbalanced, and a surplus pop is no error.
TEST(Fixed, StackGrowsAndAnEmptyPopChangesNothing) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* root = root400();
    AnnObject* box = make(ANN_TYPE_RECTANGLE, root);
    setRect(box, 10, 10, 50, 30);
    // Popping a stack never pushed: nothing changes, success.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnPopFixedState(H(box), 0));
    EXPECT_EQ(0u, box->fixed);
    // Fixed without adjustment, because only the state matters here and not the place.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFixed(H(box), 1, 0, 0));
    for (int i = 0; i < 25; ++i) ASSERT_EQ(ANN_SUCCESS, Z_AnnPushFixedState(H(box), 0));
    ASSERT_NE(nullptr, box->fixedStack);
    EXPECT_EQ(25u, box->fixedStack->count);
    // 25 entries in 30 slots: the array grows ahead of need, not by one slot for each push.
    EXPECT_EQ(30u, box->fixedStack->capacity);
    for (int i = 0; i < 25; ++i) ASSERT_EQ(ANN_SUCCESS, Z_AnnPopFixedState(H(box), 0));
    EXPECT_EQ(1u, box->fixed);  // the first push saved 1
    EXPECT_EQ(0u, box->fixedStack->count);
    // The count is unsigned, so a pop that lowered it at 0 would wrap to a huge number; it has to
    // stay at 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ANN_SUCCESS, Z_AnnPopFixedState(H(box), 0));
    EXPECT_EQ(0u, box->fixedStack->count);
    EXPECT_EQ(1u, box->fixed);
    destroy(root);
}

TEST(Fixed, TypesWithoutTheStateAndTheRectangleSearch) {
    Options opt(kPlain);
    AnnObject* root = root400();
    AnnObject* redact = make(ANN_TYPE_REDACT, root);
    AnnObject* encrypt = make(ANN_TYPE_ENCRYPT, root);
    AnnObject* box = make(ANN_TYPE_RECTANGLE, root);
    setRect(box, 10, 10, 50, 30);
    // Setting the state on a type that lacks it is skipped with success, while reading or pushing
    // it reports that it is not supported.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetFixed(H(redact), 1, 1, 0));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetFixed(H(encrypt), 1, 1, 0));
    EXPECT_EQ(0u, redact->fixed);
    EXPECT_EQ(0u, encrypt->fixed);
    uint32_t f = 7;
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetFixed(H(root), &f));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnPushFixedState(H(redact), 0));

    // Starts at a value the search does not return here, so the 0 expected below proves that the
    // output was written.
    uint32_t found = 9;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnIsFixedInRect(H(root), nullptr, nullptr, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnIsFixedInRect(H(root), nullptr, &found, ANN_FLAG_CHILDREN));
    EXPECT_EQ(0u, found);
    // With no rectangle given, place does not matter, and one fixed child is enough for an answer
    // of 1.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFixed(H(box), 1, 1, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnIsFixedInRect(H(root), nullptr, &found, ANN_FLAG_CHILDREN));
    EXPECT_EQ(1u, found);
    // The box covers 10..50 by 10..30. The hit rectangle shares only 40..50 by 20..30 with it, so
    // a partial overlap counts.
    const RECT miss{200, 200, 220, 220}, hit{40, 20, 60, 40};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnIsFixedInRect(H(root), &miss, &found, ANN_FLAG_CHILDREN));
    EXPECT_EQ(0u, found);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnIsFixedInRect(H(root), &hit, &found, ANN_FLAG_CHILDREN));
    EXPECT_EQ(1u, found);
    // The box is still fixed, but the menu filter keeps it out of the search. The output held 1
    // from the call before, so the 0 comes from this call.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnIsFixedInRect(H(root), nullptr, &found, ANN_FLAG_CHILDREN | ANN_FLAG_MENU_ENABLED));
    EXPECT_EQ(0u, found);
    destroy(root);
}

// A veto is not reported as an error: the call returns success, and only the state of the objects
// tells how far the walk came.
TEST(Fixed, AVetoStopsTheWalk) {
    Options opt(kPlain);
    EventScene s;
    AnnObject* a = s.item(ANN_TYPE_RECTANGLE, 10, 10, 30, 30);
    AnnObject* b = s.item(ANN_TYPE_RECTANGLE, 40, 10, 60, 30);
    s.host.veto(ANN_PROP_FIXED, H(b));
    // Children are walked in drawing order: the veto of one ends the walk.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetFixed(s.root, 1, 1, ANN_FLAG_CHILDREN));
    // Together with the next check this means that a was fixed before the walk reached b.
    EXPECT_EQ(1u, a->fixed + b->fixed);
    EXPECT_EQ(0u, b->fixed);
    // The same state again sends nothing.
    s.host.clear();
    s.host.clearVetoes();
    // EXPECT does not end the test, so the object and its present state are picked at run time
    // instead of assuming that a is the fixed one.
    const uint32_t already = a->fixed ? 1 : 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetFixed(H(a->fixed ? a : b), already, 1, 0));
    EXPECT_TRUE(s.host.events(ANN_PROP_FIXED).empty());
}

// --- locks, hyperlinks, owners -------------------------------------------------------------

TEST(Locks, KeysAreKeptRefusedAndMatchedExactly) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* root = root400();
    AnnObject* box = make(ANN_TYPE_RECTANGLE, root);
    setRect(box, 10, 10, 50, 30);
    // An invisible object refuses selection, so the box is made visible first.
    box->visible = 1;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(H(box), 1, 0));

    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnLock(H(box), nullptr, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnLock(H(box), L"", 0));  // would lock nothing
    EXPECT_EQ(nullptr, Z_AnnGetUnlockKey(H(box)));
    EXPECT_EQ(1u, box->selected);

    ASSERT_EQ(ANN_SUCCESS, Z_AnnLock(H(box), L"k1", 0));
    // Locking also deselects, since a locked object may not stay selected.
    EXPECT_EQ(0u, box->selected);
    EXPECT_STREQ(L"k1", Z_AnnGetUnlockKey(H(box)));
    // A locked object refuses selection and another key.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetSelected(H(box), 1, 0));
    EXPECT_EQ(0u, box->selected);
    // A second lock returns success but keeps the first key; callers have to read the key back to
    // know which one holds.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnLock(H(box), L"k2", 0));
    EXPECT_STREQ(L"k1", Z_AnnGetUnlockKey(H(box)));
    // The wrong keys differ by one character, by case, by a missing end, by a trailing space and
    // by being empty, so only an exact comparison of the whole text refuses them all.
    for (const wchar_t* wrong : {L"k2", L"K1", L"k", L"k1 ", L""}) {
        EXPECT_EQ(ANN_ERR_LOCKED, Z_AnnUnlock(H(box), wrong, 0)) << wrong;
        EXPECT_STREQ(L"k1", Z_AnnGetUnlockKey(H(box)));
    }
    // A null key is a bad argument, unlike a wrong key, which reports that the object is locked.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnUnlock(H(box), nullptr, 0));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnUnlock(H(box), L"k1", 0));
    EXPECT_EQ(nullptr, Z_AnnGetUnlockKey(H(box)));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetSelected(H(box), 1, 0));
    EXPECT_EQ(1u, box->selected);
    EXPECT_EQ(nullptr, Z_AnnGetUnlockKey(nullptr));
    destroy(root);
}

// An error on one child does not end an unlock walk, unlike a veto while fixing. The error is
// still returned after the other children are unlocked.
TEST(Locks, UnlockOverChildrenGoesOnPastAWrongKey) {
    Options opt(kPlain);
    AnnObject* root = root400();
    AnnObject* kids[3];
    // The odd key sits in the middle, so a child lies beyond it whichever end the walk starts
    // from.
    const wchar_t* keys[3] = {L"a", L"b", L"a"};
    for (int i = 0; i < 3; ++i) {
        kids[i] = make(ANN_TYPE_RECTANGLE, root);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnLock(H(kids[i]), keys[i], 0));
    }
    EXPECT_EQ(ANN_ERR_LOCKED, Z_AnnUnlock(H(root), L"a", ANN_FLAG_CHILDREN));
    int locked = 0;
    for (AnnObject* k : kids) locked += k->lockKey != nullptr;
    EXPECT_EQ(1, locked);
    EXPECT_STREQ(L"b", kids[1]->lockKey);
    destroy(root);
}

TEST(Locks, HostVetoAndLockEvents) {
    Options opt(kPlain);
    EventScene s;
    AnnObject* a = s.item(ANN_TYPE_RECTANGLE, 10, 10, 30, 30);
    s.host.veto(ANN_EVENT_LOCK, H(a));
    // The vetoed lock also returns success; only the missing key shows that nothing happened.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnLock(H(a), L"key", 0));
    EXPECT_EQ(nullptr, a->lockKey);
    s.host.clearVetoes();
    s.host.clear();
    EXPECT_EQ(ANN_SUCCESS, Z_AnnLock(H(a), L"key", 0));
    EXPECT_STREQ(L"key", a->lockKey);
    // One event before the change and one after it.
    EXPECT_EQ(2u, s.host.events(ANN_EVENT_LOCK).size());
    // The internal worker tells a notification window.
    s.host.clear();
    EXPECT_EQ(ANN_SUCCESS, annUnlockObjects(a, L"key", 0, s.host.hwnd()));
    EXPECT_EQ(1u, s.host.count(ANN_NOTIFY_UNLOCKED));
}

TEST(Hyperlinks, KindsStoreWhatTheyUseAndBuffersAreCapacities) {
    KrnGuard guard;
    AnnObject* root = root400();
    AnnObject* box = make(ANN_TYPE_RECTANGLE, root);
    // Preset to 9 so that the 0 read back below is known to be written by the getter.
    uint32_t kind = 9, msg = 9, param = 9, len = 0;
    // A refused kind must leave the object without a link, which the kind of 0 read next confirms.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetHyperlink(H(box), 5, 1, 2, L"x", 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetHyperlink(H(box), &kind, &msg, &param, nullptr, nullptr));
    EXPECT_EQ(0u, kind);

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetHyperlink(H(box), ANN_HYPERLINK_SHELL, 7, 8, L"page two", 0));
    // The shell kind uses only the text, so the message 7 passed with it is not stored.
    EXPECT_EQ(0u, box->hyperlinkMsg);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetHyperlinkLen(H(box), &len));
    // The length counts the characters of the text without its terminator.
    EXPECT_EQ(8u, len);
    len = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetHyperlink(H(box), &kind, nullptr, nullptr, nullptr, &len));
    EXPECT_EQ(3u, kind);
    EXPECT_EQ(8u, len);
    // For a kind with text, the buffer and the length may not both be null; a null buffer alone
    // just asks for the length.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetHyperlink(H(box), &kind, nullptr, nullptr, nullptr, nullptr));
    wchar_t buf[16];
    len = 16;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetHyperlink(H(box), &kind, nullptr, nullptr, buf, &len));
    EXPECT_STREQ(L"page two", buf);
    // Too small: cut, terminated, -290; nothing written past the capacity.
    wchar_t small[8];
    for (wchar_t& c : small) c = L'#';
    // A capacity of 5 holds four characters and the terminator, so index 5 must keep its filler.
    len = 5;
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetHyperlink(H(box), &kind, nullptr, nullptr, small, &len));
    EXPECT_STREQ(L"page", small);
    EXPECT_EQ(L'#', small[5]);

    // Kind 2 keeps message and parameter and drops the text.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetHyperlink(H(box), ANN_HYPERLINK_MESSAGE, 0x8001, 42, L"ignored", 0));
    // Changing the kind also drops the text stored by the earlier shell link.
    EXPECT_EQ(nullptr, box->hyperlinkText);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetHyperlink(H(box), &kind, &msg, &param, nullptr, nullptr));
    EXPECT_EQ(2u, kind);
    EXPECT_EQ(0x8001u, msg);
    EXPECT_EQ(42u, param);
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnGetHyperlinkLen(H(box), &len));
    destroy(root);
}

TEST(Users, ListMatchingAndOwnerChanges) {
    struct Case {
        const wchar_t* owner;
        const wchar_t* list;
        bool match;
    } cases[] = {{L"north", L"east,north", true}, {L"north", L"east,northern", false},
                 {L"north", L"North,east", false}, {L"no", L"north,no", true},
                 {L"", nullptr, true},              {L"", L"a", false},
                 {L"a", L"", false}};
    // Names are compared whole and by case: "north" is not found in "northern" or "North", and
    // "no" matches only its own entry after "north". An empty owner matches a null list.
    for (const Case& c : cases) EXPECT_EQ(c.match, annIsUserInList(c.owner, c.list)) << c.owner;

    KrnGuard guard;
    AnnObject* root = root400();
    AnnObject* a = make(ANN_TYPE_RECTANGLE, root);
    AnnObject* b = make(ANN_TYPE_RECTANGLE, root);
    AnnObject* c = make(ANN_TYPE_RECTANGLE, root);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUser(H(b), L"", L"west", 0));
    // From no owner to "east": exactly the objects without owner.
    EXPECT_EQ(ANN_USER_PARTLY_CHANGED, Z_AnnSetUser(H(root), nullptr, L"east", ANN_FLAG_CHILDREN));
    EXPECT_STREQ(L"east", a->user);
    EXPECT_STREQ(L"west", b->user);
    EXPECT_STREQ(L"east", c->user);
    // No object belongs to "south", so nothing can change and the call is refused.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetUser(H(root), L"south", L"x", ANN_FLAG_CHILDREN));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetUser(H(a), L"east", L"", 0));
    // An empty new owner is stored as null, the same state as an object that never had an owner.
    EXPECT_EQ(nullptr, a->user);
    destroy(root);
}

// --- ANSI twins -------------------------------------------------------------------------------

TEST(AnsiTwins, LocksHyperlinksAndUsers) {
    AnnObject* root = root400();
    AnnObject* box = make(ANN_TYPE_RECTANGLE, root);
    // The byte e9 is expected to widen to U+00E9, which depends on the ANSI code page in use.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLockA(H(box), "s\xe9same", 0));
    EXPECT_STREQ(L"s\u00e9same", box->lockKey);
    // The unaccented key must fail: the conversion may not fold the accent away.
    EXPECT_EQ(ANN_ERR_LOCKED, Z_AnnUnlockA(H(box), "sesame", 0));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnUnlockA(H(box), "s\xe9same", 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetHyperlinkA(H(box), ANN_HYPERLINK_BROWSER, 0, 0, "http://example.test/a", 0));
    uint32_t kind = 0, len = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetHyperlinkA(H(box), &kind, nullptr, nullptr, nullptr, &len));
    EXPECT_EQ(21u, len);
    char buf[32];
    // The capacity is in characters; for a char buffer that equals its size in bytes.
    len = sizeof buf;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetHyperlinkA(H(box), &kind, nullptr, nullptr, buf, &len));
    EXPECT_STREQ("http://example.test/a", buf);
    EXPECT_EQ(4u, kind);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetUserA(H(box), nullptr, "east", 0));
    EXPECT_STREQ(L"east", box->user);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetUserA(H(box), "west", "x", 0));
    destroy(root);
}

