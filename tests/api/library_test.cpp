// The library's life cycle, options and text table as a host sees them,
// through Zwannu.dll.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "zwann.h"
#include "zwann/text.h"
#include "zwkrn.h"

namespace {
// GetModuleHandleW adds no reference, so the handle needs no release. The same handle serves for
// start-up, class lookups and resource loads, which all go by module.
HINSTANCE dll() {
    return GetModuleHandleW(L"Zwannu.dll");
}

// The folder of this program (build/bin), ending in a backslash.
std::wstring binFolder() {
    // GetModuleFileNameW returns the length without the terminator, so exactly n characters make
    // the string. Cutting just after the last separator keeps it: C:\bin\t.exe becomes C:\bin\,
    // ready for a file name to be appended.
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    return s.substr(0, s.find_last_of(L"\\/") + 1);
}

// Holds just the attributes that differ between the window classes. What they have in common, such
// as no menu and no class extra bytes, is checked directly in the registration test.
struct ClassExpect {
    const wchar_t* name;
    UINT style;
    int windowExtra;
};
// Read by both the registration test and the shut-down test. The two tool bar classes ask for four
// bytes per window and no redraw style; the other three redraw on a change of either dimension and
// ask for no extra bytes.
const ClassExpect kClasses[] = {
    {L"ZWANN12NTOOLBAR", 0, 4},
    {L"ZWANN14NTOOLBAR2", 0, 4},
    {L"ZWANN14RICHMENU", CS_HREDRAW | CS_VREDRAW, 0},
    {L"ZWANN14RICHPARENT", CS_HREDRAW | CS_VREDRAW, 0},
    {L"ZWANN13MM", CS_HREDRAW | CS_VREDRAW, 0},
};

// GetClassInfoExW needs cbSize set beforehand. The lookup passes the library's own module, because
// a class belongs to the module that registered it. The structure is copied out whether or not the
// class was found, so a caller needing its fields must check the result first.
bool classRegistered(const wchar_t* name, WNDCLASSEXW* out = nullptr) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    const bool ok = GetClassInfoExW(dll(), name, &wc) != 0;
    if (out) *out = wc;
    return ok;
}

// Kernel-tracked resources whose source is one of the library's start-up files.
void ZWKRN_API countStartupEntry(int, void*, uint32_t, int, const char* file, void* ctx) {
    // An entry may come without a source file, and strstr must not be given a null pointer.
    if (!file) return;
    // Names are matched as substrings, so a directory in front of the file name makes no
    // difference.
    const char* names[] = {"library.cpp", "cursors.cpp", "pictures.cpp", "text_table.cpp", "runtime_modules.cpp",
                           "resource_loaders.cpp"};
    for (const char* f : names)
        if (std::strstr(file, f)) ++*static_cast<int*>(ctx);
}

// The counter lives on this stack frame and is handed to the callback as its context. Selecting by
// source file keeps out whatever else the process has tracked, which a plain kernel count would
// include.
int trackedByStartup() {
    int n = 0;
    Z_KrnDebugReport(countStartupEntry, &n);
    return n;
}

// Asks for the length first, then copies into a buffer one character longer than reported. An
// absent entry reports 0 and so still gets room for its terminator. For "&Undo" the length is 6,
// the buffer holds 7 and the result is cut to 5. Cutting at the first NUL also means that a text
// made of several NUL-separated strings yields just its first. A failed call returns a marker text
// that shows up in the caller's comparison.
std::wstring autoText(HANDLE automation, uint32_t index) {
    uint32_t len = 0;
    if (Z_AnnGetAutoText(automation, index, nullptr, &len) != ANN_SUCCESS) return L"<error>";
    std::wstring s(len + 1, L'#');
    uint32_t size = len + 1;
    if (Z_AnnGetAutoText(automation, index, s.data(), &size) != ANN_SUCCESS) return L"<error>";
    s.resize(std::wcslen(s.c_str()));
    return s;
}

// Every test leaves the library initialised with the default options.
class LibraryTest : public testing::Test {
protected:
    // Runs after a failed ASSERT too, so a test that stops while the library is shut down does not
    // spoil the next one. The result of the start-up call is ignored because it is 1 or 0
    // depending on how the test ended. Options are set last, as a test may have changed them
    // without restarting the library.
    void TearDown() override {
        Z_AnnInitLibrary(dll());
        Z_AnnSetOptions(nullptr, ANN_OPT_DEFAULT);
    }
};
}  // namespace

TEST_F(LibraryTest, SecondInitReturnsZero) {
    // The library is already up when a test body begins, so 0 here means there was nothing to do,
    // not that start-up failed.
    EXPECT_EQ(0, Z_AnnInitLibrary(dll()));
}

TEST_F(LibraryTest, TermThenInitReturnsOne) {
    // Start-up calls are not counted: one shut-down is enough, however many calls, including those
    // of TearDown, came before it. That is why the next start-up does real work and returns 1.
    Z_AnnTermLibrary();
    EXPECT_EQ(1, Z_AnnInitLibrary(dll()));
    EXPECT_EQ(0, Z_AnnInitLibrary(dll()));
}

TEST_F(LibraryTest, OptionsAfterStartUp) {
    Z_AnnTermLibrary();
    ASSERT_EQ(1, Z_AnnInitLibrary(dll()));
    uint32_t options = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetOptions(&options));
    // 0x17FF is 0x1000 + 0x07FF: bits 0 to 10 and bit 12 are on, bit 11 is off.
    EXPECT_EQ(0x17FFu, options);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetOptions(nullptr));
}

TEST_F(LibraryTest, OptionsAboveTheLastBitAreRefused) {
    // 0x2000 is the first bit above the accepted range, which ends at 0x1FFF. The whole word is
    // refused rather than masked, and the read below shows that the stored options stay as they
    // were.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetOptions(nullptr, 0x2000));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetOptions(nullptr, 0xFFFFFFFF));
    uint32_t options = 0;
    Z_AnnGetOptions(&options);
    EXPECT_EQ(0x17FFu, options);
}

TEST_F(LibraryTest, OptionsTakeEveryWordUpTo0x1FFF) {
    // The sample covers no bits, the lowest bit, bit 11 that the default leaves off, the highest
    // accepted bit, and all thirteen together.
    const uint32_t words[] = {0, 1, 0x0800, 0x1000, 0x1FFF};
    for (uint32_t w : words) {
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetOptions(nullptr, w)) << w;
        // 0xDEAD lies above 0x1FFF, so it equals none of the words and a getter that wrote nothing
        // would be noticed.
        uint32_t options = 0xDEAD;
        Z_AnnGetOptions(&options);
        EXPECT_EQ(w, options);
    }
}

TEST_F(LibraryTest, FiveClassesAreRegisteredWithTheModuleInstance) {
    for (const ClassExpect& c : kClasses) {
        WNDCLASSEXW wc;
        ASSERT_TRUE(classRegistered(c.name, &wc)) << c.name;
        EXPECT_EQ(c.style, wc.style) << c.name;
        EXPECT_EQ(c.windowExtra, wc.cbWndExtra) << c.name;
        EXPECT_EQ(0, wc.cbClsExtra) << c.name;
        EXPECT_EQ(nullptr, wc.hIcon) << c.name;
        EXPECT_EQ(nullptr, wc.lpszMenuName) << c.name;
        EXPECT_NE(nullptr, wc.hCursor) << c.name;
        EXPECT_NE(nullptr, wc.hbrBackground) << c.name;
    }
    WNDCLASSEXW wc;
    classRegistered(L"ZWANN12NTOOLBAR", &wc);
    // Stock brushes are shared system handles, so comparing handles is enough to identify them.
    EXPECT_EQ(GetStockObject(LTGRAY_BRUSH), wc.hbrBackground);
    classRegistered(L"ZWANN13MM", &wc);
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), wc.hbrBackground);
    classRegistered(L"ZWANN14NTOOLBAR2", &wc);
    LOGBRUSH lb = {};
    // This brush is not compared with a stock handle; its colour has to be read from the object. A
    // COLORREF keeps blue in its high byte, so 0xEBF1F1 is red F1, green F1, blue EB.
    ASSERT_EQ(int(sizeof lb), GetObjectW(wc.hbrBackground, sizeof lb, &lb));
    EXPECT_EQ(COLORREF(0xEBF1F1), lb.lbColor);
}

TEST_F(LibraryTest, AClassMakesWindows) {
    HWND w = CreateWindowExW(0, L"ZWANN14NTOOLBAR2", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, dll(), nullptr);
    ASSERT_NE(nullptr, w);
    // Windows clears the extra bytes of a new window, so a value other than 0 straight after
    // creation was put there by the window procedure while the window was being created.
    EXPECT_NE(0, GetWindowLongW(w, 0));  // the tool bar keeps its state in the four extra bytes
    // Windows refuses to unregister a class that still has windows, so one left open here would
    // upset the later tests that shut the library down.
    DestroyWindow(w);
}

TEST_F(LibraryTest, ShutDownUnregistersAndStartUpRegistersAgain) {
    Z_AnnTermLibrary();
    // Registration is looked up again by name after each step, so a class left behind by shut-down
    // and a class forgotten by the second start-up are both reported by name.
    for (const ClassExpect& c : kClasses) EXPECT_FALSE(classRegistered(c.name)) << c.name;
    ASSERT_EQ(1, Z_AnnInitLibrary(dll()));
    for (const ClassExpect& c : kClasses) EXPECT_TRUE(classRegistered(c.name)) << c.name;
}

TEST_F(LibraryTest, PropertyAtomLivesWhileInitialised) {
    EXPECT_NE(0, GlobalFindAtomW(L"ZWANN11NOBJECT"));
    Z_AnnTermLibrary();
    // The global atom table is shared by every process of the session, and
    // another program using the library may hold the atom too: only its
    // presence while initialised can be checked.
    Z_AnnInitLibrary(dll());
    EXPECT_NE(0, GlobalFindAtomW(L"ZWANN11NOBJECT"));
}

TEST_F(LibraryTest, StartUpAndShutDownLeaveNothingTracked) {
    // From a fresh start-up: no replaced texts or pictures of earlier tests.
    Z_AnnTermLibrary();
    ASSERT_EQ(1, Z_AnnInitLibrary(dll()));
    // The total is compared with itself after a complete restart, not with a fixed number, so it
    // does not matter what else the process has tracked. A resource leaked by the cycle would
    // raise it, and one not created again would lower it.
    const int before = Z_KrnDebugCount(0);
    EXPECT_GT(trackedByStartup(), 0);  // the strips, cursors and icons of start-up
    Z_AnnTermLibrary();
    EXPECT_EQ(0, trackedByStartup());
    Z_AnnTermLibrary();  // a second shut-down releases nothing more
    EXPECT_EQ(0, trackedByStartup());
    ASSERT_EQ(1, Z_AnnInitLibrary(dll()));
    EXPECT_EQ(before, Z_KrnDebugCount(0));
}

TEST_F(LibraryTest, ReplacedTextsAreFreedOnceAcrossShutDowns) {
    Z_AnnTermLibrary();
    ASSERT_EQ(1, Z_AnnInitLibrary(dll()));
    // The baseline is taken after a fresh start-up, so replacements left by earlier tests are
    // already gone.
    const int before = Z_KrnDebugCount(ZWKRN_KIND_HEAP);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(nullptr, 1, L"Snip"));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(nullptr, 2, L"Duplicate"));
    // Each replaced text costs one tracked heap block, while the defaults cost none: two
    // replacements make before + 2.
    EXPECT_EQ(before + 2, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    EXPECT_EQ(L"Snip", autoText(nullptr, 1));
    Z_AnnTermLibrary();
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    // The second shut-down and the extra cycle after it would show a stale pointer to a replaced
    // text: freeing it again would disturb the heap count or the process.
    Z_AnnTermLibrary();
    ASSERT_EQ(1, Z_AnnInitLibrary(dll()));
    Z_AnnTermLibrary();
    ASSERT_EQ(1, Z_AnnInitLibrary(dll()));
    EXPECT_EQ(before, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
    // After shut-down the table is as it was at load.
    EXPECT_EQ(L"Cu&t", autoText(nullptr, 1));
    EXPECT_EQ(L"&Copy", autoText(nullptr, 2));
}

// This process has the right kernel library loaded, and the loader binds a
// second copy of the library to that module by its name. So the refusal is
// shown in a process of its own: a copy of this program beside the copy of
// the library and the kernel library of version 19 cannot start, because the
// library's entry point refuses the load (STATUS_DLL_INIT_FAILED); the same
// program beside the right libraries starts.
// Runs a program as its debugger, collecting what it writes to the debugger;
// its exit code, or 0xFFFFFFFF when it could not be run or took too long.
DWORD runProgram(const std::wstring& exe, std::string* debugOutput) {
    // The filter matches no test, so the child starts, runs nothing and exits with 0, and it
    // cannot start a further child from the version test. The path is quoted because it may hold
    // spaces. The command line sits in a string of its own because CreateProcessW may write to
    // that buffer.
    std::wstring cmd = L"\"" + exe + L"\" --gtest_filter=NoSuchTest.*";
    STARTUPINFOW si = {sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    si.hStdOutput = si.hStdError = nul;
    PROCESS_INFORMATION pi = {};
    // Stays in place unless an exit event is seen, so a failed start and a timeout give the same
    // result.
    DWORD code = 0xFFFFFFFF;
    // Being the debugger is what makes the output readable: text the child sends to the debugger
    // arrives here as events, even while its libraries are still loading and before its main
    // function runs. The exit code comes by the same route.
    if (CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | DEBUG_ONLY_THIS_PROCESS,
                       nullptr, nullptr, &si, &pi)) {
        const DWORD end = GetTickCount() + 120000;
        for (bool done = false; !done && GetTickCount() < end;) {
            DEBUG_EVENT ev = {};
            // Waiting in slices of one second lets the loop test its two-minute limit even when
            // the child is silent. A slice without an event has nothing to continue, so it skips
            // the call at the end of the loop.
            if (!WaitForDebugEvent(&ev, 1000)) continue;
            DWORD status = DBG_CONTINUE;
            switch (ev.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                // The file handle in this event, like the one in the library load event, belongs
                // to the debugger and would leak if not closed here.
                if (ev.u.CreateProcessInfo.hFile) CloseHandle(ev.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (ev.u.LoadDll.hFile) CloseHandle(ev.u.LoadDll.hFile);
                break;
            case OUTPUT_DEBUG_STRING_EVENT: {
                const OUTPUT_DEBUG_STRING_INFO& o = ev.u.DebugString;
                // The string lies in the child's memory and must be copied while the child is
                // stopped at this event. The reported length covers the terminator, which is
                // removed so that successive messages join without a NUL between them and can be
                // searched as one text.
                std::string text(o.nDebugStringLength, '\0');
                SIZE_T got = 0;
                if (!o.fUnicode && ReadProcessMemory(pi.hProcess, o.lpDebugStringData, text.data(), text.size(), &got)) {
                    text.resize(got);
                    if (!text.empty() && text.back() == '\0') text.pop_back();
                    if (debugOutput) *debugOutput += text;
                }
                break;
            }
            case EXCEPTION_DEBUG_EVENT:
                // Windows raises a breakpoint in a debugged process as it starts, and that one
                // must be swallowed for the child to go on. Other exceptions are passed back, so
                // the child's own handlers see them and a crash still ends it with its own code.
                if (ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                code = ev.u.ExitProcess.dwExitCode;
                done = true;
                break;
            default:
                break;
            }
            // The child stands still from the moment an event is delivered until this call. The
            // exit event is continued as well, before the loop ends, so that the process can
            // finish.
            ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    return code;
}

TEST_F(LibraryTest, AKernelLibraryOfAnotherVersionRefusesTheLoad) {
    // Windows looks for libraries first in the folder of the program, which is why the probe has
    // to be copied beside the unsuitable ones. The two checks that follow tell an incomplete
    // folder from a refused load.
    const std::wstring bad = binFolder() + L"badkernel\\";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((bad + L"Zwannu.dll").c_str()));
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((bad + L"Zwkrnu.dll").c_str()));
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring copy = bad + L"version_probe.exe";
    // FALSE lets the copy replace a probe left over from an interrupted run.
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    std::string said;
    // This status differs from the 0xFFFFFFFF that runProgram gives for a program it could not
    // run, so a probe that never started cannot pass for a refusal.
    EXPECT_EQ(DWORD(0xC0000142), runProgram(copy, &said));  // STATUS_DLL_INIT_FAILED
    EXPECT_NE(std::string::npos,
              said.find("\n*****************\nZELKWORKS DLL Version Mismatch Error!\n*****************\n"))
        << said;
    DeleteFileW(copy.c_str());
    // runProgram appends to the text, so the first run's message must be cleared away. The second
    // run is the control: the same program started in the same manner from its own folder must
    // exit with 0, which ties the refusal to the libraries beside the copy.
    said.clear();
    EXPECT_EQ(0u, runProgram(self, &said));
    EXPECT_EQ(std::string::npos, said.find("Mismatch")) << said;
}

TEST(Resources, TheLibraryCarriesItsPictures) {
    // The point and pin pictures are image files kept as RCDATA.
    for (int id : {26101, 26102, 26106}) {
        // Type 10 is the numeric value of RT_RCDATA.
        HRSRC r = FindResourceW(dll(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));
        ASSERT_NE(nullptr, r) << id;
        // The pointer leads into the loaded module itself, so there is nothing to free.
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(dll(), r)));
        ASSERT_NE(nullptr, bytes) << id;
        // "BM" opens the file header of a bitmap file. A resource of the bitmap type is stored
        // without that header, which is why these pictures are read as raw data and the next group
        // through LoadImageW.
        EXPECT_EQ('B', bytes[0]) << id;
        EXPECT_EQ('M', bytes[1]) << id;
    }
    for (int id : {26104, 26107, 26108, 26109}) {
        // With both sizes 0 and no flags the image keeps the size it has in the resource. It is
        // not shared either, so every one loaded must be deleted; the icon and cursor loops follow
        // the same rule.
        HBITMAP b = static_cast<HBITMAP>(LoadImageW(dll(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
        EXPECT_NE(nullptr, b) << id;
        if (b) DeleteObject(b);
    }
    for (int id = 26150; id <= 26164; ++id) {
        HICON i = static_cast<HICON>(LoadImageW(dll(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0));
        EXPECT_NE(nullptr, i) << id;
        if (i) DestroyIcon(i);
    }
    // Two separate ranges of ids are joined here, 8 and 29, making 37 cursors to load.
    std::vector<int> cursors;
    for (int id = 26120; id <= 26127; ++id) cursors.push_back(id);
    for (int id = 27001; id <= 27029; ++id) cursors.push_back(id);
    for (int id : cursors) {
        HCURSOR c = static_cast<HCURSOR>(LoadImageW(dll(), MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0, 0));
        EXPECT_NE(nullptr, c) << id;
        if (c) DestroyCursor(c);
    }
    // The version resource is the library's own.
    HRSRC v = FindResourceW(dll(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
    ASSERT_NE(nullptr, v);
    const auto* data = static_cast<const wchar_t*>(LockResource(LoadResource(dll(), v)));
    // Type 16 is a version resource, a block of UTF-16 strings mixed with binary fields. The
    // string is built from the resource size because one built from the pointer alone would end at
    // the first zero.
    const std::wstring text(data, SizeofResource(dll(), v) / sizeof(wchar_t));
    EXPECT_NE(std::wstring::npos, text.find(L"Zwannu.dll"));
}

// --- text table ---------------------------------------------------------------------

TEST(TextTable, DefaultTexts) {
    struct Case {
        uint32_t index;
        const wchar_t* text;
    };
    // The indexes run from the first entry to 488, the last one that is accepted. The table is
    // shared by the process, so tests that replace a text listed here must put it back or restart
    // the library.
    const Case cases[] = {
        {0, L"&Undo"},
        {4, L"&Delete"},
        {26, L"Automation Pr&operties"},
        {103, L"Void"},
        {146, L"&90  (Counter-clockwise)"},
        {155, L"Wave Files (*.wav)|*.wav|All Files (*.*)|*.*|"},
        {166, L"AaBbYyZz"},
        {335, L"AVI Files (*.AVI)"},  // the first of its NUL-separated strings
        {374, L"c:\\capture.avi"},
        {377, L"MS Sans Serif"},
        {424, L"&Add\\Remove Buttons"},
        {425, L"Rich Text Format (*.RTF)"},
        {439, L"Current time: milliseconds "},
        {488, L"document"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, autoText(nullptr, c.index)) << c.index;
}

TEST(TextTable, LongDefaultTexts) {
    const std::wstring fixed = autoText(nullptr, 287);
    EXPECT_EQ(0u, fixed.find(L"An annotation that is not fixed is attached to the underlying image.When"));
    EXPECT_NE(std::wstring::npos, fixed.find(L"so does the annotation. \r\n\r\nA fixed annotation"));
    EXPECT_NE(std::wstring::npos, fixed.find(L"scrolled or zoomed.\n\r\n\rCheck 'Adjust'"));
    // The closing sentence is 31 characters long, so this compares the very end of the text, and
    // the checks before it cover its start and middle.
    EXPECT_EQ(L"these properties do not change.", fixed.substr(fixed.size() - 31));
    const std::wstring rtf = autoText(nullptr, 384);
    EXPECT_EQ(0u, rtf.find(L"{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"));
    EXPECT_NE(std::wstring::npos, rtf.find(L"\\cf1\\highlight2\\fs20 Aa\\cf3 Bb\\cf4 Yy\\cf5 Zz\\par\r\n}\r\n"));
    EXPECT_EQ(L"For most images, dpiX is equal to dpiY (ratio 1:1).\n"
              L"Change the ratio if the dpiX and dpiY are not equal.\n"
              L"dpiX -- dots per inch in the horizontal direction\n"
              L"dpiY -- dots per inch in the vertical direction",
              autoText(nullptr, 452));
}

TEST(TextTable, LengthsCountTheTerminatorAndEmptyIsZero) {
    uint32_t len = 99;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoText(nullptr, 0, nullptr, &len));
    // "&Undo" is five characters plus the terminator.
    EXPECT_EQ(6u, len);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoTextLen(nullptr, 0, &len));
    EXPECT_EQ(6u, len);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoText(nullptr, 240, nullptr, &len));
    // An absent entry reports 0, not 1 for a lone terminator, so a host can tell that there is no
    // text without copying it.
    EXPECT_EQ(0u, len);
}

TEST(TextTable, BadArguments) {
    uint32_t len = 0;
    wchar_t buf[8];
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoText(nullptr, 489, buf, &len));
    // Taken as a signed number this index would be -1 and slip past a test of the upper bound
    // alone.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoText(nullptr, 0xFFFFFFFF, nullptr, &len));
    // The length is required even with a buffer, since it is what gives the buffer's capacity.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoText(nullptr, 0, buf, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoTextLen(nullptr, 489, &len));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoTextLen(nullptr, 0, nullptr));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoText(nullptr, 489, L"x"));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoTextA(nullptr, 489, "x"));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoTextA(nullptr, 0, nullptr, nullptr));
    // A handle that is no object at all.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoText(HANDLE(0x12345), 0, L"x"));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoText(HANDLE(0x12345), 0, nullptr, &len));
}

TEST(TextTable, ACopyIsCutToTheBufferAndTerminated) {
    wchar_t buf[6];
    for (wchar_t& c : buf) c = L'#';
    // The capacity counts the terminator, so 3 leaves room for "&U" and a NUL. The cut is reported
    // as success, and the filler in the next place shows that the copy stops at the capacity.
    uint32_t len = 3;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoText(nullptr, 0, buf, &len));
    EXPECT_EQ(3u, len);  // the length is not changed
    EXPECT_STREQ(L"&U", buf);
    EXPECT_EQ(L'#', buf[3]);
    len = 0;
    // With no capacity there is no room even for a terminator, so the first character is still the
    // one from the previous copy.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoText(nullptr, 0, buf, &len));
    EXPECT_EQ(L'&', buf[0]);  // nothing written
}

TEST(TextTable, ProcessWideReplacement) {
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(nullptr, 5, L"Everything"));
    EXPECT_EQ(L"Everything", autoText(nullptr, 5));
    // This time a replacement is replaced, not a default text.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(nullptr, 5, L"All of it"));
    EXPECT_EQ(L"All of it", autoText(nullptr, 5));
    // Null or empty leaves the entry absent: an empty copy and a length of 0.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(nullptr, 5, nullptr));
    uint32_t len = 7;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoText(nullptr, 5, nullptr, &len));
    EXPECT_EQ(0u, len);
    wchar_t buf[4] = {L'#', L'#', L'#', L'#'};
    len = 4;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoText(nullptr, 5, buf, &len));
    EXPECT_EQ(L'\0', buf[0]);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(nullptr, 5, L""));
    EXPECT_EQ(L"", autoText(nullptr, 5));
    // This suite has no fixture to reset the shared table, so the test puts a text back itself.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(nullptr, 5, L"Select &All"));
}

TEST(TextTable, AnsiTwins) {
    char buf[32];
    uint32_t len = sizeof buf;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoTextA(nullptr, 2, buf, &len));
    EXPECT_STREQ("&Copy", buf);
    len = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoTextA(nullptr, 2, nullptr, &len));
    EXPECT_EQ(6u, len);
    // The byte E9 becomes U+00E9 on the way in and must come back as the same byte. The letter t
    // is not a hexadecimal digit, so it ends the first escape.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoTextA(nullptr, 3, "Paste \xE9t\xE9"));  // code page 1252
    EXPECT_EQ(L"Paste \u00E9t\u00E9", autoText(nullptr, 3));
    len = sizeof buf;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoTextA(nullptr, 3, buf, &len));
    EXPECT_STREQ("Paste \xE9t\xE9", buf);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(nullptr, 3, L"&Paste"));
}

TEST(TextTable, AutomationOverrides) {
    HANDLE automation = nullptr, rect = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_RECTANGLE, &rect));
    // A rectangle is a valid object but cannot carry texts of its own, so both setting and getting
    // are refused.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetAutoText(rect, 4, L"x"));
    uint32_t len = 0;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetAutoText(rect, 4, nullptr, &len));

    EXPECT_EQ(L"&Delete", autoText(automation, 4));
    // An override belongs to one automation object and hides the process-wide text there alone.
    // Null and empty differ here, unlike in the process-wide table: empty is an override in its
    // own right, null takes the override away.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(automation, 4, L"Remove"));
    EXPECT_EQ(L"Remove", autoText(automation, 4));
    EXPECT_EQ(L"&Delete", autoText(nullptr, 4));
    // An empty override hides the item for that automation.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(automation, 4, L""));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoTextLen(automation, 4, &len));
    EXPECT_EQ(0u, len);
    // A null text removes the override: the process-wide text shows again.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoText(automation, 4, nullptr));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetAutoTextLen(automation, 4, &len));
    // "&Delete" is seven characters plus the terminator, so the fallback text is the one being
    // measured.
    EXPECT_EQ(8u, len);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetAutoTextA(automation, 7, "Behind"));
    EXPECT_EQ(L"Behind", autoText(automation, 7));

    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(rect, 0));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDestroy(automation, 0));
}

// --- locale and the small exports ---------------------------------------------------

TEST(Locale, SetlocaleReturnsTheRunTimesName) {
    // A null name asks for the current locale without changing it.
    const wchar_t* c = Z_AnnSetlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(nullptr, c);
    // The name is copied because the next call may overwrite the storage behind the returned
    // pointer, and it is needed at the end to restore the setting.
    const std::wstring before = c;
    const wchar_t* set = Z_AnnSetlocale(LC_NUMERIC, L"C");
    ASSERT_NE(nullptr, set);
    EXPECT_STREQ(L"C", set);
    EXPECT_EQ(nullptr, Z_AnnSetlocale(LC_NUMERIC, L"No such locale"));
    const char* a = Z_AnnSetlocaleA(LC_NUMERIC, "C");
    ASSERT_NE(nullptr, a);
    EXPECT_STREQ("C", a);
    Z_AnnSetlocale(LC_NUMERIC, before.c_str());
}

TEST(Debug, SmallExports) {
    Z_AnnDebugMemory(7);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDebug2());
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnDumpObject(nullptr));
    // A value that is not null but names no object must be turned down as well.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnDumpObject(HANDLE(0x12345)));
    HANDLE rect = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreate(ANN_TYPE_RECTANGLE, &rect));
    EXPECT_EQ(ANN_SUCCESS, Z_AnnDumpObject(rect));
    Z_AnnDestroy(rect, 0);
}

TEST(Debug, ZelkLoadIsExportedUnderItsDecoratedName) {
    // A 32-bit stdcall function is decorated with a leading underscore and the byte count of its
    // parameters, here 0. Comparing addresses shows that the linked symbol and the looked-up
    // export are the same function.
    FARPROC p = GetProcAddress(dll(), "_ZELK_Load@0");
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(reinterpret_cast<FARPROC>(&_ZELK_Load), p);
    EXPECT_EQ(1, _ZELK_Load());  // the kernel library's registration result
}
