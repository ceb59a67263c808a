#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "flat_ptr_map.h"

namespace {
// Pointers clustered like heap blocks: 8-byte aligned, many sharing home slots.
const void* keyOf(uint32_t n) { return reinterpret_cast<const void*>(uintptr_t(0x10000 + n * 8)); }

// Every operation against an ordered map, through growth and long probe runs
// that erasing must keep intact.
TEST(FlatPtrMap, AgreesWithAReferenceMapUnderRandomInsertsAndErases) {
    zw::FlatPtrMap<int> map;
    std::map<const void*, int> ref;
    std::mt19937 rng(7);
    for (int step = 0; step < 200000; ++step) {
        const void* k = keyOf(rng() % 3000);
        switch (rng() % 3) {
        case 0:
        case 1: {
            const int v = int(rng());
            ASSERT_TRUE(map.insert(k, v));
            ref[k] = v;
            break;
        }
        default:
            ASSERT_EQ(ref.erase(k) > 0, map.erase(k)) << step;
        }
        if (step % 997 == 0) {
            ASSERT_EQ(ref.size(), map.size());
            for (auto& [key, value] : ref) {
                const int* found = map.find(key);
                ASSERT_NE(nullptr, found) << step;
                ASSERT_EQ(value, *found);
            }
            size_t seen = 0;
            map.forEach([&](const void* key, int value) {
                ++seen;
                EXPECT_EQ(ref.at(key), value);
            });
            ASSERT_EQ(ref.size(), seen);
        }
    }
}

TEST(FlatPtrMap, NullKeysAreRefusedAndAbsentKeysNotFound) {
    zw::FlatPtrMap<int> map;
    EXPECT_FALSE(map.insert(nullptr, 1));
    EXPECT_EQ(nullptr, map.find(nullptr));
    EXPECT_EQ(nullptr, map.find(keyOf(1)));
    EXPECT_FALSE(map.erase(keyOf(1)));
    EXPECT_EQ(0u, map.size());
}

// When its storage cannot grow the insertion fails and what was stored stays.
TEST(FlatPtrMap, AFailedGrowthKeepsTheEntries) {
    static int budget;
    budget = 1;
    zw::FlatPtrMap<int> map([](size_t n) { return budget-- > 0 ? std::malloc(n) : nullptr; }, std::free);
    uint32_t n = 0;
    while (map.insert(keyOf(n), int(n))) ++n;
    EXPECT_GT(n, 0u);
    EXPECT_EQ(n, map.size());
    for (uint32_t i = 0; i < n; ++i) ASSERT_NE(nullptr, map.find(keyOf(i)));
    EXPECT_EQ(nullptr, map.find(keyOf(n)));
}
}  // namespace
