// Menu-item enable bits: whether an operation guarded by a menu item (the
// item's text-table index) may touch an object.
#pragma once
#include <stdint.h>

#include "core/object.h"

#include "zwann/values/text.h"

// The state of item N in a pair of bit sets: 2 when the mask bit is clear,
// else the value bit (0 or 1). 2 for an item out of range.
int annGetMenuItemState(const AnnMenuItemBits* values, const AnnMenuItemBits* masks, int item);
// Whether the automation's context menu offers item N for the object: the
// effective text of the item, or null (empty text, or an override says off).
const wchar_t* annGetAutoTextIfEnabled(const AnnObject* automation, const AnnObject* obj, int item);
// True when the operation of item N may touch the object: false for a null
// object; the object's own override decides when set; else the automation of
// its root container decides; true when the root has no live automation.
bool annIsAutoItemEnabled(const AnnObject* obj, int item);

// The walk behind Z_AnnSetAutoMenuItemEnable: sets item N of the pair chosen
// by the object and type (an automation's per-type pair for a type 0..29,
// else the object's own) on each object the walk flags reach (CHILDREN,
// SELECTED, NOCONTAINER, USER_LIST filter; RECURSE visits every object's
// children, also of a filtered one). State 2 clears the mask bit; 1 sets the
// item on, anything else off. 1, or -13 for a null object at the top.
int annSetAutoMenuItemEnable(AnnObject* obj, int type, int item, uint32_t state, uint32_t flags, int nested,
                             const wchar_t* userList);
// Copies the first count bits (capped at 489) of both sets; the bits of the
// destination past count are kept.
void annCopyMenuBits(AnnMenuItemBits* dstValues, AnnMenuItemBits* dstMasks, const uint8_t* srcValues,
                     const uint8_t* srcMasks, uint32_t count);
// The walk behind Z_AnnSetAutoMenuState: copies the caller's pair into the
// pair chosen by the object and type of each object reached (CHILDREN,
// SELECTED, NOCONTAINER, RECURSE). 1, or -13 for a null object at the top.
int annSetAutoMenuState(AnnObject* obj, int type, const uint8_t* values, const uint8_t* masks, uint32_t count,
                        uint32_t flags, int nested);
