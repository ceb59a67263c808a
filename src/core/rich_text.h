// The rich-text object's content: RTF bytes kept by the object and converted
// through the hidden RichEdit control (core/rich_edit.h).
#pragma once
#include "core/object.h"

// What a font setter changes (ANN_FONTCHANGE_* bits select the members of font).
enum {
    ANN_FONTCHANGE_FACE = 1,
    ANN_FONTCHANGE_BOLD = 2,
    ANN_FONTCHANGE_ITALIC = 4,
    ANN_FONTCHANGE_STRIKEOUT = 8,
    ANN_FONTCHANGE_UNDERLINE = 16,
    ANN_FONTCHANGE_SIZE = 32
};
struct AnnFontChange {
    uint32_t mask;
    AnnFont font;   // face, flags and fontSize (pixels) as the object would keep them
};

// Applies the change to every character of a rich-text object's RTF and
// keeps the control's scroll position in rtfScroll. 1; -13 no object or no
// change; -16 not rich text or rich edit missing. An object without RTF is
// left as it is (1).
int annRtfApplyFont(AnnObject* obj, const AnnFontChange* change);
// The same for the start object when it is rich text, else for every rich-text
// object the walk flags reach from it (the others are passed over); 1.
int annRtfApplyFontWalk(AnnObject* obj, const AnnFontChange* change, uint32_t flags);

// Colours for the whole RTF of a rich-text object. mask holds the bits of the
// text options record: 4 text colour, 8 background colour, 16 rich text; the
// colours apply only together with 16. 1 (also at once without 16, and for an
// object without RTF); -13 no object; -16 not rich text or rich edit missing.
int annRtfApplyColors(AnnObject* obj, uint32_t mask, COLORREF text, COLORREF back);
// The text options' colours where they reach rich text: on the automation
// object its rich-text defaults (rtfDefaultTextColor with bits 4 and 16,
// rtfDefaultBackColor with 8 and 16); on a rich-text object its RTF; on any
// other object the rich-text objects the walk flags reach (the others are
// passed over). 1 or the first error.
int annRtfApplyTextColors(AnnObject* obj, uint32_t mask, COLORREF text, COLORREF back, uint32_t flags);

// Plain text into a rich-text object's RTF through the generic setter (the
// change is announced and repainted): a null or empty text empties it. 1 or
// the setter's error (-16 rich edit missing).
int annRichTextSetPlain(AnnObject* obj, const wchar_t* text, uint32_t flags);
// Its plain text, as the text getters report text of every type: without a
// buffer *length = characters + 1 (0 when empty); with a buffer of *length
// characters the text and its terminator (the length is not changed), or,
// when it does not fit, as much as fits, terminated, and -290. -16 not rich
// text or rich edit missing; -13 no length.
int annRichTextGetPlain(AnnObject* obj, wchar_t* buffer, uint32_t* length);
// The content as plain text in a new tracked block (wide, terminated; free
// with Z_KrnFree) with its length in characters; an object without RTF gives
// an empty text. 1; -16 rich edit missing; -1 out of memory.
int annRichTextPlainCopy(AnnObject* obj, wchar_t** text, uint32_t* chars);
// Z_AnnSetTextRTF's work with internal walk flags taken as given: the RTF
// (format 2) or plain text (format 1) of the rich-text objects reached.
int annSetTextRTF(HANDLE object, uint32_t format, const wchar_t* text, uint32_t flags);
