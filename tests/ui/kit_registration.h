// The multimedia kit's class objects registered with COM for this process
// only (no registry writes); revoked at the end.
#pragma once
#include <windows.h>

#include "core/object.h"
#include "zwann/objects.h"
#include "zwmedia.h"

struct KitRegistration {
    HMODULE kit = nullptr;
    DWORD cookies[2] = {};
    bool ok = false;
    KitRegistration() {
        CoInitialize(nullptr);
        kit = LoadLibraryW(L"Zwmedu.dll");
        if (!kit) return;
        auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
            reinterpret_cast<void*>(GetProcAddress(kit, "DllGetClassObject")));
        if (!get) return;
        const CLSID* classes[2] = {&ZWMEDIA_CLSID_PLAYER[0], &ZWMEDIA_CLSID_CAPTURE[0]};
        ok = true;
        for (int i = 0; i < 2; ++i) {
            IUnknown* factory = nullptr;
            ok = ok && SUCCEEDED(get(*classes[i], IID_IUnknown, reinterpret_cast<void**>(&factory))) &&
                 SUCCEEDED(CoRegisterClassObject(*classes[i], factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                 &cookies[i]));
            if (factory) factory->Release();
        }
    }
    ~KitRegistration() {
        for (DWORD c : cookies)
            if (c) CoRevokeClassObject(c);
    }
};

// A page on the host's window holding one video object (the kit must be
// registered); the video's record in *record when asked for. False when
// either cannot be made.
inline bool makeVideoPage(HWND host, HANDLE* root, HANDLE* video, AnnObject** record = nullptr) {
    const AnnRectD rc{0, 0, 50, 50};
    if (Z_AnnCreateContainer(host, &rc, 1, root) != ANN_SUCCESS) return false;
    if (Z_AnnCreateItem(*root, ANN_TYPE_VIDEO, 1, video) != ANN_SUCCESS) return false;
    return !record || annLockObject(*video, record) == ANN_SUCCESS;
}
