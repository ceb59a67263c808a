// A new folder in the temporary folder, emptied and removed at the end, so
// that a test sees every file an operation leaves in it. Plain Win32.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder() {
        wchar_t dir[MAX_PATH], name[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        GetTempFileNameW(dir, L"zwd", 0, name);
        DeleteFileW(name);
        CreateDirectoryW(name, nullptr);
        path_ = name;
    }
    ~TempFolder() {
        for (const std::wstring& n : names()) {
            SetFileAttributesW(file(n).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(file(n).c_str());
        }
        RemoveDirectoryW(path_.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }
    // The names of the files in the folder.
    std::vector<std::wstring> names() const {
        std::vector<std::wstring> out;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((path_ + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return out;
        do
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(fd.cFileName);
        while (FindNextFileW(h, &fd));
        FindClose(h);
        return out;
    }
    void put(const std::wstring& name, const std::string& bytes) const {
        HANDLE h = CreateFileW(file(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr);
        CloseHandle(h);
    }
    // The file's bytes, nothing when there is no such file.
    std::string get(const std::wstring& name) const {
        std::string out;
        HANDLE h = CreateFileW(file(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return out;
        char buf[4096];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
        CloseHandle(h);
        return out;
    }

private:
    std::wstring path_;
};
