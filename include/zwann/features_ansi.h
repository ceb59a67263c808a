// ANSI twins of the feature exports that take or return text, and the ANSI
// form of the name options record.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Z_AnnLock and Z_AnnUnlock with the key in the ANSI code page; the same results.
ZWANN_IMPORT int ZWANN_API Z_AnnLockA(HANDLE object, const char* key, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnUnlockA(HANDLE object, const char* key, uint32_t flags);
// Z_AnnSetHyperlink and Z_AnnGetHyperlink with the link text in the ANSI
// code page (the get: *length bytes in, the bytes needed out).
ZWANN_IMPORT int ZWANN_API Z_AnnSetHyperlinkA(HANDLE object, uint32_t kind, uint32_t message, uint32_t param,
                                              const char* text, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetHyperlinkA(HANDLE object, uint32_t* kind, uint32_t* message, uint32_t* param,
                                              char* buffer, uint32_t* length);
// Z_AnnSetUser with ANSI owner names: 1, 8 when some objects kept another
// owner, -13 when none changed.
ZWANN_IMPORT int ZWANN_API Z_AnnSetUserA(HANDLE object, const char* oldName, const char* newName, uint32_t flags);
// Z_AnnSetNameOptions and Z_AnnGetNameOptions with the 120-byte ANSI record
// (its text buffer, the caller's, and its face in the ANSI code page): a size
// other than 120 gives -789, a reserved field other than 0 -13.
ZWANN_IMPORT int ZWANN_API Z_AnnSetNameOptionsA(HANDLE object, const AnnNameOptionsA* options, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetNameOptionsA(HANDLE object, AnnNameOptionsA* options, uint32_t size);

#ifdef __cplusplus
}
#endif
