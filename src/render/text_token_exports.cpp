// The token table exports of automation objects: insert, delete, clear and
// enumerate. Each works on the table the automation owns; an automation
// without one (it cannot be made, or a clear could not make a new one) is
// given a table when a token is inserted and is otherwise left alone.
#include "core/text_tokens.h"
#include "zwann/text_objects.h"
#include "zwkrn.h"

namespace {

int lockAutomation(HANDLE h, AnnObject** out) {
    AnnObject* o = nullptr;
    if (annLockObject(h, &o) != ANN_SUCCESS || o->type != ANN_TYPE_AUTOMATION || !o->autoData)
        return ANN_ERR_INVALID_PARAMETER;
    *out = o;
    return ANN_SUCCESS;
}

// The token's byte: characters 1 to 255 keep their value ("C" locale); a
// character without a one-byte form, and the terminator, are no token.
bool tokenByte(wchar_t c, uint8_t* out) {
    if (c == 0 || c > 0xFF) return false;
    *out = uint8_t(c);
    return true;
}

wchar_t* copyOf(const wchar_t* s) {
    if (!s) return nullptr;
    const int n = lstrlenW(s);
    auto* p = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(n + 1), sizeof(wchar_t)));
    if (p) lstrcpyW(p, s);
    return p;
}

}  // namespace

extern "C" {

int ZWANN_API Z_AnnInsertTextTokenTable(HANDLE h, const AnnTextToken* token) {
    if (!token) return ANN_ERR_INVALID_PARAMETER;
    if (token->size != sizeof(AnnTextToken)) return ANN_ERR_STRUCT_SIZE;
    AnnObject* a;
    if (lockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    uint8_t byte;
    if (!tokenByte(token->token, &byte)) return ANN_ERR_INVALID_PARAMETER;
    AnnTextTokenTable*& table = a->autoData->tokenTable;
    if (!table && !(table = annAllocTextTokenTable())) return ANN_ERR_NO_MEMORY;
    return annSetTextToken(table, byte, token->description, token->kind, token->replacement);
}

int ZWANN_API Z_AnnDeleteTextTokenTable(HANDLE h, wchar_t token) {
    AnnObject* a;
    if (lockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    AnnTextTokenTable* table = a->autoData->tokenTable;
    uint8_t byte;
    if (!table || !tokenByte(token, &byte)) return ANN_SUCCESS;
    int at = -1;
    for (int i = 0; i < table->count; ++i)
        if (table->order[i] == byte) at = i;
    if (at < 0) return ANN_SUCCESS;
    for (int i = at; i + 1 < table->count; ++i) table->order[i] = table->order[i + 1];
    --table->count;
    AnnTextTokenEntry& e = table->entries[byte];
    annSetOwnedString(&e.description, nullptr);
    annSetOwnedString(&e.replacement, nullptr);
    e.kind = ANN_TOKEN_NONE;
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnClearTextTokenTable(HANDLE h) {
    AnnObject* a;
    if (lockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    AnnTextTokenTable*& table = a->autoData->tokenTable;
    if (!table) return ANN_SUCCESS;
    annFreeTextTokenTable(table);
    table = annAllocTextTokenTable();
    return table ? ANN_SUCCESS : ANN_ERR_NO_MEMORY;
}

int ZWANN_API Z_AnnEnumerateTextTokenTable(HANDLE h, AnnTextTokenProc callback, void* userData) {
    if (!callback) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* a;
    if (lockAutomation(h, &a) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    // The callback may change the table, clear it or destroy the automation:
    // the automation and its table are looked up again before each token.
    for (int i = 0;; ++i) {
        if (lockAutomation(h, &a) != ANN_SUCCESS) break;
        const AnnTextTokenTable* table = a->autoData->tokenTable;
        if (!table || i >= table->count) break;
        const uint8_t byte = table->order[i];
        const AnnTextTokenEntry& e = table->entries[byte];
        AnnTextToken record{};
        record.size = sizeof record;
        record.token = wchar_t(byte);
        wchar_t* description = copyOf(e.description);
        wchar_t* replacement = copyOf(e.replacement);
        record.description = description;
        record.replacement = replacement;
        record.kind = e.kind;
        record.reserved = 0;
        callback(table->count, i, &record, userData);
        if (description) KRN_FREE(description);
        if (replacement) KRN_FREE(replacement);
    }
    return ANN_SUCCESS;
}

}  // extern "C"
