/*
 * Turns numbers into dialog text and typed text back into numbers, with std::to_chars and
 * std::from_chars for floating point and a plain digit loop for integers. The parsers store a
 * result only on success, so a caller's variable keeps its earlier value when the text is refused.
 * annGetDlgItemDoubleChecked puts the dialog handling around the floating-point parser.
 */
#include "ui/dialog_numbers.h"

#include <charconv>
#include <cmath>

#include "core/library.h"

void annFormatG9(double v, wchar_t* out, size_t capacity) {
    if (!out || !capacity) return;
    char text[40];
    const auto r = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::general, 9);
    size_t n = r.ec == std::errc() ? size_t(r.ptr - text) : 0;
    size_t i = 0;
    for (; i < n && i + 1 < capacity; ++i) out[i] = text[i] == 'e' ? L'E' : wchar_t(text[i]);
    // to_chars writes no terminator; a failed conversion leaves an empty string, and a small
    // buffer cuts the text at capacity - 1 characters.
    out[i] = 0;
}

bool annParseWholeDouble(const wchar_t* text, double* out) {
    if (!text || !out) return false;
    while (*text == L' ' || *text == L'\t') ++text;
    char narrow[64];
    size_t n = 0;
    for (; text[n]; ++n) {
        // Refusing non-ASCII before the cast keeps U+0131 from narrowing to 0x31, the digit 1.
        if (n + 1 >= sizeof narrow || text[n] > 0x7F) return false;
        narrow[n] = char(text[n]);
    }
    if (!n) return false;
    // A sign is allowed before the digits; from_chars takes only '-'.
    const char* begin = narrow;
    if (*begin == '+') ++begin;
    double v = 0;
    const auto r = std::from_chars(begin, narrow + n, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != narrow + n || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

double annDialogDpi(double dpi) { return dpi > 0 ? dpi : annScreenDpi(); }

double annDialogResolution(double dpiX, double dpiY) { return std::sqrt(annDialogDpi(dpiX) * annDialogDpi(dpiY)); }

int annGetDlgItemDoubleChecked(HWND dialog, int id, double* value) {
    wchar_t text[32] = {};
    GetDlgItemTextW(dialog, id, text, 32);
    double v = 0;
    if (annParseWholeDouble(text, &v) && v >= 0) {
        if (value) *value = v;
        return 1;
    }
    MessageBeep(0);
    SetFocus(GetDlgItem(dialog, id));
    return 0;
}

bool annParseWholeUnsigned(const wchar_t* text, uint32_t max, uint32_t* out) {
    long long v = 0;
    if (!out || !annParseWholeInt(text, false, &v) || v > (long long)max) return false;
    *out = uint32_t(v);
    return true;
}

uint32_t annRoundToUnsigned(double v) {
    if (!(v > 0)) return 0;
    // This bound comes before the cast, because converting a double beyond the uint32_t range is
    // undefined.
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return uint32_t(std::floor(v + 0.5));
}

bool annParseWholeInt(const wchar_t* text, bool isSigned, long long* out) {
    if (!text || !out) return false;
    while (*text == L' ' || *text == L'\t') ++text;
    bool negative = false;
    if (isSigned && (*text == L'-' || *text == L'+')) negative = *text++ == L'-';
    if (!*text) return false;
    long long v = 0;
    for (; *text; ++text) {
        if (*text < L'0' || *text > L'9') return false;
        v = v * 10 + (*text - L'0');
        // Checking after each digit keeps v far below overflow however long the text: at most
        // 4294967295 * 10 + 9 is formed.
        if (v > 0xFFFFFFFFll) return false;
    }
    if (negative) v = -v;
    if (isSigned ? (v < -2147483648ll || v > 2147483647ll) : v > 0xFFFFFFFFll) return false;
    *out = v;
    return true;
}
