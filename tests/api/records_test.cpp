// Object records past the process's movable-block limit: a record made when
// no movable block can be had is a fixed block, and a host cannot tell it
// from any other record.
#include <gtest/gtest.h>

#include <vector>

#include "zwann.h"

namespace {
// Holds every movable block the process can still get, and frees them all
// when it goes, whatever the test did in between.
struct MovableBlocksTaken {
    std::vector<HGLOBAL> blocks;
    MovableBlocksTaken() {
        blocks.reserve(70000);
        while (blocks.size() < 300000) {
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1);
            if (!h) break;
            blocks.push_back(h);
        }
    }
    ~MovableBlocksTaken() {
        for (HGLOBAL h : blocks) GlobalFree(h);
    }
    bool exhausted() const { return GlobalAlloc(GMEM_MOVEABLE, 1) == nullptr; }
};

bool sameRect(const AnnRectD& a, const AnnRectD& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

TEST(ApiRecords, ARecordMadeWithoutMovableBlocksWorksLikeAnyOther) {
    HANDLE root = nullptr;
    const AnnRectD page{0, 0, 300, 300};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &page, 1, &root));
    HANDLE movable = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &movable));
    {
        MovableBlocksTaken taken;
        if (!taken.exhausted()) GTEST_SKIP() << "the system gives movable blocks without limit";
        HANDLE fixed = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &fixed));
        ASSERT_NE(nullptr, fixed);
        // The handle is a global block the host can lock and measure.
        EXPECT_EQ(fixed, GlobalLock(fixed));
        GlobalUnlock(fixed);
        EXPECT_GT(GlobalSize(fixed), 0u);
        EXPECT_EQ(fixed, GlobalHandle(fixed));

        const AnnRectD r = {10, 20, 110, 220};
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetRect(fixed, &r));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFillMode(fixed, 2, 0, 0));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFillPattern(fixed, 0, 0));
        AnnRectD back = {}, name = {};
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetRect(fixed, &back, &name));
        EXPECT_TRUE(sameRect(r, back));
        HANDLE container = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetContainer(fixed, &container));
        EXPECT_EQ(root, container);
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(fixed, 1, 0));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(movable, 1, 0));
        uint32_t count = 0;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetSelectCount(root, &count));
        EXPECT_EQ(2u, count);

        POINT p = {60, 120};
        uint32_t hit = 0;
        HANDLE found = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(fixed, 0, 0));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(movable, 0, 0));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnHitTest(root, &p, &hit, &found, nullptr, 0));
        EXPECT_EQ(uint32_t(ANN_HIT_OBJECT), hit);
        EXPECT_EQ(fixed, found);

        HANDLE copy = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCopy(fixed, &copy));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetRect(copy, &back, &name));
        EXPECT_TRUE(sameRect(r, back));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(copy, 0));

        // Once destroyed its handle is refused like any stale one.
        ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(fixed, 0));
        uint32_t type = 0;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetType(fixed, &type));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetRect(fixed, &r));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnDestroy(fixed, 0));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetType(copy, &type));
        // A fixed block the library did not make is refused too.
        HGLOBAL foreign = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 4096);
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetType(foreign, &type));
        GlobalFree(foreign);
    }
    HANDLE item = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetItem(root, &item));
    EXPECT_EQ(movable, item);
    Z_AnnDestroy(root, 0);
}
