// The image files that Wang data name: only local files are opened, and a
// relative name is taken from the folder of the annotation file.
#include <cwchar>
#include <cwctype>

#include "files/tiff_tags.h"
#include "files/wang.h"

const char* annTagLocaleHint = nullptr;

namespace {
const wchar_t* g_sourceFolder = nullptr;

bool isSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

// Reserved device names (CON, NUL, COM1 ...) as a path's last part, with or
// without an extension.
bool isDeviceName(const wchar_t* name) {
    const wchar_t* base = name;
    for (const wchar_t* p = name; *p; ++p)
        if (isSlash(*p) || *p == L':') base = p + 1;
    wchar_t stem[8] = {};
    size_t n = 0;
    while (base[n] && base[n] != L'.' && n < 7) {
        stem[n] = wchar_t(std::towupper(base[n]));
        ++n;
    }
    if (base[n] && base[n] != L'.') return false;
    static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* d : kNames)
        if (std::wcscmp(stem, d) == 0) return true;
    if (n == 4 && (std::wcsncmp(stem, L"COM", 3) == 0 || std::wcsncmp(stem, L"LPT", 3) == 0) && stem[3] >= L'0' &&
        stem[3] <= L'9')
        return true;
    return false;
}
}  // namespace

void annWangSetSourceFolder(const wchar_t* folder) { g_sourceFolder = folder; }
const wchar_t* annWangSourceFolder() { return g_sourceFolder; }

bool annWangResolveImageName(const wchar_t* name, const wchar_t* folder, wchar_t* out) {
    if (!name || !name[0] || !out) return false;
    // Network (\\server, //server) and device (\\?\, \\.\) paths.
    if (isSlash(name[0]) && isSlash(name[1])) return false;
    for (const wchar_t* p = name; *p; ++p)
        if (*p < 0x20 || *p == L'*' || *p == L'?' || *p == L'"' || *p == L'<' || *p == L'>' || *p == L'|')
            return false;
    if (isDeviceName(name)) return false;
    const bool drive = ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z')) &&
                       name[1] == L':';
    // A colon anywhere else names a stream or a device.
    for (const wchar_t* p = name + (drive ? 2 : 0); *p; ++p)
        if (*p == L':') return false;
    size_t len = std::wcslen(name);
    if (drive && isSlash(name[2])) {
        if (len >= MAX_PATH) return false;
        std::wcscpy(out, name);
        return true;
    }
    // Relative to the current drive or folder: only against the annotation
    // file's own folder, never against the process's current directory.
    if (drive || isSlash(name[0]) || !folder || !folder[0]) return false;
    if (isSlash(folder[0]) && isSlash(folder[1])) return false;
    const size_t flen = std::wcslen(folder);
    const bool sep = isSlash(folder[flen - 1]);
    if (flen + (sep ? 0 : 1) + len >= MAX_PATH) return false;
    std::wcscpy(out, folder);
    if (!sep) std::wcscat(out, L"\\");
    std::wcscat(out, name);
    return true;
}
