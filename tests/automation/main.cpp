// The editor engine's tests run the library's start-up against this program's own
// resources, which are the library's.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "automation/services.h"
#include "core/library.h"
#include "render/services.h"

namespace {
// Started as a link's program ("--record-link" then its arguments): appends
// the arguments it got, as one line "count|arg|arg...", to the file that
// ZW_LINK_LOG names, and ends.
int recordLink() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return 1;
    std::wstring line = std::to_wstring(count - 2);
    for (int i = 2; i < count; ++i) line += L"|" + std::wstring(args[i]);
    line += L"\n";
    LocalFree(args);
    wchar_t log[MAX_PATH];
    if (!GetEnvironmentVariableW(L"ZW_LINK_LOG", log, MAX_PATH)) return 1;
    HANDLE f = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    char utf8[4096];
    const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), utf8, sizeof utf8, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(f, utf8, DWORD(n), &written, nullptr);
    CloseHandle(f);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--record-link") return recordLink();
    testing::InitGoogleTest(&argc, argv);
    annInstallRenderServices();
    annInstallAutomationServices();
    annStartCore(GetModuleHandleW(nullptr));
    // The process-wide pictures stay loaded once used: load them before any
    // test counts the kernel's live allocations.
    annGetPointPicture();
    annGetPinOpenPicture();
    annGetPinClosedPicture();
    int rc = RUN_ALL_TESTS();
    annStopCore();
    return rc;
}
