// The process-wide hidden RichEdit 2.0 control through which every rich-text
// conversion goes, and the stream and character-format messages sent to it
// (or to any other RichEdit control). The library never parses RTF itself.
#pragma once
#include <windows.h>
#include <stdint.h>

// RichEdit stream formats.
enum { ANN_SF_TEXT = 1, ANN_SF_RTF = 2, ANN_SF_UNICODE = 16 };

// Loads "Riched20.dll" when needed and creates a hidden "RichEdit20W"
// control (tracked; shut-down destroys the one recorded as the hidden window).
// Null when rich edit is missing.
HWND annRichEditCreateHidden();
// The recorded hidden control, made and recorded at the first need; null
// when rich edit is missing.
HWND annRichEditHidden();

// EM_STREAMIN from memory, replacing the whole content. A null data pointer
// or both SF_TEXT and SF_RTF give 0; size 0 gives 1 without streaming (the
// content stays); a final zero byte is not passed. 1 unless the control refuses.
int annRichEditStreamIn(HWND wnd, uint32_t format, const void* data, uint32_t size);
// EM_STREAMOUT into memory in two passes: the first counts (*size = bytes).
// Without a buffer pointer only the count is made (1). With *buffer null a
// tracked block of count + 2 bytes (zeroed, so that text ends in a wide
// terminator) is allocated into *buffer (0 when it cannot be); a given
// *buffer must hold count + 2 bytes. 0 for a format without SF_TEXT, SF_RTF
// or SF_UNICODE, or when the control refuses (an allocated block is freed).
int annRichEditStreamOut(HWND wnd, uint32_t format, uint8_t** buffer, uint32_t* size);

// Character formats of the control's selection (EM_SETCHARFORMAT, SCF_SELECTION).
void annRichEditSetBold(HWND wnd, int on);
void annRichEditSetItalic(HWND wnd, int on);
void annRichEditSetUnderline(HWND wnd, int on);
void annRichEditSetStrikeout(HWND wnd, int on);
void annRichEditSetColor(HWND wnd, COLORREF color);
void annRichEditSetBackColor(HWND wnd, COLORREF color);
void annRichEditSetFace(HWND wnd, const wchar_t* face);
void annRichEditSetSize(HWND wnd, int points);

// Greatest common divisor by Euclid's remainders; b = 0 gives a.
uint32_t annGcd(uint32_t a, uint32_t b);
