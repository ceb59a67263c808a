// Names that annotation files give for sounds, videos and pictures: hostile
// forms are refused, relative names stay inside their folder, absolute local
// names keep working.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/file_names.h"

TEST(FileNames, HostileNamesAreRefusedAndPlainOnesResolve) {
    const wchar_t* dir = L"C:\\docs\\mail";
    const struct {
        const wchar_t* name;
        const wchar_t* resolved;  // null: refused
    } cases[] = {
        // Network and namespace names.
        {L"\\\\host\\share\\x.wav", nullptr},
        {L"//host/share/x.wav", nullptr},
        {L"\\/host\\share\\x.wav", nullptr},
        {L"\\\\?\\C:\\x.wav", nullptr},
        {L"\\\\.\\C:\\x.wav", nullptr},
        {L"\\\\.\\PhysicalDrive0", nullptr},
        {L"\\\\?\\UNC\\host\\share\\x.wav", nullptr},
        // Rooted on the current drive, or relative to a drive.
        {L"\\windows\\win.ini", nullptr},
        {L"C:win.ini", nullptr},
        // Climbing out of the folder.
        {L"..\\secret.bmp", nullptr},
        {L"sub\\..\\..\\secret.bmp", nullptr},
        {L"../secret.bmp", nullptr},
        {L"...\\secret.bmp", nullptr},
        {L".\\a.bmp", nullptr},
        {L"C:\\docs\\..\\secret.bmp", nullptr},
        // Devices, in every form Windows opens them.
        {L"nul", nullptr},
        {L"NUL.bmp", nullptr},
        {L"nul .bmp", nullptr},
        {L"con.tar.gz", nullptr},
        {L"Aux", nullptr},
        {L"prn.txt", nullptr},
        {L"COM0.wav", nullptr},
        {L"com9", nullptr},
        {L"LPT1.bmp", nullptr},
        {L"COM\u00B9.bmp", nullptr},
        {L"lpt\u00B2", nullptr},
        {L"LPT\u00B3.wav", nullptr},
        {L"CONIN$", nullptr},
        {L"conout$.txt", nullptr},
        {L"CLOCK$", nullptr},
        {L"sub\\nul.txt", nullptr},
        {L"C:\\pictures\\com1.bmp", nullptr},
        {L"C:\\nul\\a.bmp", nullptr},
        // Trailing dots and blanks, which Windows drops.
        {L"nul.", nullptr},
        {L"a.bmp.", nullptr},
        {L"a.bmp ", nullptr},
        {L"sub \\a.bmp", nullptr},
        // Alternate data streams.
        {L"a.bmp:hidden", nullptr},
        {L"C:\\img\\a.bmp:Zone.Identifier:$DATA", nullptr},
        {L"a.bmp::$DATA", nullptr},
        // Characters no file name holds, empty components.
        {L"a*.bmp", nullptr},
        {L"a?.bmp", nullptr},
        {L"a\"b.bmp", nullptr},
        {L"a<b>.bmp", nullptr},
        {L"a|b.bmp", nullptr},
        {L"a\tb.bmp", nullptr},
        {L"sub\\\\a.bmp", nullptr},
        {L"sub\\", nullptr},
        {L"", nullptr},
        // What keeps working: plain names that only look like devices, relative
        // names below the folder, and absolute local names.
        {L"console.bmp", L"C:\\docs\\mail\\console.bmp"},
        {L"com10.wav", L"C:\\docs\\mail\\com10.wav"},
        {L"lpt.bmp", L"C:\\docs\\mail\\lpt.bmp"},
        {L"nullish.txt", L"C:\\docs\\mail\\nullish.txt"},
        {L"a.bmp", L"C:\\docs\\mail\\a.bmp"},
        {L"pics/b c.bmp", L"C:\\docs\\mail\\pics\\b c.bmp"},
        {L"..a.bmp", L"C:\\docs\\mail\\..a.bmp"},
        {L"C:\\img\\a.bmp", L"C:\\img\\a.bmp"},
        {L"d:/img/a.bmp", L"d:\\img\\a.bmp"},
    };
    for (const auto& c : cases) {
        wchar_t out[MAX_PATH] = {};
        const bool ok = annResolveFileName(c.name, dir, out, MAX_PATH);
        EXPECT_EQ(c.resolved != nullptr, ok) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(ok, annIsSafeFileName(c.name)) << testing::PrintToString(std::wstring(c.name));
        if (ok && c.resolved) {
            EXPECT_STREQ(c.resolved, out);
        }
    }
}

TEST(FileNames, RelativeNamesNeedALocalFolderAndTheRoom) {
    wchar_t out[MAX_PATH];
    EXPECT_FALSE(annResolveFileName(L"a.bmp", nullptr, out, MAX_PATH));
    EXPECT_FALSE(annResolveFileName(L"a.bmp", L"\\\\host\\share", out, MAX_PATH));
    EXPECT_FALSE(annResolveFileName(L"a.bmp", L"//host/share/", out, MAX_PATH));
    EXPECT_FALSE(annResolveFileName(L"a.bmp", L"", out, MAX_PATH));
    // A relative folder is the caller's own choice (a file opened by a relative name).
    ASSERT_TRUE(annResolveFileName(L"a.bmp", L"docs", out, MAX_PATH));
    EXPECT_STREQ(L"docs\\a.bmp", out);
    ASSERT_TRUE(annResolveFileName(L"a.bmp", L"C:\\", out, MAX_PATH));
    EXPECT_STREQ(L"C:\\a.bmp", out);
    // An absolute name needs no folder.
    ASSERT_TRUE(annResolveFileName(L"C:\\a.bmp", nullptr, out, MAX_PATH));
    EXPECT_STREQ(L"C:\\a.bmp", out);
    // Too long for the room, or for any path.
    EXPECT_FALSE(annResolveFileName(L"abcdef.bmp", L"C:\\d", out, 15));
    EXPECT_TRUE(annResolveFileName(L"abcdef.bmp", L"C:\\d", out, 16));
    const std::wstring longName(MAX_PATH - 8, L'x');
    EXPECT_FALSE(annResolveFileName(longName.c_str(), L"C:\\docs", out, MAX_PATH));
    EXPECT_FALSE(annIsSafeFileName((L"C:\\" + std::wstring(MAX_PATH, L'x')).c_str()));
    EXPECT_FALSE(annIsSafeFileName(nullptr));
}
