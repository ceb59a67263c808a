// Kernel library Zwkrnu: tracked memory and global blocks, tracked GDI/USER
// calls, file descriptors, strings, bitmap records and the version record.
// It knows nothing of annotations.
#pragma once
#include <windows.h>
#include <stdint.h>

#ifdef ZWKRN_BUILD
#define ZWKRN_IMPORT
#else
#define ZWKRN_IMPORT __declspec(dllimport)
#endif
#define ZWKRN_API __stdcall

#ifdef __cplusplus
extern "C" {
#endif

// Results of the kernel's calls that return a status.
enum {
    ZWKRN_OK = 1,
    ZWKRN_ERR_NO_MEMORY = -1,
    ZWKRN_ERR_PARAM = -13,        // null record, wrong record size, bad value
};
enum { ZWKRN_DEFAULT_DPI = 96 };

#pragma pack(push, 4)

// Bitmap record. Every call that takes one also takes its size.
// The has-data flag is the record's mark of ownership: while it is set the
// record owns data, palette, region and device context; while it is clear
// those pointers mean nothing (they may be a byte copy of another record's)
// and are never freed through it. A record is made usable by
// Z_KrnInitBitmap or by zero-filling it.
enum { ZWKRN_BITMAP_SIZE = 216 };
enum { ZWKRN_BMF_HASDATA = 0x01 };
enum { ZWKRN_VIEW_TOPDOWN = 1, ZWKRN_VIEW_BOTTOMUP = 4 };
enum { ZWKRN_ORDER_BGR = 0, ZWKRN_ORDER_RGB = 1 };
typedef struct ZwBitmap {
    int32_t width;
    int32_t height;            // rows
    int32_t bitsPerPixel;      // 1, 4, 8, 24 or 32
    int32_t bytesPerRow;       // stored row length, a multiple of 4
    uint32_t flags;            // ZWKRN_BMF_HASDATA while it holds image data
    int32_t colors;            // palette entries in use
    int32_t viewPerspective;   // 1 top-down .. 8
    int32_t colorOrder;        // ZWKRN_ORDER_*
    int32_t xResolution;       // dots per inch
    int32_t yResolution;
    uint8_t* data;             // rows in storage order, owned (Z_KrnAlloc, tracked)
    RGBQUAD* palette;          // 256 entries when bitsPerPixel <= 8, owned (Z_KrnAlloc), null above
    HRGN region;               // optional region of the picture, owned
    uint32_t dataSize;         // bytesPerRow * height
    HDC dc;                    // device context made by Z_KrnCreateBitmapDC
    HBITMAP dib;
    HGDIOBJ oldBitmap;
    uint32_t accessCount;
    uint8_t reserved[216 - 72];
} ZwBitmap;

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
ZWKRN_IMPORT void* ZWKRN_API Z_KrnGlobalAllocPtr(uint32_t count, uint32_t size, int line, const char* file);
ZWKRN_IMPORT void* ZWKRN_API Z_KrnGlobalAllocPtrZero(uint32_t count, uint32_t size, int line, const char* file);
ZWKRN_IMPORT void* ZWKRN_API Z_KrnGlobalReallocPtr(void* block, uint32_t bytes, int line, const char* file);
ZWKRN_IMPORT void ZWKRN_API Z_KrnGlobalFreePtr(void* block, int line, const char* file);
ZWKRN_IMPORT HGLOBAL ZWKRN_API Z_KrnGlobalAlloc(UINT flags, SIZE_T size, int line, const char* file);
ZWKRN_IMPORT HGLOBAL ZWKRN_API Z_KrnGlobalFree(HGLOBAL block, int line, const char* file);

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
ZWKRN_IMPORT BOOL ZWKRN_API Z_KrnDestroyWindow(HWND wnd);
ZWKRN_IMPORT HANDLE ZWKRN_API Z_KrnCreateFile(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, int line, const char* file);
ZWKRN_IMPORT BOOL ZWKRN_API Z_KrnCloseHandle(HANDLE h);

// File descriptors (binary, like the run-time's _open): a descriptor or -1.
// Read and write move at most 32767 bytes and return the count moved, 0 at the
// end, -1 on failure; a write of 0 bytes with a null buffer ends the file at
// the current position. Seek: offset = low | high << 32, origin 0 start,
// 1 current, 2 end; the new position or -1. FromOsHandle: 1 with a private
// descriptor holding a duplicate of the caller's handle (closing it leaves the
// caller's handle open), -13 bad arguments, -1 no descriptor.
enum { ZWKRN_O_READ = 0x8000, ZWKRN_O_RDWR = 0x8002, ZWKRN_O_CREATE_RDWR = 0x8302 };
enum { ZWKRN_S_READ = 0x100, ZWKRN_S_WRITE = 0x80 };
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdOpen(LPCWSTR path, int flags, int permission);
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdRead(int fd, void* buffer, int count);
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdWrite(int fd, const void* buffer, int count);
ZWKRN_IMPORT int64_t ZWKRN_API Z_KrnFdSeek(int fd, int32_t low, int32_t high, int origin);
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdClose(int fd);
ZWKRN_IMPORT intptr_t ZWKRN_API Z_KrnFdToOsHandle(int fd);
ZWKRN_IMPORT int ZWKRN_API Z_KrnFdFromOsHandle(HANDLE h, int* fd);

// Strings. A new tracked wide copy in the current ANSI code page; null for a
// null string, and for a non-null string only when memory runs out.
ZWKRN_IMPORT wchar_t* ZWKRN_API Z_KrnAnsiToWide(const char* text, int line, const char* file);
ZWKRN_IMPORT void ZWKRN_API Z_KrnFreeWide(wchar_t* text);

// Bitmap records: 1 (ZWKRN_OK) on success, ZWKRN_ERR_PARAM for a null record,
// a size other than 216 or a bad value, ZWKRN_ERR_NO_MEMORY.
// Init: zero, no image data, top-down, BGR, 96 dpi.
// Alloc: zero-filled image (palette null: a grey ramp); what the record held is
// released; the resolution stays (96 where it is not positive).
// Free: releases what the record owns and clears the has-data flag; the
// geometry stays; safe on an empty record.
// Copy: deep (image, palette, region; no device context); what dst held is released.
// ChangeBitmapColorRes: to any of 1, 4, 8, 24, 32 bits per pixel; reductions map
// into a grey ramp (grey images, 1 bit), a 6x6x6 cube (8 bits) or the 16 VGA
// colours (4 bits).
ZWKRN_IMPORT int ZWKRN_API Z_KrnInitBitmap(ZwBitmap* bmp, uint32_t size);
ZWKRN_IMPORT int ZWKRN_API Z_KrnAllocBitmap(ZwBitmap* bmp, uint32_t size, int width, int height, int bpp, int order,
                                            const RGBQUAD* palette, int viewPerspective);
ZWKRN_IMPORT int ZWKRN_API Z_KrnFreeBitmap(ZwBitmap* bmp, uint32_t size);
ZWKRN_IMPORT int ZWKRN_API Z_KrnCopyBitmap(ZwBitmap* dst, const ZwBitmap* src, uint32_t size);
ZWKRN_IMPORT int ZWKRN_API Z_KrnChangeBitmapColorRes(ZwBitmap* bmp, uint32_t size, int bpp);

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
#define KRN_GREALLOCPTR(p, b) Z_KrnGlobalReallocPtr((p), (b), __LINE__, __FILE__)
#define KRN_GFREEPTR(p) Z_KrnGlobalFreePtr((p), __LINE__, __FILE__)
