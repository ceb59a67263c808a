// The kit as an in-process COM server: class objects for the player and the
// capture control of every kit version, registration for hosts, and the
// unload check.
#include <windows.h>
#include <olectl.h>

#include <atomic>
#include <cwchar>

#include "kit.h"

// One counter of live references decides when the module may unload, and two static class objects,
// one for players and one for capture controls, feed it. A host asks DllGetClassObject for a class
// identifier, gets the matching class object whatever the kit version, and creates instances
// through it. References and server locks on a class object go into the same counter that
// DllCanUnloadNow compares with zero. Registration is separate: it writes the path of this module,
// noted at process attach, under each class identifier.
HINSTANCE g_kitModule = nullptr;
namespace {
std::atomic<long> g_live{0};

// Tells only that the identifier is in the list, not which entry matched, so callers treat the
// versions alike.
bool isOne(REFIID id, const GUID* list) {
    for (int i = 0; i < ZWMEDIA_KIT_VERSIONS; ++i)
        if (IsEqualGUID(id, list[i])) return true;
    return false;
}

class Factory : public IClassFactory {
public:
    explicit Factory(bool player) : player_(player) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The two class objects are static; every reference a caller holds
    // keeps the module loaded, as a lock does.
    ULONG STDMETHODCALLTYPE AddRef() override {
        kitAddRef();
        return ULONG(++refs_);
    }
    // The count returned deletes nothing: at zero the static object stays usable and can be handed
    // out again.
    ULONG STDMETHODCALLTYPE Release() override {
        kitRelease();
        return ULONG(--refs_);
    }
    // The result is cleared before aggregation is refused, so that failure leaves the caller a
    // null pointer.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return player_ ? kitCreatePlayer(iid, out) : kitCreateCapture(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            kitAddRef();
        else
            kitRelease();
        return S_OK;
    }

private:
    bool player_;
    std::atomic<long> refs_{0};
};
Factory g_playerFactory(true);
Factory g_captureFactory(false);

// A null name writes the key's default value. An existing key is opened and its value replaced, so
// registering twice works.
bool setKey(const wchar_t* path, const wchar_t* name, const wchar_t* value) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // REG_SZ data is sized in bytes and includes the terminator: "Apartment" has 9 characters, so
    // 20 bytes are written.
    LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

void clsidPath(const CLSID& id, wchar_t* out, size_t n, const wchar_t* tail) {
    // A GUID in braces takes 38 characters and a terminator, so 40 is enough. With the longest
    // tail used here the path is 6 + 38 + 15 = 59 characters, well within the callers' 128.
    wchar_t text[40];
    StringFromGUID2(id, text, 40);
    swprintf(out, n, L"CLSID\\%ls%ls", text, tail);
}
}  // namespace

void kitAddRef() { ++g_live; }
void kitRelease() { --g_live; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_kitModule = instance;
        // DllMain acts on process attach alone, so thread notifications would be calls for
        // nothing.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (isOne(clsid, ZWMEDIA_CLSID_PLAYER)) return g_playerFactory.QueryInterface(iid, out);
    if (isOne(clsid, ZWMEDIA_CLSID_CAPTURE)) return g_captureFactory.QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_live == 0 ? S_OK : S_FALSE; }

// Every version's class is served by this module, in-process, apartment model.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    wchar_t module[MAX_PATH];
    DWORD n = GetModuleFileNameW(g_kitModule, module, MAX_PATH);
    // A path cut short is reported by a length equal to the buffer size, so that case is refused
    // too instead of registering a truncated path.
    if (n == 0 || n >= MAX_PATH) return SELFREG_E_CLASS;
    for (int kind = 0; kind < 2; ++kind)
        for (int i = 0; i < ZWMEDIA_KIT_VERSIONS; ++i) {
            const CLSID& id = kind ? ZWMEDIA_CLSID_CAPTURE[i] : ZWMEDIA_CLSID_PLAYER[i];
            wchar_t path[128];
            clsidPath(id, path, 128, L"");
            if (!setKey(path, nullptr, kind ? L"Multimedia capture control" : L"Multimedia player"))
                return SELFREG_E_CLASS;
            clsidPath(id, path, 128, L"\\InprocServer32");
            if (!setKey(path, nullptr, module) || !setKey(path, L"ThreadingModel", L"Apartment"))
                return SELFREG_E_CLASS;
        }
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    for (int kind = 0; kind < 2; ++kind)
        for (int i = 0; i < ZWMEDIA_KIT_VERSIONS; ++i) {
            wchar_t path[128];
            clsidPath(kind ? ZWMEDIA_CLSID_CAPTURE[i] : ZWMEDIA_CLSID_PLAYER[i], path, 128, L"");
            // Deleting the tree takes the InprocServer32 subkey along with the class key. The
            // result is not looked at, so a class that was never registered does not stop the
            // loop.
            RegDeleteTreeW(HKEY_CLASSES_ROOT, path);
        }
    return S_OK;
}

bool kitIsPlayerIid(REFIID iid) { return isOne(iid, ZWMEDIA_IID_PLAYER); }
bool kitIsCaptureIid(REFIID iid) { return isOne(iid, ZWMEDIA_IID_CAPTURE); }
