// Module entry: checks the kernel library's version and starts the library on
// the first process attach, shuts it down on the last detach.
#include "zwann.h"
#include "zwkrn.h"

namespace {
int g_attachCount = 0;

bool kernelVersionMatches() {
    ZwVersionInfo info = {};
    if (Z_KrnGetVersionInfo(&info, sizeof info) != 1) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
    return *reinterpret_cast<const uint32_t*>(bytes + 68) == 20 && *reinterpret_cast<const uint32_t*>(bytes + 72) == 0;
}
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (!kernelVersionMatches()) {
            OutputDebugStringA("\n*****************\n");
            OutputDebugStringA("ZELKWORKS DLL Version Mismatch Error!\n");
            OutputDebugStringA("*****************\n");
            return FALSE;
        }
        if (g_attachCount == 0) Z_AnnInitLibrary(instance);
        ++g_attachCount;
        return TRUE;
    case DLL_PROCESS_DETACH:
        if (--g_attachCount == 0) Z_AnnTermLibrary();
        return TRUE;
    default:
        return TRUE;
    }
}
