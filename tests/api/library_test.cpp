#include <gtest/gtest.h>

#include "zwann.h"

TEST(Library, SecondInitReturnsZero) {
    EXPECT_EQ(0, Z_AnnInitLibrary(GetModuleHandleW(L"Zwannu.dll")));
}
