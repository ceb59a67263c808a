// The registry of live object handles and the handle-to-record lookup.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "flat_ptr_map.h"
#include "object.h"
#include "zwkrn.h"

namespace {
// The table's storage: plain heap blocks, refused when the kernel's failure
// injection says so, so that tests reach the registry's out-of-memory path.
void* registryAlloc(size_t bytes) {
    return Z_KrnAllowAlloc() ? std::malloc(bytes) : nullptr;
}
using LiveMap = zw::FlatPtrMap<AnnObject*>;

// Built on first use and never destroyed, so that objects freed during
// process shut-down still find it. Lookups and erasing never allocate; only
// an insertion can fail.
LiveMap& live() {
    alignas(LiveMap) static unsigned char storage[sizeof(LiveMap)];
    static LiveMap* map = new (storage) LiveMap(registryAlloc, std::free);  // an empty map allocates nothing
    return *map;
}
}  // namespace

// Locking reads nothing and changes nothing: the layout epoch moves where a
// record's geometry, order, visibility or lock is written, not here.
int annLockObject(HANDLE handle, AnnObject** out) {
    return annFindObject(handle, out);
}

int annLockAutomation(HANDLE handle, AnnObject** out, int notAutomation) {
    if (annLockObject(handle, out) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    if ((*out)->type != ANN_TYPE_AUTOMATION || !(*out)->autoData) return notAutomation;
    return ANN_SUCCESS;
}

int annFindObject(HANDLE handle, AnnObject** out) {
    if (out) *out = nullptr;
    if (!handle) return ANN_ERR_INVALID_PARAMETER;
    AnnObject** found = live().find(handle);
    if (!found || !*found) return ANN_ERR_INVALID_PARAMETER;
    if (out) *out = *found;
    return ANN_SUCCESS;
}

// Every record is a fixed global block (annAllocObject, the copy), and a
// fixed block is its own handle: what GlobalHandle would say, without asking.
HGLOBAL annObjectHandle(const AnnObject* obj) {
    return const_cast<AnnObject*>(obj);
}

bool annRegisterObject(AnnObject* obj) {
    if (!obj) return false;
    return live().insert(annObjectHandle(obj), obj);
}

void annUnregisterObject(AnnObject* obj) {
    if (obj) live().erase(annObjectHandle(obj));
}

bool annIsLiveObject(const AnnObject* obj) {
    if (!obj) return false;
    AnnObject** found = live().find(annObjectHandle(obj));
    return found && *found == obj;
}

int annLiveObjectCount() {
    return int(live().size());
}

namespace {
// A ring of the blocks held back, oldest first at `next` once it is full.
// Blocks keep their size: shrunk ones would leave the heap a free remnant
// too small for a record at every one, and each allocation would walk them.
constexpr size_t kHeldBack = 256;
struct RetiredBlocks {
    HGLOBAL blocks[kHeldBack];
    size_t next;
};
RetiredBlocks g_retired{};
// What a retired record reads as: pointers through it fault, counts and
// types are out of range.
constexpr int kPoison = 0xFE;
}  // namespace

void annRetireObjectBlock(AnnObject* obj) {
    if (!obj) return;
    // No longer a resource of ours as far as the tracker goes: the block only
    // keeps its address taken.
    Z_KrnUntrack(ZWKRN_KIND_GLOBAL, obj);
    std::memset(static_cast<void*>(obj), kPoison, sizeof(AnnObject));
    HGLOBAL& slot = g_retired.blocks[g_retired.next];
    if (slot) GlobalFree(slot);
    slot = annObjectHandle(obj);
    g_retired.next = (g_retired.next + 1) % kHeldBack;
}

void annFreeRetiredBlocks() {
    for (HGLOBAL& b : g_retired.blocks) {
        if (b) GlobalFree(b);
        b = nullptr;
    }
    g_retired.next = 0;
}

bool annDupString(const wchar_t* src, wchar_t** out) {
    *out = nullptr;
    if (!src || !*src) return true;
    size_t n = wcslen(src) + 1;
    auto* p = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(n), sizeof(wchar_t)));
    if (!p) return false;
    wmemcpy(p, src, n);
    *out = p;
    return true;
}

wchar_t annSharedDegreeSign[] = L"\u00B0";

void annFreeString(wchar_t** s) {
    if (*s && *s != annSharedDegreeSign) KRN_FREE(*s);
    *s = nullptr;
}
