// ANSI twins of the exports that take or return text (current ANSI code page).
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Z_AnnEnumerate and Z_AnnSetVisible with the user list (ANN_FLAG_USER_LIST) in
// the ANSI code page; the same results.
ZWANN_IMPORT int ZWANN_API Z_AnnEnumerateA(HANDLE object, AnnEnumerateProc callback, void* userData, uint32_t flags,
                                           const char* userList);
ZWANN_IMPORT int ZWANN_API Z_AnnSetVisibleA(HANDLE object, uint32_t visible, uint32_t flags, const char* userList);
// Z_AnnGroup and Z_AnnUngroup with an ANSI user list.
ZWANN_IMPORT int ZWANN_API Z_AnnGroupA(HANDLE container, uint32_t flags, const char* userList);
ZWANN_IMPORT int ZWANN_API Z_AnnUngroupA(HANDLE container, uint32_t flags, const char* userList);
// The font face in the ANSI code page: the set takes at most 31 characters
// (-13 for null or longer); the get fills a buffer of *length bytes, or
// without a buffer stores the bytes needed with the terminator.
ZWANN_IMPORT int ZWANN_API Z_AnnSetFontNameA(HANDLE object, const char* face, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetFontNameA(HANDLE object, char* buffer, uint32_t* length);

#ifdef __cplusplus
}
#endif
