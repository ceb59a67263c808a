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

// Menu-item enable bits. On an automation, type 0..29 selects its per-type
// pair of that object type and -1 its own pair; any other object uses its own
// pair whatever the type. States: ANN_MENUITEM_OFF, _ON, _DEFAULT (not
// overridden); another state counts as off. Walk flags: SELECTED,
// NOCONTAINER, CHILDREN, RECURSE and USER_LIST (comma-separated userList).
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoMenuItemEnable(HANDLE object, int32_t type, uint32_t item, uint32_t state,
                                                      uint32_t flags, const wchar_t* userList);
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoMenuItemEnableA(HANDLE object, int32_t type, uint32_t item, uint32_t state,
                                                       uint32_t flags, const char* userList);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoMenuItemEnable(HANDLE object, int32_t type, uint32_t item, uint32_t* state);
// Whole bit sets: values and masks hold (count + 7) / 8 bytes in the layout
// above; count is capped at 489 and the caller's bits past it are kept.
ZWANN_IMPORT int ZWANN_API Z_AnnSetAutoMenuState(HANDLE object, int32_t type, const uint8_t* values,
                                                 const uint8_t* masks, uint32_t count, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetAutoMenuState(HANDLE object, int32_t type, uint8_t* values, uint8_t* masks,
                                                 uint32_t count);

#ifdef __cplusplus
}
#endif
