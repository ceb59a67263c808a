/*
 * Turns a file the user picks into one zero-terminated UTF-16 string. annImportTextFromFile runs
 * the open dialog, reads the whole file into memory and passes it to annDecodeTextFile, which
 * chooses the encoding by the byte order mark and falls back on the ANSI code page. Both return 1
 * and hand the caller a KRN_ALLOC block to free, or return 0 and leave the caller's pointer as it
 * was.
 */
#include "ui/text_import.h"

#include "automation/undo.h"
#include "ui/file_commands.h"
#include "ui/property_dialog.h"
#include "zwkrn.h"

namespace {

enum { kTitle = 137, kFilter = 138 };
constexpr DWORD kChunk = 64u << 10;

// Takes the length without the terminator, so zero units still give a valid empty string and null
// means only a failed allocation.
wchar_t* allocText(uint32_t units) {
    auto* t = static_cast<wchar_t*>(KRN_ALLOC(units + 1, sizeof(wchar_t)));
    if (t) t[0] = 0;
    return t;
}

}  // namespace

int annDecodeTextFile(const uint8_t* bytes, wchar_t** text, uint32_t count) {
    // Null bytes are accepted with a count of zero, which gives an empty text.
    if (!text || (!bytes && count)) return 0;
    wchar_t* out = nullptr;
    uint32_t n = 0;
    // The order of the tests matters: the UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF
    // FE and has to be tried before it.
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        // The first call only measures. It fails on an input of zero bytes, so a file holding just
        // the mark skips it and becomes an empty text.
        const int len = count > 3 ? MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes + 3),
                                                        int(count - 3), nullptr, 0)
                                  : 0;
        if (count > 3 && len <= 0) return 0;
        if (!(out = allocText(uint32_t(len)))) return 0;
        if (len) MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes + 3), int(count - 3), out, len);
        n = uint32_t(len);
    } else if (count >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0) {
        const uint32_t units = (count - 4) / 4;
        // Room for two units each, since a code point above U+FFFF becomes a surrogate pair.
        if (!(out = allocText(units * 2))) return 0;
        for (uint32_t i = 0; i < units; ++i) {
            const uint8_t* p = bytes + 4 + 4 * i;
            uint32_t cp = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            if (cp > 0xFFFF) {
                // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits
                // 0x200 give DE00.
                cp -= 0x10000;
                out[n++] = wchar_t(0xD800 + (cp >> 10));
                out[n++] = wchar_t(0xDC00 + (cp & 0x3FF));
            } else {
                out[n++] = wchar_t(cp);
            }
        }
    } else if (count >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const bool big = bytes[0] == 0xFE;
        // An odd last byte is a unit whose missing byte is zero: a cut
        // file keeps its last character.
        const uint32_t units = (count - 1) / 2;
        if (!(out = allocText(units))) return 0;
        for (uint32_t i = 0; i < units; ++i) {
            const uint32_t at = 2 + 2 * i;
            // With 5 bytes there are two units; the second starts at byte 4 and takes zero for the
            // missing byte 5.
            const uint8_t first = bytes[at], second = at + 1 < count ? bytes[at + 1] : 0;
            out[n++] = big ? wchar_t((first << 8) | second) : wchar_t(first | (second << 8));
        }
    } else {
        const int len = count ? MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes), int(count),
                                                    nullptr, 0)
                              : 0;
        if (count && len <= 0) return 0;
        if (!(out = allocText(uint32_t(len)))) return 0;
        if (len) MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes), int(count), out, len);
        n = uint32_t(len);
    }
    // The edit would end the text at a U+0000 and drop the rest unseen.
    for (uint32_t i = 0; i < n; ++i)
        if (out[i] == 0) out[i] = 0xFFFD;
    out[n] = 0;
    *text = out;
    return 1;
}

int annImportTextFromFile(HWND owner, AnnObject* automation, wchar_t** text) {
    if (!text || !annIsPageAutomation(automation)) return 0;
    wchar_t path[264];
    if (!annRunOpenDialog(owner, automation, kTitle, kFilter, path, 264)) return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > ANN_IMPORT_MAX_BYTES) {
        CloseHandle(file);
        // size starts at zero, so a failed size query returns without this message.
        if (size.QuadPart > ANN_IMPORT_MAX_BYTES)
            MessageBoxW(owner, L"The file is too large to be imported.", annPageText(automation, kTitle),
                        MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const uint32_t total = uint32_t(size.QuadPart);
    // An empty file still asks for one byte, so that null can only mean a failed allocation.
    auto* bytes = static_cast<uint8_t*>(KRN_ALLOC(total ? total : 1, 1));
    if (!bytes) {
        CloseHandle(file);
        return 0;
    }
    // The whole file, in chunks, so that no character is cut.
    uint32_t got = 0;
    bool ok = true;
    while (got < total) {
        DWORD n = 0;
        const DWORD want = total - got < kChunk ? total - got : kChunk;
        // A successful read of zero bytes means the file ended before its reported size. Without
        // that test the loop would never finish.
        if (!ReadFile(file, bytes + got, want, &n, nullptr) || !n) {
            ok = false;
            break;
        }
        got += n;
    }
    CloseHandle(file);
    const int rc = ok ? annDecodeTextFile(bytes, text, got) : 0;
    KRN_FREE(bytes);
    // Only a text that was read makes an undo step.
    if (rc) annAutoPushUndo(automation);
    return rc;
}
