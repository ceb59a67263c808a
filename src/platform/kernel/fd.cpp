// File descriptors over Win32 file handles, in the manner of the C run-time's
// _open family: binary, with the _O_ flag values.
#include "tracker.h"

#include <cstring>

namespace {
enum : int {
    O_ACCESS = 0x0003,  // 0 read, 1 write, 2 read and write
    O_APPEND_ = 0x0008,
    O_CREAT_ = 0x0100,
    O_TRUNC_ = 0x0200,
    O_EXCL_ = 0x0400,
};
constexpr int kFirstFd = 3;  // 0..2 look like the standard streams; never handed out
constexpr int kMaxFds = 256;
constexpr int kMaxCount = 32767;

struct Slot {
    HANDLE handle;
    bool used;
    bool append;
};
Slot g_slots[kMaxFds];
int g_diskFullAt = 0;  // the write from which every write fails, 0 none
int g_writes = 0;      // writes since the full disk was armed

Slot* slotOf(int fd) {
    if (fd < kFirstFd || fd >= kFirstFd + kMaxFds) return nullptr;
    Slot* s = &g_slots[fd - kFirstFd];
    return s->used ? s : nullptr;
}

int newSlot(HANDLE h, bool append) {
    for (int i = 0; i < kMaxFds; ++i) {
        if (!g_slots[i].used) {
            g_slots[i] = Slot{h, true, append};
            krn::track(ZWKRN_KIND_HANDLE, h, 0, __LINE__, __FILE__);
            return kFirstFd + i;
        }
    }
    return -1;
}
}  // namespace

extern "C" {
// flags: 0x8000 read, 0x8002 read and write, 0x8302 read and write, created
// and truncated; permission (for a created file): 0x100 read, 0x80 write.
int ZWKRN_API Z_KrnFdOpen(LPCWSTR path, int flags, int permission) {
    if (!path || !*path) return -1;
    DWORD access;
    switch (flags & O_ACCESS) {
    case 0: access = GENERIC_READ; break;
    case 1: access = GENERIC_WRITE; break;
    case 2: access = GENERIC_READ | GENERIC_WRITE; break;
    default: return -1;
    }
    DWORD disposition;
    if (flags & O_CREAT_) {
        if (flags & O_EXCL_) disposition = CREATE_NEW;
        else if (flags & O_TRUNC_) disposition = CREATE_ALWAYS;
        else disposition = OPEN_ALWAYS;
    } else {
        disposition = (flags & O_TRUNC_) ? TRUNCATE_EXISTING : OPEN_EXISTING;
    }
    const DWORD attributes = (flags & O_CREAT_) && !(permission & ZWKRN_S_WRITE) ? FILE_ATTRIBUTE_READONLY
                                                                                : FILE_ATTRIBUTE_NORMAL;
    if (!krn::allowCall()) return -1;
    HANDLE h = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    int fd = newSlot(h, (flags & O_APPEND_) != 0);
    if (fd < 0) CloseHandle(h);
    return fd;
}

int ZWKRN_API Z_KrnFdRead(int fd, void* buffer, int count) {
    Slot* s = slotOf(fd);
    if (!s || count < 0 || count > kMaxCount || (!buffer && count)) return -1;
    if (count == 0) return 0;
    DWORD done = 0;
    if (!ReadFile(s->handle, buffer, DWORD(count), &done, nullptr)) return -1;
    return int(done);
}

// A write of zero bytes with a null buffer makes the file end at the current position.
int ZWKRN_API Z_KrnFdWrite(int fd, const void* buffer, int count) {
    Slot* s = slotOf(fd);
    if (!s || count < 0 || count > kMaxCount) return -1;
    if (!buffer) {
        if (count) return -1;
        return SetEndOfFile(s->handle) ? 0 : -1;
    }
    if (count == 0) return 0;
    if (g_diskFullAt > 0 && ++g_writes >= g_diskFullAt) {
        SetLastError(ERROR_DISK_FULL);
        return -1;
    }
    if (s->append) {
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(s->handle, zero, nullptr, FILE_END)) return -1;
    }
    DWORD done = 0;
    if (!WriteFile(s->handle, buffer, DWORD(count), &done, nullptr)) return -1;
    return int(done);
}

// The offset is low | high << 32 (high the sign extension of low for 32-bit offsets).
int64_t ZWKRN_API Z_KrnFdSeek(int fd, int32_t low, int32_t high, int origin) {
    Slot* s = slotOf(fd);
    if (!s || origin < 0 || origin > 2) return -1;
    static const DWORD methods[3] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER distance, position;
    distance.QuadPart = int64_t(uint64_t(uint32_t(high)) << 32 | uint32_t(low));
    if (!SetFilePointerEx(s->handle, distance, &position, methods[origin])) return -1;
    return position.QuadPart;
}

int ZWKRN_API Z_KrnFdClose(int fd) {
    Slot* s = slotOf(fd);
    if (!s) return -1;
    krn::untrack(s->handle);
    BOOL ok = CloseHandle(s->handle);
    *s = Slot{};
    return ok ? 0 : -1;
}

intptr_t ZWKRN_API Z_KrnFdToOsHandle(int fd) {
    Slot* s = slotOf(fd);
    return s ? reinterpret_cast<intptr_t>(s->handle) : -1;
}

// A private descriptor on a caller's open file: it holds a duplicate of the
// handle (same file and position), so closing it leaves the caller's handle open.
// 1 with the descriptor; -13 bad arguments; -1 no descriptor could be made.
int ZWKRN_API Z_KrnFdFromOsHandle(HANDLE h, int* fd) {
    if (!fd || !h || h == INVALID_HANDLE_VALUE) return -13;
    if (!krn::allowCall()) return -1;
    HANDLE dup = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return -1;
    int n = newSlot(dup, false);
    if (n < 0) {
        CloseHandle(dup);
        return -1;
    }
    *fd = n;
    return 1;
}

int ZWKRN_API Z_KrnFdBeginReplace(LPCWSTR target, ZwKrnReplace* r) {
    if (!r) return -1;
    r->fd = -1;
    r->targetAttributes = INVALID_FILE_ATTRIBUTES;
    r->target[0] = r->temp[0] = 0;
    if (!target || !*target) return -1;
    wchar_t* name = nullptr;
    const DWORD n = GetFullPathNameW(target, MAX_PATH, r->target, &name);
    if (n == 0 || n >= MAX_PATH || !name || !*name) return -1;
    // GetTempFileNameW makes the file, with a name that no other file has.
    wchar_t folder[MAX_PATH];
    const size_t folderLength = size_t(name - r->target);
    std::memcpy(folder, r->target, folderLength * sizeof(wchar_t));
    folder[folderLength] = 0;
    if (!GetTempFileNameW(folder, L"zw", 0, r->temp)) {
        r->temp[0] = 0;
        return -1;
    }
    r->fd = Z_KrnFdOpen(r->temp, ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE);
    if (r->fd < 0) {
        DeleteFileW(r->temp);
        r->temp[0] = 0;
        return -1;
    }
    r->targetAttributes = GetFileAttributesW(r->target);
    return 1;
}

namespace {
// ReplaceFileW first moves the old file out of the way, which a program that
// holds the file without letting others delete it prevents; it is not tried
// then (the rename fails the same way), since a failed ReplaceFileW may leave
// a file of its own beside the target.
bool targetMayGo(const wchar_t* target) {
    HANDLE h = CreateFileW(target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

bool replace(const ZwKrnReplace* r) {
    const DWORD old = r->targetAttributes;
    if (old == INVALID_FILE_ATTRIBUTES)
        return MoveFileExW(r->temp, r->target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!targetMayGo(r->target)) return false;
    if (!ReplaceFileW(r->target, r->temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) &&
        !MoveFileExW(r->temp, r->target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    // Where the replacement did not keep them, the old file's attributes come back.
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    const DWORD now = GetFileAttributesW(r->target);
    if (now != INVALID_FILE_ATTRIBUTES && (now & kept) != (old & kept))
        SetFileAttributesW(r->target, (old & kept) ? (old & kept) : FILE_ATTRIBUTE_NORMAL);
    return true;
}
}  // namespace

int ZWKRN_API Z_KrnFdEndReplace(ZwKrnReplace* r, int commit) {
    if (!r || !r->temp[0]) return 0;
    bool ok = r->fd < 0 || Z_KrnFdClose(r->fd) == 0;
    r->fd = -1;
    if (commit) {
        ok = ok && replace(r);
        // A replacement that failed after taking the old file away leaves
        // the new one as the only copy: it stays.
        const bool onlyCopy = r->targetAttributes != INVALID_FILE_ATTRIBUTES &&
                              GetFileAttributesW(r->target) == INVALID_FILE_ATTRIBUTES;
        if (!ok && !onlyCopy) DeleteFileW(r->temp);
    } else {
        DeleteFileW(r->temp);
        ok = true;
    }
    r->temp[0] = 0;
    return ok ? 1 : 0;
}

void ZWKRN_API Z_KrnDebugDiskFullAt(int k) {
    g_diskFullAt = k > 0 ? k : 0;
    g_writes = 0;
}
}
