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
