// Module entry: checks the kernel library's version, starts the
// library on the first process attach and shuts it down on the last detach.
#include "core/library.h"
#include "dll/module_detach.h"
#include "zwkrn.h"
#include "zwann/library.h"

namespace {
int g_attachCount = 0;

// The version of the kernel library this library works with.
constexpr uint32_t kKernelMajor = 20, kKernelMinor = 0;

bool kernelVersionMatches() {
    ZwVersionInfo record{};
    if (Z_KrnGetVersionInfo(&record, sizeof record) != 1) return false;
    return record.major == kKernelMajor && record.minor == kKernelMinor;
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
