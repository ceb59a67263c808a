// Library start-up and shut-down.
#include "zwann.h"
#include "zwkrn.h"

namespace {
HINSTANCE g_instance = nullptr;
}

extern "C" int ZWANN_API Z_AnnInitLibrary(HINSTANCE instance) {
    if (g_instance) return 0;
    g_instance = instance;
    return 1;
}

extern "C" int ZWANN_API Z_AnnTermLibrary(void) {
    g_instance = nullptr;
    return 1;
}

extern "C" int ZWANN_API _ZELK_Load(void) {
    return 1;
}
