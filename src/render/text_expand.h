// Expansion of text tokens when texts are drawn: "#" and one character
// become the local date or time, or a host's text, from the token table of
// the automation the object's container is tied to.
#pragma once
#include <windows.h>
#include <stddef.h>

#include "core/object.h"

// The most characters an expanded text may hold; a text that would grow past
// it is not expanded (-1), so a host token whose replacement holds itself
// cannot make drawing hang or its lengths wrap.
enum { ANN_TOKEN_EXPANSION_LIMIT = 65536 };
// The buffer of one token's expansion: a replacement is cut to 1023 characters.
enum { ANN_TOKEN_OUTPUT_SIZE = 1024 };

// The expansion of one token character into out (ANN_TOKEN_OUTPUT_SIZE
// characters, terminated): the number sign and the character as typed unless
// the table expands it. In the final pass "##" gives one number sign. Returns
// the output's length.
int annExpandToken(const AnnTextTokenTable* table, wchar_t token, const SYSTEMTIME* time, wchar_t* out,
                   int finalPass);
// One pass over the source: the output's length in characters (no
// terminator); with a destination of size characters the output is written
// and terminated (cut to fit). 0 for an empty source; -1 for a null source or
// time, or when the output would exceed ANN_TOKEN_EXPANSION_LIMIT.
int annExpandTokensInString(const AnnTextTokenTable* table, const wchar_t* source, wchar_t* destination,
                            size_t size, const SYSTEMTIME* time, int finalPass);
// The text with its tokens expanded, for drawing, in a new string (free with
// Z_KrnFree; null when text or out is null): the table of the automation of
// the object's direct container, at one reading of the local time. Without a
// table a plain copy. 1, or -1 when out of memory or past the limit.
int annExpandTextTokens(AnnObject* obj, const wchar_t* text, wchar_t** out);
// The token table the object's text is expanded with (null when none).
AnnTextTokenTable* annTokenTableOf(const AnnObject* obj);
// Replaces the clock of the expansion (null: GetLocalTime), so tests can fix the time.
void annSetTokenClock(void (*clock)(SYSTEMTIME* out));
