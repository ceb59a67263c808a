// File descriptors over Win32 file handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "krn_guard.h"
#include "temp_folder.h"
#include "zwkrn.h"

namespace {
// Drives the Z_KrnFd calls against real files in the temp folder and checks results, positions and
// file lengths, with -1 as the failure value of open, seek, read, write and close. TempFile
// supplies a name with no file behind it, so a test decides itself whether the file comes into
// being, and the destructor removes what the test made. Length is read from the folder entry by
// sizeOnDisk() or from the descriptor by a seek to the end. The replacement test works in a
// TempFolder instead, where the number of names shows whether a working file was left over.
class TempFile {
public:
    TempFile() {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        // With a zero third argument this call also creates an empty file to reserve the name,
        // hence the delete that follows. Without it the missing-file test would find a file.
        GetTempFileNameW(dir, L"zfd", 0, path_);
        DeleteFileW(path_);
    }
    ~TempFile() {
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW(path_, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path_);
    }
    const wchar_t* path() const { return path_; }
    int64_t sizeOnDisk() const {
        WIN32_FILE_ATTRIBUTE_DATA a;
        // A missing file gives -1, which keeps it apart from an empty one, 0.
        if (!GetFileAttributesExW(path_, GetFileExInfoStandard, &a)) return -1;
        // The high half is widened before the shift; high 1 and low 5 give 4294967301.
        return int64_t(a.nFileSizeHigh) << 32 | a.nFileSizeLow;
    }

private:
    wchar_t path_[MAX_PATH];
};

TEST(KernelFd, OpenMissingFileFails) {
    KrnGuard guard;
    TempFile f;
    EXPECT_EQ(-1, Z_KrnFdOpen(f.path(), ZWKRN_O_READ, ZWKRN_S_READ));
    // Read-write access alone does not create the file; only ZWKRN_O_CREATE_RDWR does in these
    // tests.
    EXPECT_EQ(-1, Z_KrnFdOpen(f.path(), ZWKRN_O_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE));
    EXPECT_EQ(-1, Z_KrnFdOpen(nullptr, ZWKRN_O_READ, 0));
}

TEST(KernelFd, WriteSeekReadTruncate) {
    KrnGuard guard;
    TempFile f;
    const int handles = Z_KrnDebugCount(ZWKRN_KIND_HANDLE);
    const int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(handles + 1, Z_KrnDebugCount(ZWKRN_KIND_HANDLE));
    EXPECT_FALSE(guard.clean());  // the descriptor's handle is tracked
    const char text[] = "0123456789abcdef";
    EXPECT_EQ(16, Z_KrnFdWrite(fd, text, 16));
    // The arguments are the low word, the high word and the origin: 0 start, 1 current, 2 end.
    // Moving by nothing from the current position reports it, here 16 after the write.
    EXPECT_EQ(16, Z_KrnFdSeek(fd, 0, 0, 1));
    EXPECT_EQ(4, Z_KrnFdSeek(fd, 4, 0, 0));
    char buf[32] = {};
    EXPECT_EQ(4, Z_KrnFdRead(fd, buf, 4));
    EXPECT_EQ(std::string("4567"), std::string(buf, 4));
    // The read of four bytes from 4 left the position at 8, and 8 - 2 = 6.
    EXPECT_EQ(6, Z_KrnFdSeek(fd, -2, -1, 1));  // negative offset: high word is the sign extension
    EXPECT_EQ(12, Z_KrnFdSeek(fd, -4, -1, 2));
    // From 12 only four of the 16 bytes remain, so a request for 32 returns 4 rather than failing.
    EXPECT_EQ(4, Z_KrnFdRead(fd, buf, 32));
    EXPECT_EQ(std::string("cdef"), std::string(buf, 4));
    EXPECT_EQ(0, Z_KrnFdRead(fd, buf, 32));  // at the end
    EXPECT_EQ(-1, Z_KrnFdSeek(fd, -100, -1, 1));  // before the start
    EXPECT_EQ(-1, Z_KrnFdSeek(fd, 0, 0, 3));

    // A zero-byte write with a null buffer ends the file at the current position.
    EXPECT_EQ(10, Z_KrnFdSeek(fd, 10, 0, 0));
    // The file shrinks from 16 bytes to 10.
    EXPECT_EQ(0, Z_KrnFdWrite(fd, nullptr, 0));
    EXPECT_EQ(10, Z_KrnFdSeek(fd, 0, 0, 2));
    EXPECT_EQ(10, f.sizeOnDisk());
    // A zero-byte write with a buffer changes nothing.
    EXPECT_EQ(4, Z_KrnFdSeek(fd, 4, 0, 0));
    // Position 4 lies inside the file, so a wrong truncation would show as a length of 4.
    EXPECT_EQ(0, Z_KrnFdWrite(fd, text, 0));
    EXPECT_EQ(10, f.sizeOnDisk());

    // Counts above 32767 and null buffers with a count are refused.
    std::vector<char> big(40000);
    EXPECT_EQ(-1, Z_KrnFdRead(fd, big.data(), 32768));
    EXPECT_EQ(-1, Z_KrnFdWrite(fd, big.data(), 32768));
    EXPECT_EQ(-1, Z_KrnFdWrite(fd, nullptr, 5));
    EXPECT_EQ(-1, Z_KrnFdRead(fd, nullptr, 5));
    // The largest count allowed. It starts at 4, because none of the refused calls moved the
    // position, and so ends at 4 + 32767 = 32771, past the old end at 10.
    EXPECT_EQ(32767, Z_KrnFdWrite(fd, big.data(), 32767));
    EXPECT_EQ(0, Z_KrnFdClose(fd));
    EXPECT_EQ(-1, Z_KrnFdClose(fd));
    EXPECT_EQ(-1, Z_KrnFdRead(fd, buf, 1));
    EXPECT_EQ(4 + 32767, f.sizeOnDisk());
}

// The result has to be 64 bits wide: high word 1 and low word 5 mean 4294967296 + 5, which 32 bits
// would cut down to 5.
TEST(KernelFd, LargeOffsetsUseTheHighWord) {
    KrnGuard guard;
    TempFile f;
    const int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE);
    ASSERT_GE(fd, 0);
    // Past 4 GiB without writing there (the position alone moves).
    EXPECT_EQ((int64_t(1) << 32) + 5, Z_KrnFdSeek(fd, 5, 1, 0));
    EXPECT_EQ(0, Z_KrnFdSeek(fd, 0, 0, 0));
    EXPECT_EQ(0, Z_KrnFdClose(fd));
}

TEST(KernelFd, ReadOnlyOpenAndTruncatingCreate) {
    KrnGuard guard;
    TempFile f;
    int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(5, Z_KrnFdWrite(fd, "hello", 5));
    // Closed before the next open, which shares reading only and would collide with a descriptor
    // that still has write access.
    Z_KrnFdClose(fd);

    fd = Z_KrnFdOpen(f.path(), ZWKRN_O_READ, ZWKRN_S_READ);
    ASSERT_GE(fd, 0);
    char buf[8] = {};
    EXPECT_EQ(5, Z_KrnFdRead(fd, buf, 8));
    EXPECT_EQ(-1, Z_KrnFdWrite(fd, "x", 1));  // opened for reading only
    Z_KrnFdClose(fd);

    fd = Z_KrnFdOpen(f.path(), ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE);  // truncates
    ASSERT_GE(fd, 0);
    // The distance to the end is the length: 0 here, where the file held 5 bytes before.
    EXPECT_EQ(0, Z_KrnFdSeek(fd, 0, 0, 2));
    Z_KrnFdClose(fd);
}

TEST(KernelFd, OsHandlesBothWays) {
    KrnGuard guard;
    TempFile f;
    const int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE);
    ASSERT_GE(fd, 0);
    // The handle still belongs to the descriptor, so the test closes only the descriptor.
    const intptr_t os = Z_KrnFdToOsHandle(fd);
    ASSERT_NE(-1, os);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(reinterpret_cast<HANDLE>(os), "abc", 3, &written, nullptr));
    // Both refer to one open file, so three bytes written through the handle move the descriptor
    // too.
    EXPECT_EQ(3, Z_KrnFdSeek(fd, 0, 0, 1));
    Z_KrnFdClose(fd);
    EXPECT_EQ(-1, Z_KrnFdToOsHandle(fd));
    EXPECT_EQ(-1, Z_KrnFdToOsHandle(-5));

    // A private descriptor on the caller's open file shares its position;
    // closing it leaves the caller's handle open.
    HANDLE mine = CreateFileW(f.path(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, mine);
    // Set before the descriptor exists: reading "abc" from 1 yields "bc", which shows that the
    // position was taken over.
    SetFilePointer(mine, 1, nullptr, FILE_BEGIN);
    int priv = -1;
    ASSERT_EQ(1, Z_KrnFdFromOsHandle(mine, &priv));
    ASSERT_GE(priv, 0);
    char buf[4] = {};
    EXPECT_EQ(2, Z_KrnFdRead(priv, buf, 4));
    EXPECT_EQ(std::string("bc"), std::string(buf, 2));
    EXPECT_EQ(0, Z_KrnFdClose(priv));
    // This and the read after it would fail had Z_KrnFdClose closed the caller's handle.
    EXPECT_EQ(0u, SetFilePointer(mine, 0, nullptr, FILE_BEGIN));
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(mine, buf, 3, &got, nullptr));
    EXPECT_EQ(3u, got);
    CloseHandle(mine);

    EXPECT_EQ(-13, Z_KrnFdFromOsHandle(nullptr, &priv));
    EXPECT_EQ(-13, Z_KrnFdFromOsHandle(INVALID_HANDLE_VALUE, &priv));
    EXPECT_EQ(-13, Z_KrnFdFromOsHandle(GetCurrentProcess(), nullptr));
}

TEST(KernelFd, OpenHonoursTheFailureInjection) {
    KrnGuard guard;
    TempFile f;
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(-1, Z_KrnFdOpen(f.path(), ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE));
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(-1, f.sizeOnDisk());  // nothing was created
}
}  // namespace

// A whole-file replacement: the new file takes the old one's place only on a
// commit that succeeds, keeps the old one's attributes, and nothing else is
// left in the folder.
TEST(KernelFd, ReplaceAFileWhole) {
    KrnGuard guard;
    TempFolder dir;
    const std::wstring path = dir.file(L"a.bin");
    dir.put(L"a.bin", "old");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    ZwKrnReplace r;
    ASSERT_EQ(1, Z_KrnFdBeginReplace(path.c_str(), &r));
    EXPECT_EQ(3, Z_KrnFdWrite(r.fd, "new", 3));
    // The old file and the one being written stand side by side until the end call.
    EXPECT_EQ(2u, dir.names().size());
    EXPECT_EQ(1, Z_KrnFdEndReplace(&r, 0));  // discarded
    EXPECT_EQ("old", dir.get(L"a.bin"));
    EXPECT_EQ(1u, dir.names().size());

    ASSERT_EQ(1, Z_KrnFdBeginReplace(path.c_str(), &r));
    EXPECT_EQ(5, Z_KrnFdWrite(r.fd, "newer", 5));
    EXPECT_EQ(1, Z_KrnFdEndReplace(&r, 1));
    EXPECT_EQ("newer", dir.get(L"a.bin"));
    EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(1u, dir.names().size());
    EXPECT_EQ(0, Z_KrnFdEndReplace(&r, 1));  // ended already

    // A file held by a program that lets nobody delete it cannot be replaced.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    // Beginning and writing still succeed; the conflict shows only at the commit, which must leave
    // the old content and remove the new file.
    ASSERT_EQ(1, Z_KrnFdBeginReplace(path.c_str(), &r));
    EXPECT_EQ(4, Z_KrnFdWrite(r.fd, "lost", 4));
    EXPECT_EQ(0, Z_KrnFdEndReplace(&r, 1));
    CloseHandle(held);
    EXPECT_EQ("newer", dir.get(L"a.bin"));
    EXPECT_EQ(1u, dir.names().size());

    // A new name; names that cannot be replaced.
    ASSERT_EQ(1, Z_KrnFdBeginReplace(dir.file(L"b.bin").c_str(), &r));
    EXPECT_EQ(1, Z_KrnFdWrite(r.fd, "b", 1));
    EXPECT_EQ(1, Z_KrnFdEndReplace(&r, 1));
    EXPECT_EQ("b", dir.get(L"b.bin"));
    for (const wchar_t* bad : {L"", L"C:\\no\\such\\folder\\c.bin"}) {
        EXPECT_EQ(-1, Z_KrnFdBeginReplace(bad, &r));
        // A failed begin leaves -1 in the record, so the end call recognises it and returns 0.
        EXPECT_EQ(-1, r.fd);
        EXPECT_EQ(0, Z_KrnFdEndReplace(&r, 1));
    }
    EXPECT_EQ(-1, Z_KrnFdBeginReplace(dir.file(L"").c_str(), &r));  // a folder's name
    EXPECT_EQ(-1, Z_KrnFdBeginReplace(nullptr, &r));
    EXPECT_EQ(2u, dir.names().size());
}

TEST(KernelFd, AFullDiskFailsEveryWriteFromTheChosenOne) {
    TempFile f;
    const int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE);
    ASSERT_GE(fd, 0);
    // Writes are counted from 1 after arming: "ab" passes, "cd" and "ef" fail until 0 disarms it.
    Z_KrnDebugDiskFullAt(2);
    EXPECT_EQ(2, Z_KrnFdWrite(fd, "ab", 2));
    // Cleared so that the error code checked below can only come from the failing write.
    SetLastError(0);
    EXPECT_EQ(-1, Z_KrnFdWrite(fd, "cd", 2));
    EXPECT_EQ(DWORD(ERROR_DISK_FULL), GetLastError());
    EXPECT_EQ(-1, Z_KrnFdWrite(fd, "ef", 2));
    Z_KrnDebugDiskFullAt(0);
    EXPECT_EQ(2, Z_KrnFdWrite(fd, "gh", 2));
    Z_KrnFdClose(fd);
    // "ab" and "gh" only: the failed writes added no bytes and left no gap.
    EXPECT_EQ(4, f.sizeOnDisk());
}
