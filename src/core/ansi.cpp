// Conversions between the ANSI code page and UTF-16, and the ANSI twins of
// the tree and property exports.
#include "core/ansi.h"

#include "zwkrn.h"

namespace {
// Windows errors outside the four cases become 0, which is still a failure for callers because
// ANN_SUCCESS is 1.
int mapError(DWORD error) {
    switch (error) {
    case ERROR_INSUFFICIENT_BUFFER: return ANN_ERR_BUFFER_TOO_SMALL;
    case ERROR_INVALID_PARAMETER: return ANN_ERR_INVALID_PARAMETER;
    case ERROR_NO_UNICODE_TRANSLATION: return ANN_ERR_NO_TRANSLATION;
    case ERROR_INVALID_FLAGS: return ANN_ERR_INVALID_PARAMETER;
    default: return 0;
    }
}
}  // namespace

int annWideToAnsi(const wchar_t* text, char* buffer, uint32_t size) {
    if (!buffer || size == 0) return ANN_ERR_INVALID_PARAMETER;
    BOOL usedDefault = FALSE;
    // The length of -1 makes the terminator part of the conversion, so a text that fits arrives
    // terminated. WC_NO_BEST_FIT_CHARS stops Windows from quietly picking a lookalike letter: a
    // character without an exact equivalent becomes the default character and sets usedDefault,
    // which is what the lossy status below depends on.
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text ? text : L"", -1, buffer, int(size), nullptr,
                                &usedDefault);
    if (n == 0) {
        // What fitted stays, terminated within the buffer.
        DWORD error = GetLastError();
        buffer[size - 1] = 0;
        return mapError(error);
    }
    return usedDefault ? ANN_ERR_LOSSY_CONVERSION : ANN_SUCCESS;
}

int annAnsiToWide(const char* text, wchar_t* buffer, uint32_t size) {
    if (!buffer || size == 0) return ANN_ERR_INVALID_PARAMETER;
    buffer[0] = 0;
    int n = MultiByteToWideChar(CP_ACP, 0, text ? text : "", -1, buffer, int(size));
    if (n == 0) {
        DWORD error = GetLastError();
        buffer[size - 1] = 0;
        return mapError(error);
    }
    return ANN_SUCCESS;
}

AnnWideArg::AnnWideArg(const char* text) {
    // A null text leaves wide_ null and ok_ true, so the twins pass it on as null instead of
    // reporting a failure.
    if (!text) return;
    wide_ = Z_KrnAnsiToWide(text, __LINE__, __FILE__);
    ok_ = wide_ != nullptr;
}

AnnWideArg::~AnnWideArg() {
    if (wide_) Z_KrnFreeWide(wide_);
}
