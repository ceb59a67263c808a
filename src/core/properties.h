// Internal property accessors used by other parts of the library.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/fields.h"

// The generic setter on the object behind a handle (-13 for a bad handle).
int annSetProperty(HANDLE h, AnnTypeList list, AnnFieldId field, uintptr_t value, int kind, uint32_t flags,
                   int menuItem, const wchar_t* userList = nullptr, uint32_t size = 0);
// The generic getter on the object behind a handle: -13 for a bad handle or
// a null out pointer.
int annGetProperty(HANDLE h, AnnTypeList list, AnnFieldId field, void* out, int kind);
// The selected flag over the objects the walk flags reach from the object,
// then its multi-selection frame rebuilt and repainted; -13 for a null object.
int annSetSelected(AnnObject* obj, uint32_t selected, uint32_t flags);
// The fill mode of the object behind a handle (ANN_TYPES_FILLMODE).
int annGetFillMode(HANDLE h, uint32_t* mode);
// The picture of a stamp, redaction, point or pushpin (ANN_TYPES_BITMAP, no menu item).
int annSetBitmap(AnnObject* obj, const AnnBitmap* bitmap, uint32_t flags);
// The primary and secondary drawing records (both gated by ANN_TYPES_METAFILE);
// a built-in default picture is stored as empty.
int annSetPrimaryMetafile(AnnObject* obj, const AnnDrawing* drawing, uint32_t flags, int menuItem);
int annSetSecondaryMetafile(AnnObject* obj, const AnnDrawing* drawing, uint32_t flags, int menuItem);
// Arrow length of a pointer for a scaled line width:
// trunc(pointerArrowFactor * width + pointerArrowOffset); 0 without a record.
int annGetPointerArrowLength(const AnnObject* obj, double scaledLineWidth);
