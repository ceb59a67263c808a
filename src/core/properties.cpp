// The plain property exports: each getter checks the handle and the out
// pointer and reads one field through annGetField; each setter hands its value
// to annSetField with the property's field, kind, type list and menu item.
// The properties the editor and the dialogs set or read have an internal
// function (core/properties.h) that takes internal walk flags; their export
// only drops the host's private flag bits and calls it.
#include <cwchar>

#include "core/audio.h"
#include "core/fields.h"
#include "core/host_flags.h"
#include "core/multiselect.h"
#include "core/properties.h"
#include "core/rich_text.h"
#include "core/tree.h"
#include "zwann/properties.h"

namespace {
// The out pointer is untyped so that uint32_t and COLORREF getters share one path. Flags, colours
// and plain numbers are all read as ANN_FIELD_ENUM, so a field that comes through here has to be
// 32 bits wide, as must the caller's variable.
int getU32(HANDLE h, void* out, AnnTypeList list, AnnFieldId field) {
    return annGetProperty(h, list, field, out, ANN_FIELD_ENUM);
}

// The typed pointer lets the compiler refuse a 32-bit variable for a field that is read as an
// eight-byte double.
int getF64(HANDLE h, double* out, AnnTypeList list, AnnFieldId field) {
    return annGetProperty(h, list, field, out, ANN_FIELD_DOUBLE);
}

// The value is widened to uintptr_t and travels in the argument itself. The caller picks the kind:
// colours and the tag go as ANN_FIELD_VALUE, on/off options as ANN_FIELD_FLAG, numbered modes as
// ANN_FIELD_ENUM.
int setU32(HANDLE h, AnnTypeList list, AnnFieldId field, uint32_t value, int kind, uint32_t flags, int menu) {
    return annSetProperty(h, list, field, value, kind, flags, menu);
}

// A double does not fit into uintptr_t on a 32-bit build, so its address is handed over and
// ANN_FIELD_DOUBLE says so. The address is that of this parameter and is good just until the call
// returns.
int setF64(HANDLE h, AnnTypeList list, AnnFieldId field, double value, uint32_t flags, int menu) {
    return annSetProperty(h, list, field, uintptr_t(&value), ANN_FIELD_DOUBLE, flags, menu);
}
}  // namespace

// A lock failure comes back as ANN_ERR_INVALID_PARAMETER, whatever status annLockObject gave;
// after that the status is annSetField's. Z_AnnSetVisible passes a user list, while annSetFontName
// and Z_AnnSetUserData pass a size; the other setters here keep the defaults nullptr and 0.
int annSetProperty(HANDLE h, AnnTypeList list, AnnFieldId field, uintptr_t value, int kind, uint32_t flags,
                   int menuItem, const wchar_t* userList, uint32_t size) {
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetField(o, list, field, value, kind, flags, 0, menuItem, userList, size);
}

// A null out is refused before the handle is looked at. The kind must match the storage behind
// out, because the void pointer hides its width from the compiler.
int annGetProperty(HANDLE h, AnnTypeList list, AnnFieldId field, void* out, int kind) {
    AnnObject* o;
    if (!out || annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annGetField(o, list, field, out, kind, 0);
}

// The member may be a nested path such as font.bold, since ANN_FIELD_OF receives it as written.
// The list names the object types that have the property, so a new getter is one line below with
// its host type, member and list.
#define ANN_GETTER_U32(Name, Type, member, list) \
    extern "C" int ZWANN_API Name(HANDLE h, Type* out) { return getU32(h, out, list, ANN_FIELD_OF(member)); }
// No Type argument here: the host variable is a double for each use.
#define ANN_GETTER_F64(Name, member, list) \
    extern "C" int ZWANN_API Name(HANDLE h, double* out) { return getF64(h, out, list, ANN_FIELD_OF(member)); }
// A getter that the editor and the dialogs call too: the internal function and its export.
#define ANN_INTERNAL_GETTER_U32(Name, Internal, Type, member, list)                         \
    int Internal(HANDLE h, Type* out) { return getU32(h, out, list, ANN_FIELD_OF(member)); } \
    extern "C" int ZWANN_API Name(HANDLE h, Type* out) { return Internal(h, out); }

// These lines carry no semicolon because the macros expand to complete function definitions. The
// Z_AnnGetROP2 line, for example, yields annGetROP2, which does the read, and the export that
// forwards to it.
ANN_GETTER_U32(Z_AnnGetVisible, uint32_t, visible, ANN_TYPES_ALL)
ANN_GETTER_U32(Z_AnnGetSelected, uint32_t, selected, ANN_TYPES_ALL)
ANN_GETTER_U32(Z_AnnGetFontBold, uint32_t, font.bold, ANN_TYPES_ALL)
ANN_GETTER_U32(Z_AnnGetFontItalic, uint32_t, font.italic, ANN_TYPES_ALL)
ANN_GETTER_U32(Z_AnnGetFontStrikeThrough, uint32_t, font.strikeOut, ANN_TYPES_ALL)
ANN_GETTER_U32(Z_AnnGetFontUnderline, uint32_t, font.underline, ANN_TYPES_ALL)
ANN_GETTER_F64(Z_AnnGetFontSize, font.fontSize, ANN_TYPES_ALL)
ANN_INTERNAL_GETTER_U32(Z_AnnGetForeColor, annGetForeColor, COLORREF, foreColor, ANN_TYPES_FORECOLOR)
ANN_GETTER_U32(Z_AnnGetBackColor, COLORREF, backColor, ANN_TYPES_BACKCOLOR)
ANN_GETTER_F64(Z_AnnGetLineWidth, lineWidth, ANN_TYPES_LINE)
ANN_GETTER_U32(Z_AnnGetLineStyle, uint32_t, lineStyle, ANN_TYPES_LINE)
ANN_GETTER_U32(Z_AnnGetFillPattern, uint32_t, fillPattern, ANN_TYPES_FILLPATTERN)
ANN_GETTER_U32(Z_AnnGetPolyFillMode, uint32_t, polyFillMode, ANN_TYPES_POLYFILLMODE)
ANN_INTERNAL_GETTER_U32(Z_AnnGetROP2, annGetROP2, uint32_t, rop2, ANN_TYPES_ROP2)
ANN_GETTER_U32(Z_AnnGetTransparent, uint32_t, transparent, ANN_TYPES_TRANSPARENT)
ANN_GETTER_U32(Z_AnnGetTransparentColor, COLORREF, transparentColor, ANN_TYPES_TRANSPARENT)
ANN_INTERNAL_GETTER_U32(Z_AnnGetType, annGetType, uint32_t, type, ANN_TYPES_ALL)
ANN_GETTER_U32(Z_AnnGetTag, uint32_t, tag, ANN_TYPES_ALL)
ANN_GETTER_U32(Z_AnnGetActiveState, uint32_t, activeState, ANN_TYPES_ACTIVESTATE)
ANN_GETTER_U32(Z_AnnGetUserMode, uint32_t, userMode, ANN_TYPES_ALL)
ANN_GETTER_F64(Z_AnnGetScalarX, scalarX, ANN_TYPES_ALL)
ANN_GETTER_F64(Z_AnnGetScalarY, scalarY, ANN_TYPES_ALL)
ANN_GETTER_F64(Z_AnnGetOffsetX, offsetX, ANN_TYPES_ALL)
ANN_GETTER_F64(Z_AnnGetOffsetY, offsetY, ANN_TYPES_ALL)
ANN_GETTER_U32(Z_AnnGetHyperlinkMenuEnable, uint32_t, hyperlinkMenuEnable, ANN_TYPES_AUTOMATION)
ANN_GETTER_U32(Z_AnnGetGrouping, uint32_t, grouping, ANN_TYPES_CONTAINER)
ANN_GETTER_U32(Z_AnnGetRestrictToContainer, uint32_t, restrictToContainer, ANN_TYPES_RESTRICT)
ANN_GETTER_U32(Z_AnnGetShowStampBorder, uint32_t, showStampBorder, ANN_TYPES_ALL)
ANN_GETTER_U32(Z_AnnGetFixed, uint32_t, fixed, ANN_TYPES_FIXED)
ANN_GETTER_U32(Z_AnnGetTextFixedSize, uint32_t, textFixedSize, ANN_TYPES_TEXT_FIXED_SIZE)
ANN_GETTER_U32(Z_AnnGetLineFixedWidth, uint32_t, lineFixedWidth, ANN_TYPES_LINE)

extern "C" int ZWANN_API Z_AnnGetWnd(HANDLE h, HWND* out) {
    // A window handle is as wide as a pointer, so it cannot go through getU32 and is read with
    // ANN_FIELD_HANDLE instead.
    AnnObject* o;
    if (!out || annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annGetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(window), out, ANN_FIELD_HANDLE, 0);
}

// --- plain setters -------------------------------------------------------------------
extern "C" int ZWANN_API Z_AnnSetVisible(HANDLE h, uint32_t visible, uint32_t flags, const wchar_t* userList) {
    // The mask comes first, so that a host value with a private bit set acts as if that bit were
    // clear.
    flags = annHostFlags(flags);
    return annSetProperty(h, ANN_TYPES_ALL, ANN_FIELD_OF(visible), visible, ANN_FIELD_FLAG, flags, ANN_MENU_NONE,
                          userList);
}

// Takes an object rather than a handle, so a caller that has already locked one need not do it
// again. The frame is rebuilt after the walk because it depends on the new selected flags, and it
// is left alone when the walk fails. The status returned is the walk's.
int annSetSelected(AnnObject* obj, uint32_t selected, uint32_t flags) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    // Cleared ahead of the walk, so that a mark left by an earlier selection does not outlive it.
    // setOffset tests this same mark. cont is read for containers alone.
    if (obj->type == ANN_TYPE_CONTAINER) obj->cont->selectionHasFixed = 0;
    const int rc = annSetField(obj, ANN_TYPES_ALL, ANN_FIELD_OF(selected), selected, ANN_FIELD_FLAG, flags, 0,
                               ANN_MENU_NONE, nullptr, 0);
    if (rc == ANN_SUCCESS) annMultiSelUpdate(obj, ANN_MULTISEL_REBUILD | ANN_MULTISEL_REPAINT);
    return rc;
}

extern "C" int ZWANN_API Z_AnnSetSelected(HANDLE h, uint32_t selected, uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetSelected(o, selected, flags);
}

extern "C" int ZWANN_API Z_AnnSetTag(HANDLE h, uint32_t tag, uint32_t flags) {
    flags = annHostFlags(flags);
    return setU32(h, ANN_TYPES_ALL, ANN_FIELD_OF(tag), tag, ANN_FIELD_VALUE, flags, ANN_MENU_NONE);
}

// The flags go on unmasked, so library code can pass private walk bits here, which a host cannot
// do through the export below. The other internal setters with an ANN_HOST_SETTER line follow the
// same split.
int annSetForeColor(HANDLE h, COLORREF color, uint32_t flags) {
    return setU32(h, ANN_TYPES_FORECOLOR, ANN_FIELD_OF(foreColor), color, ANN_FIELD_VALUE, flags, ANN_MENU_FORE_COLOR);
}

// The last macro argument is the value type of the export and has to agree with the internal
// setter's parameter.
ANN_HOST_SETTER(Z_AnnSetForeColor, annSetForeColor, COLORREF)

int annSetBackColor(HANDLE h, COLORREF color, uint32_t flags) {
    return setU32(h, ANN_TYPES_BACKCOLOR, ANN_FIELD_OF(backColor), color, ANN_FIELD_VALUE, flags, ANN_MENU_BACK_COLOR);
}

ANN_HOST_SETTER(Z_AnnSetBackColor, annSetBackColor, COLORREF)

int annSetLineWidth(HANDLE h, double width, uint32_t flags) {
    // A width of 0 passes; -0.5 is refused before the handle is looked at.
    if (width < 0) return ANN_ERR_INVALID_PARAMETER;
    return setF64(h, ANN_TYPES_LINE, ANN_FIELD_OF(lineWidth), width, flags, ANN_MENU_LINE);
}

ANN_HOST_SETTER(Z_AnnSetLineWidth, annSetLineWidth, double)

int annSetLineStyle(HANDLE h, uint32_t style, uint32_t flags) {
    // The style is unsigned, so one upper bound is enough: a host's -1 arrives as 4294967295 and
    // fails as well. ANN_LINESTYLE_NONE is the highest style accepted.
    if (style > ANN_LINESTYLE_NONE) return ANN_ERR_INVALID_PARAMETER;
    return setU32(h, ANN_TYPES_LINE, ANN_FIELD_OF(lineStyle), style, ANN_FIELD_ENUM, flags, ANN_MENU_LINE);
}

ANN_HOST_SETTER(Z_AnnSetLineStyle, annSetLineStyle, uint32_t)

int annSetFillPattern(HANDLE h, uint32_t pattern, uint32_t flags) {
    // ANN_FILLPATTERN_VERTICAL is the upper end of the accepted range. A new pattern numbered
    // above it would be refused here until this bound is moved.
    if (pattern > ANN_FILLPATTERN_VERTICAL) return ANN_ERR_INVALID_PARAMETER;
    return setU32(h, ANN_TYPES_FILLPATTERN, ANN_FIELD_OF(fillPattern), pattern, ANN_FIELD_ENUM, flags, ANN_MENU_FILL);
}

ANN_HOST_SETTER(Z_AnnSetFillPattern, annSetFillPattern, uint32_t)

int annSetPolyFillMode(HANDLE h, uint32_t mode, uint32_t flags) {
    // ANN_POLYFILL_ALTERNATE is the highest mode accepted; the unsigned type again covers negative
    // input.
    if (mode > ANN_POLYFILL_ALTERNATE) return ANN_ERR_INVALID_PARAMETER;
    return setU32(h, ANN_TYPES_POLYFILLMODE, ANN_FIELD_OF(polyFillMode), mode, ANN_FIELD_ENUM, flags, ANN_MENU_FILL);
}

ANN_HOST_SETTER(Z_AnnSetPolyFillMode, annSetPolyFillMode, uint32_t)

int annSetROP2(HANDLE h, uint32_t rop2, uint32_t flags) {
    AnnObject* o;
    // The object's type decides whether the call is allowed, so the handle is locked here rather
    // than inside annSetProperty.
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // Hilites and redactions draw with their own raster operation.
    if (o->type == ANN_TYPE_HILITE || o->type == ANN_TYPE_REDACT) return ANN_ERR_INVALID_PARAMETER;
    return annSetField(o, ANN_TYPES_ROP2, ANN_FIELD_OF(rop2), rop2, ANN_FIELD_ENUM, flags, 0, ANN_MENU_ROP2, nullptr,
                       0);
}

ANN_HOST_SETTER(Z_AnnSetROP2, annSetROP2, uint32_t)

int annSetTransparent(HANDLE h, uint32_t transparent, uint32_t flags) {
    return setU32(h, ANN_TYPES_TRANSPARENT, ANN_FIELD_OF(transparent), transparent, ANN_FIELD_FLAG, flags,
                  ANN_MENU_TRANSPARENT);
}

ANN_HOST_SETTER(Z_AnnSetTransparent, annSetTransparent, uint32_t)

int annSetTransparentColor(HANDLE h, COLORREF color, uint32_t flags) {
    return setU32(h, ANN_TYPES_TRANSPARENT, ANN_FIELD_OF(transparentColor), color, ANN_FIELD_VALUE, flags,
                  ANN_MENU_TRANSPARENT_COLOR);
}

ANN_HOST_SETTER(Z_AnnSetTransparentColor, annSetTransparentColor, COLORREF)

extern "C" int ZWANN_API Z_AnnSetBitmap(HANDLE h, const AnnBitmap* bitmap, uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* o;
    // annSetBitmap works on an object and adds the type list, kind and menu item itself, which
    // leaves the handle and the flags to this export.
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetBitmap(o, bitmap, flags);
}

extern "C" int ZWANN_API Z_AnnSetSecondaryBitmap(HANDLE h, const AnnBitmap* bitmap, uint32_t flags) {
    flags = annHostFlags(flags);
    // The value is the record pointer itself, and ANN_FIELD_BITMAP tells the generic setter to
    // take it as a bitmap record and not as a number.
    return annSetProperty(h, ANN_TYPES_SECONDARY_BITMAP, ANN_FIELD_OF(secondaryBitmap), uintptr_t(bitmap),
                          ANN_FIELD_BITMAP, flags, ANN_MENU_SECONDARY_BITMAP);
}

extern "C" int ZWANN_API Z_AnnSetScalarX(HANDLE h, double value, uint32_t flags) {
    flags = annHostFlags(flags);
    return setF64(h, ANN_TYPES_ALL, ANN_FIELD_OF(scalarX), value, flags, ANN_MENU_NONE);
}

extern "C" int ZWANN_API Z_AnnSetScalarY(HANDLE h, double value, uint32_t flags) {
    flags = annHostFlags(flags);
    return setF64(h, ANN_TYPES_ALL, ANN_FIELD_OF(scalarY), value, flags, ANN_MENU_NONE);
}

namespace {
// Scrolling a root whose selection holds a fixed object drops the selection first.
int setOffset(HANDLE h, AnnFieldId field, double value, uint32_t flags) {
    // Shared by both axes; field is offsetX or offsetY.
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The type is tested before cont is read. ANN_FLAG_SELECTED with ANN_FLAG_RECURSE aims the
    // deselection at the selected objects of the whole subtree. annSetSelected also resets the
    // mark to 0, so when a host sets X and then Y, the second call finds nothing left to drop.
    if (o->type == ANN_TYPE_CONTAINER && o->cont->selectionHasFixed == 1)
        Z_AnnSetSelected(h, 0, ANN_FLAG_SELECTED | ANN_FLAG_RECURSE);
    // The double goes by address, as in setF64, and so has to be used before this function
    // returns.
    return annSetField(o, ANN_TYPES_ALL, field, uintptr_t(&value), ANN_FIELD_DOUBLE, flags, 0, ANN_MENU_NONE, nullptr,
                       0);
}
}  // namespace

extern "C" int ZWANN_API Z_AnnSetOffsetX(HANDLE h, double value, uint32_t flags) {
    flags = annHostFlags(flags);
    return setOffset(h, ANN_FIELD_OF(offsetX), value, flags);
}

extern "C" int ZWANN_API Z_AnnSetOffsetY(HANDLE h, double value, uint32_t flags) {
    flags = annHostFlags(flags);
    return setOffset(h, ANN_FIELD_OF(offsetY), value, flags);
}

extern "C" int ZWANN_API Z_AnnShowLockedIcon(HANDLE h, uint32_t show, uint32_t flags) {
    flags = annHostFlags(flags);
    return setU32(h, ANN_TYPES_ALL, ANN_FIELD_OF(showLockedIcon), show, ANN_FIELD_FLAG, flags, ANN_MENU_NONE);
}

extern "C" int ZWANN_API Z_AnnSetHyperlinkMenuEnable(HANDLE h, uint32_t enable, uint32_t flags) {
    flags = annHostFlags(flags);
    return setU32(h, ANN_TYPES_AUTOMATION, ANN_FIELD_OF(hyperlinkMenuEnable), enable, ANN_FIELD_FLAG, flags,
                  ANN_MENU_NONE);
}

extern "C" int ZWANN_API Z_AnnSetGrouping(HANDLE h, uint32_t grouping, uint32_t flags) {
    flags = annHostFlags(flags);
    return setU32(h, ANN_TYPES_CONTAINER, ANN_FIELD_OF(grouping), grouping, ANN_FIELD_FLAG, flags, ANN_MENU_NONE);
}

extern "C" int ZWANN_API Z_AnnSetRestrictToContainer(HANDLE h, uint32_t restrictToContainer, uint32_t flags) {
    flags = annHostFlags(flags);
    return setU32(h, ANN_TYPES_RESTRICT, ANN_FIELD_OF(restrictToContainer), restrictToContainer, ANN_FIELD_FLAG, flags,
                  ANN_MENU_NONE);
}

int annSetShowStampBorder(HANDLE h, uint32_t show, uint32_t flags) {
    return setU32(h, ANN_TYPES_STAMP_BORDER, ANN_FIELD_OF(showStampBorder), show, ANN_FIELD_FLAG, flags,
                  ANN_MENU_SHOW_STAMP_BORDER);
}

ANN_HOST_SETTER(Z_AnnSetShowStampBorder, annSetShowStampBorder, uint32_t)

extern "C" int ZWANN_API Z_AnnSetTextFixedSize(HANDLE h, uint32_t fixedSize, uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* o;
    // This option takes strictly 0 or 1; a value of 2 gives the same status as a bad handle.
    // Z_AnnSetLineFixedWidth does the same, whereas the flag setters that go through setU32 hand
    // their value on without a range test.
    if (annLockObject(h, &o) != ANN_SUCCESS || fixedSize > 1) return ANN_ERR_INVALID_PARAMETER;
    return annSetField(o, ANN_TYPES_TEXT_FIXED_SIZE, ANN_FIELD_OF(textFixedSize), fixedSize, ANN_FIELD_FLAG, flags, 0,
                       ANN_MENU_TEXT, nullptr, 0);
}

extern "C" int ZWANN_API Z_AnnSetLineFixedWidth(HANDLE h, uint32_t fixedWidth, uint32_t flags) {
    flags = annHostFlags(flags);
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS || fixedWidth > 1) return ANN_ERR_INVALID_PARAMETER;
    return annSetField(o, ANN_TYPES_LINE, ANN_FIELD_OF(lineFixedWidth), fixedWidth, ANN_FIELD_FLAG, flags, 0,
                       ANN_MENU_TEXT, nullptr, 0);
}

// --- the whole tree ------------------------------------------------------------------
extern "C" int ZWANN_API Z_AnnSetWnd(HANDLE h, HWND window) {
    // The handle may be that of any object in the tree: the write starts at its root container and
    // recurses, so the objects of one tree share a window. The export takes no flags, since a
    // partial change is not offered.
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    return annSetField(annGetRootContainer(o), ANN_TYPES_ALL, ANN_FIELD_OF(window), uintptr_t(window),
                       ANN_FIELD_HANDLE, ANN_FLAG_RECURSE, 0, ANN_MENU_NONE, nullptr, 0);
}

extern "C" int ZWANN_API Z_AnnSetUserMode(HANDLE h, uint32_t mode) {
    AnnObject* o;
    // The mode is checked before any audio is stopped, so a refused call leaves playback running.
    // ANN_USERMODE_RUN is the highest mode accepted.
    if (annLockObject(h, &o) != ANN_SUCCESS || mode > ANN_USERMODE_RUN) return ANN_ERR_INVALID_PARAMETER;
    // Back in design mode nothing of the tree goes on playing.
    if (mode == ANN_USERMODE_DESIGN) annStopAudio(o, 1);
    // Like the window, the mode is written from the root down, whichever object the handle names.
    return annSetField(annGetRootContainer(o), ANN_TYPES_ALL, ANN_FIELD_OF(userMode), mode, ANN_FIELD_ENUM,
                       ANN_FLAG_RECURSE, 0, ANN_MENU_NONE, nullptr, 0);
}

// --- font ------------------------------------------------------------------------------
// The change first reaches the RTF of the rich-text objects the walk flags
// reach; then the generic setter changes the object fields.
namespace {
// The mask says which members of font count; the others hold just their zero start values and are
// not meant as a change. A bad handle is passed over without a status, because the generic setter
// that each caller runs next locks the same handle and reports it.
void reachRichText(HANDLE h, uint32_t mask, const AnnFont& font, uint32_t flags) {
    AnnObject* o;
    if (annLockObject(h, &o) != ANN_SUCCESS) return;
    AnnFontChange change{mask, font};
    annRtfApplyFontWalk(o, &change, flags);
}

// All four style members receive the value, and the mask picks the one that is meant. Setting
// underline to 1 also puts 1 into bold in this temporary record, but with ANN_FONTCHANGE_UNDERLINE
// as the mask the bold value does not count.
int setFontFlag(HANDLE h, AnnFieldId field, uint32_t mask, uint32_t value, uint32_t flags) {
    AnnFont font{};
    font.bold = font.italic = font.strikeOut = font.underline = value;
    reachRichText(h, mask, font, flags);
    return setU32(h, ANN_TYPES_ALL, field, value, ANN_FIELD_FLAG, flags, ANN_MENU_FONT);
}
}  // namespace

int annSetFontBold(HANDLE h, uint32_t bold, uint32_t flags) {
    // Field and mask must name the same style. A mismatched pair would change one attribute in the
    // RTF and another in the object.
    return setFontFlag(h, ANN_FIELD_OF(font.bold), ANN_FONTCHANGE_BOLD, bold, flags);
}

ANN_HOST_SETTER(Z_AnnSetFontBold, annSetFontBold, uint32_t)

int annSetFontItalic(HANDLE h, uint32_t italic, uint32_t flags) {
    return setFontFlag(h, ANN_FIELD_OF(font.italic), ANN_FONTCHANGE_ITALIC, italic, flags);
}

ANN_HOST_SETTER(Z_AnnSetFontItalic, annSetFontItalic, uint32_t)

int annSetFontStrikeThrough(HANDLE h, uint32_t strikeThrough, uint32_t flags) {
    return setFontFlag(h, ANN_FIELD_OF(font.strikeOut), ANN_FONTCHANGE_STRIKEOUT, strikeThrough, flags);
}

ANN_HOST_SETTER(Z_AnnSetFontStrikeThrough, annSetFontStrikeThrough, uint32_t)

int annSetFontUnderline(HANDLE h, uint32_t underline, uint32_t flags) {
    return setFontFlag(h, ANN_FIELD_OF(font.underline), ANN_FONTCHANGE_UNDERLINE, underline, flags);
}

ANN_HOST_SETTER(Z_AnnSetFontUnderline, annSetFontUnderline, uint32_t)

int annSetFontSize(HANDLE h, double size, uint32_t flags) {
    // Size 0 passes. The test stands ahead of reachRichText so that a refused size leaves the RTF
    // as it was.
    if (size < 0) return ANN_ERR_INVALID_PARAMETER;
    AnnFont font{};
    font.fontSize = size;
    reachRichText(h, ANN_FONTCHANGE_SIZE, font, flags);
    return setF64(h, ANN_TYPES_ALL, ANN_FIELD_OF(font.fontSize), size, flags, ANN_MENU_FONT);
}

ANN_HOST_SETTER(Z_AnnSetFontSize, annSetFontSize, double)

int annSetFontName(HANDLE h, const wchar_t* face, uint32_t flags) {
    if (!face) return ANN_ERR_INVALID_PARAMETER;
    // A face of at most 31 characters fits a 32-character buffer with its terminator, which keeps
    // the wcscpy below in bounds. A longer name skips the RTF step and goes straight to the
    // generic setter, whose status is returned.
    if (std::wcslen(face) < 32) {
        AnnFont font{};
        std::wcscpy(font.face, face);
        reachRichText(h, ANN_FONTCHANGE_FACE, font, flags);
    }
    // The 32 is the size limit for the face in characters, in step with the length test above.
    return annSetProperty(h, ANN_TYPES_ALL, ANN_FIELD_OF(font.face), uintptr_t(face), ANN_FIELD_TEXT, flags, ANN_MENU_FONT,
                          nullptr, 32);
}

ANN_HOST_SETTER(Z_AnnSetFontName, annSetFontName, const wchar_t*)

extern "C" int ZWANN_API Z_AnnGetFontName(HANDLE h, wchar_t* buffer, uint32_t* length) {
    AnnObject* o;
    // length is required in both uses: it receives the length when buffer is null and gives the
    // buffer's capacity otherwise.
    if (!length || annLockObject(h, &o) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // With no buffer this is a length query, answered through length.
    if (!buffer) return annGetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(font.face), length, ANN_FIELD_TEXT_LEN, 0);
    // The buffer must hold the face and its terminator; a face is never cut.
    if (std::wcslen(o->font.face) + 1 > *length) return ANN_ERR_INVALID_PARAMETER;
    // For the face "Arial" the test above needs *length to be at least 6, five characters and the
    // terminator. *length is passed on by value, so this read does not update it.
    return annGetField(o, ANN_TYPES_ALL, ANN_FIELD_OF(font.face), buffer, ANN_FIELD_TEXT, *length);
}

// A null buffer selects the length query, so null checks and statuses are those of
// Z_AnnGetFontName.
extern "C" int ZWANN_API Z_AnnGetFontNameLen(HANDLE h, uint32_t* length) {
    return Z_AnnGetFontName(h, nullptr, length);
}
