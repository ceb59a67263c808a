// Drawing a rich-text object: the hidden RichEdit control renders the
// object's RTF (WM_PRINTCLIENT, at the zoom of the view) into an off-screen
// picture whose background is a key colour, and the picture is laid over the
// object's rectangle without that colour, so the page shows through.
#include <richedit.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/bounds.h"
#include "core/gdi.h"
#include "core/geometry.h"
#include "core/rich_edit.h"
#include "render/draw.h"
#include "render/pictures.h"
#include "zwkrn.h"

namespace {
// Near white, so that the smoothed edges of glyphs stay light.
constexpr COLORREF kKey = RGB(255, 254, 255);
constexpr uint32_t kKeyPixel = uint32_t(GetRValue(kKey)) << 16 | uint32_t(GetGValue(kKey)) << 8 | GetBValue(kKey);

// A w x h top-down 32-bit picture.
BITMAPINFO pictureInfo(int w, int h) {
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    return bmi;
}

// The tracked memory DC with a w x h 32-bit picture selected.
class OffscreenPicture {
public:
    OffscreenPicture(int w, int h) {
        const BITMAPINFO bmi = pictureInfo(w, h);
        dc_ = Z_KrnCreateCompatibleDC(nullptr, __LINE__, __FILE__);
        if (!dc_) return;
        void* bits = nullptr;
        bitmap_ = Z_KrnCreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0, __LINE__, __FILE__);
        if (!bitmap_ || !bits) return;
        old_ = SelectObject(dc_, bitmap_);
        bits_ = static_cast<uint32_t*>(bits);
        for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) bits_[i] = kKeyPixel;
    }
    ~OffscreenPicture() {
        if (old_) SelectObject(dc_, old_);
        if (bitmap_) Z_KrnDeleteObject(bitmap_);
        if (dc_) Z_KrnDeleteDC(dc_);
    }
    OffscreenPicture(const OffscreenPicture&) = delete;
    OffscreenPicture& operator=(const OffscreenPicture&) = delete;
    HDC dc() const { return old_ ? dc_ : nullptr; }
    const uint32_t* bits() const { return bits_; }

private:
    HDC dc_ = nullptr;
    uint32_t* bits_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A printer's driver may paint the key colour of a transparent blit (the
// PostScript one does): there the picture is laid on through a clip region
// of its pixels that are not the key.
void layOverPrinter(HDC dc, int x, int y, int w, int h, const uint32_t* px) {
    std::vector<RECT> runs;
    for (int row = 0; row < h; ++row) {
        const uint32_t* line = px + size_t(row) * size_t(w);
        for (int i = 0; i < w;) {
            if ((line[i] & 0xFFFFFF) == kKeyPixel) {
                ++i;
                continue;
            }
            const int start = i;
            while (i < w && (line[i] & 0xFFFFFF) != kKeyPixel) ++i;
            runs.push_back(RECT{start, row, i, row + 1});
        }
    }
    if (runs.empty()) return;
    std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    rd->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(runs.size()),
                            DWORD(runs.size() * sizeof(RECT)), RECT{0, 0, w, h}};
    std::memcpy(rd->Buffer, runs.data(), runs.size() * sizeof(RECT));
    AnnGdiOwner<HRGN> shape(ExtCreateRegion(nullptr, DWORD(data.size()), rd));
    if (!shape) return;
    Z_KrnTrack(ZWKRN_KIND_OBJECT, shape.get(), __LINE__, __FILE__);
    // Clip regions are in device units.
    POINT origin{x, y};
    LPtoDP(dc, &origin, 1);
    OffsetRgn(shape.get(), origin.x, origin.y);
    annIntersectClipRgn(dc, shape.get());
    const BITMAPINFO bmi = pictureInfo(w, h);
    StretchDIBits(dc, x, y, w, h, 0, 0, w, h, px, &bmi, DIB_RGB_COLORS, SRCCOPY);
}

// The control's zoom: a point of text becomes |m11| * 100 / 72 pixels of the
// target, the control itself counting a point as dpi / 72 pixels of the screen.
double zoomOf(const AnnMatrix* m) {
    const double m11 = m ? m->m11 : 1.0;
    double dpi = 96;
    if (AnnWindowDC screen{nullptr}) {
        const int x = GetDeviceCaps(screen.get(), LOGPIXELSX);
        if (x > 0) dpi = x;
    }
    return std::fabs(m11) * 100.0 / dpi;
}

void renderContent(HDC dc, AnnObject* obj, const AnnMatrix* m) {
    const double zoom = zoomOf(m);
    // Nothing at a zero (or unusable) scale; the control zooms from 1/64 to 64.
    if (!(zoom > 0) || !std::isfinite(zoom)) return;
    const int num = annRound(zoom * 1000);
    if (num < 16 || num > 64000) return;
    HWND wnd = annRichEditHidden();
    if (!wnd || annRichEditStreamIn(wnd, ANN_SF_RTF, obj->rtfData, obj->rtfLength) != 1) return;

    RECT rc;
    annRectToClientRect(m, &obj->rect3, &rc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    const int inset = obj->textShowBorder ? 5 + annRound(annScaleLength(obj, m, obj->lineWidth)) / 2 : 2;
    InflateRect(&rc, -inset, -inset);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) return;

    // The control's client area becomes the box.
    RECT window, client;
    GetWindowRect(wnd, &window);
    GetClientRect(wnd, &client);
    const int frameW = (window.right - window.left) - client.right, frameH = (window.bottom - window.top) - client.bottom;
    SetWindowPos(wnd, nullptr, 0, 0, w + frameW, h + frameH, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    SendMessageW(wnd, EM_SETZOOM, WPARAM(num), LPARAM(1000));
    SendMessageW(wnd, EM_SETBKGNDCOLOR, 0, LPARAM(kKey));

    // Only the part that can be seen is rendered off-screen (a zoomed object
    // may be far larger than the window); the control lays out the whole box.
    RECT seen, clipBox;
    if (GetClipBox(dc, &clipBox) == ERROR || !IntersectRect(&seen, &rc, &clipBox)) seen = rc;
    const int sw = seen.right - seen.left, sh = seen.bottom - seen.top;
    OffscreenPicture picture(sw, sh);
    if (sw > 0 && sh > 0 && picture.dc()) {
        SetViewportOrgEx(picture.dc(), rc.left - seen.left, rc.top - seen.top, nullptr);
        SendMessageW(wnd, WM_PRINTCLIENT, WPARAM(picture.dc()), PRF_CLIENT);
        SetViewportOrgEx(picture.dc(), 0, 0, nullptr);
        GdiFlush();
        const DWORD kind = GetObjectType(dc);
        if (kind == OBJ_ENHMETADC || kind == OBJ_METADC)
            annLayKeyedPicture(dc, seen.left, seen.top, sw, sh, picture.bits(), kKey);
        else if (GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER)
            layOverPrinter(dc, seen.left, seen.top, sw, sh, picture.bits());
        else
            GdiTransparentBlt(dc, seen.left, seen.top, sw, sh, picture.dc(), 0, 0, sw, sh, kKey);
    }
    SendMessageW(wnd, EM_SETZOOM, 0, 0);
}
}  // namespace

int annDrawRichText(HDC dc, const RECT* paint, AnnObject* obj, const AnnMatrix* m) {
    if (!obj || !obj->rtfData) return 0;
    AnnObjectDC set(dc, paint, obj, m);
    if (obj->textShowText) {
        AnnSavedDC clip(dc);
        renderContent(dc, obj, m);
    }
    if (obj->textShowBorder) {
        // Only the frame: the content stays visible inside it.
        AnnSelectGuard hollow(dc, GetStockObject(NULL_BRUSH));
        annDrawRect3(dc, m, &obj->rect3, nullptr, obj, 1);
    }
    return 1;
}
