#include "tracker.h"

#include <windows.h>

#include <cstdint>
#include <new>

#include "flat_ptr_map.h"

namespace {
struct Entry {
    int kind;
    uint32_t bytes;
    int line;
    const char* file;
};
using Registry = zw::FlatPtrMap<Entry>;
// Built on first use in static storage and never torn down, so that callers
// running during static destruction still find it; its array lives on the
// plain heap, outside what it tracks.
Registry& registry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* map = new (storage) Registry();
    return *map;
}
// The live heap blocks, oldest first.
krn::HeapHeader* g_heapHead = nullptr;
krn::HeapHeader* g_heapTail = nullptr;

constexpr uint32_t kLiveCheck = 0x5A48EA7Bu;
constexpr uint32_t kDetachedCheck = 0xD37AC4EDu;

uint32_t checkFor(const krn::HeapHeader* h, uint32_t state) {
    return state ^ uint32_t(reinterpret_cast<uintptr_t>(h));
}

void link(krn::HeapHeader* h) {
    h->check = checkFor(h, kLiveCheck);
    h->prev = g_heapTail;
    h->next = nullptr;
    if (g_heapTail) g_heapTail->next = h;
    else g_heapHead = h;
    g_heapTail = h;
}

// True when the bytes [p, p + n) lie in committed, readable memory.
bool readable(const void* p, size_t n) {
    auto at = reinterpret_cast<uintptr_t>(p);
    const uintptr_t end = at + n;
    if (end < at) return false;
    while (at < end) {
        MEMORY_BASIC_INFORMATION mbi;
        if (!VirtualQuery(reinterpret_cast<const void*>(at), &mbi, sizeof mbi)) return false;
        if (mbi.State != MEM_COMMIT || (mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD))) return false;
        at = reinterpret_cast<uintptr_t>(mbi.BaseAddress) + mbi.RegionSize;
    }
    return true;
}

// The state of a pointer that may be anything (a handle, a stale value):
// the header's memory is checked in full before it is read.
krn::HeapState probe(const void* p) {
    if (!p || (reinterpret_cast<uintptr_t>(p) & 7) || reinterpret_cast<uintptr_t>(p) < 0x10000) {
        return krn::HeapState::None;
    }
    if (!readable(static_cast<const krn::HeapHeader*>(p) - 1, sizeof(krn::HeapHeader))) return krn::HeapState::None;
    return krn::heapState(p);
}

int g_failAt = 0;     // k-th creating call to fail, 0 none
int g_calls = 0;      // creating calls since the injection was armed
}  // namespace

namespace krn {
bool allowCall() {
    ++g_calls;
    if (g_failAt > 0 && g_calls == g_failAt) {
        g_failAt = 0;
        return false;
    }
    return true;
}

// The record is bookkeeping only: when there is no memory for it the
// resource stays valid and is just not tracked, and no exception leaves the
// library.
void track(int kind, void* handle, uint32_t bytes, int line, const char* file) {
    if (handle) registry().insert(handle, Entry{kind, bytes, line, file});
}

bool untrack(void* handle) {
    return registry().erase(handle);
}

bool isTracked(void* handle) {
    return registry().find(handle) != nullptr || probe(handle) == HeapState::Live;
}

uint32_t trackedBytes(void* handle) {
    if (const Entry* e = registry().find(handle)) return e->bytes;
    return probe(handle) == HeapState::Live ? heapHeader(handle)->bytes : 0;
}

HeapState heapState(const void* block) {
    const auto* h = static_cast<const HeapHeader*>(block) - 1;
    // A header that starts on the block's page needs no check: that page is
    // readable since the block is.
    const auto at = reinterpret_cast<uintptr_t>(block);
    if ((at & 0xFFF) < sizeof(HeapHeader) && !readable(h, sizeof(HeapHeader))) return HeapState::None;
    if (h->check == checkFor(h, kLiveCheck)) return HeapState::Live;
    if (h->check == checkFor(h, kDetachedCheck)) return HeapState::Detached;
    return HeapState::None;
}

void* heapAttach(void* base, uint32_t bytes, int line, const char* file) {
    auto* h = static_cast<HeapHeader*>(base);
    h->kind = ZWKRN_KIND_HEAP;
    h->bytes = bytes;
    h->line = line;
    h->file = file;
    h->reserved = 0;
    link(h);
    return h + 1;
}

void heapDetach(HeapHeader* h) {
    if (h->prev) h->prev->next = h->next;
    else g_heapHead = h->next;
    if (h->next) h->next->prev = h->prev;
    else g_heapTail = h->prev;
    h->prev = h->next = nullptr;
    h->check = checkFor(h, kDetachedCheck);
}

void heapMoved(uintptr_t old, HeapHeader* moved) {
    if (reinterpret_cast<uintptr_t>(moved) == old) return;
    if (moved->prev) moved->prev->next = moved;
    else g_heapHead = moved;
    if (moved->next) moved->next->prev = moved;
    else g_heapTail = moved;
    moved->check = checkFor(moved, kLiveCheck);
}
}  // namespace krn

extern "C" {
// A heap block keeps its header when it is untracked, so that it is still
// freed through it; tracking it again relinks that header (with its size)
// instead of entering it in the table.
void ZWKRN_API Z_KrnTrack(int kind, void* handle, int line, const char* file) {
    if (!handle) return;
    const krn::HeapState state = registry().find(handle) ? krn::HeapState::None : probe(handle);
    if (state == krn::HeapState::None) {
        krn::track(kind, handle, 0, line, file);
        return;
    }
    krn::HeapHeader* h = krn::heapHeader(handle);
    if (state == krn::HeapState::Detached) link(h);
    h->kind = kind;
    h->line = line;
    h->file = file;
}

void ZWKRN_API Z_KrnUntrack(int, void* handle) {
    if (krn::untrack(handle)) return;
    if (probe(handle) == krn::HeapState::Live) krn::heapDetach(krn::heapHeader(handle));
}

int ZWKRN_API Z_KrnDebugCount(int kind) {
    int n = 0;
    registry().forEach([&](const void*, const Entry& e) {
        if (kind == 0 || e.kind == kind) ++n;
    });
    for (const krn::HeapHeader* h = g_heapHead; h; h = h->next) {
        if (kind == 0 || h->kind == kind) ++n;
    }
    return n;
}

int ZWKRN_API Z_KrnDebugReport(ZwKrnReportProc proc, void* ctx) {
    int n = 0;
    registry().forEach([&](const void* h, const Entry& e) {
        ++n;
        if (proc) proc(e.kind, const_cast<void*>(h), e.bytes, e.line, e.file, ctx);
    });
    // The next link is read before the callback, which may free the block.
    for (krn::HeapHeader *h = g_heapHead, *next; h; h = next) {
        next = h->next;
        ++n;
        if (proc) proc(h->kind, h + 1, h->bytes, h->line, h->file, ctx);
    }
    return n;
}

void ZWKRN_API Z_KrnDebugFailAt(int k) {
    g_failAt = k > 0 ? k : 0;
    g_calls = 0;
}

int ZWKRN_API Z_KrnDebugCalls(void) {
    return g_calls;
}

int ZWKRN_API Z_KrnAllowAlloc(void) {
    return krn::allowCall() ? 1 : 0;
}
}
