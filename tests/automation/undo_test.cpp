// Undo by snapshots of the bound container: the history ring, the guards,
// what the host is told object by object, the references the automation
// keeps across an undo, and that nothing of the history leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "automation/undo.h"
#include "core/handles.h"
#include "host_window.h"
#include "krn_guard.h"
#include "zwann.h"

namespace {
// The identity of the object behind a handle; -13 for a handle no longer live.
int idOf(HANDLE h, uint32_t* id) {
    // The output is written only on success, so callers that ignore the status set their variable
    // to 0 first.
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    *id = o->objectId;
    return ANN_SUCCESS;
}

// Fixture with an automation bound to a root container in a host window. No undo depth is set
// here, so each test chooses its own before it takes snapshots. Tests reach the automation's
// internal state, such as its flags and current object, through the record.
class UndoTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(host.hwnd(), nullptr, 1, &root));
        const AnnRectD r{0, 0, 400, 300};
        Z_AnnSetRect(root, &r);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(automation, root));
        annLockObject(automation, &record);
    }
    // The automation goes before the container it is bound to. The host window is a member, so it
    // outlives both calls and can still receive what they send.
    void TearDown() override {
        Z_AnnDestroy(automation, 0);
        Z_AnnDestroy(root, 0);
    }
    // A null parent means the root. All objects get the same rectangle, so tests tell them apart
    // by handle, type, identity or position, not by place on the page.
    HANDLE add(uint32_t type = ANN_TYPE_RECTANGLE, HANDLE parent = nullptr) {
        HANDLE h = nullptr;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(parent ? parent : root, type, 1, &h));
        const AnnRectD r{10, 10, 60, 40};
        Z_AnnSetRect(h, &r);
        return h;
    }
    // Lists direct children only: a group counts as one and its members are left out. An undo
    // replaces the objects, so the list has to be fetched again after it.
    std::vector<HANDLE> children(HANDLE h) {
        std::vector<HANDLE> v;
        Z_AnnEnumerate(h, &UndoTest::collect, &v, ANN_FLAG_CHILDREN, nullptr);
        return v;
    }
    static int ZWANN_API collect(HANDLE h, void* data) {
        static_cast<std::vector<HANDLE>*>(data)->push_back(h);
        return ANN_SUCCESS;
    }
    uint32_t snapshots() {
        // The start value 99 is no count a test expects, so an output left unwritten cannot pass
        // for a real answer.
        uint32_t count = 99, depth = 99;
        EXPECT_EQ(ANN_SUCCESS, Z_AnnGetUndoDepth(automation, &count, &depth));
        return count;
    }
    // The codes 5, 6 and 11 of the last undo, in the order sent.
    std::vector<std::pair<uint32_t, HANDLE>> diffCodes() const {
        // Everything the host has recorded is searched, so a test must clear the host before the
        // undo, or notices of its own edits would be mixed in.
        std::vector<std::pair<uint32_t, HANDLE>> out;
        for (const auto& m : host.messages())
            if (m.code == ANN_NOTIFY_INSERTED || m.code == ANN_NOTIFY_REMOVED || m.code == ANN_NOTIFY_OBJECT_CHANGED)
                out.emplace_back(m.code, HANDLE(m.lParam));
        return out;
    }

    HostWindow host;
    HANDLE automation = nullptr;
    HANDLE root = nullptr;
    // Borrowed from the automation handle and valid only as long as that object lives; the fixture
    // never frees it.
    AnnObject* record = nullptr;
};
}  // namespace

TEST_F(UndoTest, RingOfSnapshots) {
    uint32_t count = 9, depth = 9;
    // With no depth set yet the two calls fail differently: a snapshot has no history to go to,
    // while an undo merely finds nothing to take back.
    EXPECT_EQ(ANN_ERR_NO_UNDO, Z_AnnAddUndoNode(automation));
    EXPECT_EQ(ANN_ERR_NOTHING_TO_UNDO, Z_AnnUndo(automation));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 3));
    // Four edits, each after a snapshot: the first snapshot goes.
    for (int i = 0; i < 4; ++i) {
        // The snapshot comes before the edit, so the four hold 0, 1, 2 and 3 children. A depth of
        // 3 pushes out the one with 0.
        EXPECT_EQ(ANN_SUCCESS, annAutoPushUndo(record));
        add();
    }
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetUndoDepth(automation, &count, &depth));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(3u, depth);
    // The page has 4 children here. The three undos give 3, 2 and 1, newest snapshot first. The
    // empty page went with the first snapshot, so a fourth undo fails and leaves 1 child.
    for (size_t left = 3; left > 0; --left) {
        EXPECT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
        EXPECT_EQ(left, children(root).size());
    }
    EXPECT_EQ(ANN_ERR_NOTHING_TO_UNDO, Z_AnnUndo(automation));
    EXPECT_EQ(1u, children(root).size());

    // Depth 1: each snapshot replaces the one before.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 1));
    // The page starts with 1 child. This snapshot holds 1 and the next holds 2, taking its place;
    // the page then grows to 3. Undo must give 2, where 1 would mean that the older snapshot had
    // been kept.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnAddUndoNode(automation));
    add();
    EXPECT_EQ(ANN_SUCCESS, Z_AnnAddUndoNode(automation));
    add();
    EXPECT_EQ(1u, snapshots());
    EXPECT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    EXPECT_EQ(2u, children(root).size());
    EXPECT_EQ(ANN_ERR_NOTHING_TO_UNDO, Z_AnnUndo(automation));

    // Depth 0 drops the history.
    Z_AnnAddUndoNode(automation);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 0));
    EXPECT_EQ(0u, snapshots());
    EXPECT_EQ(ANN_ERR_NOTHING_TO_UNDO, Z_AnnUndo(automation));
    EXPECT_EQ(ANN_ERR_NO_UNDO, annAutoPushUndo(record));
}

TEST_F(UndoTest, CountsAndDepthReported) {
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 5));
    // Nothing changes between the two calls, yet both count: equal snapshots are not merged into
    // one step.
    Z_AnnAddUndoNode(automation);
    Z_AnnAddUndoNode(automation);
    uint32_t count = 0, depth = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetUndoDepth(automation, &count, &depth));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(5u, depth);
    Z_AnnUndo(automation);
    // Either output may be null when the caller does not want it, and both may be null at once.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetUndoDepth(automation, &count, nullptr));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetUndoDepth(automation, nullptr, nullptr));
}

TEST_F(UndoTest, StatusesOfBadInputAndDepthsThatCannotBeHeld) {
    HANDLE rect = add();
    // Both a null handle and a live handle of another type must be refused, so the check has to
    // look at the type of the object as well.
    for (HANDLE bad : {HANDLE(nullptr), rect}) {
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetUndoDepth(bad, 2));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetUndoDepth(bad, nullptr, nullptr));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnUndo(bad));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnAddUndoNode(bad));
    }
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 2));
    Z_AnnAddUndoNode(automation);
    for (uint32_t depth : {0xFFFFFFFFu, 0x3FFFFFFFu}) {
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetUndoDepth(automation, depth)) << depth;
        EXPECT_EQ(1u, snapshots()) << "a refused depth keeps the history";
    }
    const int rc = Z_AnnSetUndoDepth(automation, 0x10000000u);  // addressable, too large to allocate
    // Whether this much can be allocated depends on the machine, so both answers pass. Setting the
    // depth to 0 afterwards gives back whatever was obtained.
    EXPECT_TRUE(rc == ANN_ERR_NO_MEMORY || rc == ANN_SUCCESS) << rc;
    Z_AnnSetUndoDepth(automation, 0);
}

TEST_F(UndoTest, SwitchAndGuards) {
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 4));
    Z_AnnSetAutoUndoEnable(automation, 0);
    // The switch holds back only this automatic push. There is still room at depth 4, and the
    // explicit request below succeeds in the same state.
    EXPECT_EQ(ANN_ERR_UNDO_DISABLED, annAutoPushUndo(record));
    // A snapshot taken on request leaves the switch off.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnAddUndoNode(automation));
    uint32_t on = 9;
    Z_AnnGetAutoUndoEnable(automation, &on);
    EXPECT_EQ(0u, on);
    EXPECT_EQ(1u, snapshots());

    // While an object is being drawn, undo waits: 1 and the snapshot stays.
    add();
    // The flag is set by hand in place of a real drawing action. Undo still answers success while
    // it waits, so the status proves nothing; the snapshot count, the children and the silent host
    // show that nothing was done.
    record->autoData->autoFlags |= ANN_AUTO_DEFINING;
    host.clear();
    EXPECT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    EXPECT_EQ(1u, snapshots());
    EXPECT_EQ(1u, children(root).size());
    EXPECT_TRUE(host.messages().empty());
    record->autoData->autoFlags &= ~uint32_t(ANN_AUTO_DEFINING);

    // A host veto of the undo event: 1, nothing changes.
    host.veto(ANN_EVENT_UNDO);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    EXPECT_EQ(1u, snapshots());
    EXPECT_EQ(1u, children(root).size());
    host.clearVetoes();
    // The snapshot that was held back by the flag and then by the veto is still usable, which
    // shows that neither refusal consumed it.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    EXPECT_EQ(0u, children(root).size());
}

TEST_F(UndoTest, TakingASnapshotRaisesNoEvent) {
    add();
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 1));
    host.clear();
    EXPECT_EQ(ANN_SUCCESS, annAutoPushUndo(record));
    EXPECT_EQ(ANN_SUCCESS, annAutoPushUndo(record));  // the old one is destroyed
    EXPECT_TRUE(host.messages().empty());
    // Events have to be enabled again after the push, or the host would stop hearing of later
    // edits.
    EXPECT_EQ(1u, record->autoData->eventsEnabled);
    // Dropping the history tells the host nothing either.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 2));
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(UndoTest, AStepThatCannotBeRecordedIsPostedToTheHost) {
    add();
    add(ANN_TYPE_ELLIPSE);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 2));
    ASSERT_EQ(ANN_SUCCESS, annAutoPushUndo(record));
    // Counted after the first snapshot, so the blocks of that snapshot belong to the baseline and
    // only what the failed push leaves behind would show.
    const int before = Z_KrnDebugCount(0);
    host.clear();
    // Armed right before the push and disarmed right after it, so no other allocation of the test
    // can meet the failure.
    Z_KrnDebugFailAt(3);  // inside the copy of the page
    const int rc = annAutoPushUndo(record);
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(ANN_ERR_NO_MEMORY, rc);
    EXPECT_EQ(before, Z_KrnDebugCount(0)) << "the part copied is released";
    EXPECT_EQ(1u, snapshots()) << "the history keeps what it had";
    EXPECT_TRUE(host.messages().empty()) << "posted, not sent inside the edit";
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::vector<LPARAM> lost;
    for (const auto& m : host.messages())
        if (m.code == ANN_NOTIFY_UNDO_LOST) lost.push_back(m.lParam);
    // Once the queue is pumped, exactly one notice has arrived, and its lParam names the
    // automation whose step was lost.
    EXPECT_EQ(std::vector<LPARAM>{LPARAM(automation)}, lost);
}

TEST_F(UndoTest, UndoWithoutChangeReplacesHandlesAndEndsWithChangesDone) {
    HANDLE rect = add();
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 2));
    Z_AnnAddUndoNode(automation);
    host.clear();
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    EXPECT_TRUE(diffCodes().empty());
    const auto kids = children(root);
    ASSERT_EQ(1u, kids.size());
    // The child is a restored object with a new handle although no difference was told. A handle
    // kept across an undo therefore cannot be relied on, even when nothing changed.
    EXPECT_NE(rect, kids[0]);
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(uint32_t(ANN_NOTIFY_CHANGES_DONE), host.messages().back().code);
    EXPECT_EQ(LPARAM(root), host.messages().back().lParam);
    const auto undo = host.events(ANN_EVENT_UNDO);
    // The event comes as a pair around the undo. The busy value is masked because other bits may
    // be set beside the one for undo.
    ASSERT_EQ(2u, undo.size());
    EXPECT_EQ(uint32_t(ANN_NOTIFY_PHASE_BEFORE), undo[0].phase);
    EXPECT_EQ(uint32_t(ANN_BUSY_UNDO), undo[0].commandsBusy & ANN_BUSY_UNDO);
    EXPECT_EQ(uint32_t(ANN_NOTIFY_PHASE_AFTER), undo[1].phase);
}

// Which objects the undo takes away (6), brings back (5) and changes (11),
// each told once and before anything changes.
TEST_F(UndoTest, HostIsToldWhatCameBackWentAndChanged) {
    HANDLE kept = add();
    HANDLE recoloured = add(ANN_TYPE_ELLIPSE);
    HANDLE hidden = add(ANN_TYPE_LINE);
    HANDLE deleted = add(ANN_TYPE_POLYGON);
    HANDLE group = add(ANN_TYPE_CONTAINER);
    HANDLE memberA = add(ANN_TYPE_RECTANGLE, group);
    HANDLE memberB = add(ANN_TYPE_ELLIPSE, group);
    uint32_t idDeleted = 0, idGroup = 0, idA = 0, idB = 0;
    // Identities are read while the objects still live. They survive deletion and undo, whereas
    // the handles do not, so they are what the restored objects are matched by.
    idOf(deleted, &idDeleted);
    idOf(group, &idGroup);
    idOf(memberA, &idA);
    idOf(memberB, &idB);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 2));
    Z_AnnAddUndoNode(automation);

    // These edits fix what the undo must tell: one object to remove, one recoloured, one hidden
    // without notice, and four to bring back, as destroying the group takes its two members along.
    // That makes 1 + 1 + 4 = 6 codes.
    HANDLE drawn = add(ANN_TYPE_NOTE);
    Z_AnnSetForeColor(recoloured, 0x00FF00, 0);
    Z_AnnSetVisible(hidden, 0, 0, nullptr);
    Z_AnnDestroy(deleted, 0);
    Z_AnnDestroy(group, 0);

    // While told of a removal the tree is as it was.
    size_t childrenWhenTold = 0;
    host.onNotify([&](uint32_t code, LPARAM) {
        if (code == ANN_NOTIFY_REMOVED) childrenWhenTold = children(root).size();
    });
    host.clear();
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    host.onNotify(nullptr);
    // The four are kept, recoloured, hidden and drawn. After the undo the root has 5 children, so
    // a 5 here would mean that the tree was replaced before the host was told.
    EXPECT_EQ(4u, childrenWhenTold);

    const auto codes = diffCodes();
    auto count = [&](uint32_t code, HANDLE h) {
        return std::count(codes.begin(), codes.end(), std::make_pair(code, h));
    };
    EXPECT_EQ(1, count(ANN_NOTIFY_REMOVED, drawn));
    EXPECT_EQ(1, count(ANN_NOTIFY_OBJECT_CHANGED, recoloured));
    // Visibility is restored without being reported, because annCompareObjects does not look at
    // it.
    EXPECT_EQ(0, count(ANN_NOTIFY_OBJECT_CHANGED, hidden));
    EXPECT_EQ(0, count(ANN_NOTIFY_OBJECT_CHANGED, kept));
    // The deleted objects come back under the handles they have now, a group
    // and each of its members once.
    std::vector<HANDLE> inserted;
    for (const auto& c : codes)
        if (c.first == ANN_NOTIFY_INSERTED) inserted.push_back(c.second);
    ASSERT_EQ(4u, inserted.size());
    std::vector<uint32_t> ids;
    for (HANDLE h : inserted) {
        uint32_t id = 0;
        EXPECT_EQ(ANN_SUCCESS, idOf(h, &id)) << "a handle valid after the undo";
        ids.push_back(id);
    }
    // Both lists are sorted, so the test fixes which objects come back but not the order in which
    // they are told.
    std::sort(ids.begin(), ids.end());
    std::vector<uint32_t> want{idDeleted, idGroup, idA, idB};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, ids);
    EXPECT_EQ(codes.size(), 6u);
    EXPECT_EQ(uint32_t(ANN_NOTIFY_CHANGES_DONE), host.messages().back().code);
    EXPECT_EQ(5u, children(root).size());
}

TEST_F(UndoTest, ContainerKeepsItsOwnStateAndTheAutomationItsReferences) {
    HANDLE rect = add();
    uint32_t id = 0;
    idOf(rect, &id);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 2));
    Z_AnnAddUndoNode(automation);
    // This change is made after the snapshot and must outlive the undo: a step restores what the
    // container holds, not the scale of the container itself.
    Z_AnnSetScalarX(root, 2.0, 0);
    record->autoData->currentObject = rect;
    AnnObject* ruler = nullptr;
    annLockObject(rect, &ruler);
    // This is a raw pointer to a record that the undo replaces. It must be cleared, or it would
    // point at an object that is gone.
    record->autoData->calibrateRuler = ruler;

    ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    double scale = 0;
    Z_AnnGetScalarX(root, &scale);
    EXPECT_EQ(2.0, scale);
    // The current object is found again by its identity; borrowed records go.
    AnnObject* current = nullptr;
    ASSERT_EQ(ANN_SUCCESS, annLockObject(record->autoData->currentObject, &current));
    EXPECT_EQ(id, current->objectId);
    EXPECT_EQ(nullptr, record->autoData->calibrateRuler);

    // An object that did not come back leaves the automation itself current.
    Z_AnnAddUndoNode(automation);
    HANDLE drawn = add();
    record->autoData->currentObject = drawn;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    EXPECT_EQ(automation, record->autoData->currentObject);
}

TEST_F(UndoTest, HistoryLeavesNothingBehind) {
    add();
    add(ANN_TYPE_NOTE);
    const int objects = annLiveObjectCount();
    {
        KrnGuard guard;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 2));
        // Each way out of the history is used: four snapshots at depth 2 push out two, the undo
        // uses one, and depth 0 drops the last. The history is then set up again and dropped once
        // more with a snapshot in it.
        for (int i = 0; i < 4; ++i) Z_AnnAddUndoNode(automation);
        Z_AnnUndo(automation);
        Z_AnnSetUndoDepth(automation, 0);
        Z_AnnSetUndoDepth(automation, 3);
        Z_AnnAddUndoNode(automation);
        Z_AnnSetUndoDepth(automation, 0);
    }
    EXPECT_EQ(objects, annLiveObjectCount());
}

TEST(UndoDiff, ComparedFields) {
    HANDLE a = nullptr, b = nullptr;
    Z_AnnCreate(ANN_TYPE_RECTANGLE, &a);
    Z_AnnCopy(a, &b);
    AnnObject *x, *y;
    annLockObject(a, &x);
    annLockObject(b, &y);
    // The result is 0 for no difference and 1 for a difference; a fresh copy has none.
    EXPECT_EQ(0, annCompareObjects(x, y));
    y->visible = !x->visible;
    y->tag = 77;
    EXPECT_EQ(0, annCompareObjects(x, y)) << "visibility and tag are not compared";
    Z_AnnSetText(b, L"", 0);
    Z_AnnSetText(a, nullptr, 0);
    y->lineWidth = x->lineWidth + 1;
    EXPECT_EQ(1, annCompareObjects(x, y));
    y->lineWidth = x->lineWidth;
    Z_AnnSetHyperlink(b, 1, 0, 0, L"x", 0);
    EXPECT_EQ(1, annCompareObjects(x, y));
    Z_AnnDestroy(a, 0);
    Z_AnnDestroy(b, 0);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annUndoNotifyDiff(nullptr, x == y ? x : nullptr));
}

// Each step keeps the object as it was then, in fields the diff does not
// compare as well: a step after a change must not keep the record of the
// step before it.
TEST_F(UndoTest, EveryStepRestoresFieldsTheDiffDoesNotCompare) {
    // One row for each field. The setter writes version 0, 1 or 2, through the public call or
    // straight into the record, and the getter reads it back. Where a getter gives -1 the field is
    // missing, which matches no expected version.
    struct Case {
        const char* name;
        void (*set)(HANDLE, AnnObject*, int);
        int (*get)(const AnnObject*);
    };
    // Static, so that the lambdas can use it without a capture; with a capture they would not
    // convert to the function pointers of Case. The version is the digit at index 3.
    static wchar_t keys[3][8] = {L"key0", L"key1", L"key2"};
    const Case cases[] = {
        {"tag", [](HANDLE h, AnnObject*, int v) { Z_AnnSetTag(h, uint32_t(v), 0); },
         [](const AnnObject* o) { return int(o->tag); }},
        {"visible", [](HANDLE, AnnObject* o, int v) { o->visible = uint32_t(v); },
         [](const AnnObject* o) { return int(o->visible); }},
        {"user data of the same size",
         [](HANDLE h, AnnObject*, int v) {
             // Only the byte at index 3 changes and the size stays 6, so comparing sizes alone
             // would not notice the edit.
             const uint8_t bytes[6] = {1, 2, 3, uint8_t(v), 5, 6};
             Z_AnnSetUserData(h, bytes, sizeof bytes, 0);
         },
         [](const AnnObject* o) { return o->userDataSize == 6 ? int(o->userData[3]) : -1; }},
        {"lock key", [](HANDLE, AnnObject* o, int v) { annFreeString(&o->lockKey); annDupString(keys[v], &o->lockKey); },
         [](const AnnObject* o) { return o->lockKey ? int(o->lockKey[3] - L'0') : -1; }},
        {"owner", [](HANDLE, AnnObject* o, int v) { annFreeString(&o->user); annDupString(keys[v], &o->user); },
         [](const AnnObject* o) { return o->user ? int(o->user[3] - L'0') : -1; }},
        {"last menu bit byte", [](HANDLE, AnnObject* o, int v) { annOwnRarePart(o)->menuFlags.bits[61] = uint8_t(v); },
         [](const AnnObject* o) { return int(o->rare->menuFlags.bits[61]); }},
        {"name offset", [](HANDLE, AnnObject* o, int v) { o->nameOffset.x = v * 0.5; },
         [](const AnnObject* o) { return int(o->nameOffset.x * 2); }},
        {"handle record",
         [](HANDLE, AnnObject* o, int v) {
             // At least 8 records are asked for so that index 5 exists, whatever the object had
             // before.
             annOwnDefaultHandles(o, std::max<uint32_t>(o->defaultHandleCount, 8));
             o->defaultHandles[5].pen = COLORREF(v);
         },
         [](const AnnObject* o) { return int(o->defaultHandles[5].pen); }},
        {"user handle",
         [](HANDLE, AnnObject* o, int v) {
             // The handle is appended on the first call only. Later versions change it in place,
             // so the count stays 1 and cannot give the change away.
             if (o->userHandles.count == 0) {
                 const AnnHandle h{};
                 annHandleListAppend(&o->userHandles, &h, nullptr, ANN_HANDLE_ALL);
             }
             o->userHandles.handles[0].fill = COLORREF(v);
         },
         [](const AnnObject* o) { return o->userHandles.count == 1 ? int(o->userHandles.handles[0].fill) : -1; }},
        {"fixed state",
         [](HANDLE, AnnObject* o, int v) {
             if (!o->fixedStack) {
                 o->fixedStack = static_cast<AnnFixedStack*>(KRN_ALLOCZ(1, sizeof(AnnFixedStack)));
                 o->fixedStack->items = static_cast<uint32_t*>(KRN_ALLOCZ(2, sizeof(uint32_t)));
                 o->fixedStack->capacity = 2;
                 o->fixedStack->count = 1;
             }
             // Index 1 lies past the count of 1 but within the capacity of 2, so a step has to
             // keep the whole allocated array and not just the items in use.
             o->fixedStack->items[1] = uint32_t(v);
         },
         [](const AnnObject* o) { return o->fixedStack ? int(o->fixedStack->items[1]) : -1; }},
    };
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 4));
    for (const Case& c : cases) {
        // Each case starts from a cleared page and uses up both of its snapshots, so nothing
        // carries over. The object under test stands between two neighbours, which puts it at
        // index 1.
        for (HANDLE h : children(root)) Z_AnnDestroy(h, 0);
        add(ANN_TYPE_ELLIPSE);
        HANDLE h = add();
        add(ANN_TYPE_LINE);
        // Looked up by position on each call, because an undo replaces the record and only the
        // place in the order stays the same.
        auto target = [&] {
            AnnObject* o = nullptr;
            annLockObject(children(root)[1], &o);
            return o;
        };
        // The snapshots hold versions 0 and 1 while the page ends at 2, so the undos must read 1
        // and then 0. If the second step had reused the first one's record because the comparison
        // saw no change, the first undo would read 0.
        c.set(h, target(), 0);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnAddUndoNode(automation));
        c.set(h, target(), 1);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnAddUndoNode(automation));
        c.set(h, target(), 2);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
        EXPECT_EQ(1, c.get(target())) << c.name;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
        EXPECT_EQ(0, c.get(target())) << c.name;
    }
}

// A step holds what changed since the step before it, not a copy of the page;
// objects inserted, removed or moved in the order before the change are found
// again, and undo restores that order. The page is large enough for the
// comparison to be shared among threads.
TEST_F(UndoTest, AStepHoldsWhatChanged) {
    constexpr int kObjects = 1100;
    for (int i = 0; i < kObjects; ++i) add(i % 2 ? ANN_TYPE_ELLIPSE : ANN_TYPE_RECTANGLE);
    auto ids = [&] {
        std::vector<uint32_t> v;
        for (HANDLE h : children(root)) {
            uint32_t id = 0;
            idOf(h, &id);
            v.push_back(id);
        }
        return v;
    };
    const std::vector<uint32_t> original = ids();
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 4));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnAddUndoNode(automation));
    const AnnRectD moved{100, 100, 150, 140};
    // Gives the number of blocks a new snapshot adds. A copy of all 1100 objects would need far
    // more than the limits below, even at one block each.
    auto blocksOfAStep = [&] {
        const int before = Z_KrnDebugCount(0);
        EXPECT_EQ(ANN_SUCCESS, Z_AnnAddUndoNode(automation));
        return Z_KrnDebugCount(0) - before;
    };
    Z_AnnSetRect(children(root)[kObjects / 2], &moved);
    EXPECT_LT(blocksOfAStep(), 40) << "one object moved";
    // Every later object moves up one place. Matching by position would pair each with the wrong
    // neighbour and store nearly the whole page again.
    Z_AnnDestroy(children(root)[0], 0);
    EXPECT_LT(blocksOfAStep(), 40) << "the first object deleted";
    const std::vector<uint32_t> withoutFirst = ids();
    std::vector<HANDLE> kids = children(root);
    HANDLE group = add(ANN_TYPE_CONTAINER);
    // The object leaves the page for a group at the end of the order, so this step combines a
    // removal, an insertion and a change.
    Z_AnnInsert(group, kids[10], 0);
    Z_AnnSetRect(kids[20], &moved);
    EXPECT_LT(blocksOfAStep(), 60) << "a group made of one object and another moved";

    // The four snapshots hold the original, the moved object, the page without its first object,
    // and the page with the group. The first undo only returns to the state just recorded; the
    // second reaches the page without its first object, and the fourth the original.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    EXPECT_EQ(withoutFirst, ids());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnUndo(automation));
    EXPECT_EQ(original, ids());
}

// A host that answers an undo's notifications (the undo event before it, the
// objects it takes away, brings back and changes) by clearing the history,
// undoing again, or destroying the automation, the root or the object it is
// told of: the undo ends without a fault or a leak. The `reentry_heap` test
// runs it under Wine's heap checking.
TEST(Reentry, UndoSurvivesTheHostWhileItIsTold) {
    enum Act { ClearHistory, UndoAgain, DestroyAutomation, DestroyRoot, DestroyTold };
    const char* names[] = {"clear the history", "undo again", "destroy the automation", "destroy the root",
                           "destroy the object told of"};
    // Each of the four codes is paired with each of the five acts, and each pair starts with a new
    // window and new objects, so damage from one cannot hide in the next.
    for (uint32_t code : {uint32_t(ANN_NOTIFY_EVENT), uint32_t(ANN_NOTIFY_REMOVED), uint32_t(ANN_NOTIFY_INSERTED),
                          uint32_t(ANN_NOTIFY_OBJECT_CHANGED)}) {
        for (int act = ClearHistory; act <= DestroyTold; ++act) {
            const int objects = annLiveObjectCount();
            // Declared outside the inner block, so it is still in place when the window and all
            // objects of the run are gone.
            KrnGuard guard;
            {
                HostWindow host;
                HANDLE automation = nullptr, root = nullptr;
                ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
                ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(host.hwnd(), nullptr, 1, &root));
                ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoContainer(automation, root));
                HANDLE kept = nullptr, deleted = nullptr, drawn = nullptr;
                Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &kept);
                Z_AnnCreateItem(root, ANN_TYPE_ELLIPSE, 1, &deleted);
                ASSERT_EQ(ANN_SUCCESS, Z_AnnSetUndoDepth(automation, 4));
                Z_AnnAddUndoNode(automation);
                // A second, equal snapshot, so that a nested undo still finds a step while the
                // outer one is running.
                Z_AnnAddUndoNode(automation);
                // The three edits make the undo send every code under test: the recolouring gives
                // the change, the destroyed object the insertion and the new line the removal.
                Z_AnnSetForeColor(kept, 0x00FF00, 0);
                Z_AnnDestroy(deleted, 0);
                Z_AnnCreateItem(root, ANN_TYPE_LINE, 1, &drawn);
                bool done = false;
                host.onNotify([&](uint32_t got, LPARAM lParam) {
                    if (done || got != code) return;
                    // Set before the act, because the act may itself raise the same code and would
                    // otherwise enter here again without end.
                    done = true;
                    switch (act) {
                    case ClearHistory: Z_AnnSetUndoDepth(automation, 0); break;
                    case UndoAgain: Z_AnnUndo(automation); break;
                    // The handle is cleared with the object, so the code after the undo can tell
                    // that it is gone.
                    case DestroyAutomation: Z_AnnDestroy(automation, 0); automation = nullptr; break;
                    case DestroyRoot: Z_AnnDestroy(root, 0); root = nullptr; break;
                    // For the undo event the kept object is destroyed in place of one named by
                    // lParam, since only the other codes are read as carrying the object's handle.
                    default: Z_AnnDestroy(got == ANN_NOTIFY_EVENT ? kept : HANDLE(lParam), 0); break;
                    }
                });
                Z_AnnUndo(automation);
                host.onNotify(nullptr);
                // Without this check a code that never arrived would let the run pass with nothing
                // tested.
                EXPECT_TRUE(done) << names[act] << " at code " << code;
                // Whatever the act left behind, the automation must stand another undo. Its status
                // is not checked, as the history or the root may be gone by now.
                if (automation) Z_AnnUndo(automation);
                Z_AnnDestroy(automation, 0);
                Z_AnnDestroy(root, 0);
            }
            EXPECT_EQ(objects, annLiveObjectCount()) << names[act] << " at code " << code;
        }
    }
}
