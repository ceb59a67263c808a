// The version a host compiles against (ZWANN_VERSION_*) is the one the four
// DLLs report in their version resources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zwann.h"

namespace {
// Compares the numeric and text fields of each DLL's version resource with the ZWANN_VERSION_*
// macros. readVersion fills a Version from the resource's fixed block and two of its strings, and
// sets ok last, so an early return leaves it false. The test builds its expected values once, then
// asserts ok for a DLL before it looks at the other fields. A string that can't be found doesn't
// clear ok: its text stays empty and fails the comparison instead.
struct Version {
    bool ok = false;
    DWORD fileMS = 0, fileLS = 0, productMS = 0, productLS = 0;
    std::wstring fileText, productText;
};

Version readVersion(const wchar_t* file) {
    Version v;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0) return v;
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(file, 0, size, data.data())) return v;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) || !fixed) return v;
    v.fileMS = fixed->dwFileVersionMS;
    v.fileLS = fixed->dwFileVersionLS;
    v.productMS = fixed->dwProductVersionMS;
    v.productLS = fixed->dwProductVersionLS;
    wchar_t* text = nullptr;
    // text points into data, so the string must be copied into v before data goes out of scope.
    if (VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\FileVersion", reinterpret_cast<void**>(&text), &len))
        v.fileText = text;
    if (VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", reinterpret_cast<void**>(&text), &len))
        v.productText = text;
    v.ok = true;
    return v;
}

// Widens char by char without a code page, which is right for ASCII such as digits and dots.
std::wstring widen(const char* s) {
    return std::wstring(s, s + strlen(s));
}
}  // namespace

TEST(Version, EveryDllReportsTheHeadersVersion) {
    // MAKELONG takes the low word first: major 2, minor 3 give 0x00020003, the order
    // dwFileVersionMS uses.
    const DWORD ms = MAKELONG(ZWANN_VERSION_MINOR, ZWANN_VERSION_MAJOR);
    const DWORD ls = MAKELONG(ZWANN_VERSION_BUILD, ZWANN_VERSION_PATCH);
    const std::wstring text = widen(ZWANN_VERSION_TEXT);
    EXPECT_EQ(text, std::to_wstring(ZWANN_VERSION_MAJOR) + L"." + std::to_wstring(ZWANN_VERSION_MINOR) + L"." +
                        std::to_wstring(ZWANN_VERSION_PATCH) + L"." + std::to_wstring(ZWANN_VERSION_BUILD));
    for (const wchar_t* dll : {L"Zwannu.dll", L"Zwkrnu.dll", L"Zwdisu.dll", L"Zwfilu.dll"}) {
        SCOPED_TRACE(dll);
        Version v = readVersion(dll);
        ASSERT_TRUE(v.ok);
        EXPECT_EQ(v.fileMS, ms);
        EXPECT_EQ(v.fileLS, ls);
        EXPECT_EQ(v.productMS, ms);
        EXPECT_EQ(v.productLS, ls);
        EXPECT_EQ(v.fileText, text);
        EXPECT_EQ(v.productText, text);
    }
}
