// Heap and global memory blocks, every one tracked with its caller's line and file.
#include <cstdlib>
#include <cstring>

#include "tracker.h"

namespace {
bool sizeOf(uint32_t count, uint32_t size, uint32_t* bytes) {
    uint64_t b = uint64_t(count) * size;
    if (b > 0x7FFFFFF0u) return false;
    *bytes = uint32_t(b ? b : 1);
    return true;
}

constexpr uint32_t kHeader = sizeof(krn::HeapHeader);

// The block comes with its header in front (see tracker.h), so tracking it
// costs no table access.
void* heapAlloc(uint32_t count, uint32_t size, bool zero, int line, const char* file) {
    uint32_t bytes;
    if (!sizeOf(count, size, &bytes) || !krn::allowCall()) return nullptr;
    void* base = zero ? std::calloc(1, kHeader + bytes) : std::malloc(kHeader + bytes);
    return base ? krn::heapAttach(base, bytes, line, file) : nullptr;
}

void* globalAlloc(uint32_t count, uint32_t size, bool zero, int line, const char* file, bool fixed = false) {
    uint32_t bytes;
    if (!sizeOf(count, size, &bytes) || !krn::allowCall()) return nullptr;
    const UINT zeroFlag = zero ? GMEM_ZEROINIT : 0;
    HGLOBAL h = fixed ? nullptr : GlobalAlloc(GMEM_MOVEABLE | zeroFlag, bytes);
    // A process gets at most 65,536 movable blocks; past that a fixed block
    // serves, which is its own handle (GlobalHandle, GlobalLock, GlobalSize
    // and GlobalFree all take it), so callers cannot tell the two apart.
    if (!h) h = GlobalAlloc(GMEM_FIXED | zeroFlag, bytes);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    krn::track(ZWKRN_KIND_GLOBAL, p, bytes, line, file);
    return p;
}
}  // namespace

extern "C" {
void* ZWKRN_API Z_KrnAlloc(uint32_t count, uint32_t size, int line, const char* file) {
    return heapAlloc(count, size, false, line, file);
}

void* ZWKRN_API Z_KrnAllocZero(uint32_t count, uint32_t size, int line, const char* file) {
    return heapAlloc(count, size, true, line, file);
}

void* ZWKRN_API Z_KrnRealloc(void* block, uint32_t bytes, int line, const char* file) {
    if (!block) return heapAlloc(1, bytes, false, line, file);
    if (!krn::allowCall()) return nullptr;
    const krn::HeapState state = krn::heapState(block);
    if (state != krn::HeapState::None) {
        const uint32_t want = bytes ? bytes : 1;
        if (want > 0x7FFFFFF0u) return nullptr;
        // Only compared after the move, never read.
        const uintptr_t oldAt = reinterpret_cast<uintptr_t>(block) - kHeader;
        // On failure the old block, its header and the links are untouched.
        auto* h = static_cast<krn::HeapHeader*>(std::realloc(krn::heapHeader(block), kHeader + want));
        if (!h) return nullptr;
        if (state == krn::HeapState::Live) {
            krn::heapMoved(oldAt, h);
            h->bytes = bytes;
            h->line = line;
            h->file = file;
            return h + 1;
        }
        // A detached block is tracked again, as a fresh allocation would be.
        return krn::heapAttach(h, bytes, line, file);
    }
    // A block that did not come from here: the C heap's, tracked in the table.
    // Untracked first: the old address is gone once realloc succeeds.
    const bool wasTracked = krn::untrack(block);
    void* p = std::realloc(block, bytes ? bytes : 1);
    if (!p) {
        if (wasTracked) krn::track(ZWKRN_KIND_HEAP, block, 0, line, file);
        return nullptr;
    }
    krn::track(ZWKRN_KIND_HEAP, p, bytes, line, file);
    return p;
}

void ZWKRN_API Z_KrnFree(void* block, int, const char*) {
    if (!block) return;
    switch (krn::heapState(block)) {
    case krn::HeapState::Live: krn::heapDetach(krn::heapHeader(block)); [[fallthrough]];
    case krn::HeapState::Detached:
        krn::heapHeader(block)->check = 0;  // a second free is not taken for a block of ours
        std::free(krn::heapHeader(block));
        return;
    case krn::HeapState::None: break;
    }
    krn::untrack(block);
    std::free(block);
}

void* ZWKRN_API Z_KrnGlobalAllocPtr(uint32_t count, uint32_t size, int line, const char* file) {
    return globalAlloc(count, size, false, line, file);
}

void* ZWKRN_API Z_KrnGlobalAllocPtrZero(uint32_t count, uint32_t size, int line, const char* file) {
    return globalAlloc(count, size, true, line, file);
}

void* ZWKRN_API Z_KrnGlobalAllocFixedPtrZero(uint32_t count, uint32_t size, int line, const char* file) {
    return globalAlloc(count, size, true, line, file, true);
}

void* ZWKRN_API Z_KrnGlobalReallocPtr(void* block, uint32_t bytes, int line, const char* file) {
    if (!block) return globalAlloc(1, bytes, false, line, file);
    if (!krn::allowCall()) return nullptr;
    HGLOBAL h = GlobalHandle(block);
    if (!h) return nullptr;
    GlobalUnlock(h);
    HGLOBAL n = GlobalReAlloc(h, bytes ? bytes : 1, GMEM_MOVEABLE);
    if (!n) {
        GlobalLock(h);  // the old block stays as it was
        return nullptr;
    }
    void* p = GlobalLock(n);
    krn::untrack(block);
    krn::track(ZWKRN_KIND_GLOBAL, p, bytes, line, file);
    return p;
}

void ZWKRN_API Z_KrnGlobalFreePtr(void* block, int, const char*) {
    if (!block) return;
    HGLOBAL h = GlobalHandle(block);
    krn::untrack(block);
    if (h) {
        GlobalUnlock(h);
        GlobalFree(h);
    }
}

HGLOBAL ZWKRN_API Z_KrnGlobalAlloc(UINT flags, SIZE_T size, int line, const char* file) {
    if (!krn::allowCall()) return nullptr;
    HGLOBAL h = GlobalAlloc(flags, size);
    krn::track(ZWKRN_KIND_GLOBAL, h, uint32_t(size), line, file);
    return h;
}

HGLOBAL ZWKRN_API Z_KrnGlobalFree(HGLOBAL block, int, const char*) {
    if (!block) return nullptr;
    krn::untrack(block);
    return GlobalFree(block);
}
}
