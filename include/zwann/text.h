// The text table's exports: 489 replaceable
// texts of menus, dialogs and messages, process-wide or per automation object.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Replaces entry `index` of the automation (its override) or, with a null
// handle, the process-wide entry. 1, -13 or -1.
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoText(HANDLE automation, uint32_t index, const wchar_t* text);
// With a buffer of *length characters: copies the effective text (cut to fit,
// always terminated). Without: stores the characters plus one, 0 when empty.
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoText(HANDLE automation, uint32_t index, wchar_t* buffer, uint32_t* length);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoTextLen(HANDLE automation, uint32_t index, uint32_t* length);
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoTextA(HANDLE automation, uint32_t index, const char* text);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoTextA(HANDLE automation, uint32_t index, char* buffer, uint32_t* length);

#ifdef __cplusplus
}
#endif
