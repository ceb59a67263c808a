// The registry of live object handles and the handle-to-record lookup.
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <new>
#include <unordered_map>

#include "object.h"
#include "zwkrn.h"

namespace {
// The map's storage: plain heap blocks, refused when the kernel's failure
// injection says so, so that tests reach the registry's out-of-memory path.
template <class T>
struct RegistryAllocator {
    using value_type = T;
    RegistryAllocator() = default;
    template <class U>
    RegistryAllocator(const RegistryAllocator<U>&) {}
    T* allocate(size_t n) {
        void* p = n <= size_t(-1) / sizeof(T) && Z_KrnAllowAlloc() ? std::malloc(n * sizeof(T)) : nullptr;
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U>
    bool operator==(const RegistryAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const RegistryAllocator<U>&) const { return false; }
};
using LiveMap = std::unordered_map<HGLOBAL, AnnObject*, std::hash<HGLOBAL>, std::equal_to<HGLOBAL>,
                                   RegistryAllocator<std::pair<const HGLOBAL, AnnObject*>>>;

// Built on first use and never destroyed, so that objects freed during
// process shut-down still find it. Lookups and erasing never allocate; only
// an insertion can fail, and it is caught where it is made.
LiveMap& live() {
    alignas(LiveMap) static unsigned char storage[sizeof(LiveMap)];
    static LiveMap* map = new (storage) LiveMap();  // an empty map allocates nothing
    return *map;
}
}  // namespace

int annLockObject(HANDLE handle, AnnObject** out) {
    if (out) *out = nullptr;
    if (!handle) return ANN_ERR_INVALID_PARAMETER;
    auto it = live().find(static_cast<HGLOBAL>(handle));
    if (it == live().end() || !it->second) return ANN_ERR_INVALID_PARAMETER;
    if (out) *out = it->second;
    return ANN_SUCCESS;
}

HGLOBAL annObjectHandle(const AnnObject* obj) {
    return obj ? GlobalHandle(obj) : nullptr;
}

bool annRegisterObject(AnnObject* obj) {
    if (!obj) return false;
    try {
        live()[annObjectHandle(obj)] = obj;
        return true;
    } catch (...) {
        return false;
    }
}

void annUnregisterObject(AnnObject* obj) {
    if (obj) live().erase(annObjectHandle(obj));
}

bool annIsLiveObject(const AnnObject* obj) {
    if (!obj) return false;
    auto it = live().find(annObjectHandle(obj));
    return it != live().end() && it->second == obj;
}

int annLiveObjectCount() {
    return int(live().size());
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

void annFreeString(wchar_t** s) {
    if (*s) KRN_FREE(*s);
    *s = nullptr;
}
