// The display and file libraries, loaded at their first use from the folder of
// the module holding this code (or the folder a test chose), their entry points
// resolved by plain name. A library counts as missing when it or any entry
// point is; only a complete load is kept.
#include "companions.h"

#include <cwchar>

namespace {
constexpr DWORD kPathChars = 4096;

struct Loaded {
    HMODULE module;
    bool ready;
};
Loaded g_display{}, g_file{};
AnnDisplayApi g_displayApi{};
AnnFileApi g_fileApi{};
wchar_t g_folder[kPathChars] = L"";  // empty: this module's own folder

// The folder, ending in a separator, into out; false when it does not fit.
bool companionFolder(wchar_t* out, DWORD capacity) {
    if (g_folder[0]) {
        const size_t n = wcslen(g_folder);
        const bool sep = g_folder[n - 1] == L'\\' || g_folder[n - 1] == L'/';
        if (n + 2 > capacity) return false;
        wcscpy(out, g_folder);
        if (!sep) wcscat(out, L"\\");
        return true;
    }
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&companionFolder), &self))
        return false;
    const DWORD n = GetModuleFileNameW(self, out, capacity);
    if (n == 0 || n >= capacity) return false;
    // Keep the folder part: up to the last backslash, slash or drive colon.
    DWORD cut = 0;
    for (DWORD i = 0; i < n; ++i)
        if (out[i] == L'\\' || out[i] == L'/' || out[i] == L':') cut = i + 1;
    out[cut] = 0;
    return true;
}

HMODULE loadCompanion(const wchar_t* name) {
    wchar_t path[kPathChars];
    if (!companionFolder(path, kPathChars)) return nullptr;
    if (wcslen(path) + wcslen(name) + 1 > kPathChars) return nullptr;
    wcscat(path, name);
    // The companion's own imports (the kernel library) are looked for beside it too.
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <class F>
bool resolve(HMODULE m, const char* name, F* out) {
    *out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    return *out != nullptr;
}

void unload(Loaded& l) {
    if (l.module) FreeLibrary(l.module);
    l = Loaded{};
}
}  // namespace

const AnnDisplayApi* annDisplay() {
    if (g_display.ready) return &g_displayApi;
    HMODULE m = loadCompanion(L"Zwdisu.dll");
    if (!m) return nullptr;
    AnnDisplayApi api{};
    const bool ok = resolve(m, "Z_DisLoadDrawingMemory", &api.loadDrawingMemory) &&
                    resolve(m, "Z_DisDrawingFromMetafile", &api.drawingFromMetafile) &&
                    resolve(m, "Z_DisCopyDrawing", &api.copyDrawing) &&
                    resolve(m, "Z_DisFreeDrawing", &api.freeDrawing) &&
                    resolve(m, "Z_DisGetDrawingData", &api.getDrawingData) &&
                    resolve(m, "Z_DisPlayDrawing", &api.playDrawing) &&
                    resolve(m, "Z_DisProbe", &api.probe) &&
                    resolve(m, "Z_DisPaintBitmap", &api.paintBitmap) &&
                    resolve(m, "Z_DisPaintBitmapRgn", &api.paintBitmapRgn) &&
                    resolve(m, "Z_DisCreatePaintPalette", &api.createPaintPalette) &&
                    resolve(m, "Z_DisSetPaintFlags", &api.setPaintFlags) &&
                    resolve(m, "Z_DisBitmapHasRegion", &api.bitmapHasRegion) &&
                    resolve(m, "Z_DisSetBitmapRegionColor", &api.setBitmapRegionColor) &&
                    resolve(m, "Z_DisSetBitmapRegionRgn", &api.setBitmapRegionRgn) &&
                    resolve(m, "Z_DisSetBitmapRegionFull", &api.setBitmapRegionFull) &&
                    resolve(m, "Z_DisGetBitmapRegion", &api.getBitmapRegion) &&
                    resolve(m, "Z_DisGetBitmapRegionArea", &api.getBitmapRegionArea) &&
                    resolve(m, "Z_DisFreeBitmapRegion", &api.freeBitmapRegion) &&
                    resolve(m, "Z_DisComputeCurve", &api.computeCurve);
    if (!ok) {
        FreeLibrary(m);
        return nullptr;
    }
    g_displayApi = api;
    g_display = Loaded{m, true};
    return &g_displayApi;
}

const AnnFileApi* annFileLibrary() {
    if (g_file.ready) return &g_fileApi;
    HMODULE m = loadCompanion(L"Zwfilu.dll");
    if (!m) return nullptr;
    AnnFileApi api{};
    const bool ok = resolve(m, "Z_FilFileInfoMemory", &api.fileInfoMemory) &&
                    resolve(m, "Z_FilLoadMemory", &api.loadMemory) &&
                    resolve(m, "Z_FilLoadFile", &api.loadFile) &&
                    resolve(m, "Z_FilGetLoadResolution", &api.getLoadResolution) &&
                    resolve(m, "Z_FilSetLoadResolution", &api.setLoadResolution) &&
                    resolve(m, "Z_FilReadTag", &api.readTag) && resolve(m, "Z_FilSetTag", &api.setTag) &&
                    resolve(m, "Z_FilRedirectToMemory", &api.redirectToMemory) &&
                    resolve(m, "Z_FilEndRedirect", &api.endRedirect) &&
                    resolve(m, "Z_FilGetDefaultLoadOptions", &api.getDefaultLoadOptions) &&
                    resolve(m, "Z_FilGetDefaultSaveOptions", &api.getDefaultSaveOptions);
    if (!ok) {
        FreeLibrary(m);
        return nullptr;
    }
    g_fileApi = api;
    g_file = Loaded{m, true};
    return &g_fileApi;
}

void annUnloadCompanions() {
    unload(g_display);
    unload(g_file);
    g_displayApi = AnnDisplayApi{};
    g_fileApi = AnnFileApi{};
}

// A new folder takes effect at the next use: what is loaded is unloaded.
void annSetCompanionFolder(const wchar_t* folder) {
    annUnloadCompanions();
    if (!folder || !*folder || wcslen(folder) + 2 > kPathChars) {
        g_folder[0] = 0;
        return;
    }
    wcscpy(g_folder, folder);
}
