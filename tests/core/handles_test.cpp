// Handles: the list's storage, user handles, handle positions as the
// enumeration reports them (4 and 8 own handles, rotate handles), the rotate
// options, the frame's rotate handles and the drop of a dragged rotate centre.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/handles.h"
#include "core/multiselect.h"
#include "core/rect.h"
#include "core/rotate_handles.h"
#include "core/tree.h"
#include "core/update.h"
#include "core/user_handles.h"
#include "krn_guard.h"
#include "object_fixture.h"
#include "page_fixture.h"
#include "zwann.h"
#include "zwkrn.h"

using namespace pagefix;

namespace {

// Builds a handle from the library's defaults and then claims three things through the mask: the
// id, the position, and that the position is in document units. Without ANN_HANDLE_DOCUMENT the
// pixel fields would be read instead of x and y. On a page at zoom 2, inDocument(42, 1, 2) shows
// up at pixel (2, 4).
AnnHandle inDocument(int id, double x, double y) {
    AnnHandle h;
    annInitHandles(&h, 1);
    h.id = id;
    h.x = x;
    h.y = y;
    h.flags = ANN_HANDLE_ID | ANN_HANDLE_POSITION | ANN_HANDLE_DOCUMENT;
    return h;
}

// Everything an enumeration hands over, in order.
struct Seen {
    std::vector<AnnHandleInfo> infos;
    // The value -1 matches no call, because call indexes start at 0, so by default the enumeration
    // runs to its end.
    int stopAt = -1;          // index of the call that returns 0
    // With 1 the callback changes the record and asks for the change to be stored; with 2 it only
    // looks.
    int result = 2;           // result of the other calls
    COLORREF newFill = 0;
};

// Enumeration callback. The record is copied before any change, so infos holds what the library
// reported and not what the callback made of it.
int ZWANN_API record(HANDLE, AnnHandleInfo* info, void* data) {
    auto* seen = static_cast<Seen*>(data);
    seen->infos.push_back(*info);
    // The size has already grown by this call, so size - 1 is its index. With stopAt 4 the fifth
    // call returns 0 and five records are kept.
    if (int(seen->infos.size()) - 1 == seen->stopAt) return 0;
    if (seen->result == 1) {
        info->fill = seen->newFill;
        // A fixed offset makes a stored id easy to tell from the reported one: 42 becomes 1042.
        info->id += 1000;
        info->x += 50;  // positions are never written back
    }
    return seen->result;
}

}  // namespace

// --- the list -------------------------------------------------------------------------

TEST(HandleList, ClearFreesTheArraysAndTheNextAppendAllocatesAfresh) {
    KrnGuard guard;
    AnnUserHandleList list;
    annHandleListInit(&list);
    AnnHandle h = inDocument(1, 0, 0);
    const POINT p{3, 4};
    // Room grows by ten at a time: the first append makes 10 and the eleventh makes 20, so twelve
    // appends end at capacity 20.
    for (int i = 0; i < 12; ++i) ASSERT_EQ(annHandleListAppend(&list, &h, &p, ANN_HANDLE_ALL), ANN_SUCCESS);
    EXPECT_EQ(list.capacity, 20);
    // The list owns two blocks, the handles and their pixel points, which is why clearing it must
    // lower the count by exactly 2.
    const int live = Z_KrnDebugCount(0);
    ASSERT_EQ(annHandleListClear(&list), ANN_SUCCESS);
    EXPECT_EQ(Z_KrnDebugCount(0), live - 2);
    EXPECT_EQ(list.handles, nullptr);
    EXPECT_EQ(list.points, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
    ASSERT_EQ(annHandleListAppend(&list, &h, &p, ANN_HANDLE_ALL), ANN_SUCCESS);
    // Back at capacity 0, the list starts again with the first step of 10, not with its former 20.
    EXPECT_EQ(list.capacity, 10);
    EXPECT_EQ(list.points[0].y, 4);
    annHandleListClear(&list);
    // A list whose size field does not fit is refused. The arrays were freed by the clear just
    // above, so the refused call leaves nothing behind.
    list.size = 56;
    EXPECT_EQ(annHandleListClear(&list), ANN_ERR_INVALID_PARAMETER);
}

TEST(HandleList, ReserveMakesExactRoomAndKeepsTheListOnFailure) {
    KrnGuard guard;
    AnnUserHandleList list;
    annHandleListInit(&list);
    EXPECT_EQ(annHandleListReserve(nullptr, 2), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(annHandleListReserve(&list, -1), ANN_ERR_INVALID_PARAMETER);
    // Reserving nothing is allowed and allocates nothing, so the array pointer stays null.
    ASSERT_EQ(annHandleListReserve(&list, 0), ANN_SUCCESS);
    EXPECT_EQ(list.handles, nullptr);
    const AnnHandle h = inDocument(5, 1, 2);
    const POINT p{7, 8};
    ASSERT_EQ(annHandleListReserve(&list, 2), ANN_SUCCESS);
    EXPECT_EQ(list.capacity, 2);
    // Two appends fill the reserved room and the third adds the usual step of ten: 2 + 10 = 12.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(annHandleListAppend(&list, &h, &p, ANN_HANDLE_ALL), ANN_SUCCESS);
    EXPECT_EQ(list.capacity, 12);  // past the reserved room the list grows as usual
    // A request that already fits changes nothing; reserving never shrinks the room.
    ASSERT_EQ(annHandleListReserve(&list, 5), ANN_SUCCESS);
    EXPECT_EQ(list.capacity, 12);
    const AnnHandle* before = list.handles;
    // The first allocation, for the handles, succeeds and the second fails. The list may therefore
    // take over the new arrays only when it has both of them.
    Z_KrnDebugFailAt(2);  // the points of the larger room
    EXPECT_EQ(annHandleListReserve(&list, 20), ANN_ERR_NO_MEMORY);
    // Zero turns the planned failure off again, so that later allocations work.
    Z_KrnDebugFailAt(0);
    // An unchanged pointer, count and capacity show that the old arrays stayed in use and were
    // neither freed nor half replaced.
    EXPECT_EQ(list.handles, before);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.capacity, 12);
    EXPECT_EQ(list.points[2].y, 8);
    annHandleListClear(&list);
}

// A rotate handle list takes room for its centre and grip only, and a copy
// takes what its source holds.
TEST(HandleList, RotateHandlesTakeTheRoomTheyUse) {
    KrnGuard guard;
    Options opt(kPlain | ANN_OPT_ROTATE_HANDLES);
    AnnObject* root = page();
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    setRect(rect, 10, 10, 60, 40);
    // The two handles are the centre at index 0 and the grip at index 1. A capacity of 2 shows
    // that exact room was reserved, since a plain append would have made 10.
    ASSERT_EQ(rect->rotateHandles.count, 2);
    EXPECT_EQ(rect->rotateHandles.capacity, 2);
    AnnObject* copy = nullptr;
    ASSERT_EQ(annCloneObject(rect, &copy), ANN_SUCCESS);
    EXPECT_EQ(copy->rotateHandles.count, 2);
    EXPECT_EQ(copy->rotateHandles.capacity, 2);
    EXPECT_EQ(copy->rotateHandles.handles[1].id, rect->rotateHandles.handles[1].id);
    // The copy was made outside the page's tree, so it is freed by itself.
    annFreeObject(copy);
    destroy(root);
}

// --- user handles ---------------------------------------------------------------------------

TEST(UserHandles, GrowGetAndDelete) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    setRect(rect, 10, 10, 60, 40);
    HANDLE h = handleOf(rect);
    // Handle i has id i and position (i, 2i), so each later check can tell which handle it is
    // looking at. The eleventh one forces the growth from 10 to 20.
    for (int i = 0; i < 11; ++i) {
        const AnnHandle add = inDocument(i, i, 2 * i);
        ASSERT_EQ(Z_AnnAddUserHandle(h, &add), ANN_SUCCESS);
    }
    EXPECT_EQ(rect->userHandles.capacity, 20);
    uint32_t count = 0;
    // Reading all handles takes two calls: a null array asks for the count, then an array of that
    // length takes the records. Either pointer may be null, but not both.
    ASSERT_EQ(Z_AnnGetUserHandles(h, nullptr, &count), ANN_SUCCESS);
    EXPECT_EQ(count, 11u);
    std::vector<AnnHandle> all(count);
    ASSERT_EQ(Z_AnnGetUserHandles(h, all.data(), nullptr), ANN_SUCCESS);
    EXPECT_EQ(all[10].id, 10);
    // This page is not zoomed, so document y 20 is also pixel 20.
    EXPECT_EQ(all[10].clientY, 20);
    EXPECT_EQ(Z_AnnGetUserHandles(h, nullptr, nullptr), ANN_ERR_INVALID_PARAMETER);

    AnnHandle got;
    // Valid indexes run from 0 to count - 1. With eleven handles, 11 is the first one refused.
    EXPECT_EQ(Z_AnnGetUserHandle(h, 11, &got), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetUserHandle(h, -1, &got), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetUserHandle(h, 0, nullptr), ANN_ERR_INVALID_PARAMETER);
    ASSERT_EQ(Z_AnnGetUserHandle(h, 3, &got), ANN_SUCCESS);
    EXPECT_EQ(got.size, 20u);
    // The mask only tells a call which fields to take. It was set when the handle was added and
    // comes back as 0.
    EXPECT_EQ(got.flags, 0u);
    EXPECT_EQ(got.id, 3);
    EXPECT_NEAR(got.y, 6, kTol);

    // The last handle takes the place of a deleted one.
    ASSERT_EQ(Z_AnnDeleteUserHandle(h, 0), ANN_SUCCESS);
    // Deleting does not keep the order: handle 10 moves from the end into slot 0, so an index
    // remembered from before may now name another handle.
    ASSERT_EQ(Z_AnnGetUserHandle(h, 0, &got), ANN_SUCCESS);
    EXPECT_EQ(got.id, 10);
    // The pixel point has to move together with its handle, because the two are kept in parallel
    // arrays.
    EXPECT_EQ(got.clientX, 10);
    // Ten handles are left, so index 10, valid before the deletion, is now out of range.
    EXPECT_EQ(Z_AnnGetUserHandle(h, 10, &got), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnDeleteUserHandle(h, 10), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnDeleteUserHandle(h, -2), ANN_ERR_INVALID_PARAMETER);
    // The index -1 means all handles; other negative values such as -2 are refused.
    ASSERT_EQ(Z_AnnDeleteUserHandle(h, -1), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnGetUserHandles(h, nullptr, &count), ANN_SUCCESS);
    EXPECT_EQ(count, 0u);
    const AnnHandle again = inDocument(7, 1, 1);
    // Deleting all handles leaves a list that can be filled again from index 0.
    ASSERT_EQ(Z_AnnAddUserHandle(h, &again), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnGetUserHandle(h, 0, &got), ANN_SUCCESS);
    EXPECT_EQ(got.id, 7);
    destroy(root);
}

TEST(UserHandles, FailedGrowthAddsNothing) {
    KrnGuard guard;
    Options opt(kPlain);
    AnnObject* rect = make(ANN_TYPE_RECTANGLE);
    // Ten handles fill the first step exactly, so that the next add must allocate and can be made
    // to fail.
    for (int i = 0; i < 10; ++i) {
        const AnnHandle add = inDocument(i, i, i);
        ASSERT_EQ(Z_AnnAddUserHandle(handleOf(rect), &add), ANN_SUCCESS);
    }
    const AnnHandle more = inDocument(10, 0, 0);
    // The very first allocation of the growth fails. The add must report it and leave count,
    // capacity and the ten stored handles as they were.
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(Z_AnnAddUserHandle(handleOf(rect), &more), ANN_ERR_NO_MEMORY);
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(rect->userHandles.count, 10);
    EXPECT_EQ(rect->userHandles.capacity, 10);
    EXPECT_EQ(rect->userHandles.handles[9].id, 9);
    destroy(rect);
}

TEST(UserHandles, PositionsConvertThroughTheObjectsMatrices) {
    Options opt(kPlain);
    AnnObject* root = page(2);
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    setRect(rect, 10, 10, 60, 40);
    HANDLE h = handleOf(rect);
    // Given in pixels at zoom 2: (40, 20) is (20, 10) in the document.
    AnnHandle pixel;
    annInitHandles(&pixel, 1);
    pixel.clientX = 40;
    pixel.clientY = 20;
    // Without the document flag the position is read from clientX and clientY, and x and y are
    // worked out from it by dividing by the zoom.
    pixel.flags = ANN_HANDLE_POSITION;
    ASSERT_EQ(Z_AnnAddUserHandle(h, &pixel), ANN_SUCCESS);
    AnnHandle got;
    ASSERT_EQ(Z_AnnGetUserHandle(h, 0, &got), ANN_SUCCESS);
    EXPECT_NEAR(got.x, 20, kTol);
    EXPECT_NEAR(got.y, 10, kTol);
    EXPECT_EQ(got.clientX, 40);
    // Zoomed to 3, the handle follows its document position.
    root->scalarX = root->scalarY = 3;
    annUpdateObject(root, ANN_UPDATE_RECALC);
    ASSERT_EQ(Z_AnnGetUserHandle(h, 0, &got), ANN_SUCCESS);
    EXPECT_EQ(got.clientX, 60);
    EXPECT_EQ(got.clientY, 30);

    // Changed in document units, then in pixels, then only its style.
    AnnHandle change = inDocument(5, 7.5, 2);
    // Drops the id bit that inDocument sets, so the id 5 in the record must be ignored and the
    // handle keeps id 0.
    change.flags = ANN_HANDLE_POSITION | ANN_HANDLE_DOCUMENT;
    ASSERT_EQ(Z_AnnChangeUserHandle(h, 0, &change), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnGetUserHandle(h, 0, &got), ANN_SUCCESS);
    EXPECT_EQ(got.clientX, 23);  // 22.5 rounds away from zero
    EXPECT_EQ(got.clientY, 6);
    EXPECT_EQ(got.id, 0);        // the id was not in the mask
    change.clientX = 90;
    change.clientY = 45;
    // Now the pixels count and the old x and y in the record do not: (90, 45) divided by 3 is (30,
    // 15).
    change.flags = ANN_HANDLE_POSITION;
    ASSERT_EQ(Z_AnnChangeUserHandle(h, 0, &change), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnGetUserHandle(h, 0, &got), ANN_SUCCESS);
    EXPECT_NEAR(got.x, 30, kTol);
    EXPECT_NEAR(got.y, 15, kTol);
    change.fill = 0x123456;
    change.shape = 3;
    // A value that must not arrive: with no position bit in the mask, x stays at 30.
    change.x = 999;
    change.flags = ANN_HANDLE_FILL | ANN_HANDLE_SHAPE;
    ASSERT_EQ(Z_AnnChangeUserHandle(h, 0, &change), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnGetUserHandle(h, 0, &got), ANN_SUCCESS);
    EXPECT_EQ(got.fill, 0x123456u);
    EXPECT_EQ(got.shape, 3u);
    EXPECT_NEAR(got.x, 30, kTol);
    EXPECT_EQ(Z_AnnChangeUserHandle(h, 1, &change), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnChangeUserHandle(h, 0, nullptr), ANN_ERR_INVALID_PARAMETER);
    destroy(root);
}

// --- positions as the enumeration reports them ------------------------------------------------

TEST(EnumHandles, OwnHandlesForFourAndEightAndTheRotateHandles) {
    struct Row {
        uint32_t options;
        // Expected positions in pixels. The document positions are half of these, because the page
        // is at zoom 2.
        std::vector<std::pair<double, double>> own;
    };
    // Rectangle (10, 20)-(30, 40) at zoom 2: corners p0, p1, p2, p3, then the
    // middles of p0-p1, p1-p2, p2-p3, p3-p0.
    const Row rows[] = {
        {kPlain | ANN_OPT_ROTATE_HANDLES, {{20, 40}, {20, 80}, {60, 80}, {60, 40}}},
        {kPlain | ANN_OPT_ROTATE_HANDLES | ANN_OPT_EIGHT_HANDLES,
         {{20, 40}, {20, 80}, {60, 80}, {60, 40}, {20, 60}, {40, 80}, {60, 60}, {40, 40}}},
    };
    for (const Row& row : rows) {
        Options opt(row.options);
        AnnObject* root = page(2);
        AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
        setRect(rect, 10, 20, 30, 40);
        // Building replaces the rotate handles that are already there instead of adding to them;
        // otherwise the total below would be higher by two.
        ASSERT_EQ(annBuildRotateHandles(rect, 0), ANN_SUCCESS);
        const AnnHandle user = inDocument(42, 1, 2);
        ASSERT_EQ(Z_AnnAddUserHandle(handleOf(rect), &user), ANN_SUCCESS);
        Seen seen;
        ASSERT_EQ(Z_AnnEnumerateHandles(handleOf(rect), record, &seen), ANN_SUCCESS);
        const size_t own = row.own.size();
        // One user handle and two rotate handles follow the own ones: 4 + 3 = 7 records, or 8 + 3
        // = 11 with eight handles.
        ASSERT_EQ(seen.infos.size(), own + 3);
        for (size_t i = 0; i < own; ++i) {
            const AnnHandleInfo& info = seen.infos[i];
            EXPECT_EQ(info.size, 68u);
            EXPECT_EQ(info.kind, uint32_t(ANN_HANDLES_OWN));
            // The index counts within one kind while total covers all kinds. The grip therefore
            // has index 1, although it is the last record.
            EXPECT_EQ(info.index, int(i));
            EXPECT_EQ(info.total, own + 3);
            EXPECT_EQ(info.reserved, 0u);
            EXPECT_EQ(info.clientX, row.own[i].first) << i;
            EXPECT_EQ(info.clientY, row.own[i].second) << i;
            EXPECT_NEAR(info.x, row.own[i].first / 2, kTol);
            EXPECT_NEAR(info.y, row.own[i].second / 2, kTol);
        }
        const AnnHandleInfo& u = seen.infos[own];
        EXPECT_EQ(u.kind, uint32_t(ANN_HANDLES_USER));
        EXPECT_EQ(u.id, 42);
        EXPECT_EQ(u.clientX, 2);
        EXPECT_EQ(u.clientY, 4);
        // Centre (20, 30) and grip 30 units above the top edge's middle.
        const AnnHandleInfo& c = seen.infos[own + 1];
        const AnnHandleInfo& g = seen.infos[own + 2];
        EXPECT_EQ(c.kind, uint32_t(ANN_HANDLES_ROTATE));
        EXPECT_EQ(c.id, ANN_HANDLE_ROTATE_CENTRE);
        EXPECT_EQ(c.shape, 6u);
        EXPECT_EQ(c.fill, 0x00FF00u);
        EXPECT_EQ(c.clientX, 40);
        EXPECT_EQ(c.clientY, 60);
        EXPECT_EQ(g.id, ANN_HANDLE_ROTATE_GRIP);
        EXPECT_EQ(g.index, 1);
        EXPECT_NEAR(g.x, 20, kTol);
        // The top edge lies at y 20, so the grip is at 20 - 30 = -10, which is pixel -20. A handle
        // may lie outside the page.
        EXPECT_NEAR(g.y, -10, kTol);
        EXPECT_EQ(g.clientY, -20);
        destroy(root);
    }
}

TEST(EnumHandles, WriteBackStopAndContainerLists) {
    Options opt(kPlain | ANN_OPT_ROTATE_HANDLES | ANN_OPT_MULTISELECT);
    AnnObject* root = page();
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    setRect(rect, 10, 20, 30, 40);
    annBuildRotateHandles(rect, 0);
    const AnnHandle user = inDocument(42, 1, 2);
    ASSERT_EQ(Z_AnnAddUserHandle(handleOf(rect), &user), ANN_SUCCESS);

    Seen writer;
    writer.result = 1;
    writer.newFill = 0x0000FF;
    ASSERT_EQ(Z_AnnEnumerateHandles(handleOf(rect), record, &writer), ANN_SUCCESS);
    EXPECT_EQ(rect->defaultHandles[0].fill, 0x0000FFu);
    // Own handle 0 had id 0, so the stored id is 0 + 1000.
    EXPECT_EQ(rect->defaultHandles[0].id, 1000);
    EXPECT_EQ(rect->userHandles.handles[0].id, 1042);
    // The callback added 50 to x, yet the stored position is still 1: fill and id are taken over,
    // the position is not.
    EXPECT_NEAR(rect->userHandles.handles[0].x, 1, kTol);
    EXPECT_EQ(rect->rotateHandles.handles[0].fill, 0x0000FFu);
    EXPECT_EQ(rect->rotateHandles.handles[0].id, ANN_HANDLE_ROTATE_CENTRE);  // rotate ids stay

    Seen stopper;
    stopper.stopAt = 4;  // the user handle
    // Calls 0 to 3 are the own handles and call 4 is the user handle. A stopped enumeration
    // returns 2 instead of ANN_SUCCESS, and the stopping call still counts among the five records.
    EXPECT_EQ(Z_AnnEnumerateHandles(handleOf(rect), record, &stopper), 2);
    EXPECT_EQ(stopper.infos.size(), 5u);
    EXPECT_EQ(Z_AnnEnumerateHandles(handleOf(rect), nullptr, nullptr), ANN_ERR_INVALID_PARAMETER);

    // A container's frame handles come last: 8 resize handles, then 2 rotate handles.
    AnnObject* other = make(ANN_TYPE_RECTANGLE, root);
    setRect(other, 100, 100, 120, 130);
    // The frame's handles depend on the selection, so both objects are selected first, then the
    // positions are recalculated, and only then is the frame rebuilt from them.
    rect->selected = other->selected = 1;
    annUpdateObject(root, ANN_UPDATE_RECALC);
    annMultiSelUpdate(root, ANN_MULTISEL_REBUILD);
    Seen frame;
    ASSERT_EQ(Z_AnnEnumerateHandles(handleOf(root), record, &frame), ANN_SUCCESS);
    size_t resize = 0, turn = 0;
    for (const AnnHandleInfo& i : frame.infos) {
        // A comparison adds 0 or 1. Counting by kind leaves the check independent of what else the
        // container reports.
        resize += i.kind == ANN_HANDLES_MULTISEL;
        turn += i.kind == ANN_HANDLES_MULTISEL_ROTATE;
    }
    EXPECT_EQ(resize, 8u);
    EXPECT_EQ(turn, 2u);
    EXPECT_EQ(frame.infos.back().kind, uint32_t(ANN_HANDLES_MULTISEL_ROTATE));
    destroy(root);
}

// --- rotate options and the frame's rotate handles -----------------------------------------------

TEST(RotateOptions, RecordChecksAndFields) {
    Options opt(kPlain | ANN_OPT_ROTATE_HANDLES);
    AnnObject* root = page();
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    setRect(rect, 10, 20, 30, 40);
    HANDLE h = handleOf(rect);

    // The fields are size, mask, show and reserved. The odd 77 shows whether a call has written to
    // show.
    AnnRotateOptions o{0, 1, 77, 0};
    // A wrong size is refused before anything is written, so size is still 0 and show still 77.
    EXPECT_EQ(Z_AnnGetRotateOptions(h, &o, 12), ANN_ERR_STRUCT_SIZE);
    EXPECT_EQ(o.size, 0u);
    EXPECT_EQ(o.show, 77u);
    o.reserved = 1;
    // The size is written before the reserved field is checked, so it reads 16 even though the
    // call fails.
    EXPECT_EQ(Z_AnnGetRotateOptions(h, &o, 16), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(o.size, 16u);
    o.reserved = 0;
    EXPECT_EQ(Z_AnnGetRotateOptions(nullptr, &o, 16), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetRotateOptions(h, nullptr, 16), ANN_ERR_INVALID_PARAMETER);
    ASSERT_EQ(Z_AnnGetRotateOptions(h, &o, 16), ANN_SUCCESS);
    EXPECT_EQ(o.show, 1u);

    // When setting, the size comes from the record itself, and 15 is refused before the mask is
    // looked at.
    AnnRotateOptions set{15, 1, 0, 0};
    EXPECT_EQ(Z_AnnSetRotateOptions(h, &set, 0), ANN_ERR_STRUCT_SIZE);
    set.size = 16;
    set.reserved = 2;
    EXPECT_EQ(Z_AnnSetRotateOptions(h, &set, 0), ANN_ERR_INVALID_PARAMETER);
    set.reserved = 0;
    ASSERT_EQ(Z_AnnSetRotateOptions(h, &set, 0), ANN_SUCCESS);
    EXPECT_EQ(rect->showRotateHandles, 0u);
    // Mask bit 1 selects the show flag and bit 2 asks for a rebuild. On a plain object the request
    // is only noted in a flag.
    set.mask = 2;
    ASSERT_EQ(Z_AnnSetRotateOptions(h, &set, 0), ANN_SUCCESS);
    EXPECT_EQ(rect->rebuildRotateHandles, 1u);
    // An empty mask selects nothing and still succeeds.
    set.mask = 0;
    EXPECT_EQ(Z_AnnSetRotateOptions(h, &set, 0), ANN_SUCCESS);

    // Through a container with its children: the frame's flag too.
    set.mask = 1;
    set.show = 1;
    // One call with the recurse flag sets both the child's flag and the container's own flag for
    // the frame.
    ASSERT_EQ(Z_AnnSetRotateOptions(handleOf(root), &set, ANN_FLAG_RECURSE), ANN_SUCCESS);
    EXPECT_EQ(rect->showRotateHandles, 1u);
    EXPECT_EQ(root->cont->multiSelShowRotate, 1u);
    destroy(root);
}

TEST(RotateOptions, FrameRotateHandlesAreRebuiltForContainersOnly) {
    Options opt(kPlain);
    AnnObject* root = page();
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    EXPECT_EQ(annMultiSelRotateHandles(rect, 0), ANN_ERR_INVALID_PARAMETER);
    // Three corners describe the frame, and the fourth, (20, 0), follows from them. The centre is
    // (10, 5), and the grip is 30 units above the top edge, at y -30.
    root->cont->multiSelFrame = AnnRect3{{0, 0}, {0, 10}, {20, 10}};
    ASSERT_EQ(annMultiSelRotateHandles(root, 1), ANN_SUCCESS);
    // A reference and not a copy, so the check after the rebuild sees the new positions.
    const AnnUserHandleList& list = root->cont->multiSelRotateHandles;
    ASSERT_EQ(list.count, 2);
    EXPECT_NEAR(list.handles[0].x, 10, kTol);
    EXPECT_NEAR(list.handles[0].y, 5, kTol);
    EXPECT_NEAR(list.handles[1].y, -30, kTol);
    const AnnRotateOptions rebuild{16, 2, 0, 0};
    root->cont->multiSelFrame = AnnRect3{{100, 100}, {100, 110}, {120, 110}};
    // On a container the rebuild request takes effect at once: the moved frame from (100, 100) to
    // (120, 110) has its centre at x 110.
    ASSERT_EQ(Z_AnnSetRotateOptions(handleOf(root), &rebuild, 0), ANN_SUCCESS);
    EXPECT_NEAR(list.handles[0].x, 110, kTol);
    destroy(root);
}

// --- the rotate centre's drop ---------------------------------------------------------------------

TEST(RotateDrag, CentreDropMovesTheGripAlongAndEndsTheDrag) {
    KrnGuard guard;
    Options opt(kPlain | ANN_OPT_ROTATE_HANDLES);
    AnnObject* root = page(2);
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    setRect(rect, 0, 0, 20, 10);
    annBuildRotateHandles(rect, 0);
    // Puts the object into a state other than -1, so that the drop's reset to -1 can be seen.
    rect->defineMode = 1;
    // Dropped at pixel (30, 16): document (15, 8), the centre was (10, 5).
    const POINT drop{30, 16};
    ASSERT_EQ(annMoveRotateCentre(rect, &drop), ANN_SUCCESS);
    EXPECT_NEAR(rect->rotateHandles.handles[0].x, 15, kTol);
    EXPECT_NEAR(rect->rotateHandles.handles[0].y, 8, kTol);
    EXPECT_NEAR(rect->rotateHandles.handles[1].x, 15, kTol);
    // The centre moved by (5, 3) and the grip moves by the same amount, from (10, -30) to (15,
    // -27).
    EXPECT_NEAR(rect->rotateHandles.handles[1].y, -27, kTol);
    EXPECT_EQ(rect->defineMode, -1);
    EXPECT_EQ(annMoveRotateCentre(rect, nullptr), ANN_ERR_INVALID_PARAMETER);

    // Copied by value, because the next call changes the handle in place.
    AnnHandle h = rect->rotateHandles.handles[1];
    EXPECT_EQ(annOffsetRotateHandle(rect, 1, 1, -1), ANN_SUCCESS);
    // The offset is in document units: at zoom 2 one pixel would have moved x by only 0.5.
    EXPECT_NEAR(rect->rotateHandles.handles[1].x, h.x + 1, kTol);
    // Only index 0, the centre, and index 1, the grip, exist.
    EXPECT_EQ(annOffsetRotateHandle(rect, 2, 1, 1), ANN_ERR_INVALID_PARAMETER);
    destroy(root);
}
