#include "core/file_names.h"

#include <windows.h>

#include <cwchar>

namespace {

bool isSlash(wchar_t c) { return c == L'\\' || c == L'/'; }
bool isLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
wchar_t upper(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; }

// "X:\" or "X:/".
bool isDriveAbsolute(const wchar_t* s) { return isLetter(s[0]) && s[1] == L':' && isSlash(s[2]); }

bool sameNoCase(const wchar_t* s, size_t n, const wchar_t* word) {
    size_t i = 0;
    for (; i < n && word[i]; ++i)
        if (upper(s[i]) != word[i]) return false;
    return i == n && !word[i];
}

// True when a path component names a device whatever its extension.
bool isDeviceName(const wchar_t* component, size_t length) {
    // Windows looks at what stands before the first dot, blanks at its end
    // dropped: "nul.txt", "nul .bmp" and "COM1.tar.gz" all open the device.
    size_t n = 0;
    while (n < length && component[n] != L'.') ++n;
    while (n > 0 && component[n - 1] == L' ') --n;
    static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* d : kNames)
        if (sameNoCase(component, n, d)) return true;
    if (n != 4 || !(sameNoCase(component, 3, L"COM") || sameNoCase(component, 3, L"LPT"))) return false;
    const wchar_t digit = component[3];
    return (digit >= L'0' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
}

}  // namespace

bool annIsSafeFileName(const wchar_t* name) {
    if (!name || !name[0]) return false;
    const size_t len = std::wcslen(name);
    if (len >= MAX_PATH) return false;
    for (size_t i = 0; i < len; ++i) {
        const wchar_t c = name[i];
        if (c < 0x20 || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' || c == L'|') return false;
    }
    size_t start = 0;
    if (isDriveAbsolute(name)) start = 3;
    else if (isSlash(name[0])) return false;  // rooted, UNC or a namespace
    // A colon past the drive names a stream or a device ("C:a" is relative
    // to that drive's current folder).
    for (size_t i = start; i < len; ++i)
        if (name[i] == L':') return false;
    while (start <= len) {
        size_t end = start;
        while (end < len && !isSlash(name[end])) ++end;
        const size_t n = end - start;
        if (n == 0) return false;
        const wchar_t* part = name + start;
        bool dotsOnly = true;
        for (size_t i = 0; i < n; ++i) dotsOnly = dotsOnly && part[i] == L'.';
        if (dotsOnly || part[n - 1] == L'.' || part[n - 1] == L' ' || isDeviceName(part, n)) return false;
        start = end + 1;
    }
    return true;
}

bool annResolveFileName(const wchar_t* name, const wchar_t* folder, wchar_t* out, size_t room) {
    if (!out || room == 0 || !annIsSafeFileName(name)) return false;
    const size_t len = std::wcslen(name);
    size_t flen = 0;
    bool sep = false;
    if (!isDriveAbsolute(name)) {
        // The folder is the caller's (the file's own), not the file's word;
        // a network folder is still refused.
        if (!folder || !folder[0] || (isSlash(folder[0]) && isSlash(folder[1]))) return false;
        flen = std::wcslen(folder);
        sep = !isSlash(folder[flen - 1]);
    }
    const size_t total = flen + (sep ? 1 : 0) + len;
    if (total >= room || total >= MAX_PATH) return false;
    std::wmemcpy(out, folder ? folder : L"", flen);
    if (sep) out[flen] = L'\\';
    std::wmemcpy(out + total - len, name, len + 1);
    for (size_t i = 0; i < total; ++i)
        if (out[i] == L'/') out[i] = L'\\';
    return true;
}
