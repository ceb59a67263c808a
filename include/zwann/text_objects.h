// Text of annotations: the text, its alignment, rotation, token expansion and
// text options, and the token tables of automation objects.
//
// Text lengths: a call with a buffer treats *length as the buffer's capacity
// in characters, terminator included; text that does not fit gives -290 and
// an empty buffer (when the capacity is at least 1), and *length is kept. A
// call without a buffer stores the characters plus one (the terminator), or
// 0 when there is no text; this holds for every object type, rich text too.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- text ------------------------------------------------------------------------------
// A null or empty text leaves none; a ruler gives -16; a stamp that gets a
// text drops its picture; rich text takes it as plain text.
ZWANN_IMPORT int ZWANN_API Z_AnnSetText(HANDLE object, const wchar_t* text, uint32_t flags);
// See the lengths above; a ruler reads its length label.
ZWANN_IMPORT int ZWANN_API Z_AnnGetText(HANDLE object, wchar_t* buffer, uint32_t* length);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextLen(HANDLE object, uint32_t* length);
// 1 left, 2 centre, 3 right (others -16).
ZWANN_IMPORT int ZWANN_API Z_AnnSetTextAlign(HANDLE object, uint32_t align, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextAlign(HANDLE object, uint32_t* out);
// 0, 90, 180 or 270 degrees (others -16).
ZWANN_IMPORT int ZWANN_API Z_AnnSetTextRotate(HANDLE object, uint32_t rotate, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextRotate(HANDLE object, uint32_t* out);
// A text pointer's tip stays where it is when the object is transformed.
ZWANN_IMPORT int ZWANN_API Z_AnnSetTextPointerFixed(HANDLE object, uint32_t fixed, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextPointerFixed(HANDLE object, uint32_t* out);
// Tokens of the text are expanded whenever it is drawn.
ZWANN_IMPORT int ZWANN_API Z_AnnSetTextExpandTokens(HANDLE object, uint32_t expand, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextExpandTokens(HANDLE object, uint32_t* out);
// 0 or 1 (others -13), the object itself only.
ZWANN_IMPORT int ZWANN_API Z_AnnSetTextScaleWithDpi(HANDLE object, uint32_t scale);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextScaleWithDpi(HANDLE object, uint32_t* out);
// -13 null record; -16 while ANN_OPT_TEXT_OPTIONS is off; -789 size; then
// the handle. The first failure of the settings the mask selects is returned.
ZWANN_IMPORT int ZWANN_API Z_AnnSetTextOptions(HANDLE object, const AnnTextOptions* options, uint32_t flags);
// size must be 24 (-789); the record's size member is then set to 24 and
// its backColor must be 0 (-13). Fills show text, show border and colour.
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextOptions(HANDLE object, AnnTextOptions* options, uint32_t size);

// --- token tables of automation objects ------------------------------------------------
// Inserts or replaces a token (the strings are copied). -13 null record or a
// token outside 1..255, -789 size, -13 not an automation.
ZWANN_IMPORT int ZWANN_API Z_AnnInsertTextTokenTable(HANDLE automation, const AnnTextToken* token);
// Removes a token; one that is not in the table changes nothing.
ZWANN_IMPORT int ZWANN_API Z_AnnDeleteTextTokenTable(HANDLE automation, wchar_t token);
// Removes every token, the default date and time tokens too.
ZWANN_IMPORT int ZWANN_API Z_AnnClearTextTokenTable(HANDLE automation);
// Calls the callback with each token of the table in insertion order (count,
// index, a copy of the record that is freed when the callback returns, user
// value); its result is not used. 1; -13 null callback or bad handle.
ZWANN_IMPORT int ZWANN_API Z_AnnEnumerateTextTokenTable(HANDLE automation, AnnTextTokenProc callback, void* userData);

// --- ANSI twins --------------------------------------------------------------------------
// ANSI twins of Z_AnnSetText and Z_AnnGetText (length in bytes) and of the
// token table exports (the token a character of the ANSI code page).
ZWANN_IMPORT int ZWANN_API Z_AnnSetTextA(HANDLE object, const char* text, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextA(HANDLE object, char* buffer, uint32_t* length);
ZWANN_IMPORT int ZWANN_API Z_AnnInsertTextTokenTableA(HANDLE automation, const AnnTextTokenA* token);
ZWANN_IMPORT int ZWANN_API Z_AnnDeleteTextTokenTableA(HANDLE automation, char token);
ZWANN_IMPORT int ZWANN_API Z_AnnEnumerateTextTokenTableA(HANDLE automation, AnnTextTokenProcA callback,
                                                         void* userData);

#ifdef __cplusplus
}
#endif
