// The multimedia kit's class objects registered with COM for this process
// only (no registry writes); revoked at the end.
#pragma once
#include <windows.h>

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
