// Object properties: getters and setters. Getters: 1; -13 bad handle or null
// out pointer; -16 the object's type does not have the property. Setters take
// walk flags (ANN_FLAG_*) and change every object the flags reach; the first
// error ends the walk and earlier changes stay.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- getters ---------------------------------------------------------------------
// State flags (0 or 1): shown; selected.
ZWANN_IMPORT int ZWANN_API Z_AnnGetVisible(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetSelected(HANDLE object, uint32_t* out);
// The font of the object's text: styles (0 or 1) and size in points.
ZWANN_IMPORT int ZWANN_API Z_AnnGetFontBold(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetFontItalic(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetFontStrikeThrough(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetFontUnderline(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetFontSize(HANDLE object, double* out);
// Colours: the outline or text colour, the fill or background colour.
ZWANN_IMPORT int ZWANN_API Z_AnnGetForeColor(HANDLE object, COLORREF* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetBackColor(HANDLE object, COLORREF* out);
// The outline: width in document units (pixels at scale 1) unless the
// width is fixed (then window pixels); style ANN_LINESTYLE_.
ZWANN_IMPORT int ZWANN_API Z_AnnGetLineWidth(HANDLE object, double* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetLineStyle(HANDLE object, uint32_t* out);
// Filling: hatch pattern (ANN_FILLPATTERN_), polygon fill mode
// (ANN_POLYFILL_); the raster operation the object draws with (R2_ of GDI).
ZWANN_IMPORT int ZWANN_API Z_AnnGetFillPattern(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetPolyFillMode(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetROP2(HANDLE object, uint32_t* out);
// Pictures: whether the transparent colour is left out (0 or 1), and that
// colour.
ZWANN_IMPORT int ZWANN_API Z_AnnGetTransparent(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTransparentColor(HANDLE object, COLORREF* out);
// The window the object draws in (null when none), its ANN_TYPE_, the host's
// tag, the activation state (audio, button, hotspot, pushpin, automation,
// video: 1 active), the user mode of its tree (ANN_USERMODE_).
ZWANN_IMPORT int ZWANN_API Z_AnnGetWnd(HANDLE object, HWND* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetType(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTag(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetActiveState(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetUserMode(HANDLE object, uint32_t* out);
// The object's scale about its rectangle's origin (for a root container the
// page zoom, window pixels per document unit) and offset (window pixels).
ZWANN_IMPORT int ZWANN_API Z_AnnGetScalarX(HANDLE object, double* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetScalarY(HANDLE object, double* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetOffsetX(HANDLE object, double* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetOffsetY(HANDLE object, double* out);
// Flags (0 or 1): the automation's hyperlink menu; a container grouping its
// children; the object kept inside its container while dragged; a stamp's
// border.
ZWANN_IMPORT int ZWANN_API Z_AnnGetHyperlinkMenuEnable(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetGrouping(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetRestrictToContainer(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetShowStampBorder(HANDLE object, uint32_t* out);
// Flags (0 or 1): fixed to the window (keeps its place when the page zooms);
// text of a fixed size; a line width in window pixels.
ZWANN_IMPORT int ZWANN_API Z_AnnGetFixed(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextFixedSize(HANDLE object, uint32_t* out);
ZWANN_IMPORT int ZWANN_API Z_AnnGetLineFixedWidth(HANDLE object, uint32_t* out);
// The fill mode; with an alpha pointer and ANN_FILLMODE_ALPHA also the alpha.
ZWANN_IMPORT int ZWANN_API Z_AnnGetFillMode(HANDLE object, uint32_t* mode, int32_t* alpha);
// Show-nodes flag, then the gap (-13 for a null gap pointer after the flag was written).
ZWANN_IMPORT int ZWANN_API Z_AnnGetNodes(HANDLE object, uint32_t* show, uint32_t* gap);
// 1 when the object is locked, else 0.
ZWANN_IMPORT int ZWANN_API Z_AnnGetLocked(HANDLE object, uint32_t* out);
// With a buffer of *length characters: the face (-13 when it does not fit with
// its terminator). Without: *length = characters + 1, 0 when empty.
ZWANN_IMPORT int ZWANN_API Z_AnnGetFontName(HANDLE object, wchar_t* buffer, uint32_t* length);
ZWANN_IMPORT int ZWANN_API Z_AnnGetFontNameLen(HANDLE object, uint32_t* length);
// size must be 216 (-789); -2 when the object holds no picture (record zeroed,
// size member 216). The copy shares the picture's data: it is lent, valid
// while the object keeps that picture; never free it.
ZWANN_IMPORT int ZWANN_API Z_AnnGetBitmap(HANDLE object, AnnBitmap* out, uint32_t size);
ZWANN_IMPORT int ZWANN_API Z_AnnGetSecondaryBitmap(HANDLE object, AnnBitmap* out, uint32_t size);
// The host's bytes stored on the object (Z_AnnSetUserData). With size: *size
// in = the buffer's bytes; out = the stored size. With a buffer: copies
// min(buffer size, stored size) bytes; a buffer without a size pointer gives -13.
ZWANN_IMPORT int ZWANN_API Z_AnnGetUserData(HANDLE object, void* buffer, uint32_t* size);
// The pointer's arrow size (size 20, else -789; the mask must hold
// ANN_POINTER_ARROW, else -13) and the extended display properties
// (AnnExtProperties, every group as stored).
ZWANN_IMPORT int ZWANN_API Z_AnnGetPointerOptions(HANDLE object, AnnPointerOptions* out, uint32_t size);
ZWANN_IMPORT int ZWANN_API Z_AnnGetDotnetProperties(HANDLE object, AnnExtProperties* out);

// --- setters -----------------------------------------------------------------------
// State: visible and selected (0 or 1; Z_AnnSetVisible takes the user list of
// ANN_FLAG_USER_LIST), the host's tag. Selecting refreshes the container's
// multi-selection frame.
ZWANN_IMPORT int ZWANN_API Z_AnnSetVisible(HANDLE object, uint32_t visible, uint32_t flags, const wchar_t* userList);
ZWANN_IMPORT int ZWANN_API Z_AnnSetSelected(HANDLE object, uint32_t selected, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetTag(HANDLE object, uint32_t tag, uint32_t flags);
// The font of the object's text: styles 0 or 1, size in points.
ZWANN_IMPORT int ZWANN_API Z_AnnSetFontBold(HANDLE object, uint32_t bold, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetFontItalic(HANDLE object, uint32_t italic, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetFontStrikeThrough(HANDLE object, uint32_t strikeThrough, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetFontUnderline(HANDLE object, uint32_t underline, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetFontSize(HANDLE object, double size, uint32_t flags);
// A face of at most 31 characters (-13 for null or longer).
ZWANN_IMPORT int ZWANN_API Z_AnnSetFontName(HANDLE object, const wchar_t* face, uint32_t flags);
// Colours, the outline's width (document units, or window pixels with a fixed
// width) and style, the fill pattern, the polygon fill mode.
ZWANN_IMPORT int ZWANN_API Z_AnnSetForeColor(HANDLE object, COLORREF color, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetBackColor(HANDLE object, COLORREF color, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetLineWidth(HANDLE object, double width, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetLineStyle(HANDLE object, uint32_t style, uint32_t flags);        // ANN_LINESTYLE_
ZWANN_IMPORT int ZWANN_API Z_AnnSetFillPattern(HANDLE object, uint32_t pattern, uint32_t flags);    // ANN_FILLPATTERN_
ZWANN_IMPORT int ZWANN_API Z_AnnSetPolyFillMode(HANDLE object, uint32_t mode, uint32_t flags);      // ANN_POLYFILL_
// The raster operation the objects draw with (R2_ of GDI; -13 when the
// handle's own object is a hilite or a redaction, which keep theirs), and a
// picture's transparency (0 or 1) and colour.
ZWANN_IMPORT int ZWANN_API Z_AnnSetROP2(HANDLE object, uint32_t rop2, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetTransparent(HANDLE object, uint32_t transparent, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetTransparentColor(HANDLE object, COLORREF color, uint32_t flags);
// The picture of stamps, redactions, points and pushpins, and a pushpin's
// second picture: a bitmap record made with the kernel library
// (zwann/kernel.h; a ZwBitmap passed as AnnBitmap*), or null to remove it.
// The objects keep their own copy (it replaces a metafile picture); the
// record stays the caller's, who frees it. -1 when the copy fails.
ZWANN_IMPORT int ZWANN_API Z_AnnSetBitmap(HANDLE object, const AnnBitmap* bitmap, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetSecondaryBitmap(HANDLE object, const AnnBitmap* bitmap, uint32_t flags);
// The object's scale and offset, as read above (a root container's zoom and
// scroll). The objects reached are repainted unless ANN_FLAG_NOREPAINT.
ZWANN_IMPORT int ZWANN_API Z_AnnSetScalarX(HANDLE object, double value, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetScalarY(HANDLE object, double value, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetOffsetX(HANDLE object, double value, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetOffsetY(HANDLE object, double value, uint32_t flags);
// Flags, each 0 or 1: the lock mark of locked objects; the automation's
// hyperlink menu; a container grouping its children; dragging kept inside the
// container; a stamp's border.
ZWANN_IMPORT int ZWANN_API Z_AnnShowLockedIcon(HANDLE object, uint32_t show, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetHyperlinkMenuEnable(HANDLE object, uint32_t enable, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetGrouping(HANDLE object, uint32_t grouping, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetRestrictToContainer(HANDLE object, uint32_t restrictToContainer, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetShowStampBorder(HANDLE object, uint32_t show, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetTextFixedSize(HANDLE object, uint32_t fixedSize, uint32_t flags);  // 0 or 1
ZWANN_IMPORT int ZWANN_API Z_AnnSetLineFixedWidth(HANDLE object, uint32_t fixedWidth, uint32_t flags); // 0 or 1
// The whole tree of the object gets the window.
ZWANN_IMPORT int ZWANN_API Z_AnnSetWnd(HANDLE object, HWND window);
// 0 design, 1 run, for the whole tree of the object.
ZWANN_IMPORT int ZWANN_API Z_AnnSetUserMode(HANDLE object, uint32_t mode);
// ANN_FILLMODE_TRANSPARENT, _TRANSLUCENT or _OPAQUE, or ANN_FILLMODE_ALPHA
// with an alpha of ANN_FILLALPHA_KEEP or 0..255.
ZWANN_IMPORT int ZWANN_API Z_AnnSetFillMode(HANDLE object, uint32_t mode, int32_t alpha, uint32_t flags);
// The show-nodes flag; with show non-zero also the gap.
ZWANN_IMPORT int ZWANN_API Z_AnnSetNodes(HANDLE object, uint32_t show, uint32_t gap, uint32_t flags);
// The objects reached get an owned copy of the bytes.
ZWANN_IMPORT int ZWANN_API Z_AnnSetUserData(HANDLE object, const void* data, uint32_t size, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnSetPointerOptions(HANDLE object, const AnnPointerOptions* options, uint32_t flags);
// Stores the groups the record's mask selects; no notification, no repaint.
ZWANN_IMPORT int ZWANN_API Z_AnnSetDotnetProperties(HANDLE object, const AnnExtProperties* properties, uint32_t flags);
// Kind 2 restores the saved rectangle of the object; always 1.
ZWANN_IMPORT int ZWANN_API Z_AnnExtraData(HANDLE object, uint32_t kind, uint32_t value);
// State 11: corner move at the point; state 13: the point becomes the anchor.
ZWANN_IMPORT int ZWANN_API Z_AnnDefine2(HANDLE object, const AnnPointD* point, uint32_t state);
// Activates (1) or deactivates (0) an audio (plays), button, hotspot or
// pushpin (pressed look), video or automation object. 1; -13 bad handle or a
// state other than 0 and 1; -16 another type.
// An automation attaches to the window of its bound root container: in this
// order Z_AnnCreateContainer(window, ...), Z_AnnCreate(ANN_TYPE_AUTOMATION),
// Z_AnnSetAutoContainer, Z_AnnSetActiveState(automation, 1), Z_AnnSetTool.
// Attaching subclasses the window; the host still paints the tree with
// Z_AnnDraw in its WM_PAINT. -13 here means either no container is bound or
// the container has no window. State 0 (or the window's WM_DESTROY) detaches
// and gives the window its procedure back; detach, then destroy the
// automation and then the tree.
ZWANN_IMPORT int ZWANN_API Z_AnnSetActiveState(HANDLE object, uint32_t state);

#ifdef __cplusplus
}
#endif
