// Records, constants and callback types of the exports in zwann/tree.h.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "zwann/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Callback of Z_AnnEnumerate: return 1 to go on; any other value ends the
// walk and is returned by Z_AnnEnumerate.
typedef int(ZWANN_API* AnnEnumerateProc)(HANDLE object, void* userData);

#ifdef __cplusplus
}
#endif
