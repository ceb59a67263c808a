/*
 * Exercises the heap tracker through its public calls and checks it against its own two views, the
 * live count and the report. Each test takes a count or report first and compares with it later,
 * so blocks that are already live do not matter. For a single block, the report runs a callback
 * that fills a vector, and a search by address picks out the record. Injected failures are armed
 * just before the calls they are meant for, because each allocating call moves the countdown on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zwkrn.h"

TEST(Tracker, CountsLiveBlocksAndFailsAtK) {
    int before = Z_KrnDebugCount(0);
    void* a = KRN_ALLOC(4, 4);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(before + 1, Z_KrnDebugCount(0));
    // Counting starts here, so the block in a is not included: b is the first request and
    // succeeds, c is the second and fails. One countdown serves both the global and the heap
    // calls.
    Z_KrnDebugFailAt(2);
    void* b = KRN_GALLOCPTRZ(1, 16);
    void* c = KRN_ALLOC(1, 16);
    EXPECT_NE(nullptr, b);
    EXPECT_EQ(nullptr, c);
    KRN_GFREEPTR(b);
    KRN_FREE(a);
    EXPECT_EQ(before, Z_KrnDebugCount(0));
}

namespace {
struct Record {
    int kind;
    void* block;
    uint32_t bytes;
    int line;
    const char* file;
};

// ctx is the vector that report() passes in. The file pointer is stored as it comes, without
// copying its text, so the name must outlive the record; the tests pass literals.
void ZWKRN_API collect(int kind, void* block, uint32_t bytes, int line, const char* file, void* ctx) {
    static_cast<std::vector<Record>*>(ctx)->push_back({kind, block, bytes, line, file});
}

std::vector<Record> report() {
    std::vector<Record> all;
    const int n = Z_KrnDebugReport(&collect, &all);
    EXPECT_EQ(n, int(all.size()));
    return all;
}

// The record of a block, or one of kind 0 when the report does not list it.
Record find(const void* block) {
    // Compares addresses and never reads through them, so a pointer that has already been freed
    // can be looked up. Each call takes a fresh report.
    for (const Record& r : report()) {
        if (r.block == block) return r;
    }
    return {0, nullptr, 0, 0, nullptr};
}
}  // namespace

TEST(Tracker, HeapBlockReportsKindBytesLineAndFile) {
    const int before = Z_KrnDebugCount(ZWKRN_KIND_HEAP);
    const int line = __LINE__ + 1;
    auto* a = static_cast<uint8_t*>(Z_KrnAllocZero(3, 5, line, "alloc.cpp"));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 8);
    // 3 items of 5 bytes make the 15 bytes checked here and in the record below.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(0, a[i]);
    const Record r = find(a);
    EXPECT_EQ(ZWKRN_KIND_HEAP, r.kind);
    EXPECT_EQ(15u, r.bytes);
    EXPECT_EQ(line, r.line);
    EXPECT_STREQ("alloc.cpp", r.file);
    EXPECT_EQ(before + 1, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    // A zero-byte request still yields a distinct, tracked block.
    void* z = KRN_ALLOC(0, 4);
    ASSERT_NE(nullptr, z);
    EXPECT_EQ(1u, find(z).bytes);
    KRN_FREE(z);
    KRN_FREE(a);
    EXPECT_EQ(0, find(a).kind);
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    KRN_FREE(nullptr);
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
}

TEST(Tracker, ReportListsExactlyTheLiveBlocksWhicheverIsFreed) {
    const std::vector<Record> start = report();
    void* b[5];
    for (int i = 0; i < 5; ++i) {
        // The sizes run from 8 to 12, so the survivors b[1] and b[3] must report 9 and 11, and a
        // mixed-up record shows.
        b[i] = KRN_ALLOC(1, 8 + i);
        ASSERT_NE(nullptr, b[i]);
    }
    void* g = KRN_GALLOCPTR(1, 32);
    ASSERT_NE(nullptr, g);
    // The middle, the oldest and the newest of the list.
    KRN_FREE(b[2]);
    KRN_FREE(b[0]);
    KRN_FREE(b[4]);
    std::vector<Record> now = report();
    ASSERT_EQ(start.size() + 3, now.size());
    // Each survivor adds its own power of two: 1 + 2 + 4 = 7. A missing block gives less, and b[1]
    // listed twice would give 8.
    int seen = 0;
    for (const Record& r : now) {
        for (void* gone : {b[0], b[2], b[4]}) EXPECT_NE(gone, r.block);
        if (r.block == b[1]) {
            seen += 1;
            EXPECT_EQ(9u, r.bytes);
        }
        if (r.block == b[3]) {
            seen += 2;
            EXPECT_EQ(11u, r.bytes);
        }
        if (r.block == g) {
            seen += 4;
            EXPECT_EQ(ZWKRN_KIND_GLOBAL, r.kind);
        }
    }
    EXPECT_EQ(7, seen);
    KRN_FREE(b[3]);
    KRN_FREE(b[1]);
    KRN_GFREEPTR(g);
    EXPECT_EQ(start.size(), report().size());
}

TEST(Tracker, ReallocGrowsShrinksAndKeepsTheListWhenTheBlockMoves) {
    const int before = Z_KrnDebugCount(0);
    void* fresh = Z_KrnRealloc(nullptr, 12, 7, "null.cpp");  // null: a new block
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(12u, find(fresh).bytes);
    void* left = KRN_ALLOC(1, 16);
    auto* p = static_cast<uint8_t*>(KRN_ALLOC(1, 16));
    void* right = KRN_ALLOC(1, 16);
    // Values start at 1, so a zeroed block cannot pass for a copied one.
    for (int i = 0; i < 16; ++i) p[i] = uint8_t(i + 1);
    // Large enough that the block moves, between live neighbours.
    auto* grown = static_cast<uint8_t*>(Z_KrnRealloc(p, 1 << 20, 42, "grow.cpp"));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(grown) % 8);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(i + 1, grown[i]);
    // The record now carries the line and file of the reallocation, not those of the first
    // allocation.
    const Record r = find(grown);
    EXPECT_EQ(ZWKRN_KIND_HEAP, r.kind);
    EXPECT_EQ(1u << 20, r.bytes);
    EXPECT_EQ(42, r.line);
    EXPECT_STREQ("grow.cpp", r.file);
    // A reallocation may also grow in place; the old address must be gone from the report only if
    // the block moved.
    if (grown != p) {
        EXPECT_EQ(0, find(p).kind);
    }
    auto* shrunk = static_cast<uint8_t*>(KRN_REALLOC(grown, 4));
    ASSERT_NE(nullptr, shrunk);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(i + 1, shrunk[i]);
    EXPECT_EQ(4u, find(shrunk).bytes);
    // The four are fresh, left, right and shrunk; the two reallocations replaced a block and added
    // none.
    EXPECT_EQ(before + 4, Z_KrnDebugCount(0));
    // The neighbours' links were repaired: freeing them around it is sound.
    KRN_FREE(left);
    KRN_FREE(right);
    EXPECT_EQ(4u, find(shrunk).bytes);
    KRN_FREE(shrunk);
    KRN_FREE(fresh);
    EXPECT_EQ(before, Z_KrnDebugCount(0));
}

TEST(Tracker, FailedReallocLeavesTheBlockAsItWas) {
    const int before = Z_KrnDebugCount(0);
    auto* p = static_cast<uint8_t*>(Z_KrnAlloc(1, 8, 11, "keep.cpp"));
    ASSERT_NE(nullptr, p);
    std::memset(p, 0xAB, 8);
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(nullptr, KRN_REALLOC(p, 64));
    // Too large to be had: fails as well, the block untouched.
    EXPECT_EQ(nullptr, KRN_REALLOC(p, 0xFFFFFFF0u));
    const Record r = find(p);
    EXPECT_EQ(8u, r.bytes);
    EXPECT_EQ(11, r.line);
    EXPECT_STREQ("keep.cpp", r.file);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(0xAB, p[i]);
    EXPECT_EQ(before + 1, Z_KrnDebugCount(0));
    // The injection counts allocations, zeroed allocations and reallocations.
    Z_KrnDebugFailAt(3);
    void* a = KRN_ALLOCZ(1, 4);
    // The second of the three counted calls. It succeeds and takes over p, so b is freed below in
    // its place.
    void* b = KRN_REALLOC(p, 16);
    EXPECT_EQ(nullptr, KRN_ALLOCZ(1, 4));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    KRN_FREE(a);
    KRN_FREE(b);
    EXPECT_EQ(before, Z_KrnDebugCount(0));
}

TEST(Tracker, UntrackedHeapBlockIsStillFreedAndCanBeTrackedAgain) {
    const int before = Z_KrnDebugCount(ZWKRN_KIND_HEAP);
    void* p = Z_KrnAlloc(1, 24, 5, "host.cpp");
    void* q = KRN_ALLOC(1, 8);
    ASSERT_NE(nullptr, p);
    Z_KrnUntrack(ZWKRN_KIND_HEAP, p);
    EXPECT_EQ(0, find(p).kind);
    // Only q is still counted; p keeps its memory but has left the list.
    EXPECT_EQ(before + 1, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    Z_KrnUntrack(ZWKRN_KIND_HEAP, p);  // a second time changes nothing
    EXPECT_EQ(before + 1, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    // No size is passed, yet the record must show the 24 bytes of the allocation again, with the
    // new line and file.
    Z_KrnTrack(ZWKRN_KIND_HEAP, p, 9, "back.cpp");
    Record r = find(p);
    EXPECT_EQ(ZWKRN_KIND_HEAP, r.kind);
    EXPECT_EQ(24u, r.bytes);
    EXPECT_EQ(9, r.line);
    EXPECT_EQ(before + 2, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    Z_KrnUntrack(0, p);
    // Freed untracked: the count does not move and nothing is left behind.
    KRN_FREE(p);
    EXPECT_EQ(before + 1, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    // An untracked block that is reallocated is tracked again.
    Z_KrnUntrack(ZWKRN_KIND_HEAP, q);
    void* q2 = KRN_REALLOC(q, 4096);
    ASSERT_NE(nullptr, q2);
    EXPECT_EQ(4096u, find(q2).bytes);
    KRN_FREE(q2);
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    // Handles and values that are no blocks are left alone.
    Z_KrnUntrack(ZWKRN_KIND_WINDOW, reinterpret_cast<void*>(0x10028));
    Z_KrnUntrack(ZWKRN_KIND_OBJECT, reinterpret_cast<void*>(0x7FFE0000));
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
}
