// The registry of live object handles and the handle-to-record lookup.
#include <cwchar>
#include <unordered_map>

#include "object.h"
#include "zwkrn.h"

namespace {
// Built on first use and never destroyed, so that objects freed during
// process shut-down still find it.
std::unordered_map<HGLOBAL, AnnObject*>& live() {
    static auto* map = new std::unordered_map<HGLOBAL, AnnObject*>();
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

void annRegisterObject(AnnObject* obj) {
    if (obj) live()[annObjectHandle(obj)] = obj;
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
