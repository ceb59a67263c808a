// Internal: the registry of tracked resources and the failure injection.
#pragma once
#include "zwkrn.h"

namespace krn {
// Counts one creating call; false when the injected failure hits it.
bool allowCall();
void track(int kind, void* handle, uint32_t bytes, int line, const char* file);
// Removes a tracked resource; false when it was not tracked.
bool untrack(void* handle);
bool isTracked(void* handle);
uint32_t trackedBytes(void* handle);

// Heap blocks carry their record in a header allocated with them, and the
// live ones form a doubly-linked list, so that tracking one costs no table
// access. The header is 32 bytes, which keeps the block 8-byte aligned.
struct HeapHeader {
    uint32_t check;  // kLiveCheck or kDetachedCheck, mixed with the header's address
    int kind;
    uint32_t bytes;
    int line;
    const char* file;
    HeapHeader* prev;
    HeapHeader* next;
    uint32_t reserved;
};
static_assert(sizeof(HeapHeader) % 8 == 0, "the block after the header must stay 8-byte aligned");

enum class HeapState { None, Live, Detached };
// What the header in front of a block says. The block must be readable
// memory (a block of ours or of the C heap): only the header's page is
// checked before reading it.
HeapState heapState(const void* block);
inline HeapHeader* heapHeader(void* block) { return static_cast<HeapHeader*>(block) - 1; }
// Writes the header at the front of base and links it live; returns the block.
void* heapAttach(void* base, uint32_t bytes, int line, const char* file);
// Unlinks a live header and marks it detached (the block stays allocated).
void heapDetach(HeapHeader* h);
// After realloc moved a live header from the address old (now freed, only
// compared) to moved: repairs the neighbours' links and the check value.
void heapMoved(uintptr_t old, HeapHeader* moved);
}  // namespace krn
