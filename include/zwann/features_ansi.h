// ANSI twins of the feature exports that take or return text, and the ANSI
// form of the name options record.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

ZWANN_IMPORT int ZWANN_API Z_AnnLockA(HANDLE object, const char* key, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnUnlockA(HANDLE object, const char* key, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetHyperlinkA(HANDLE object, uint32_t kind, uint32_t message, uint32_t param,
                                              const char* text, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetHyperlinkA(HANDLE object, uint32_t* kind, uint32_t* message, uint32_t* param,
                                              char* buffer, uint32_t* length);
ZWANN_IMPORT int ZWANN_API Z_AnnSetUserA(HANDLE object, const char* oldName, const char* newName, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetNameOptionsA(HANDLE object, const AnnNameOptionsA* options, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetNameOptionsA(HANDLE object, AnnNameOptionsA* options, uint32_t size);

#ifdef __cplusplus
}
#endif
