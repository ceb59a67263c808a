// The automation's window exports as a host sees them through the DLL:
// activation without a bound container, cursor confinement refusals, the
// cursor exports and the snap grid getter on refused records.
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "krn_guard.h"
#include "zwann.h"

namespace {
// Calls the exported window functions on freshly created objects and checks both the returned
// status and what is left behind: the clip rectangle, the caller's output values and who owns a
// cursor. create reports a failure without stopping the test, so the calls after it still run.
// hotspotX turns a cursor into a number that can be compared, since handles say nothing about
// whose picture they hold. Each test destroys the objects it made.
HANDLE create(uint32_t type) {
    HANDLE h = nullptr;
    EXPECT_EQ(Z_AnnCreate(type, &h), ANN_SUCCESS);
    return h;
}

// GetIconInfo hands the caller new bitmaps, which leak unless they are deleted here. A null cursor
// or a failed query gives -1, which can't be mistaken for the 11 the test uses.
int hotspotX(HCURSOR c) {
    ICONINFO info = {};
    if (!c || !GetIconInfo(c, &info)) return -1;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return int(info.xHotspot);
}
}  // namespace

TEST(WindowApi, AutomationWithoutAContainerDoesNotAttach) {
    HANDLE automation = create(ANN_TYPE_AUTOMATION);
    EXPECT_EQ(Z_AnnSetActiveState(automation, 1), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSetActiveState(automation, 0), ANN_SUCCESS);  // not attached: nothing to give back
    EXPECT_EQ(Z_AnnSetActiveState(automation, 2), ANN_ERR_INVALID_PARAMETER);
    Z_AnnDestroy(automation, 0);
}

TEST(WindowApi, RestrictCursorRefusals) {
    // Lifts any confinement left from before, so the two rectangles compared below both describe a
    // free cursor.
    ClipCursor(nullptr);
    RECT before, after, previous{1, 2, 3, 4};
    GetClipCursor(&before);
    EXPECT_EQ(Z_AnnRestrictCursor(nullptr, nullptr, nullptr, &previous, 0), 0);
    HANDLE rect = create(ANN_TYPE_RECTANGLE);  // no window
    EXPECT_EQ(Z_AnnRestrictCursor(rect, nullptr, nullptr, &previous, 0), 0);
    GetClipCursor(&after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(previous.left, 1);
    Z_AnnDestroy(rect, 0);
}

TEST(WindowApi, CursorExports) {
    KrnGuard guard;
    HANDLE automation = create(ANN_TYPE_AUTOMATION);
    HANDLE rect = create(ANN_TYPE_RECTANGLE);
    // AND bits of 1 with XOR bits of 0 give a fully transparent cursor. 32 x 32 pixels at one bit
    // each need 128 bytes per mask.
    BYTE andMask[128], xorMask[128] = {};
    for (BYTE& b : andMask) b = 0xFF;
    HCURSOR mine = CreateCursor(GetModuleHandleW(nullptr), 11, 3, 32, 32, andMask, xorMask);
    HCURSOR out = nullptr;
    // Valid indexes end at ANN_CURSOR_COUNT - 1, so the count itself is the first one to be
    // refused.
    EXPECT_EQ(Z_AnnSetAutoCursor(automation, ANN_CURSOR_COUNT, mine), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnSetAutoCursor(rect, ANN_CURSOR_MOVE, mine), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetAutoCursor(automation, ANN_CURSOR_MOVE, nullptr), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Z_AnnGetAutoCursor(automation, ANN_CURSOR_COUNT, &out), ANN_ERR_INVALID_PARAMETER);

    ASSERT_EQ(Z_AnnSetAutoCursor(automation, ANN_CURSOR_MOVE, mine), ANN_SUCCESS);
    DestroyCursor(mine);  // the automation keeps a copy of its own
    ASSERT_EQ(Z_AnnGetAutoCursor(automation, ANN_CURSOR_MOVE, &out), ANN_SUCCESS);
    EXPECT_EQ(hotspotX(out), 11);
    // The loop below asks for this index again after the destroy, so the getter must hand out a
    // cursor the automation doesn't depend on.
    EXPECT_TRUE(DestroyCursor(out));
    // Every index gives a cursor, the last one included.
    for (uint32_t i = 0; i < ANN_CURSOR_COUNT; ++i) {
        ASSERT_EQ(Z_AnnGetAutoCursor(automation, i, &out), ANN_SUCCESS) << i;
        EXPECT_TRUE(DestroyCursor(out)) << i;
    }
    // Null takes the host's cursor away again; what the getter gives afterwards has another
    // hotspot.
    ASSERT_EQ(Z_AnnSetAutoCursor(automation, ANN_CURSOR_MOVE, nullptr), ANN_SUCCESS);
    ASSERT_EQ(Z_AnnGetAutoCursor(automation, ANN_CURSOR_MOVE, &out), ANN_SUCCESS);
    EXPECT_NE(hotspotX(out), 11);
    DestroyCursor(out);
    Z_AnnDestroy(automation, 0);
    Z_AnnDestroy(rect, 0);
}

// A refused record leaves the caller's values alone, the enable flag included.
TEST(WindowApi, SnapGridGetterWritesNothingOnARefusedRecord) {
    Options options(ANN_OPT_DEFAULT | ANN_OPT_SNAP_TO_GRID);
    HANDLE automation = create(ANN_TYPE_AUTOMATION);
    ASSERT_EQ(Z_AnnSetSnapToGrid(automation, 1, nullptr), ANN_SUCCESS);
    AnnSnapGrid g = {};
    g.size = 36;
    g.mask = ANN_GRID_ALL;
    // 7 is neither of the flag's states, so a write by a refused call would show.
    uint32_t on = 7;
    EXPECT_EQ(Z_AnnGetSnapToGrid(automation, &on, &g), ANN_ERR_STRUCT_SIZE);
    EXPECT_EQ(on, 7u);
    g.size = sizeof g;
    // The size is right now, so the reserved field alone causes this refusal. Clearing it makes
    // the same record pass.
    g.reserved = 1;
    EXPECT_EQ(Z_AnnGetSnapToGrid(automation, &on, &g), ANN_ERR_INVALID_PARAMETER);
    EXPECT_EQ(on, 7u);
    g.reserved = 0;
    EXPECT_EQ(Z_AnnGetSnapToGrid(automation, &on, &g), ANN_SUCCESS);
    EXPECT_EQ(on, 1u);
    Z_AnnDestroy(automation, 0);
}
