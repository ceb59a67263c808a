// Image information and loading.
#include "zwfil.h"

namespace {
int32_t g_loadResX = 0, g_loadResY = 0;
}

extern "C" {
void ZWFIL_API Z_FilGetLoadResolution(int32_t* x, int32_t* y) {
    if (x) *x = g_loadResX;
    if (y) *y = g_loadResY;
}

void ZWFIL_API Z_FilSetLoadResolution(int32_t x, int32_t y) {
    g_loadResX = x;
    g_loadResY = y;
}
}
