// Files of the tests: the bytes of a file, the hand-written fixtures of
// tests/data, and temporary files that are deleted at the end. Plain Win32,
// so that the tests through the DLL can use them as well.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <stdint.h>

#include <string>

// The whole file, or nothing when it cannot be opened.
inline std::string readFileBytes(const wchar_t* path) {
    std::string out;
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    CloseHandle(h);
    return out;
}

#ifdef ZW_DATA_DIR
// A fixture file of tests/data by its path there ("xml/page.xml"); a missing
// fixture fails the test.
inline std::string fixtureBytes(const std::string& name) {
    const std::string path = std::string(ZW_DATA_DIR) + "/" + name;
    wchar_t wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) ||
        GetFileAttributesW(wide) == INVALID_FILE_ATTRIBUTES) {
        ADD_FAILURE() << "missing fixture " << path;
        return std::string();
    }
    return readFileBytes(wide);
}
#endif

// A file in the temporary folder, deleted at the end. With `created` false
// only the name is taken: no file of that name exists until a test makes one.
class TempFile {
public:
    explicit TempFile(const wchar_t* prefix = L"zwt", bool created = true) {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        GetTempFileNameW(dir, prefix, 0, path_);
        if (!created) DeleteFileW(path_);
        WideCharToMultiByte(CP_ACP, 0, path_, -1, pathA_, MAX_PATH, nullptr, nullptr);
    }
    ~TempFile() { DeleteFileW(path_); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void put(const std::string& bytes) const {
        HANDLE h = CreateFileW(path_, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr);
        CloseHandle(h);
    }
    std::string get() const { return readFileBytes(path_); }
    // The size on disk, -1 when there is no such file.
    int64_t sizeOnDisk() const {
        WIN32_FILE_ATTRIBUTE_DATA a;
        if (!GetFileAttributesExW(path_, GetFileExInfoStandard, &a)) return -1;
        return int64_t(a.nFileSizeHigh) << 32 | a.nFileSizeLow;
    }
    HANDLE open(DWORD access) const {
        return CreateFileW(path_, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    const wchar_t* path() const { return path_; }
    const char* pathA() const { return pathA_; }

private:
    wchar_t path_[MAX_PATH];
    char pathA_[MAX_PATH];
};
