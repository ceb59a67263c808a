// Inside the multimedia kit: the objects' constructors and the module's count
// of live objects and locks, which DllCanUnloadNow reads.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "zwmedia.h"

extern HINSTANCE g_kitModule;
void kitAddRef();
void kitRelease();

HRESULT kitCreatePlayer(REFIID iid, void** out);
HRESULT kitCreateCapture(REFIID iid, void** out);

// A list of named entries (devices, compressors) or of sizes, with a selection.
struct KitEntry {
    std::wstring name;
    LONG width = 0, height = 0;
    bool sized = false;
};
IZwMediaList* kitCreateList(std::vector<KitEntry> entries, LONG* selection, IUnknown* owner);
bool kitIsPlayerIid(REFIID iid);
bool kitIsCaptureIid(REFIID iid);
inline bool kitIsUnknownOnly(REFIID) { return false; }

// The IUnknown of the kit's objects: IUnknown and the one interface whose
// identifiers `accepts` names, a reference count starting at 1, and a place
// in the module's count of live objects. Derived deletes itself through the
// last Release (no virtual destructor: the interface's slots stay as they are).
template <class Derived, class Interface, bool (*accepts)(REFIID)>
class KitObject : public Interface {
public:
    KitObject() { kitAddRef(); }
    ~KitObject() { kitRelease(); }
    KitObject(const KitObject&) = delete;
    KitObject& operator=(const KitObject&) = delete;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || accepts(iid)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long n = --refs_;
        if (n == 0) delete static_cast<Derived*>(this);
        return ULONG(n);
    }

private:
    std::atomic<long> refs_{1};
};
