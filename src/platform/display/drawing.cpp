// Drawing records: metafiles from memory and from handles, copy, free, data, play.
// The record owns its metafile handle, which the kernel tracks (kind METAFILE).
#include <cstring>

#include "metafile_format.h"

namespace {
bool isEnhanced(HANDLE h, uint32_t flag) {
    switch (GetObjectType(h)) {
    case OBJ_ENHMETAFILE: return true;
    case OBJ_METAFILE: return false;
    default: return flag != 0;
    }
}

// The metafile's bytes in a new tracked heap block (freed with Z_KrnFree).
int metafileBits(HANDLE h, bool enhanced, uint8_t** out, uint32_t* size) {
    *out = nullptr;
    *size = 0;
    const UINT n = enhanced ? GetEnhMetaFileBits(static_cast<HENHMETAFILE>(h), 0, nullptr)
                            : GetMetaFileBitsEx(static_cast<HMETAFILE>(h), 0, nullptr);
    if (n == 0) return ZWDIS_ERR_PARAM;
    auto* bits = static_cast<uint8_t*>(Z_KrnAlloc(1, n, __LINE__, __FILE__));
    if (!bits) return ZWDIS_ERR_NO_MEMORY;
    const UINT got = enhanced ? GetEnhMetaFileBits(static_cast<HENHMETAFILE>(h), n, bits)
                              : GetMetaFileBitsEx(static_cast<HMETAFILE>(h), n, bits);
    if (got != n) {
        Z_KrnFree(bits, __LINE__, __FILE__);
        return ZWDIS_ERR_PARAM;
    }
    *out = bits;
    *size = n;
    return ZWDIS_OK;
}

HANDLE makeMetafile(const dis::MetafileBytes& m) {
    if (m.enhanced) return Z_KrnSetEnhMetaFileBits(m.size, m.bits, __LINE__, __FILE__);
    return Z_KrnSetMetaFileBitsEx(m.size, m.bits, __LINE__, __FILE__);
}

void fillRecord(ZwDrawing* d, HANDLE h, const dis::MetafileBytes& m) {
    d->metafile = h;
    d->enhanced = m.enhanced ? 1 : 0;
    d->windowLeft = m.windowLeft;
    d->windowTop = m.windowTop;
    d->windowWidth = m.windowWidth;
    d->windowHeight = m.windowHeight;
    d->viewportWidth = m.viewportWidth;
    d->viewportHeight = m.viewportHeight;
    d->xResolution = m.xResolution;
    d->yResolution = m.yResolution;
}

void deleteMetafile(HANDLE h, uint32_t flag) {
    if (isEnhanced(h, flag)) Z_KrnDeleteEnhMetaFile(static_cast<HENHMETAFILE>(h));
    else Z_KrnDeleteMetaFile(static_cast<HMETAFILE>(h));
}

int playWindows(HDC dc, const ZwDrawing* d, const RECT* r) {
    const int saved = SaveDC(dc);
    if (!saved) return 0;
    SetMapMode(dc, MM_ANISOTROPIC);
    const int rw = r->right - r->left, rh = r->bottom - r->top;
    if (d->windowWidth && d->windowHeight) {
        SetWindowOrgEx(dc, d->windowLeft, d->windowTop, nullptr);
        SetWindowExtEx(dc, d->windowWidth, d->windowHeight, nullptr);
    } else {
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, rw ? rw : 1, rh ? rh : 1, nullptr);
    }
    SetViewportOrgEx(dc, r->left, r->top, nullptr);
    SetViewportExtEx(dc, rw ? rw : 1, rh ? rh : 1, nullptr);
    const BOOL ok = PlayMetaFile(dc, static_cast<HMETAFILE>(d->metafile));
    RestoreDC(dc, saved);
    return ok ? ZWDIS_OK : 0;
}
}  // namespace

extern "C" {
// bytes: an enhanced metafile, or a Windows metafile with or without the
// placeable header. The record (zeroed by the caller) is filled only on success.
int ZWDIS_API Z_DisLoadDrawingMemory(const void* bytes, uint32_t size, ZwDrawing* drawing, int) {
    if (!bytes || !drawing) return ZWDIS_ERR_PARAM;
    dis::MetafileBytes m;
    const int rc = dis::parseMetafile(static_cast<const uint8_t*>(bytes), size, &m);
    if (rc != ZWDIS_OK) return rc;
    HANDLE h = makeMetafile(m);
    if (!h) return ZWDIS_ERR_NO_MEMORY;
    fillRecord(drawing, h, m);
    return ZWDIS_OK;
}

// The record takes over the handle (the kernel tracks it from now on).
int ZWDIS_API Z_DisDrawingFromMetafile(HANDLE metafile, ZwDrawing* drawing) {
    if (!metafile || !drawing) return ZWDIS_ERR_PARAM;
    const DWORD type = GetObjectType(metafile);
    if (type != OBJ_ENHMETAFILE && type != OBJ_METAFILE) return ZWDIS_ERR_PARAM;
    uint8_t* bits;
    uint32_t size;
    int rc = metafileBits(metafile, type == OBJ_ENHMETAFILE, &bits, &size);
    if (rc != ZWDIS_OK) return rc;
    dis::MetafileBytes m;
    rc = dis::parseMetafile(bits, size, &m);
    if (rc == ZWDIS_OK) {
        fillRecord(drawing, metafile, m);
        Z_KrnTrack(ZWKRN_KIND_METAFILE, metafile, __LINE__, __FILE__);
    }
    Z_KrnFree(bits, __LINE__, __FILE__);
    return rc;
}

// dst gets the same fields and a metafile handle of its own; an empty source
// gives an empty copy.
int ZWDIS_API Z_DisCopyDrawing(ZwDrawing* dst, const ZwDrawing* src) {
    if (!dst || !src) return ZWDIS_ERR_PARAM;
    ZwDrawing copy = *src;
    if (src->metafile) {
        const bool enhanced = isEnhanced(src->metafile, src->enhanced);
        uint8_t* bits;
        uint32_t size;
        const int rc = metafileBits(src->metafile, enhanced, &bits, &size);
        if (rc != ZWDIS_OK) return rc;
        copy.metafile = enhanced ? static_cast<HANDLE>(Z_KrnSetEnhMetaFileBits(size, bits, __LINE__, __FILE__))
                                 : static_cast<HANDLE>(Z_KrnSetMetaFileBitsEx(size, bits, __LINE__, __FILE__));
        copy.enhanced = enhanced ? 1 : 0;
        Z_KrnFree(bits, __LINE__, __FILE__);
        if (!copy.metafile) return ZWDIS_ERR_NO_MEMORY;
    }
    *dst = copy;
    return ZWDIS_OK;
}

int ZWDIS_API Z_DisFreeDrawing(ZwDrawing* drawing) {
    if (!drawing) return ZWDIS_ERR_PARAM;
    if (drawing->metafile) deleteMetafile(drawing->metafile, drawing->enhanced);
    std::memset(drawing, 0, sizeof *drawing);
    return ZWDIS_OK;
}

// out null: only the size. Else *out is the handle of a new movable global block
// (Z_KrnGlobalAllocPtr, left locked) of the metafile's bytes, without a
// placeable header; the caller frees it with Z_KrnGlobalFreePtr(GlobalLock(*out)).
int ZWDIS_API Z_DisGetDrawingData(const ZwDrawing* drawing, HGLOBAL* out, uint32_t* size) {
    if (!drawing || !size || !drawing->metafile) return ZWDIS_ERR_PARAM;
    const bool enhanced = isEnhanced(drawing->metafile, drawing->enhanced);
    HENHMETAFILE emf = static_cast<HENHMETAFILE>(drawing->metafile);
    HMETAFILE wmf = static_cast<HMETAFILE>(drawing->metafile);
    const UINT n = enhanced ? GetEnhMetaFileBits(emf, 0, nullptr) : GetMetaFileBitsEx(wmf, 0, nullptr);
    if (n == 0) return ZWDIS_ERR_PARAM;
    if (!out) {
        *size = n;
        return ZWDIS_OK;
    }
    void* block = Z_KrnGlobalAllocPtr(1, n, __LINE__, __FILE__);
    if (!block) return ZWDIS_ERR_NO_MEMORY;
    const UINT got = enhanced ? GetEnhMetaFileBits(emf, n, static_cast<BYTE*>(block))
                              : GetMetaFileBitsEx(wmf, n, block);
    if (got != n) {
        Z_KrnGlobalFreePtr(block, __LINE__, __FILE__);
        return ZWDIS_ERR_PARAM;
    }
    *out = GlobalHandle(block);
    *size = n;
    return ZWDIS_OK;
}

// Plays the metafile stretched into the rectangle: 1, 0 when playing fails.
// Three nulls: a probe that the library is there, 1.
int ZWDIS_API Z_DisPlayDrawing(HDC dc, const ZwDrawing* drawing, const RECT* rect) {
    if (!dc && !drawing && !rect) return ZWDIS_OK;
    if (!dc || !drawing || !rect || !drawing->metafile) return ZWDIS_ERR_PARAM;
    if (isEnhanced(drawing->metafile, drawing->enhanced))
        return PlayEnhMetaFile(dc, static_cast<HENHMETAFILE>(drawing->metafile), rect) ? ZWDIS_OK : 0;
    return playWindows(dc, drawing, rect);
}

void ZWDIS_API Z_DisProbe(void) {}
}
