// Following an object's hyperlink in run mode. Links come from annotation
// files and the clipboard, which anyone can write, so a link may only name a
// web or mail address, or a document that opens in its own viewer: nothing
// that following it could run as a program.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "automation/commands.h"
#include "core/notify.h"
#include "zwann/types.h"
#include "zwkrn.h"

namespace {

bool startsWithNoCase(const std::wstring& s, const wchar_t* prefix) {
    const size_t n = wcslen(prefix);
    return s.size() >= n && _wcsnicmp(s.c_str(), prefix, n) == 0;
}

// An absolute http, https or mailto address, percent-encoded so that no
// blank, quote, backslash, control or non-ASCII character remains; empty when
// the text is no such address.
std::wstring safeUrl(const wchar_t* text) {
    if (!text) return {};
    const std::wstring s(text);
    size_t rest = 0;
    if (startsWithNoCase(s, L"http://")) rest = 7;
    else if (startsWithNoCase(s, L"https://")) rest = 8;
    else if (startsWithNoCase(s, L"mailto:")) rest = 7;
    else return {};
    if (s.size() <= rest) return {};
    // A web address needs a host: something before the first '/', '?' or '#'.
    if (rest != 7 || !startsWithNoCase(s, L"mailto:")) {
        const wchar_t c = s[rest];
        if (c == L'/' || c == L'?' || c == L'#' || c == L'\\' || c <= 0x20) return {};
    }
    // UTF-8 of the text, every unsafe byte as %XX.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s.c_str(), int(s.size()), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string utf8(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s.c_str(), int(s.size()), &utf8[0], bytes, nullptr, nullptr);
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring out;
    for (unsigned char b : utf8) {
        if (b <= 0x20 || b >= 0x7F || b == '"' || b == '\\' || b == '<' || b == '>' || b == '^' || b == '`' ||
            b == '|' || b == '{' || b == '}') {
            out += L'%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += wchar_t(b);
        }
    }
    return out;
}

bool isReservedDeviceName(const std::wstring& component) {
    std::wstring base = component.substr(0, component.find(L'.'));
    while (!base.empty() && (base.back() == L' ')) base.pop_back();
    static const wchar_t* const names[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* n : names)
        if (_wcsicmp(base.c_str(), n) == 0) return true;
    if (base.size() == 4 && (_wcsnicmp(base.c_str(), L"COM", 3) == 0 || _wcsnicmp(base.c_str(), L"LPT", 3) == 0) &&
        base[3] >= L'0' && base[3] <= L'9')
        return true;
    return false;
}

// Extensions whose documents are programs or scripts.
bool isExecutableExtension(const std::wstring& ext) {
    static const wchar_t* const refused[] = {L".lnk", L".url", L".scr", L".pif", L".hta", L".msi", L".cpl",
                                             L".js",  L".jse", L".vbs", L".vbe", L".wsf", L".wsh", L".ps1",
                                             L".reg", L".exe", L".com", L".bat", L".cmd", L".msc", L".msp",
                                             L".jar", L".appref-ms", L".inf", L".sct", L".application"};
    for (const wchar_t* r : refused)
        if (_wcsicmp(ext.c_str(), r) == 0) return true;
    wchar_t pathExt[2048];
    const DWORD n = GetEnvironmentVariableW(L"PATHEXT", pathExt, 2048);
    if (n > 0 && n < 2048) {
        std::wstring list(pathExt);
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(L';', start);
            if (end == std::wstring::npos) end = list.size();
            const std::wstring one = list.substr(start, end - start);
            if (!one.empty() && _wcsicmp(one.c_str(), ext.c_str()) == 0) return true;
            start = end + 1;
        }
    }
    return false;
}

// An existing absolute local file ("X:\..."), no device, UNC or
// namespace path, and not of a kind that runs.
bool isSafeLocalDocument(const wchar_t* text) {
    if (!text) return false;
    const std::wstring s(text);
    if (s.size() < 4 || s.size() >= MAX_PATH) return false;
    const wchar_t d = s[0];
    if (!((d >= L'A' && d <= L'Z') || (d >= L'a' && d <= L'z')) || s[1] != L':' || s[2] != L'\\') return false;
    for (wchar_t c : s)
        if (c < 0x20 || c == L'/' || c == L'"' || c == L'<' || c == L'>' || c == L'|' || c == L'*' || c == L'?')
            return false;
    if (s.find(L':', 2) != std::wstring::npos) return false;  // no alternate streams
    size_t start = 3;
    while (start < s.size()) {
        size_t end = s.find(L'\\', start);
        if (end == std::wstring::npos) end = s.size();
        const std::wstring part = s.substr(start, end - start);
        if (part.empty() || part == L"." || part == L".." || isReservedDeviceName(part)) return false;
        start = end + 1;
    }
    if (s.back() == L'\\' || s.back() == L'.' || s.back() == L' ') return false;
    const size_t slash = s.rfind(L'\\');
    const size_t dot = s.rfind(L'.');
    if (dot != std::wstring::npos && dot > slash && isExecutableExtension(s.substr(dot))) return false;
    const DWORD attributes = GetFileAttributesW(s.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The program of a registered command line: the quoted first piece, or the
// text up to the first blank.
std::wstring programOf(const wchar_t* command) {
    const wchar_t* p = command;
    while (*p == L' ' || *p == L'\t') ++p;
    if (*p == L'"') {
        const wchar_t* end = wcschr(p + 1, L'"');
        return end ? std::wstring(p + 1, end) : std::wstring();
    }
    const wchar_t* end = p;
    while (*end && *end != L' ' && *end != L'\t') ++end;
    return std::wstring(p, end);
}

void runBrowser(const wchar_t* target) {
    LONG size = 0;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", nullptr, &size) != ERROR_SUCCESS ||
        size <= 0)
        return;
    auto* command = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(size) + sizeof(wchar_t), 1));
    if (!command) return;
    LONG got = size;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", command, &got) != ERROR_SUCCESS) {
        KRN_FREE(command);
        return;
    }
    command[size / sizeof(wchar_t)] = 0;
    wchar_t* line = nullptr;
    bool ok = true;
    if (target) {
        const std::wstring url = safeUrl(target);
        ok = !url.empty() && annBuildBrowserCommand(command, url.c_str(), &line);
    } else {
        line = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(wcslen(command) + 1), sizeof(wchar_t)));
        if (line) wcscpy(line, command);
        ok = line != nullptr;
    }
    const std::wstring program = programOf(command);
    KRN_FREE(command);
    if (!ok || program.empty()) {
        if (line) KRN_FREE(line);
        return;
    }
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (CreateProcessW(program.c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        Z_KrnCloseHandle(pi.hThread);
        Z_KrnCloseHandle(pi.hProcess);
    }
    KRN_FREE(line);
}

}  // namespace

bool annBuildBrowserCommand(const wchar_t* command, const wchar_t* target, wchar_t** out) {
    if (!out) return false;
    *out = nullptr;
    if (!command || !target || wcschr(target, L'"')) return false;
    std::wstring line;
    bool placed = false;
    const size_t n = wcslen(command);
    for (size_t i = 0; i < n; ++i) {
        if (command[i] == L'%' && i + 1 < n && command[i + 1] == L'1') {
            const bool quoted = i > 0 && command[i - 1] == L'"' && i + 2 < n && command[i + 2] == L'"';
            if (quoted) line += target;
            else line += L'"' + std::wstring(target) + L'"';
            placed = true;
            ++i;
        } else {
            line += command[i];
        }
    }
    if (!placed) line += L" \"" + std::wstring(target) + L'"';
    if (line.empty()) return false;
    auto* block = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(line.size() + 1), sizeof(wchar_t)));
    if (!block) return false;
    wmemcpy(block, line.c_str(), line.size() + 1);
    *out = block;
    return true;
}

void annRunHyperlink(HWND window, HANDLE object) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return;
    switch (obj->hyperlinkType) {
    case 1:
        SendMessageW(window, ANN_MSG_NOTIFY, ANN_NOTIFY_HYPERLINK, LPARAM(object));
        break;
    case 2: {
        // System messages and the library's own private messages could make
        // the window do what no link should.
        const UINT msg = obj->hyperlinkMsg;
        if (msg < WM_USER || (msg >= ANN_MSG_NOTIFY && msg <= ANN_MSG_RTF_CLOSE)) break;
        SendMessageW(window, msg, WPARAM(obj->hyperlinkParam), LPARAM(object));
        break;
    }
    case 3: {
        if (!obj->hyperlinkText) break;
        const std::wstring url = safeUrl(obj->hyperlinkText);
        if (!url.empty()) {
            ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOW);
        } else if (isSafeLocalDocument(obj->hyperlinkText)) {
            const std::wstring path(obj->hyperlinkText);
            ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOW);
        }
        break;
    }
    case 4: {
        // Without a target the browser starts with its registered line.
        std::wstring target = obj->hyperlinkText ? std::wstring(obj->hyperlinkText) : std::wstring();
        runBrowser(obj->hyperlinkText ? target.c_str() : nullptr);
        break;
    }
    default:
        break;
    }
}
