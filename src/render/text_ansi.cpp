// ANSI twins of the text and token exports: texts in the ANSI code page are
// converted for the wide export, and text results and token records are
// converted back.
#include <cstring>

#include "core/ansi.h"
#include "zwann/text_objects.h"
#include "zwkrn.h"

namespace {

// A new ANSI copy of a wide string (free with Z_KrnFree); null for null or
// when it cannot be made.
char* ansiCopy(const wchar_t* text) {
    if (!text) return nullptr;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return nullptr;
    auto* out = static_cast<char*>(KRN_ALLOCZ(uint32_t(n), 1));
    if (!out) return nullptr;
    annWideToAnsi(text, out, uint32_t(n));
    return out;
}

// One ANSI byte as the wide character the code page gives it.
wchar_t wideChar(char c) {
    if (c == 0) return 0;
    wchar_t w = 0;
    return MultiByteToWideChar(CP_ACP, 0, &c, 1, &w, 1) == 1 ? w : 0;
}

// One wide character as its ANSI byte (0 when it has none).
char ansiChar(wchar_t w) {
    char c = 0;
    BOOL lossy = FALSE;
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &w, 1, &c, 1, nullptr, &lossy) != 1 || lossy) return 0;
    return c;
}

struct EnumThunk {
    AnnTextTokenProcA callback;
    void* userData;
    static int ZWANN_API call(int32_t count, int32_t index, AnnTextToken* token, void* ctx) {
        auto* t = static_cast<EnumThunk*>(ctx);
        AnnTextTokenA a{};
        a.size = sizeof a;
        a.token = ansiChar(token->token);
        char* description = ansiCopy(token->description);
        char* replacement = ansiCopy(token->replacement);
        a.description = description;
        a.replacement = replacement;
        a.kind = token->kind;
        a.reserved = 0;
        const int rc = t->callback(count, index, &a, t->userData);
        if (description) KRN_FREE(description);
        if (replacement) KRN_FREE(replacement);
        return rc;
    }
};

}  // namespace

extern "C" {

int ZWANN_API Z_AnnSetTextA(HANDLE object, const char* text, uint32_t flags) {
    AnnWideArg wide(text);
    if (!wide.ok()) return ANN_ERR_NO_MEMORY;
    return Z_AnnSetText(object, wide.get(), flags);
}

int ZWANN_API Z_AnnGetTextA(HANDLE object, char* buffer, uint32_t* length) {
    if (!length) return ANN_ERR_INVALID_PARAMETER;
    if (!buffer) return Z_AnnGetText(object, nullptr, length);
    const uint32_t capacity = *length;
    wchar_t* wide = capacity ? static_cast<wchar_t*>(KRN_ALLOCZ(capacity, sizeof(wchar_t))) : nullptr;
    if (capacity && !wide) return ANN_ERR_NO_MEMORY;
    wchar_t none = 0;
    const int rc = Z_AnnGetText(object, wide ? wide : &none, length);
    if (rc == ANN_SUCCESS) annWideToAnsi(wide, buffer, capacity);
    else if (rc == ANN_ERR_BUFFER_TOO_SMALL && capacity) buffer[0] = 0;
    if (wide) KRN_FREE(wide);
    return rc;
}

int ZWANN_API Z_AnnInsertTextTokenTableA(HANDLE automation, const AnnTextTokenA* token) {
    if (!token) return ANN_ERR_INVALID_PARAMETER;
    AnnTextToken wide{};
    if (token->size != sizeof(AnnTextTokenA)) return Z_AnnInsertTextTokenTable(automation, &wide);
    AnnWideArg description(token->description), replacement(token->replacement);
    if (!description.ok() || !replacement.ok()) return ANN_ERR_NO_MEMORY;
    wide.size = sizeof wide;
    wide.token = wideChar(token->token);
    wide.description = description.get();
    wide.replacement = replacement.get();
    wide.kind = token->kind;
    wide.reserved = token->reserved;
    return Z_AnnInsertTextTokenTable(automation, &wide);
}

int ZWANN_API Z_AnnDeleteTextTokenTableA(HANDLE automation, char token) {
    return Z_AnnDeleteTextTokenTable(automation, wideChar(token));
}

int ZWANN_API Z_AnnEnumerateTextTokenTableA(HANDLE automation, AnnTextTokenProcA callback, void* userData) {
    if (!callback) return ANN_ERR_INVALID_PARAMETER;
    EnumThunk thunk{callback, userData};
    return Z_AnnEnumerateTextTokenTable(automation, &EnumThunk::call, &thunk);
}

}  // extern "C"
