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
        {L"b.exe", L"http://x", L"b.exe \"http://x\""},
        {L"b.exe %1 -n %1", L"http://x", L"b.exe \"http://x\" -n \"http://x\""},
        {L"b.exe %2 %1", L"http://x", L"b.exe %2 \"http://x\""},
        {L"b.exe %1", L"http://x\"y", nullptr},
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
    // A message of the host's own range arrives; system messages and the
    // library's private ones never do.
    link(o, 2, nullptr, ANN_MSG_NOTIFY, 300);
    annRunHyperlink(e.hwnd, handleOf(o));
    link(o, 2, nullptr, WM_CLOSE, 0);
    annRunHyperlink(e.hwnd, handleOf(o));
    EXPECT_TRUE(IsWindow(e.hwnd));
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
    ClassesValue docType(L".zwtestdoc", L"ZwTestDocument");
    ClassesValue docOpen(L"ZwTestDocument\\shell\\open\\command", recorder);
    ClassesValue runType(L".zwtestrun", L"ZwTestDocument");
    wchar_t oldPathExt[1024] = {};
    GetEnvironmentVariableW(L"PATHEXT", oldPathExt, 1024);
    SetEnvironmentVariableW(L"PATHEXT", (std::wstring(oldPathExt) + L";.ZWTESTRUN").c_str());
    const std::wstring doc = tempPath(L"zw link.zwtestdoc");
    const std::wstring runnable = tempPath(L"zw.zwtestrun");
    for (const std::wstring& f : {doc, runnable}) {
        HANDLE h = CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
    }

    // Refused: none of these may start anything.
    const std::wstring refused3[] = {runnable,
                                     L"zw link.zwtestdoc",
                                     L"\\\\server\\share\\a.zwtestdoc",
                                     L"\\\\?\\" + doc,
                                     tempPath(L"missing.zwtestdoc"),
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
    SetEnvironmentVariableW(L"PATHEXT", oldPathExt);
    DeleteFileW(doc.c_str());
    DeleteFileW(runnable.c_str());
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
        if (want[i].find(".zwtestdoc") != std::string::npos) {
            EXPECT_NE(lines[i].find(".zwtestdoc"), std::string::npos) << lines[i];
            EXPECT_EQ(lines[i].substr(0, 2), "1|") << lines[i];
        } else {
            EXPECT_EQ(lines[i], want[i]);
        }
    }
}
