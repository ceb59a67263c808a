#include <gtest/gtest.h>

#include "zwkrn.h"

TEST(Tracker, CountsLiveBlocksAndFailsAtK) {
    int before = Z_KrnDebugCount(0);
    void* a = KRN_ALLOC(4, 4);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(before + 1, Z_KrnDebugCount(0));
    Z_KrnDebugFailAt(2);
    void* b = KRN_GALLOCPTRZ(1, 16);
    void* c = KRN_ALLOC(1, 16);
    EXPECT_NE(nullptr, b);
    EXPECT_EQ(nullptr, c);
    KRN_GFREEPTR(b);
    KRN_FREE(a);
    EXPECT_EQ(before, Z_KrnDebugCount(0));
}
