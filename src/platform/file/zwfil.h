// File library Zwfilu: image information and loading, TIFF tags, option
// records and memory redirection. It knows nothing of annotations.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "zwkrn.h"

#define ZWFIL_API __stdcall

#ifdef __cplusplus
extern "C" {
#endif
void ZWFIL_API Z_FilGetLoadResolution(int32_t* x, int32_t* y);
void ZWFIL_API Z_FilSetLoadResolution(int32_t x, int32_t y);
#ifdef __cplusplus
}
#endif
