// What every export guards against, as a host sees it: out pointers that are
// null, walk flags beyond the public ones, failed allocations and numbers
// that are not finite.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host_window.h"
#include "krn_guard.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// The helpers check with EXPECT because a fatal gtest assertion returns void and cannot stand in a
// function that returns a value. If the create fails, the caller gets whatever the out pointer
// then holds, null at the start.
HANDLE container(HWND window = nullptr) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(window, nullptr, 1, &h));
    return h;
}

HANDLE item(HANDLE parent) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreateItem(parent, ANN_TYPE_RECTANGLE, 1, &h));
    return h;
}

// Liveness is read from the status of a getter, and the type it writes is ignored. A destroyed
// handle must give an error status here.
bool alive(HANDLE h) {
    uint32_t type;
    return Z_AnnGetType(h, &type) == ANN_SUCCESS;
}

uint32_t selected(HANDLE h) {
    // 7 is neither selected nor unselected, so a getter that reports success without writing its
    // result cannot pass for a real answer.
    uint32_t v = 7;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetSelected(h, &v));
    return v;
}
}  // namespace

TEST(ExportGuards, CreateContainerWithoutAnOutPointerMakesNothing) {
    KrnGuard guard;
    const AnnRectD rect = {0, 0, 10, 10};
    // The null out pointer is refused whatever else is given: here with a rectangle and no window,
    // below with a window and no rectangle.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCreateContainer(nullptr, &rect, 1, nullptr));
    HostWindow host;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnCreateContainer(host.hwnd(), nullptr, 0, nullptr));
}

// The library's own walk bits 0x2000, 0x4000 and 0x8000 have no effect when a
// host passes them.
TEST(ExportGuards, DestroyIgnoresTheLibrarysOwnBits) {
    HostWindow host;
    HANDLE root = container(host.hwnd());
    HANDLE child = item(root);
    // Each bit goes in alone and then all three together: 0x2000 | 0x4000 | 0x8000 is 0xE000.
    for (uint32_t bits : {0x2000u, 0x4000u, 0x8000u, 0xE000u}) {
        // The selected-only filter still holds: an unselected object stays.
        EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(child, ANN_FLAG_SELECTED | bits)) << bits;
        EXPECT_TRUE(alive(child)) << bits;
    }
    // Dropping what the host has recorded so far lets the count of one below belong to the next
    // destroy alone.
    host.clear();
    // Without ANN_FLAG_SELECTED there is no filter, so the unselected child goes this time. The
    // bit left over must hold back neither the removal nor its notification.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(child, 0x8000));
    EXPECT_FALSE(alive(child));
    // The removal is still told to the host.
    ASSERT_EQ(1u, host.count(ANN_NOTIFY_REMOVED));
    // The child is gone by now; its handle serves as a plain number to compare with the one the
    // notification carried.
    EXPECT_EQ(LPARAM(child), host.withCode(ANN_NOTIFY_REMOVED)[0].lParam);
    Z_AnnDestroy(root, 0);
}

TEST(ExportGuards, SettersKeepTheGroupedSelectionSpread) {
    HANDLE root = container();
    HANDLE group = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_CONTAINER, 1, &group));
    HANDLE a = item(group), b = item(group);
    // Grouping is set on the inner container, so a selection change made to one of its items
    // carries over to the other.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetGrouping(group, 1, 0));
    // Only a is named, yet b must follow. The way back goes through b with all three bits set, so
    // the spread is seen in both directions.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(a, 1, 0x2000));
    EXPECT_EQ(1u, selected(a));
    EXPECT_EQ(1u, selected(b));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetSelected(b, 0, 0xE000));
    EXPECT_EQ(0u, selected(a));
    EXPECT_EQ(0u, selected(b));
    Z_AnnDestroy(root, 0);
}

// Every allocation of a creation or a copy, the registry of live handles
// included, can fail: the export gives -1 and leaves nothing behind.
TEST(ExportGuards, EveryFailedAllocationIsAStatusNotAnException) {
    HANDLE root = container();
    // The items give the copy case a tree to duplicate, not just a bare container.
    item(root);
    item(root);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Both exports
        // then share one loop, and the create case ignores the source.
        int (*call)(HANDLE source, HANDLE* out);
    };
    const Case cases[] = {
        {"create", [](HANDLE, HANDLE* out) { return Z_AnnCreate(ANN_TYPE_POINTER, out); }},
        {"copy", [](HANDLE source, HANDLE* out) { return Z_AnnCopy(source, out); }},
    };
    for (const Case& c : cases) {
        int k = 1;
        // k names the allocation that is made to fail, and it grows until the call needs fewer
        // than k. A call with five allocations would fail for k from 1 to 5 and succeed at 6,
        // which ends the loop.
        for (;; ++k) {
            const int before = Z_KrnDebugCount(0);
            // The marker shows whether a failed call wrote to the out pointer: it must still be 1
            // afterwards.
            HANDLE out = HANDLE(1);
            Z_KrnDebugFailAt(k);
            const int rc = c.call(root, &out);
            // The injection is switched off before anything is checked or destroyed. On the
            // successful pass allocation k was never reached, so it would still be pending.
            Z_KrnDebugFailAt(0);
            if (rc == ANN_SUCCESS) {
                Z_AnnDestroy(out, 0);
                break;
            }
            ASSERT_EQ(ANN_ERR_NO_MEMORY, rc) << c.name << " k " << k;
            EXPECT_EQ(HANDLE(1), out) << c.name << " k " << k;
            // The count was taken before the injection, so a difference here is something the
            // failed call left behind. ASSERT stops at the first k, as later counts would start
            // from the leak.
            ASSERT_EQ(before, Z_KrnDebugCount(0)) << c.name << " k " << k;
            // The bound ends the loop for a call that never comes to succeed.
            ASSERT_LT(k, 500) << c.name;
        }
        // k is still 1 if the first call succeeded, which would mean that no failure had been
        // exercised at all.
        EXPECT_GT(k, 1) << c.name;
    }
    Z_AnnDestroy(root, 0);
}

// A load that runs out of memory at any allocation says so with -1, in every
// format it reads, and leaves nothing behind: no tree, no block, no GDI object.
TEST(ExportGuards, EveryFailedAllocationOfALoadIsOutOfMemory) {
    HANDLE root = container();
    HANDLE a = nullptr, b = item(root);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_NOTE, 1, &a));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetText(a, L"note text", 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetForeColor(b, RGB(9, 8, 7), 0));
    std::vector<std::pair<std::string, std::string>> documents;
    for (uint32_t format : {uint32_t(ANN_FMT_XML), uint32_t(ANN_FMT_WANG)}) {
        HGLOBAL mem = nullptr;
        uint32_t size = 0;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(root, format, 0, &mem, &size, nullptr)) << format;
        // The length is passed explicitly because the data may hold zero bytes, and the copy has
        // to be made before the block is unlocked and freed.
        documents.emplace_back("format " + std::to_string(format),
                               std::string(static_cast<const char*>(GlobalLock(mem)), size));
        GlobalUnlock(mem);
        GlobalFree(mem);
    }
    Z_AnnDestroy(root, 0);
    // Binary mode keeps the line ends as they are in the file, so the loader sees its exact bytes.
    std::ifstream native(ZW_DATA_DIR "/native/one_page.txt", std::ios::binary);
    documents.emplace_back("native text", std::string(std::istreambuf_iterator<char>(native), {}));
    // A file that cannot be opened reads as an empty string; this stops the test before such a
    // document reaches the loop.
    ASSERT_GT(documents.back().second.size(), 100u);
    for (const auto& [name, bytes] : documents) {
        int k = 1;
        for (;; ++k) {
            const int before = Z_KrnDebugCount(0);
            HANDLE out = HANDLE(1);
            Z_KrnDebugFailAt(k);
            const int rc = Z_AnnLoadMemory(bytes.data(), uint32_t(bytes.size()), &out, nullptr);
            Z_KrnDebugFailAt(0);
            if (rc == ANN_SUCCESS) {
                Z_AnnDestroy(out, 0);
                break;
            }
            ASSERT_EQ(ANN_ERR_NO_MEMORY, rc) << name << " k " << k;
            EXPECT_EQ(HANDLE(1), out) << name << " k " << k;
            ASSERT_EQ(before, Z_KrnDebugCount(0)) << name << " k " << k;
            ASSERT_LT(k, 2000) << name;
        }
        // At least the allocations 1 to 5 must have failed before a load came through, so a load
        // that barely allocates does not count as covered.
        EXPECT_GT(k, 5) << name;
    }
}

// A number that is not finite is refused like a malformed one, and nothing changes.
TEST(ExportGuards, NumbersThatAreNotFiniteAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    HANDLE root = container();
    HANDLE line = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_LINE, 1, &line));
    const AnnPointD good[2] = {{1, 2}, {30, 40}};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetPoints(line, good, 2));
    for (double bad : {nan, inf, -inf}) {
        // Just the y of the second point is bad, so the check has to look at both coordinates and
        // past the first point.
        const AnnPointD pts[2] = {{1, 2}, {30, bad}};
        const AnnRectD rect = {0, 0, bad, 10};
        const AnnPointD centre = {bad, 0};
        // The size goes in the first member and the others start at zero. sizeof may name the
        // variable being initialized because it does not evaluate it.
        AnnHandle handle = {sizeof handle};
        handle.x = bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetLineWidth(line, bad, 0)) << bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetFontSize(line, bad, 0)) << bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetScalarX(root, bad, 0)) << bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetOffsetY(root, bad, 0)) << bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetPoints(line, pts, 2)) << bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetRect(root, &rect)) << bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnMove(line, bad, 0, 0)) << bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnRotate(line, bad, nullptr, 0)) << bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnResize(line, 1, bad, nullptr, 0)) << bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnFlip(line, &centre, 0)) << bad;
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnAddUserHandle(line, &handle)) << bad;
    }
    AnnPointD now[2] = {};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetPoints(line, now));
    // 40 is the y of the good points set before the loop, so none of the refused calls moved the
    // line.
    EXPECT_EQ(40.0, now[1].y);
    double width = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetLineWidth(line, &width));
    // No width was ever accepted, so this is still the width the line was created with.
    EXPECT_EQ(1.0, width);
    Z_AnnDestroy(root, 0);
}
