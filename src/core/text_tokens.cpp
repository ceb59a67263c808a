// Text token tables: the twelve default date and time tokens and the table's
// insertion order.
#include "core/text_tokens.h"

#include <cstring>
#include <cwchar>

#include "core/text_table.h"
#include "zwkrn.h"

AnnTextTokenTable* annAllocTextTokenTable() {
    return static_cast<AnnTextTokenTable*>(KRN_ALLOCZ(1, sizeof(AnnTextTokenTable)));
}

// Walks all entries rather than the order list, so strings are freed whether or not their token
// was listed.
void annFreeTextTokenTable(AnnTextTokenTable* table) {
    if (!table) return;
    for (auto& e : table->entries) {
        if (e.description) KRN_FREE(e.description);
        if (e.replacement) KRN_FREE(e.replacement);
    }
    KRN_FREE(table);
}

// Makes the slot hold its own copy of text, reusing the block when the new text is no longer than
// the present one. A null text frees the slot, while an empty text keeps an allocated empty
// string.
int annSetOwnedString(wchar_t** slot, const wchar_t* text) {
    if (!text) {
        if (*slot) KRN_FREE(*slot);
        *slot = nullptr;
        return ANN_SUCCESS;
    }
    size_t need = wcslen(text) + 1;
    // The room is judged by the present text, not by the block's real size: after "abcdef" is
    // replaced by "ab", have is 3, and "abcd" with need 5 reallocates.
    size_t have = *slot ? wcslen(*slot) + 1 : 0;
    if (need > have) {
        void* p = *slot ? KRN_REALLOC(*slot, uint32_t(need * sizeof(wchar_t))) : KRN_ALLOC(uint32_t(need), sizeof(wchar_t));
        // The slot is assigned only after this check, so a failure leaves its pointer as it was.
        if (!p) return ANN_ERR_NO_MEMORY;
        *slot = static_cast<wchar_t*>(p);
        std::memset(*slot, 0, need * sizeof(wchar_t));
    }
    wmemcpy(*slot, text, need);
    return ANN_SUCCESS;
}

int annSetTextToken(AnnTextTokenTable* table, uint8_t token, const wchar_t* description, uint32_t kind,
                    const wchar_t* replacement) {
    if (!table) return ANN_ERR_INVALID_PARAMETER;
    // A uint8_t token can index only 0 to 255.
    AnnTextTokenEntry& e = table->entries[token];
    // Strings first, so that a failure leaves the order list unchanged.
    int rc = annSetOwnedString(&e.description, description);
    if (rc == ANN_SUCCESS) rc = annSetOwnedString(&e.replacement, replacement);
    if (rc != ANN_SUCCESS) return rc;
    e.kind = kind;
    bool listed = false;
    // Setting a token again updates its entry but keeps its first place in the order; listing it
    // twice would make annCopyTextTokenTable visit it twice.
    for (int i = 0; i < table->count; ++i)
        if (table->order[i] == token) listed = true;
    if (!listed && table->count < 256) table->order[table->count++] = token;
    return ANN_SUCCESS;
}

// The descriptions are copied from the texts in effect now, so a later annSetAutoText does not
// alter this table. The array's sequence becomes the insertion order, from 'Y' to 't'.
AnnTextTokenTable* annCreateDefaultTextTokenTable(const AnnObject* automation) {
    static const struct {
        char token;
        uint32_t kind;
        int entry;
    } defaults[] = {
        {'Y', ANN_TOKEN_YEAR4, 429},  {'y', ANN_TOKEN_YEAR2, 430},    {'M', ANN_TOKEN_MONTH, 431},
        {'d', ANN_TOKEN_DAY, 432},    {'N', ANN_TOKEN_MONTH_NAME, 433}, {'D', ANN_TOKEN_DAY_NAME, 434},
        {'h', ANN_TOKEN_HOUR12, 435}, {'H', ANN_TOKEN_HOUR24, 436},   {'m', ANN_TOKEN_MINUTE, 437},
        {'s', ANN_TOKEN_SECOND, 438}, {'f', ANN_TOKEN_MILLISECOND, 439}, {'t', ANN_TOKEN_AMPM, 440},
    };
    AnnTextTokenTable* table = annAllocTextTokenTable();
    if (!table) return nullptr;
    for (auto& d : defaults) {
        if (annSetTextToken(table, uint8_t(d.token), annEffectiveAutoText(automation, d.entry), d.kind, nullptr) !=
            ANN_SUCCESS) {
            // The caller gets either all the defaults or null; freeing the table also frees the
            // descriptions already set.
            annFreeTextTokenTable(table);
            return nullptr;
        }
    }
    return table;
}

// Replaying the tokens through annSetTextToken in the source's order gives the copy the same order
// and strings of its own. A null source succeeds with a null result.
int annCopyTextTokenTable(const AnnTextTokenTable* src, AnnTextTokenTable** out) {
    *out = nullptr;
    if (!src) return ANN_SUCCESS;
    AnnTextTokenTable* table = annAllocTextTokenTable();
    if (!table) return ANN_ERR_NO_MEMORY;
    for (int i = 0; i < src->count; ++i) {
        uint8_t t = src->order[i];
        const AnnTextTokenEntry& e = src->entries[t];
        if (annSetTextToken(table, t, e.description, e.kind, e.replacement) != ANN_SUCCESS) {
            annFreeTextTokenTable(table);
            return ANN_ERR_NO_MEMORY;
        }
    }
    *out = table;
    return ANN_SUCCESS;
}
