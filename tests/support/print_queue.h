// The print queue of a test run (scripts/print-queue): its name, the folder
// its PDF files land in, and waiting for the file of a job.
#pragma once
#include <windows.h>

#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "wait_for.h"

namespace printq {

inline std::wstring fromEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return L"";
    return std::wstring(v, v + std::char_traits<char>::length(v));
}

// The queue's name; empty when the run has no print system.
inline std::wstring queue() { return fromEnv("ZW_PRINT_QUEUE"); }

// The folder the queue writes its PDF files into, as Wine sees it.
inline std::wstring outDir() {
    std::wstring dir = fromEnv("ZW_PRINT_OUT");
    if (dir.empty()) return dir;
    for (wchar_t& c : dir)
        if (c == L'/') c = L'\\';
    return L"Z:" + dir + L"\\";
}

inline std::set<std::wstring> pdfs(const std::wstring& dir) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW((dir + L"*.pdf").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return names;
    do names.insert(fd.cFileName);
    while (FindNextFileW(f, &fd));
    FindClose(f);
    return names;
}

inline std::string readAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool contains(std::wstring name, std::wstring token) {
    for (wchar_t& c : name) c = wchar_t(std::towlower(c));
    for (wchar_t& c : token) c = wchar_t(std::towlower(c));
    return name.find(token) != std::wstring::npos;
}

// The path of the first PDF not in `before` whose name holds `token`, once
// it is whole (it ends with the file trailer); empty if none comes in time.
// The queue turns a job into a PDF a few seconds after the job ends.
inline std::wstring waitForPdf(const std::wstring& dir, const std::set<std::wstring>& before,
                               const std::wstring& token, DWORD limitMs = 60000) {
    std::wstring found;
    pumpUntil(
        [&] {
            for (const std::wstring& n : pdfs(dir)) {
                if (before.count(n) || !contains(n, token)) continue;
                const std::string bytes = readAll(dir + n);
                const size_t tail = bytes.size() > 32 ? bytes.size() - 32 : 0;
                if (bytes.compare(0, 5, "%PDF-") == 0 && bytes.find("%%EOF", tail) != std::string::npos) {
                    found = dir + n;
                    return true;
                }
            }
            return false;
        },
        limitMs);
    return found;
}

// The pages of a PDF: its page objects ("/Type /Page", not "/Pages").
inline int pageCount(const std::string& pdf) {
    int n = 0;
    for (size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at + 5)) {
        size_t i = at + 5;
        while (i < pdf.size() && (pdf[i] == ' ' || pdf[i] == '\r' || pdf[i] == '\n')) ++i;
        if (pdf.compare(i, 5, "/Page") == 0 && (i + 5 >= pdf.size() || pdf[i + 5] != 's')) ++n;
    }
    return n;
}

}  // namespace printq
