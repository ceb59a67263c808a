// Tracked GDI calls: pens, brushes, bitmaps, fonts, regions, device contexts
// and metafiles. Each is the Win32 call plus an entry in the registry; each
// creating call honours the failure injection.
#include "tracker.h"

namespace {
// Stock objects are shared by the system; deleting them must do nothing.
// Their handles never change in a process, so they are asked for once: every
// tracked creation and deletion checks against them.
bool isStockObject(HGDIOBJ obj) {
    struct Stock {
        HGDIOBJ handles[DC_PEN - WHITE_BRUSH + 1];
        Stock() {
            for (int i = WHITE_BRUSH; i <= DC_PEN; ++i) handles[i - WHITE_BRUSH] = GetStockObject(i);
        }
    };
    static const Stock stock;
    for (HGDIOBJ h : stock.handles)
        if (h == obj) return true;
    return false;
}

// The system hands out its stock objects for null pens and brushes: those are
// not ours to track (nothing ever frees them).
template <class H>
H tracked(H h, int kind, int line, const char* file) {
    if (kind == ZWKRN_KIND_OBJECT && isStockObject(reinterpret_cast<HGDIOBJ>(h))) return h;
    krn::track(kind, reinterpret_cast<void*>(h), 0, line, file);
    return h;
}

bool refuse() {
    if (krn::allowCall()) return false;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return true;
}
}  // namespace

extern "C" {
HPEN ZWKRN_API Z_KrnCreatePen(int style, int width, COLORREF color, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(CreatePen(style, width, color), ZWKRN_KIND_OBJECT, line, file);
}

HBRUSH ZWKRN_API Z_KrnCreateSolidBrush(COLORREF color, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(CreateSolidBrush(color), ZWKRN_KIND_OBJECT, line, file);
}

HBRUSH ZWKRN_API Z_KrnCreateBrushIndirect(const LOGBRUSH* lb, int line, const char* file) {
    if (!lb || refuse()) return nullptr;
    return tracked(CreateBrushIndirect(lb), ZWKRN_KIND_OBJECT, line, file);
}

HBRUSH ZWKRN_API Z_KrnCreateHatchBrush(int hatch, COLORREF color, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(CreateHatchBrush(hatch, color), ZWKRN_KIND_OBJECT, line, file);
}

HBRUSH ZWKRN_API Z_KrnCreatePatternBrush(HBITMAP bitmap, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(CreatePatternBrush(bitmap), ZWKRN_KIND_OBJECT, line, file);
}

HBITMAP ZWKRN_API Z_KrnCreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(CreateBitmap(w, h, planes, bpp, bits), ZWKRN_KIND_OBJECT, line, file);
}

HBITMAP ZWKRN_API Z_KrnCreateCompatibleBitmap(HDC dc, int w, int h, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(CreateCompatibleBitmap(dc, w, h), ZWKRN_KIND_OBJECT, line, file);
}

HDC ZWKRN_API Z_KrnCreateCompatibleDC(HDC dc, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(CreateCompatibleDC(dc), ZWKRN_KIND_DC, line, file);
}

HBITMAP ZWKRN_API Z_KrnCreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                                        DWORD offset, int line, const char* file) {
    if (bits) *bits = nullptr;
    if (!bmi || refuse()) return nullptr;
    return tracked(CreateDIBSection(dc, bmi, usage, bits, section, offset), ZWKRN_KIND_OBJECT, line, file);
}

HFONT ZWKRN_API Z_KrnCreateFont(const LOGFONTW* lf, int line, const char* file) {
    if (!lf || refuse()) return nullptr;
    return tracked(CreateFontIndirectW(lf), ZWKRN_KIND_OBJECT, line, file);
}

HRGN ZWKRN_API Z_KrnCreatePolygonRgn(const POINT* pts, int count, int mode, int line, const char* file) {
    if (!pts || count < 1 || refuse()) return nullptr;
    return tracked(CreatePolygonRgn(pts, count, mode), ZWKRN_KIND_OBJECT, line, file);
}

HRGN ZWKRN_API Z_KrnCreateRectRgn(int l, int t, int r, int b, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(CreateRectRgn(l, t, r, b), ZWKRN_KIND_OBJECT, line, file);
}

HRGN ZWKRN_API Z_KrnCreateEllipticRgnIndirect(const RECT* rc, int line, const char* file) {
    if (!rc || refuse()) return nullptr;
    return tracked(CreateEllipticRgnIndirect(rc), ZWKRN_KIND_OBJECT, line, file);
}

HRGN ZWKRN_API Z_KrnPathToRegion(HDC dc, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(PathToRegion(dc), ZWKRN_KIND_OBJECT, line, file);
}

// Harmless on stock objects (nothing happens, TRUE). An untracked handle is
// deleted as Win32 would and leaves the registry alone.
BOOL ZWKRN_API Z_KrnDeleteObject(HGDIOBJ obj) {
    if (!obj) return FALSE;
    if (isStockObject(obj)) return TRUE;
    BOOL ok = DeleteObject(obj);
    if (ok || GetObjectType(obj) == 0) krn::untrack(obj);
    return ok;
}

BOOL ZWKRN_API Z_KrnDeleteDC(HDC dc) {
    if (!dc) return FALSE;
    BOOL ok = DeleteDC(dc);
    if (ok || GetObjectType(dc) == 0) krn::untrack(dc);
    return ok;
}

HDC ZWKRN_API Z_KrnGetDC(HWND wnd, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(GetDC(wnd), ZWKRN_KIND_DC, line, file);
}

int ZWKRN_API Z_KrnReleaseDC(HWND wnd, HDC dc) {
    if (!dc) return 0;
    krn::untrack(dc);
    return ReleaseDC(wnd, dc);
}

HDC ZWKRN_API Z_KrnCreateEnhMetaFile(HDC ref, LPCWSTR name, const RECT* frame, LPCWSTR desc, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(CreateEnhMetaFileW(ref, name, frame, desc), ZWKRN_KIND_DC, line, file);
}

// Not a failure point: it ends the recording DC, which could not be freed otherwise.
HENHMETAFILE ZWKRN_API Z_KrnCloseEnhMetaFile(HDC dc, int line, const char* file) {
    if (!dc) return nullptr;
    krn::untrack(dc);
    return tracked(CloseEnhMetaFile(dc), ZWKRN_KIND_METAFILE, line, file);
}

BOOL ZWKRN_API Z_KrnDeleteEnhMetaFile(HENHMETAFILE emf) {
    if (!emf) return FALSE;
    krn::untrack(emf);
    return DeleteEnhMetaFile(emf);
}

BOOL ZWKRN_API Z_KrnDeleteMetaFile(HMETAFILE wmf) {
    if (!wmf) return FALSE;
    krn::untrack(wmf);
    return DeleteMetaFile(wmf);
}

HENHMETAFILE ZWKRN_API Z_KrnSetEnhMetaFileBits(UINT size, const BYTE* bytes, int line, const char* file) {
    if (!bytes || !size || refuse()) return nullptr;
    return tracked(SetEnhMetaFileBits(size, bytes), ZWKRN_KIND_METAFILE, line, file);
}

HMETAFILE ZWKRN_API Z_KrnSetMetaFileBitsEx(UINT size, const BYTE* bytes, int line, const char* file) {
    if (!bytes || !size || refuse()) return nullptr;
    return tracked(SetMetaFileBitsEx(size, bytes), ZWKRN_KIND_METAFILE, line, file);
}

HBITMAP ZWKRN_API Z_KrnLoadBitmap(HINSTANCE inst, LPCWSTR name, int line, const char* file) {
    if (refuse()) return nullptr;
    return tracked(LoadBitmapW(inst, name), ZWKRN_KIND_OBJECT, line, file);
}
}
