// Following hyperlinks: notifications and messages to the host, and the
// shell and browser kinds, which may only ever open addresses and documents.
// The browser and a test document type are pointed at this test program,
// which records what it is started with.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "automation/commands.h"
#include "editor_fixture.h"
#include "zwkrn.h"

using namespace editorfix;
using pagefix::handleOf;

namespace {

std::wstring exePath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring tempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

// Sets the default value of a key under HKEY_CLASSES_ROOT for the test and
// gives back the one it had.
class ClassesValue {
public:
    ClassesValue(const wchar_t* key, const std::wstring& value) : key_(key) {
        wchar_t old[1024];
        LONG size = sizeof old;
        had_ = RegQueryValueW(HKEY_CLASSES_ROOT, key, old, &size) == ERROR_SUCCESS;
        if (had_) old_ = old;
        RegSetValueW(HKEY_CLASSES_ROOT, key, REG_SZ, value.c_str(), DWORD(value.size() * sizeof(wchar_t)));
    }
    ~ClassesValue() {
        if (had_) RegSetValueW(HKEY_CLASSES_ROOT, key_.c_str(), REG_SZ, old_.c_str(), DWORD(old_.size() * 2));
        else RegDeleteTreeW(HKEY_CLASSES_ROOT, key_.c_str());
    }

private:
    std::wstring key_, old_;
    bool had_ = false;
};

std::vector<std::string> readLines(const std::wstring& path) {
    std::vector<std::string> lines;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return lines;
    char buf[8192];
    DWORD got = 0;
    ReadFile(f, buf, sizeof buf - 1, &got, nullptr);
    CloseHandle(f);
    std::istringstream in(std::string(buf, got));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void link(AnnObject* o, uint32_t kind, const wchar_t* text, uint32_t msg = 0, uint32_t param = 0) {
    o->hyperlinkType = kind;
    o->hyperlinkMsg = msg;
    o->hyperlinkParam = param;
    annFreeString(&o->hyperlinkText);
    if (text) annDupString(text, &o->hyperlinkText);
}

}  // namespace

TEST(Hyperlinks, BrowserCommandLines) {
    struct Case {
        const wchar_t* command;
        const wchar_t* target;
        const wchar_t* want;  // null: refused
    };
    const Case cases[] = {
        {L"\"b.exe\" \"%1\"", L"http://x/a%20b", L"\"b.exe\" \"http://x/a%20b\""},
        {L"b.exe", L"http://x", L"\"b.exe\" \"http://x\""},
        {L"b.exe %1 -n %1", L"http://x", L"\"b.exe\" \"http://x\" -n \"http://x\""},
        {L"b.exe %2 %1", L"http://x", L"\"b.exe\" %2 \"http://x\""},
        {L"b.exe %1", L"http://x\"y", nullptr},
        // The program is always quoted: an unquoted path with blanks names
        // the file up to ".exe", never "C:\Program" (which would start
        // C:\Program.exe).
        {L"C:\\Program Files\\Web\\b.exe -n %1", L"http://x",
         L"\"C:\\Program Files\\Web\\b.exe\" -n \"http://x\""},
        {L"  C:\\My Web.exe\\b.EXE", L"http://x", L"\"C:\\My Web.exe\\b.EXE\" \"http://x\""},
        {L"\"C:\\Program Files\\b.exe\" %1", L"http://x", L"\"C:\\Program Files\\b.exe\" \"http://x\""},
        {L"\"C:\\unclosed %1", L"http://x", nullptr},
        {L"", L"http://x", nullptr},
        // Without a target the registered line runs as it is, its program quoted.
        {L"C:\\Program Files\\b.exe -home", nullptr, L"\"C:\\Program Files\\b.exe\" -home"},
    };
    for (const Case& c : cases) {
        wchar_t* out = nullptr;
        const bool ok = annBuildBrowserCommand(c.command, c.target, &out);
        if (!c.want) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_STREQ(out, c.want);
        KRN_FREE(out);
    }
}

TEST(Hyperlinks, NotifyAndMessageKinds) {
    Editor e;
    AnnObject* o = e.add(ANN_TYPE_HOTSPOT, 10, 10, 50, 50);
    link(o, 1, nullptr);
    annRunHyperlink(e.hwnd, handleOf(o));
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(notes()[0].code, WPARAM(ANN_NOTIFY_HYPERLINK));
    EXPECT_EQ(notes()[0].lParam, LPARAM(handleOf(o)));
    notes().clear();
    // Only the application range WM_APP..0xBFFF arrives: system, control,
    // registered and the library's private messages never do.
    HWND target = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    static std::vector<UINT> got;
    got.clear();
    static WNDPROC staticProc = nullptr;
    staticProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        target, GWLP_WNDPROC, LONG_PTR(+[](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg >= WM_USER) got.push_back(msg);
            return CallWindowProcW(staticProc, w, msg, wp, lp);
        })));
    const UINT registered = RegisterWindowMessageW(L"ZwLinkTestMessage");
    for (UINT msg : {UINT(ANN_MSG_NOTIFY), UINT(WM_CLOSE), UINT(WM_USER), UINT(WM_USER + 1), UINT(WM_APP - 1),
                     UINT(0xC000), registered, UINT(0x10000), UINT(0x8000FFFF), UINT(WM_APP), UINT(0xBFFF)}) {
        link(o, 2, nullptr, msg, 300);
        annRunHyperlink(target, handleOf(o));
    }
    EXPECT_TRUE(IsWindow(target));
    EXPECT_EQ(got, (std::vector<UINT>{WM_APP, 0xBFFF}));
    DestroyWindow(target);
    EXPECT_TRUE(notes().empty());
    link(o, 3, nullptr);
    annRunHyperlink(e.hwnd, handleOf(o));
    link(o, 7, L"http://x");
    annRunHyperlink(e.hwnd, handleOf(o));
    link(o, 0, nullptr);
}

TEST(Hyperlinks, ShellAndBrowserStartOnlyAllowedTargets) {
    Editor e;
    AnnObject* o = e.add(ANN_TYPE_HOTSPOT, 10, 10, 50, 50);
    const std::wstring log = tempPath(L"zw_link_log.txt");
    DeleteFileW(log.c_str());
    SetEnvironmentVariableW(L"ZW_LINK_LOG", log.c_str());
    const std::wstring recorder = L"\"" + exePath() + L"\" --record-link \"%1\"";
    ClassesValue browser(L"http\\shell\\open\\command", recorder);
    ClassesValue secureBrowser(L"https\\shell\\open\\command", recorder);
    // The recorder opens PDF documents, and compiled help too: a type the
    // shell knows is not enough, it must be on the list of plain documents.
    ClassesValue docType(L".pdf", L"ZwTestDocument");
    ClassesValue helpType(L".chm", L"ZwTestDocument");
    ClassesValue docOpen(L"ZwTestDocument\\shell\\open\\command", recorder);
    const std::wstring doc = tempPath(L"zw link.pdf");
    const std::wstring exeAsPdf = tempPath(L"zw mz.pdf");
    const std::wstring linkAsPdf = tempPath(L"zw lnk.pdf");
    const std::wstring scriptAsPdf = tempPath(L"zw sh.pdf");
    const std::wstring help = tempPath(L"zw.chm");
    const std::wstring bare = tempPath(L"zwpayload");
    const std::wstring folder = tempPath(L"zw folder.pdf");
    const struct {
        const std::wstring* path;
        std::string bytes;
    } files[] = {{&doc, "%PDF-1.4\n"},
                 {&exeAsPdf, std::string("MZ\x90\0\x03\0\0\0", 8)},
                 {&linkAsPdf, std::string("\x4C\0\0\0\x01\x14\x02\0\0\0", 10)},
                 {&scriptAsPdf, "#!/bin/sh\n"},
                 {&help, "ITSF"},
                 {&bare, "MZ"}};
    for (const auto& f : files) {
        HANDLE h = CreateFileW(f.path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, f.bytes.data(), DWORD(f.bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
    CreateDirectoryW(folder.c_str(), nullptr);

    // Refused: none of these may start anything.
    const std::wstring refused3[] = {exeAsPdf,
                                     linkAsPdf,
                                     scriptAsPdf,
                                     help,
                                     bare,
                                     folder,
                                     L"zw link.pdf",
                                     doc + L":stream",
                                     doc + L".",
                                     tempPath(L"nul.pdf"),
                                     tempPath(L"COM1.pdf"),
                                     L"\\\\server\\share\\a.pdf",
                                     L"\\\\?\\" + doc,
                                     L"\\\\.\\" + doc,
                                     tempPath(L"missing.pdf"),
                                     L"javascript:alert(1)",
                                     L"file:///c:/windows/system32/notepad.exe"};
    for (const std::wstring& t : refused3) {
        link(o, 3, t.c_str());
        annRunHyperlink(e.hwnd, handleOf(o));
    }
    for (const wchar_t* t : {L"javascript:alert(1)", L"c:\\windows\\notepad.exe", L"http://", L"ftp://x/y"}) {
        link(o, 4, t);
        annRunHyperlink(e.hwnd, handleOf(o));
    }
    // Allowed: each reaches the recorder as one argument.
    link(o, 4, L"http://example.com/a b\"c\\d");
    annRunHyperlink(e.hwnd, handleOf(o));
    link(o, 3, L"https://example.com/q?x=1");
    annRunHyperlink(e.hwnd, handleOf(o));
    link(o, 3, doc.c_str());
    annRunHyperlink(e.hwnd, handleOf(o));

    std::vector<std::string> lines;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 15000; Sleep(50)) {
        lines = readLines(log);
        if (lines.size() >= 3) break;
    }
    Sleep(300);  // anything refused that ran anyway would have been earlier
    lines = readLines(log);
    link(o, 0, nullptr);
    for (const auto& f : files) DeleteFileW(f.path->c_str());
    RemoveDirectoryW(folder.c_str());
    DeleteFileW(log.c_str());

    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    ASSERT_EQ(lines.size(), 3u) << all;
    std::sort(lines.begin(), lines.end());
    char docUtf8[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, doc.c_str(), -1, docUtf8, sizeof docUtf8, nullptr, nullptr);
    std::vector<std::string> want = {"1|http://example.com/a%20b%22c%5Cd", "1|https://example.com/q?x=1",
                                     std::string("1|") + docUtf8};
    std::sort(want.begin(), want.end());
    for (size_t i = 0; i < 3; ++i) {
        // The shell may hand a document over by its long or short name.
        if (want[i].find(".pdf") != std::string::npos) {
            EXPECT_NE(lines[i].find(".pdf"), std::string::npos) << lines[i];
            EXPECT_EQ(lines[i].substr(0, 2), "1|") << lines[i];
        } else {
            EXPECT_EQ(lines[i], want[i]);
        }
    }
}

// A browser registered without quotes in a folder whose name holds a blank
// starts that browser, not a program named after the path's first piece.
TEST(Hyperlinks, AnUnquotedBrowserPathWithABlankStartsThatBrowser) {
    Editor e;
    AnnObject* o = e.add(ANN_TYPE_HOTSPOT, 10, 10, 50, 50);
    const std::wstring log = tempPath(L"zw_link_log2.txt");
    DeleteFileW(log.c_str());
    SetEnvironmentVariableW(L"ZW_LINK_LOG", log.c_str());
    // A copy of this program in "zw web dir", finding the libraries through PATH.
    const std::wstring dir = tempPath(L"zw web dir");
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring browserExe = dir + L"\\rec.exe";
    ASSERT_TRUE(CopyFileW(exePath().c_str(), browserExe.c_str(), FALSE));
    const std::wstring self = exePath();
    wchar_t oldPath[8192] = {};
    GetEnvironmentVariableW(L"PATH", oldPath, 8192);
    SetEnvironmentVariableW(L"PATH", (self.substr(0, self.rfind(L'\\')) + L";" + oldPath).c_str());
    {
        ClassesValue browser(L"http\\shell\\open\\command", browserExe + L" --record-link %1");
        link(o, 4, L"http://example.com/x");
        annRunHyperlink(e.hwnd, handleOf(o));
    }
    std::vector<std::string> lines;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 15000 && lines.empty(); Sleep(50))
        lines = readLines(log);
    SetEnvironmentVariableW(L"PATH", oldPath);
    link(o, 0, nullptr);
    for (DWORD start = GetTickCount(); !DeleteFileW(browserExe.c_str()) && GetTickCount() - start < 5000;) Sleep(50);
    RemoveDirectoryW(dir.c_str());
    DeleteFileW(log.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "1|http://example.com/x");
}
