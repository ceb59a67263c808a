// System libraries loaded at run time: CTL3D below Windows 4, COM,
// OLE automation, RichEdit, the multimedia library and AlphaBlend. System
// libraries are loaded from the system folder only, never through the current
// directory, and CTL3D only from the system folder or this library's own folder.
#include <cwchar>

#include "core/library.h"
#include "zwkrn.h"

namespace {
// CTL3D (below Windows 4 only).
HMODULE g_ctl3d = nullptr;
FARPROC g_ctl3dRegister = nullptr, g_ctl3dUnregister = nullptr, g_ctl3dSubclassDlgEx = nullptr;
// COM: the module stays for the process once loaded, since the thread was
// initialised for COM and is never uninitialised.
HMODULE g_ole32 = nullptr;
bool g_coInitialised = false;
FARPROC g_coUninitialize = nullptr, g_coCreateInstance = nullptr;
// OLE automation, freed at shut-down.
HMODULE g_oleAut32 = nullptr;
FARPROC g_sysAllocString = nullptr, g_sysFreeString = nullptr;
// RichEdit: loaded once and kept for the process, since its windows may outlive shut-down.
HMODULE g_richEdit = nullptr;
// The multimedia library and AlphaBlend, freed at shut-down.
HMODULE g_winmm = nullptr;
HMODULE g_msimg32 = nullptr;
FARPROC g_alphaBlend = nullptr;

template <typename T>
T proc(FARPROC p) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(p));
}

// The module that holds this code: the DLL, or a program linking the library statically.
HMODULE ownModule() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ownModule), &m);
    return m;
}

bool fileExists(const wchar_t* path) {
    HANDLE h = Z_KrnCreateFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, __LINE__, __FILE__);
    if (!h || h == INVALID_HANDLE_VALUE) return false;
    Z_KrnCloseHandle(h);
    return true;
}

void freeModule(HMODULE& m) {
    if (m) FreeLibrary(m);
    m = nullptr;
}
}  // namespace

const OSVERSIONINFOW& annWindowsVersion() {
    static OSVERSIONINFOW v = [] {
        OSVERSIONINFOW r = {};
        r.dwOSVersionInfoSize = sizeof r;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        if (!GetVersionExW(&r)) {
            r.dwMajorVersion = 6;
            r.dwPlatformId = VER_PLATFORM_WIN32_NT;
        }
#pragma GCC diagnostic pop
        return r;
    }();
    return v;
}

bool annIsWindows9x() {
    const OSVERSIONINFOW& v = annWindowsVersion();
    return v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4;
}

HMODULE annLoadSystemLibrary(const wchar_t* name) {
    HMODULE m = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (m || GetLastError() != ERROR_INVALID_PARAMETER) return m;
    // A system without the search flags: the full path in the system folder.
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + 1 + std::wcslen(name) >= MAX_PATH) return nullptr;
    path[n] = L'\\';
    std::wcscpy(path + n + 1, name);
    return LoadLibraryW(path);
}

HMODULE annLoadCtl3d() {
    if (HMODULE m = annLoadSystemLibrary(L"CTL3D32.DLL")) return m;
    // This library's own folder: the folder part of its file name, up to the
    // last backslash or the drive's colon; the whole path fits 260 characters.
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(ownModule(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    size_t cut = 0;
    for (size_t i = 0; i < n; ++i)
        if (path[i] == L'\\' || path[i] == L':') cut = i + 1;
    static const wchar_t kName[] = L"CTL3D32.DLL";
    if (cut == 0 || cut + std::wcslen(kName) >= MAX_PATH) return nullptr;
    std::wcscpy(path + cut, kName);
    if (!fileExists(path)) return nullptr;
    // Its own dependencies are looked up beside it, without changing the
    // process's current directory.
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool annLoadOle32() {
    if (!g_ole32) {
        g_ole32 = annLoadSystemLibrary(L"ole32.dll");
        if (!g_ole32) return false;
    }
    if (!g_coInitialised) {
        if (auto coInitialize = proc<HRESULT(WINAPI*)(LPVOID)>(GetProcAddress(g_ole32, "CoInitialize")))
            coInitialize(nullptr);
        g_coInitialised = true;
    }
    if (!g_coUninitialize) g_coUninitialize = GetProcAddress(g_ole32, "CoUninitialize");
    if (!g_coCreateInstance) g_coCreateInstance = GetProcAddress(g_ole32, "CoCreateInstance");
    return g_coUninitialize && g_coCreateInstance;
}

AnnCoCreateInstanceProc annCoCreateInstance() {
    return proc<AnnCoCreateInstanceProc>(g_coCreateInstance);
}

bool annLoadOleAut32() {
    if (!g_oleAut32) {
        g_oleAut32 = annLoadSystemLibrary(L"OLEAUT32.DLL");
        if (!g_oleAut32) return false;
        g_sysAllocString = GetProcAddress(g_oleAut32, "SysAllocString");
        g_sysFreeString = GetProcAddress(g_oleAut32, "SysFreeString");
    }
    return g_sysAllocString && g_sysFreeString;
}

AnnSysAllocStringProc annSysAllocString() { return proc<AnnSysAllocStringProc>(g_sysAllocString); }
AnnSysFreeStringProc annSysFreeString() { return proc<AnnSysFreeStringProc>(g_sysFreeString); }

bool annLoadRichEdit() {
    if (!g_richEdit) g_richEdit = annLoadSystemLibrary(L"Riched20.dll");
    return g_richEdit != nullptr;
}

HMODULE annLoadWinMM() {
    if (!g_winmm) g_winmm = annLoadSystemLibrary(L"WinMM.dll");
    return g_winmm;
}

AnnAlphaBlendProc annAlphaBlend() {
    if (!g_msimg32) {
        g_msimg32 = annLoadSystemLibrary(L"msimg32.dll");
        if (g_msimg32) g_alphaBlend = GetProcAddress(g_msimg32, "AlphaBlend");
    }
    return proc<AnnAlphaBlendProc>(g_alphaBlend);
}

FARPROC annCtl3dSubclassDlgEx() { return g_ctl3dSubclassDlgEx; }

void annStartRuntimeModules(HINSTANCE instance) {
    g_ctl3dRegister = g_ctl3dUnregister = g_ctl3dSubclassDlgEx = nullptr;
    if (annWindowsVersion().dwMajorVersion < 4) {
        g_ctl3d = annLoadCtl3d();
        if (g_ctl3d) {
            g_ctl3dRegister = GetProcAddress(g_ctl3d, "Ctl3dRegister");
            g_ctl3dUnregister = GetProcAddress(g_ctl3d, "Ctl3dUnregister");
            g_ctl3dSubclassDlgEx = GetProcAddress(g_ctl3d, "Ctl3dSubclassDlgEx");
            if (g_ctl3dRegister) proc<BOOL(WINAPI*)(HINSTANCE)>(g_ctl3dRegister)(instance);
        }
    }
    // The COM and OLE automation entry points are looked up again at their next use.
    g_coUninitialize = g_coCreateInstance = nullptr;
    g_sysAllocString = g_sysFreeString = nullptr;
}

void annStopRuntimeModules(HINSTANCE instance) {
    if (g_ctl3dUnregister) proc<BOOL(WINAPI*)(HINSTANCE)>(g_ctl3dUnregister)(instance);
    g_ctl3dRegister = g_ctl3dUnregister = g_ctl3dSubclassDlgEx = nullptr;
    freeModule(g_ctl3d);
    freeModule(g_winmm);
    freeModule(g_msimg32);
    g_alphaBlend = nullptr;
    // COM is forgotten, not unloaded; OLE automation is unloaded.
    g_coUninitialize = g_coCreateInstance = nullptr;
    freeModule(g_oleAut32);
    g_sysAllocString = g_sysFreeString = nullptr;
}
