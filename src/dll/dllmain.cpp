// Module entry: checks the kernel library's version, starts the
// library on the first process attach and shuts it down on the last detach.
#include "core/library.h"
#include "dll/module_detach.h"
#include "zwkrn.h"
#include "zwann/library.h"

namespace {
int g_attachCount = 0;

// The kernel library must be of version 20.0: its 112-byte record carries the
// major version at byte 68 and the minor version at byte 72.
bool kernelVersionMatches() {
    uint8_t record[ZWKRN_VERSION_SIZE] = {};
    if (Z_KrnGetVersionInfo(reinterpret_cast<ZwVersionInfo*>(record), sizeof record) != 1) return false;
    uint32_t major = 0, minor = 0;
    __builtin_memcpy(&major, record + 68, 4);
    __builtin_memcpy(&minor, record + 72, 4);
    return major == 20 && minor == 0;
}
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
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
        // A refused attach is followed by a detach that finds the counter at 0.
        if (g_attachCount > 0 && --g_attachCount == 0) annModuleLastDetach(reserved != nullptr);
        return TRUE;
    default:
        return TRUE;
    }
}
