// Owners of platform resources, for every floor: tracked GDI objects, objects
// and palettes selected into a DC, a saved DC state or clip region, window and
// memory DCs, a lock on a global block, and a tracked array of window points.
// Each gives its resource back when its scope ends, so that an early return
// can neither leak it nor leave a DC changed.
//
// An owner makes one tracked call to take its resource (none when it is
// handed one) and one to give it back, and none to give back what the kernel
// refused; the taking calls record the caller's source line and file
// (default arguments taken at the call site).
//
// Declare an owner before the DC it is selected into is obtained when it must
// outlive that DC: owners end in the reverse order of their declaration, and
// an object is deleted only once nothing has it selected.
#pragma once
#include <windows.h>

#include "zwkrn.h"

// Owns a tracked GDI object (pen, brush, font, region, bitmap, palette);
// deletes it with Z_KrnDeleteObject.
template <class H>
class AnnGdiOwner {
public:
    explicit AnnGdiOwner(H h = nullptr) : h_(h) {}
    ~AnnGdiOwner() { reset(); }
    AnnGdiOwner(const AnnGdiOwner&) = delete;
    AnnGdiOwner& operator=(const AnnGdiOwner&) = delete;
    H get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset(H h = nullptr) {
        if (h_ && h_ != h) Z_KrnDeleteObject(h_);
        h_ = h;
    }
    H release() {
        H h = h_;
        h_ = nullptr;
        return h;
    }

private:
    H h_;
};

// Selects an object into a DC and selects the previous one back at the end.
// A null object is not selected (GDI keeps what it has).
class AnnSelectGuard {
public:
    AnnSelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
    ~AnnSelectGuard() {
        if (old_) SelectObject(dc_, old_);
    }
    AnnSelectGuard(const AnnSelectGuard&) = delete;
    AnnSelectGuard& operator=(const AnnSelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Selects a palette into a DC (as a background palette when asked) and the
// previous one back at the end. A null palette is not selected.
class AnnSelectPalette {
public:
    AnnSelectPalette(HDC dc, HPALETTE palette, BOOL background)
        : dc_(dc), old_(palette ? SelectPalette(dc, palette, background) : nullptr), background_(background) {}
    ~AnnSelectPalette() {
        if (old_) SelectPalette(dc_, old_, background_);
    }
    AnnSelectPalette(const AnnSelectPalette&) = delete;
    AnnSelectPalette& operator=(const AnnSelectPalette&) = delete;

private:
    HDC dc_;
    HPALETTE old_;
    BOOL background_;
};

// SaveDC at the start, RestoreDC of that state at the end.
class AnnSavedDC {
public:
    explicit AnnSavedDC(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~AnnSavedDC() {
        if (saved_) RestoreDC(dc_, saved_);
    }
    AnnSavedDC(const AnnSavedDC&) = delete;
    AnnSavedDC& operator=(const AnnSavedDC&) = delete;

private:
    HDC dc_;
    int saved_;
};

// The DC's clip region, put back at the end: a copy in a tracked region, or
// no clip at all when the DC had none (or the copy could not be made).
class AnnSavedClip {
public:
    explicit AnnSavedClip(HDC dc, int line = __builtin_LINE(), const char* file = __builtin_FILE())
        : dc_(dc), rgn_(Z_KrnCreateRectRgn(0, 0, 0, 0, line, file)) {
        if (rgn_ && GetClipRgn(dc, rgn_) != 1) {
            Z_KrnDeleteObject(rgn_);
            rgn_ = nullptr;
        }
    }
    ~AnnSavedClip() {
        SelectClipRgn(dc_, rgn_);
        if (rgn_) Z_KrnDeleteObject(rgn_);
    }
    AnnSavedClip(const AnnSavedClip&) = delete;
    AnnSavedClip& operator=(const AnnSavedClip&) = delete;

private:
    HDC dc_;
    HRGN rgn_;
};

// A window's DC (null: the screen's) from Z_KrnGetDC, released at the end.
class AnnWindowDC {
public:
    explicit AnnWindowDC(HWND window, int line = __builtin_LINE(), const char* file = __builtin_FILE())
        : window_(window), dc_(Z_KrnGetDC(window, line, file)) {}
    ~AnnWindowDC() {
        if (dc_) Z_KrnReleaseDC(window_, dc_);
    }
    AnnWindowDC(const AnnWindowDC&) = delete;
    AnnWindowDC& operator=(const AnnWindowDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// A memory DC compatible with another, deleted at the end.
class AnnMemoryDC {
public:
    explicit AnnMemoryDC(HDC like, int line = __builtin_LINE(), const char* file = __builtin_FILE())
        : dc_(Z_KrnCreateCompatibleDC(like, line, file)) {}
    ~AnnMemoryDC() {
        if (dc_) Z_KrnDeleteDC(dc_);
    }
    AnnMemoryDC(const AnnMemoryDC&) = delete;
    AnnMemoryDC& operator=(const AnnMemoryDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

// GlobalLock on a block, GlobalUnlock at the end when the lock was granted.
class AnnGlobalLock {
public:
    explicit AnnGlobalLock(HGLOBAL block) : block_(block), bytes_(GlobalLock(block)) {}
    ~AnnGlobalLock() {
        if (bytes_) GlobalUnlock(block_);
    }
    AnnGlobalLock(const AnnGlobalLock&) = delete;
    AnnGlobalLock& operator=(const AnnGlobalLock&) = delete;
    void* get() const { return bytes_; }
    explicit operator bool() const { return bytes_ != nullptr; }

private:
    HGLOBAL block_;
    void* bytes_;
};

// A tracked array of window points (from Z_KrnAlloc, as annAllocClientPoints
// and the curve and ellipse builders make them), freed at the end unless
// released to a new owner.
class AnnClientPoints {
public:
    explicit AnnClientPoints(POINT* points = nullptr) : p_(points) {}
    ~AnnClientPoints() {
        if (p_) Z_KrnFree(p_, __LINE__, __FILE__);
    }
    AnnClientPoints(const AnnClientPoints&) = delete;
    AnnClientPoints& operator=(const AnnClientPoints&) = delete;
    POINT* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    POINT* release() {
        POINT* p = p_;
        p_ = nullptr;
        return p;
    }

private:
    POINT* p_;
};
