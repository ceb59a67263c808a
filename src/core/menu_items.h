// Menu-item enable bits: whether an operation guarded by a menu item (the
// item's text-table index) may touch an object.
#pragma once
#include <stdint.h>

#include "core/object.h"

enum { ANN_MENUITEM_OFF = 0, ANN_MENUITEM_ON = 1, ANN_MENUITEM_DEFAULT = 2 };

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
