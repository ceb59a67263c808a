// Following an object's hyperlink in run mode. Links come from annotation
// files and the clipboard, which anyone can write, so a link may only name a
// web or mail address, or an existing local document of a plain type (text,
// PDF, picture, office document) that is no program: nothing that following
// it could run.
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "automation/commands.h"
#include "core/file_names.h"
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

// Document types whose viewers show what the file holds and run none of it:
// plain text, PDF, pictures and office documents without macros.
bool isPlainDocumentType(const wchar_t* ext) {
    static const wchar_t* const allowed[] = {L".txt", L".rtf",  L".pdf", L".bmp", L".png", L".jpg", L".jpeg",
                                             L".gif", L".tif",  L".tiff", L".doc", L".docx", L".xls", L".xlsx",
                                             L".ppt", L".pptx", L".odt", L".ods", L".odp"};
    for (const wchar_t* a : allowed)
        if (_wcsicmp(ext, a) == 0) return true;
    return false;
}

// The first bytes of programs and of files the shell treats as programs
// whatever their names: executables, shell links, scripts, cabinets.
bool startsLikeProgram(const wchar_t* path) {
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return true;
    unsigned char head[8] = {};
    DWORD got = 0;
    const bool read = ReadFile(f, head, sizeof head, &got, nullptr);
    CloseHandle(f);
    if (!read) return true;
    static const struct {
        const char* bytes;
        DWORD size;
    } programs[] = {{"MZ", 2}, {"\x4C\0\0\0\x01\x14\x02\0", 8}, {"\x7F" "ELF", 4}, {"#!", 2}, {"MSCF", 4}};
    for (const auto& p : programs)
        if (got >= p.size && std::memcmp(head, p.bytes, p.size) == 0) return true;
    return false;
}

// An existing absolute local file ("X:\..."), a plain name (no network,
// namespace, device or stream), of a plain document type, that is no program.
bool isSafeLocalDocument(const wchar_t* text) {
    if (!text || !annIsSafeFileName(text) || !(text[0] && text[1] == L':')) return false;
    const wchar_t* slash = wcsrchr(text, L'\\');
    const wchar_t* other = wcsrchr(text, L'/');
    if (other > slash) slash = other;
    const wchar_t* dot = wcsrchr(text, L'.');
    if (!dot || dot < slash || !isPlainDocumentType(dot)) return false;
    const DWORD attributes = GetFileAttributesW(text);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return !startsLikeProgram(text);
}

// The program of a registered command line and where the rest starts: the
// quoted first piece; unquoted, the text up to the first ".exe" that ends a
// piece, so that "C:\Program Files\b.exe %1" names b.exe and not
// C:\Program (which CreateProcess would start as C:\Program.exe), else the
// text up to the first blank.
std::wstring programOf(const wchar_t* command, size_t* rest) {
    size_t i = 0;
    while (command[i] == L' ' || command[i] == L'\t') ++i;
    if (command[i] == L'"') {
        const wchar_t* end = wcschr(command + i + 1, L'"');
        if (!end) return {};
        *rest = size_t(end - command) + 1;
        return std::wstring(command + i + 1, end);
    }
    const size_t start = i;
    size_t end = 0;
    for (size_t j = start; command[j]; ++j) {
        if (_wcsnicmp(command + j, L".exe", 4) != 0) continue;
        const wchar_t after = command[j + 4];  // matched four characters: still inside the text
        if (after == 0 || after == L' ' || after == L'\t') {
            end = j + 4;
            break;
        }
    }
    if (!end) {
        end = start;
        while (command[end] && command[end] != L' ' && command[end] != L'\t') ++end;
    }
    *rest = end;
    return std::wstring(command + start, command + end);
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
    std::wstring url;
    if (target) url = safeUrl(target);
    const bool ok = (!target || !url.empty()) && annBuildBrowserCommand(command, target ? url.c_str() : nullptr, &line);
    KRN_FREE(command);
    if (!ok) return;
    // The line starts with the program in quotes: CreateProcess takes
    // exactly that file.
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        Z_KrnCloseHandle(pi.hThread);
        Z_KrnCloseHandle(pi.hProcess);
    }
    KRN_FREE(line);
}

}  // namespace

bool annBuildBrowserCommand(const wchar_t* command, const wchar_t* target, wchar_t** out) {
    if (!out) return false;
    *out = nullptr;
    if (!command || (target && wcschr(target, L'"'))) return false;
    size_t i = 0;
    const std::wstring program = programOf(command, &i);
    if (program.empty()) return false;
    std::wstring line = L'"' + program + L'"';
    bool placed = false;
    const size_t n = wcslen(command);
    for (; i < n; ++i) {
        if (target && command[i] == L'%' && i + 1 < n && command[i + 1] == L'1') {
            const bool quoted = i > 0 && command[i - 1] == L'"' && i + 2 < n && command[i + 2] == L'"';
            if (quoted) line += target;
            else line += L'"' + std::wstring(target) + L'"';
            placed = true;
            ++i;
        } else {
            line += command[i];
        }
    }
    if (target && !placed) line += L" \"" + std::wstring(target) + L'"';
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
        // Only the application's own range (WM_APP to 0xBFFF): system,
        // control, registered and the library's private messages (all
        // outside it) could make the window do what no link should.
        const UINT msg = obj->hyperlinkMsg;
        if (msg < WM_APP || msg > 0xBFFF) break;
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
