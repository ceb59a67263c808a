// The rich-text object (type 29): formatted text kept as RTF and converted
// through the system's RichEdit 2.0 control.
#pragma once
#include "zwann/values.h"

#ifdef __cplusplus
extern "C" {
#endif

// Format 1: the text is plain text; format 2: RTF held in a wide string
// (each character one byte of RTF). The objects the walk flags reach that are
// rich text take it. 1; -13 bad handle, null text, another format, or RTF
// with a character above 0xFF; -16 not rich text or RichEdit missing.
ZWANN_IMPORT int ZWANN_API Z_AnnSetTextRTF(HANDLE object, uint32_t format, const wchar_t* text, uint32_t flags);
// Format 1: the plain text (wide characters); *size receives the characters
// without the terminator, and a buffer must hold that many plus one. Format
// 2: the RTF bytes, without a terminator; *size receives their count. Without
// a buffer only the size is reported. With a buffer, *size is its capacity
// (characters for format 1, bytes for format 2): a buffer that is too small
// receives what fits, terminated, and the call returns -290 with the size
// needed in *size. An object without content reads back as empty (size 0,
// status 1) in both formats. -13 bad handle, another format, or a buffer
// without a size; -16 not rich text or RichEdit missing.
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextRTF(HANDLE object, uint32_t format, void* buffer, uint32_t* size);
// ANSI twins: format 1 text in the ANSI code page; format 2 bytes unchanged.
ZWANN_IMPORT int ZWANN_API Z_AnnSetTextRTFA(HANDLE object, uint32_t format, const char* text, uint32_t flags);
ZWANN_IMPORT int ZWANN_API Z_AnnGetTextRTFA(HANDLE object, uint32_t format, void* buffer, uint32_t* size);

#ifdef __cplusplus
}
#endif
