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

// Storage handed out by the map and not yet given back, in bytes.
size_t g_held = 0;
bool g_refuse = false;
void* countedAlloc(size_t n) {
    if (g_refuse) return nullptr;
    auto* p = static_cast<size_t*>(std::malloc(n + sizeof(size_t)));
    *p = n;
    g_held += n;
    return p + 1;
}
void countedFree(void* block) {
    size_t* p = static_cast<size_t*>(block) - 1;
    g_held -= *p;
    std::free(p);
}

// A map emptied after holding many entries gives its storage back, keeping
// every entry it still holds; a smaller block refused keeps the larger one.
TEST(FlatPtrMap, EmptyingGivesTheStorageBack) {
    {
        zw::FlatPtrMap<int> map(countedAlloc, countedFree);
        for (uint32_t i = 0; i < 100000; ++i) ASSERT_TRUE(map.insert(keyOf(i), int(i)));
        const size_t full = g_held;
        EXPECT_GE(full, 200000 * 2 * sizeof(void*));
        for (uint32_t i = 0; i < 95000; ++i) ASSERT_TRUE(map.erase(keyOf(i)));
        EXPECT_LE(g_held, full / 8);
        for (uint32_t i = 95000; i < 100000; ++i) ASSERT_NE(nullptr, map.find(keyOf(i)));
        EXPECT_EQ(nullptr, map.find(keyOf(10)));
        // Refilled to the same size and emptied again: the same storage.
        for (uint32_t i = 0; i < 95000; ++i) ASSERT_TRUE(map.insert(keyOf(i), int(i)));
        EXPECT_EQ(full, g_held);
        g_refuse = true;
        for (uint32_t i = 0; i < 99990; ++i) ASSERT_TRUE(map.erase(keyOf(i)));
        g_refuse = false;
        EXPECT_EQ(full, g_held);
        EXPECT_EQ(10u, map.size());
        for (uint32_t i = 99990; i < 100000; ++i) ASSERT_EQ(int(i), *map.find(keyOf(i)));
        ASSERT_TRUE(map.erase(keyOf(99990)));  // storage can be had again
        EXPECT_LT(g_held, full);
    }
    EXPECT_EQ(0u, g_held);
}
// Entries erased from inside forEach (a report whose callback frees the
// blocks it is told of) leave the storage being walked in place; it is
// given back at the next erase after the walk.
TEST(FlatPtrMap, ErasingInsideForEachKeepsTheStorageWalked) {
    {
        zw::FlatPtrMap<int> map(countedAlloc, countedFree);
        for (uint32_t i = 0; i < 10000; ++i) ASSERT_TRUE(map.insert(keyOf(i), int(i)));
        const size_t full = g_held;
        map.forEach([&](const void* key, int) {
            if (map.size() > 10) map.erase(key);
            EXPECT_EQ(full, g_held);
        });
        EXPECT_EQ(full, g_held);
        ASSERT_GE(map.size(), 10u);
        uint32_t left = 0;
        for (uint32_t i = 0; i < 10000; ++i) left += map.find(keyOf(i)) != nullptr;
        EXPECT_EQ(map.size(), left);
        for (uint32_t i = 0; i < 10000 && map.size() > 5; ++i) map.erase(keyOf(i));
        EXPECT_LT(g_held, full);
    }
    EXPECT_EQ(0u, g_held);
}
}  // namespace
