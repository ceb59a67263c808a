// Text token tables of automation objects.
#pragma once
#include "core/object.h"

enum {
    ANN_TOKEN_NONE = 0,
    ANN_TOKEN_SEPARATOR = 1,
    ANN_TOKEN_TEXT = 2,
    ANN_TOKEN_YEAR4 = 3,
    ANN_TOKEN_YEAR2 = 4,
    ANN_TOKEN_MONTH = 5,
    ANN_TOKEN_DAY = 6,
    ANN_TOKEN_MONTH_NAME = 7,
    ANN_TOKEN_DAY_NAME = 8,
    ANN_TOKEN_HOUR12 = 9,
    ANN_TOKEN_HOUR24 = 10,
    ANN_TOKEN_MINUTE = 11,
    ANN_TOKEN_SECOND = 12,
    ANN_TOKEN_MILLISECOND = 13,
    ANN_TOKEN_AMPM = 14
};

AnnTextTokenTable* annAllocTextTokenTable();
// The twelve date and time tokens, described by the automation's texts (or
// the process-wide ones for a null automation). Null when out of memory.
AnnTextTokenTable* annCreateDefaultTextTokenTable(const AnnObject* automation);
void annFreeTextTokenTable(AnnTextTokenTable* table);
// Inserts or replaces a token with copies of the strings; -1 when out of memory.
int annSetTextToken(AnnTextTokenTable* table, uint8_t token, const wchar_t* description, uint32_t kind,
                    const wchar_t* replacement);
// A new table holding the source's tokens inserted in the source's order.
int annCopyTextTokenTable(const AnnTextTokenTable* src, AnnTextTokenTable** out);
// Replaces an owned string: shorter texts reuse the buffer, longer ones grow it.
int annSetOwnedString(wchar_t** slot, const wchar_t* text);

// --- expansion (text_expand.cpp) -------------------------------------------------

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
