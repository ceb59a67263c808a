// Library start-up, shut-down, global options, locale and debugging exports.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// 1 after initialising; 0 when already initialised (the first process attach
// of the DLL initialises it).
ZWANN_IMPORT int ZWANN_API Z_AnnInitLibrary(HINSTANCE instance);
// Releases everything start-up made; a later Z_AnnInitLibrary starts again.
ZWANN_IMPORT int ZWANN_API Z_AnnTermLibrary(void);
// Global options (ANN_OPT_ bits): 1, or -13 for a word above 0x1FFF (nothing changes).
ZWANN_IMPORT int ZWANN_API Z_AnnSetOptions(HANDLE automation, uint32_t options);
ZWANN_IMPORT int ZWANN_API Z_AnnGetOptions(uint32_t* options);
// The run-time library's locale setters (category LC_*): the locale's name or null.
ZWANN_IMPORT wchar_t* ZWANN_API Z_AnnSetlocale(int category, const wchar_t* locale);
ZWANN_IMPORT char* ZWANN_API Z_AnnSetlocaleA(int category, const char* locale);
// Debugging: nothing; a short description of an object to the debugger (1 or -13); 1.
ZWANN_IMPORT void ZWANN_API Z_AnnDebugMemory(uint32_t value);
ZWANN_IMPORT int ZWANN_API Z_AnnDumpObject(HANDLE object);
ZWANN_IMPORT int ZWANN_API Z_AnnDebug2(void);
// Registers this library with the kernel library; its result. Exported as "_ZELK_Load@0".
ZWANN_IMPORT int ZWANN_API _ZELK_Load(void);

#ifdef __cplusplus
}
#endif
