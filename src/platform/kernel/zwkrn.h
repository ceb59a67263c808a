// Kernel library Zwkrnu: tracked memory and global blocks, tracked GDI/USER
// calls, strings and the version record, beside what the public
// zwann/kernel.h declares (bitmap records, file descriptors). It knows
// nothing of annotations.
#pragma once
#include "zwann/kernel.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)
// The kernel's version record.
enum { ZWKRN_VERSION_SIZE = 112 };
typedef struct ZwVersionInfo {
    uint32_t size;
    char product[60];
    uint32_t build;
    uint32_t major;            // byte 68
    uint32_t minor;            // byte 72
    uint8_t reserved[112 - 76];
} ZwVersionInfo;

#pragma pack(pop)

// Kinds of tracked resources.
enum {
    ZWKRN_KIND_GLOBAL = 1,     // global-memory pointer
    ZWKRN_KIND_HEAP = 2,       // heap block
    ZWKRN_KIND_HANDLE = 3,     // system handle (file, module)
    ZWKRN_KIND_OBJECT = 4,     // single GDI object
    ZWKRN_KIND_ARRAY = 5,      // array
    ZWKRN_KIND_DC = 6,         // device context
    ZWKRN_KIND_WINDOW = 7,     // window
    ZWKRN_KIND_METAFILE = 8,   // metafile handle
    ZWKRN_KIND_COUNT = 9
};

// Memory. Blocks are tracked with the caller's line and file.
ZWKRN_IMPORT void* ZWKRN_API Z_KrnAlloc(uint32_t count, uint32_t size, int line, const char* file);
ZWKRN_IMPORT void* ZWKRN_API Z_KrnAllocZero(uint32_t count, uint32_t size, int line, const char* file);
ZWKRN_IMPORT void* ZWKRN_API Z_KrnRealloc(void* block, uint32_t bytes, int line, const char* file);
ZWKRN_IMPORT void ZWKRN_API Z_KrnFree(void* block, int line, const char* file);
// A line of the diagnostic trace, written to an attached debugger only.
ZWKRN_IMPORT void ZWKRN_API Z_KrnTrace(const char* text);
ZWKRN_IMPORT void* ZWKRN_API Z_KrnGlobalAllocPtr(uint32_t count, uint32_t size, int line, const char* file);
ZWKRN_IMPORT void* ZWKRN_API Z_KrnGlobalAllocPtrZero(uint32_t count, uint32_t size, int line, const char* file);
// A zero-filled fixed global block: its address is also its handle, and it
// takes none of the process's 65,536 movable blocks, which stay for the
// blocks handed to hosts and the clipboard. Freed with Z_KrnGlobalFreePtr.
ZWKRN_IMPORT void* ZWKRN_API Z_KrnGlobalAllocFixedPtrZero(uint32_t count, uint32_t size, int line, const char* file);
ZWKRN_IMPORT void* ZWKRN_API Z_KrnGlobalReallocPtr(void* block, uint32_t bytes, int line, const char* file);
ZWKRN_IMPORT void ZWKRN_API Z_KrnGlobalFreePtr(void* block, int line, const char* file);
ZWKRN_IMPORT HGLOBAL ZWKRN_API Z_KrnGlobalAlloc(UINT flags, SIZE_T size, int line, const char* file);

// Resources made or handed away outside the tracked calls.
ZWKRN_IMPORT void ZWKRN_API Z_KrnTrack(int kind, void* handle, int line, const char* file);
ZWKRN_IMPORT void ZWKRN_API Z_KrnUntrack(int kind, void* handle);

// Tracked Win32 calls: the Win32 function's arguments and result. Creating
// calls honour the failure injection (they fail as Win32 would, with
// ERROR_NOT_ENOUGH_MEMORY). Z_KrnDeleteObject does nothing on stock objects
// and deletes an untracked handle as Win32 does, leaving the registry alone.
// Z_KrnGetDC(0) is the screen. Z_KrnCreateFile gives INVALID_HANDLE_VALUE on failure.
ZWKRN_IMPORT HPEN ZWKRN_API Z_KrnCreatePen(int style, int width, COLORREF color, int line, const char* file);
ZWKRN_IMPORT HBRUSH ZWKRN_API Z_KrnCreateSolidBrush(COLORREF color, int line, const char* file);
ZWKRN_IMPORT HBRUSH ZWKRN_API Z_KrnCreateBrushIndirect(const LOGBRUSH* lb, int line, const char* file);
ZWKRN_IMPORT HBRUSH ZWKRN_API Z_KrnCreateHatchBrush(int hatch, COLORREF color, int line, const char* file);
ZWKRN_IMPORT HBRUSH ZWKRN_API Z_KrnCreatePatternBrush(HBITMAP bitmap, int line, const char* file);
ZWKRN_IMPORT HBITMAP ZWKRN_API Z_KrnCreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits, int line, const char* file);
ZWKRN_IMPORT HBITMAP ZWKRN_API Z_KrnCreateCompatibleBitmap(HDC dc, int w, int h, int line, const char* file);
ZWKRN_IMPORT HDC ZWKRN_API Z_KrnCreateCompatibleDC(HDC dc, int line, const char* file);
ZWKRN_IMPORT HBITMAP ZWKRN_API Z_KrnCreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset, int line, const char* file);
ZWKRN_IMPORT HFONT ZWKRN_API Z_KrnCreateFont(const LOGFONTW* lf, int line, const char* file);
ZWKRN_IMPORT HRGN ZWKRN_API Z_KrnCreatePolygonRgn(const POINT* pts, int count, int mode, int line, const char* file);
ZWKRN_IMPORT HRGN ZWKRN_API Z_KrnCreateRectRgn(int l, int t, int r, int b, int line, const char* file);
ZWKRN_IMPORT HRGN ZWKRN_API Z_KrnCreateEllipticRgnIndirect(const RECT* rc, int line, const char* file);
ZWKRN_IMPORT HRGN ZWKRN_API Z_KrnPathToRegion(HDC dc, int line, const char* file);
ZWKRN_IMPORT BOOL ZWKRN_API Z_KrnDeleteObject(HGDIOBJ obj);
ZWKRN_IMPORT BOOL ZWKRN_API Z_KrnDeleteDC(HDC dc);
ZWKRN_IMPORT HDC ZWKRN_API Z_KrnGetDC(HWND wnd, int line, const char* file);
ZWKRN_IMPORT int ZWKRN_API Z_KrnReleaseDC(HWND wnd, HDC dc);
ZWKRN_IMPORT HDC ZWKRN_API Z_KrnCreateEnhMetaFile(HDC ref, LPCWSTR name, const RECT* frame, LPCWSTR desc, int line, const char* file);
ZWKRN_IMPORT HENHMETAFILE ZWKRN_API Z_KrnCloseEnhMetaFile(HDC dc, int line, const char* file);
ZWKRN_IMPORT BOOL ZWKRN_API Z_KrnDeleteEnhMetaFile(HENHMETAFILE emf);
ZWKRN_IMPORT BOOL ZWKRN_API Z_KrnDeleteMetaFile(HMETAFILE wmf);
ZWKRN_IMPORT HENHMETAFILE ZWKRN_API Z_KrnSetEnhMetaFileBits(UINT size, const BYTE* bytes, int line, const char* file);
ZWKRN_IMPORT HMETAFILE ZWKRN_API Z_KrnSetMetaFileBitsEx(UINT size, const BYTE* bytes, int line, const char* file);
ZWKRN_IMPORT HBITMAP ZWKRN_API Z_KrnLoadBitmap(HINSTANCE inst, LPCWSTR name, int line, const char* file);
ZWKRN_IMPORT HWND ZWKRN_API Z_KrnCreateWindowEx(DWORD exStyle, LPCWSTR cls, LPCWSTR title, DWORD style, int x, int y, int w, int h,
                                                HWND parent, HMENU menu, HINSTANCE inst, void* param, int line, const char* file);
// A modeless dialog from a template of the module, tracked as a window until
// Z_KrnDestroyWindow (or its parent) destroys it.
ZWKRN_IMPORT HWND ZWKRN_API Z_KrnCreateDialogParam(HINSTANCE inst, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param,
                                                   int line, const char* file);
ZWKRN_IMPORT BOOL ZWKRN_API Z_KrnDestroyWindow(HWND wnd);
ZWKRN_IMPORT HANDLE ZWKRN_API Z_KrnCreateFile(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, int line, const char* file);
ZWKRN_IMPORT BOOL ZWKRN_API Z_KrnCloseHandle(HANDLE h);
// SetClipboardData; on success the clipboard owns the data, which is no
// longer tracked. A failure point of the injection: on failure (null) the
// data stay the caller's.
ZWKRN_IMPORT HANDLE ZWKRN_API Z_KrnSetClipboardData(UINT format, HANDLE data);


// Saves that replace a file whole. Begin makes a new, empty file in the
// target's folder and opens a descriptor on it (read and write); End closes
// the descriptor and, with commit, puts the new file in the target's place:
// over an existing target with ReplaceFileW, else (no target, or ReplaceFileW
// refused) by renaming it over the target; an existing target's attributes
// (read-only, hidden, system, archive) stay. Without commit, or when the
// replacement fails, the new file is deleted and the target stays as it was,
// so that a write that fails half-way (a full disk) never costs the old file.
typedef struct ZwKrnReplace {
    int fd;                       // the new file's descriptor, -1 once closed
    DWORD targetAttributes;       // INVALID_FILE_ATTRIBUTES: there was no target
    wchar_t target[MAX_PATH];     // the target's full name
    wchar_t temp[MAX_PATH];       // the new file's full name
} ZwKrnReplace;
// 1 with the record filled in; -1 (fd -1) for a bad or too long name, a
// missing folder or when no file can be made there.
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdBeginReplace(LPCWSTR target, ZwKrnReplace* r);
// 1 when the target now holds the new content (commit) or the new file was
// discarded (no commit); 0 when a commit failed (the target unchanged).
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdEndReplace(ZwKrnReplace* r, int commit);

// Strings. A new tracked wide copy in the current ANSI code page; null for a
// null string, and for a non-null string only when memory runs out.
ZWKRN_IMPORT wchar_t* ZWKRN_API Z_KrnAnsiToWide(const char* text, int line, const char* file);
ZWKRN_IMPORT void ZWKRN_API Z_KrnFreeWide(wchar_t* text);

// Others.
ZWKRN_IMPORT int ZWKRN_API Z_KrnGetVersionInfo(ZwVersionInfo* info, uint32_t size);
ZWKRN_IMPORT void ZWKRN_API Z_KrnSwapGlobalFlags(uint32_t a, uint32_t b, uint32_t* oldA, uint32_t* oldB);
// Records the address of the calling module's registration export; 1.
ZWKRN_IMPORT int ZWKRN_API Z_KrnRegisterModule(void* address);

// Diagnostics: live counts per kind (0 all kinds), a report of what is still
// tracked, and failure injection: the k-th tracked allocation or creation from
// now fails (0 switches it off).
ZWKRN_IMPORT int ZWKRN_API Z_KrnDebugCount(int kind);
typedef void (ZWKRN_API *ZwKrnReportProc)(int kind, void* handle, uint32_t bytes, int line, const char* file, void* ctx);
ZWKRN_IMPORT int ZWKRN_API Z_KrnDebugReport(ZwKrnReportProc proc, void* ctx);
ZWKRN_IMPORT void ZWKRN_API Z_KrnDebugFailAt(int k);
ZWKRN_IMPORT int ZWKRN_API Z_KrnDebugCalls(void);
// For allocations a caller makes without the kernel (the storage of standard
// containers): 1 when the allocation may go ahead, 0 when the failure
// injection makes it fail. Counts as one creating call.
ZWKRN_IMPORT int ZWKRN_API Z_KrnAllowAlloc(void);
// A full disk: from the k-th descriptor write from now on (Z_KrnFdWrite with
// bytes), every write fails with ERROR_DISK_FULL and writes nothing; 0
// switches it off.
ZWKRN_IMPORT void ZWKRN_API Z_KrnDebugDiskFullAt(int k);

#ifdef __cplusplus
}
#endif

// Callers pass their own source line and file with these.
#define KRN_ALLOC(n, s) Z_KrnAlloc((n), (s), __LINE__, __FILE__)
#define KRN_ALLOCZ(n, s) Z_KrnAllocZero((n), (s), __LINE__, __FILE__)
#define KRN_REALLOC(p, b) Z_KrnRealloc((p), (b), __LINE__, __FILE__)
#define KRN_FREE(p) Z_KrnFree((p), __LINE__, __FILE__)
#define KRN_GALLOCPTR(n, s) Z_KrnGlobalAllocPtr((n), (s), __LINE__, __FILE__)
#define KRN_GALLOCPTRZ(n, s) Z_KrnGlobalAllocPtrZero((n), (s), __LINE__, __FILE__)
#define KRN_GALLOCFIXEDZ(n, s) Z_KrnGlobalAllocFixedPtrZero((n), (s), __LINE__, __FILE__)
#define KRN_GREALLOCPTR(p, b) Z_KrnGlobalReallocPtr((p), (b), __LINE__, __FILE__)
#define KRN_GFREEPTR(p) Z_KrnGlobalFreePtr((p), __LINE__, __FILE__)
