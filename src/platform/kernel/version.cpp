// The version record, the two swapped process-wide values and module registration.
#include <cstring>

#include "tracker.h"

#ifndef ZWKRN_MAJOR
#define ZWKRN_MAJOR 20
#endif
#ifndef ZWKRN_MINOR
#define ZWKRN_MINOR 0
#endif

namespace {
uint32_t g_flagA = 0, g_flagB = 0;
}

extern "C" {
int ZWKRN_API Z_KrnGetVersionInfo(ZwVersionInfo* info, uint32_t size) {
    // The size must be exactly 112; a null record or any other size returns -13 with nothing
    // written.
    if (!info || size != ZWKRN_VERSION_SIZE) return -13;
    std::memset(info, 0, sizeof *info);
    info->size = sizeof *info;
    // With its terminator this takes 22 of the field's 60 bytes.
    std::strcpy(info->product, "Zwkrnu kernel library");
    info->build = 1;
    info->major = ZWKRN_MAJOR;
    info->minor = ZWKRN_MINOR;
    return 1;
}

void ZWKRN_API Z_KrnSwapGlobalFlags(uint32_t a, uint32_t b, uint32_t* oldA, uint32_t* oldB) {
    // The old values go out before the new ones replace them; a null pointer skips that value.
    if (oldA) *oldA = g_flagA;
    if (oldB) *oldB = g_flagB;
    g_flagA = a;
    g_flagB = b;
}
}

static_assert(sizeof(ZwVersionInfo) == 112, "version record");
// size, product and build come first: 4 + 60 + 4 = 68.
static_assert(offsetof(ZwVersionInfo, major) == 68, "major at 68");
static_assert(sizeof(ZwBitmap) == 216, "bitmap record");

namespace {
void* g_registeredModule = nullptr;
}

extern "C" int ZWKRN_API Z_KrnRegisterModule(void* address) {
    // A later call replaces the earlier address.
    g_registeredModule = address;
    return 1;
}
