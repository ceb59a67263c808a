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

// The work of the property exports of the same name (Z_AnnSetForeColor, ...)
// with internal walk flags, which they take as given: the exports drop the
// host's private bits first. Statuses are the exports'.
int annSetForeColor(HANDLE h, COLORREF color, uint32_t flags);
int annSetBackColor(HANDLE h, COLORREF color, uint32_t flags);
int annSetLineWidth(HANDLE h, double width, uint32_t flags);
int annSetLineStyle(HANDLE h, uint32_t style, uint32_t flags);
int annSetFillPattern(HANDLE h, uint32_t pattern, uint32_t flags);
int annSetFillMode(HANDLE h, uint32_t mode, int32_t alpha, uint32_t flags);
int annSetPolyFillMode(HANDLE h, uint32_t mode, uint32_t flags);
int annSetROP2(HANDLE h, uint32_t rop2, uint32_t flags);
int annSetTransparent(HANDLE h, uint32_t transparent, uint32_t flags);
int annSetTransparentColor(HANDLE h, COLORREF color, uint32_t flags);
int annSetShowStampBorder(HANDLE h, uint32_t show, uint32_t flags);
int annSetNodes(HANDLE h, uint32_t show, uint32_t gap, uint32_t flags);
// The font setters first reach the RTF of the rich-text objects the flags reach.
int annSetFontBold(HANDLE h, uint32_t bold, uint32_t flags);
int annSetFontItalic(HANDLE h, uint32_t italic, uint32_t flags);
int annSetFontStrikeThrough(HANDLE h, uint32_t strikeThrough, uint32_t flags);
int annSetFontUnderline(HANDLE h, uint32_t underline, uint32_t flags);
int annSetFontSize(HANDLE h, double size, uint32_t flags);
int annSetFontName(HANDLE h, const wchar_t* face, uint32_t flags);
// One field of the object behind a handle: -13 for a bad handle or a null out pointer.
int annGetForeColor(HANDLE h, COLORREF* color);
int annGetROP2(HANDLE h, uint32_t* rop2);
int annGetType(HANDLE h, uint32_t* type);
// The picture of a stamp, redaction, point or pushpin (ANN_TYPES_BITMAP, no menu item).
int annSetBitmap(AnnObject* obj, const AnnBitmap* bitmap, uint32_t flags);
// The primary and secondary drawing records (both gated by ANN_TYPES_METAFILE);
// a built-in default picture is stored as empty.
int annSetPrimaryMetafile(AnnObject* obj, const AnnDrawing* drawing, uint32_t flags, int menuItem);
int annSetSecondaryMetafile(AnnObject* obj, const AnnDrawing* drawing, uint32_t flags, int menuItem);
// Arrow length of a pointer for a scaled line width:
// trunc(pointerArrowFactor * width + pointerArrowOffset); 0 without a record.
int annGetPointerArrowLength(const AnnObject* obj, double scaledLineWidth);
