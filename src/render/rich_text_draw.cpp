// Drawing a rich-text object: the hidden RichEdit control renders the
// object's RTF (WM_PRINTCLIENT, at the zoom of the view) into an off-screen
// picture whose background is a key colour, and the picture is laid over the
// object's rectangle without that colour, so the page shows through.
#include <richedit.h>

#include <algorithm>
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
    const BITMAPINFO bmi = annTopDownPictureInfo(w, h);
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

// A picture of the whole box is kept up to this size; a larger box keeps
// the part last seen.
constexpr double kKeptPixels = 2.0 * 1024 * 1024;
// The bytes of RTF the control reads for drawing: it lays out a paragraph in
// time that grows with the square of its length, so a longer text is drawn
// from its start (what a box shows of it).
constexpr uint32_t kDrawnBytes = 8192;

uint64_t mix(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// What a picture shows: the content, the box's size, the zoom and the part
// of the box it holds.
uint64_t pictureKey(const AnnObject* obj, int w, int h, int num, const RECT& part) {
    uint64_t k = mix(1469598103934665603ull, obj->rtfData, obj->rtfLength);
    const int32_t values[7] = {w, h, num, part.left, part.top, part.right, part.bottom};
    return mix(k, values, sizeof values);
}

// The RTF into the control, a long one cut after kDrawnBytes with its open
// groups closed; false when the control refuses it.
bool streamInStart(HWND wnd, const AnnObject* obj) {
    if (obj->rtfLength <= kDrawnBytes) return annRichEditStreamIn(wnd, ANN_SF_RTF, obj->rtfData, obj->rtfLength) == 1;
    uint8_t start[kDrawnBytes + 64];
    uint32_t depth = 0, n = 0;
    for (; n < kDrawnBytes; ++n) {
        const uint8_t c = obj->rtfData[n];
        start[n] = c;
        if (c == '\\' && n + 1 < kDrawnBytes) {
            ++n;  // an escaped brace counts for nothing
            start[n] = obj->rtfData[n];
        } else if (c == '{') ++depth;
        else if (c == '}' && depth > 0) --depth;
    }
    while (depth > 0 && n < sizeof start) start[n++] = '}', --depth;
    return annRichEditStreamIn(wnd, ANN_SF_RTF, start, n) == 1;
}

// The part (box coordinates) of the content laid out in a w x h box at the
// zoom, as a new tracked picture whose background is the key colour; null
// when it cannot be made.
HBITMAP renderPicture(const AnnObject* obj, int w, int h, int num, const RECT& part) {
    HWND wnd = annRichEditHidden();
    if (!wnd) return nullptr;
    // The control takes its size and zoom before the text, so that the text
    // is laid out once, as it comes in.
    RECT window, client;
    GetWindowRect(wnd, &window);
    GetClientRect(wnd, &client);
    const int frameW = (window.right - window.left) - client.right, frameH = (window.bottom - window.top) - client.bottom;
    SetWindowPos(wnd, nullptr, 0, 0, w + frameW, h + frameH, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    SendMessageW(wnd, EM_SETZOOM, WPARAM(num), LPARAM(1000));
    HBITMAP result = nullptr;
    if (streamInStart(wnd, obj)) {
        SendMessageW(wnd, EM_SETBKGNDCOLOR, 0, LPARAM(kKey));
        AnnOffscreenPicture picture(part.right - part.left, part.bottom - part.top, kKey);
        if (picture.dc()) {
            SetViewportOrgEx(picture.dc(), -part.left, -part.top, nullptr);
            SendMessageW(wnd, WM_PRINTCLIENT, WPARAM(picture.dc()), PRF_CLIENT);
            GdiFlush();
            result = picture.takeBitmap();
        }
    }
    // Emptied first, so that the zoom going back lays nothing out again.
    SetWindowTextW(wnd, L"");
    SendMessageW(wnd, EM_SETZOOM, 0, 0);
    return result;
}

void renderContent(HDC dc, AnnObject* obj, const AnnMatrix* m) {
    const double zoom = zoomOf(m);
    // Nothing at a zero (or unusable) scale; the control zooms from 1/64 to 64.
    if (!(zoom > 0) || !std::isfinite(zoom)) return;
    const int num = annRound(zoom * 1000);
    if (num < 16 || num > 64000) return;

    RECT rc;
    annRectToClientRect(m, &obj->rect3, &rc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    const int inset = obj->textShowBorder ? 5 + annRound(annScaleLength(obj, m, obj->lineWidth)) / 2 : 2;
    InflateRect(&rc, -inset, -inset);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) return;

    // The content is laid out for the whole box, and only what can be seen
    // is drawn; the picture is kept for the next draws of the same content,
    // size and zoom.
    RECT seen, clipBox;
    if (GetClipBox(dc, &clipBox) == ERROR) clipBox = rc;
    if (!IntersectRect(&seen, &rc, &clipBox)) return;
    RECT part = double(w) * h <= kKeptPixels ? RECT{0, 0, w, h}
                                             : RECT{seen.left - rc.left, seen.top - rc.top, seen.right - rc.left,
                                                    seen.bottom - rc.top};
    // The key is never 0, what a new object holds; a content the control
    // refused keeps its key without a picture and is not tried again.
    const uint64_t key = pictureKey(obj, w, h, num, part) | 1;
    if (obj->rtfPictureKey != key) {
        if (obj->rtfPicture) Z_KrnDeleteObject(obj->rtfPicture);
        obj->rtfPicture = renderPicture(obj, w, h, num, part);
        obj->rtfPictureKey = key;
    }
    if (!obj->rtfPicture) return;
    const int sw = seen.right - seen.left, sh = seen.bottom - seen.top;
    const int sx = seen.left - rc.left - part.left, sy = seen.top - rc.top - part.top;
    const DWORD kind = GetObjectType(dc);
    const bool metafile = kind == OBJ_ENHMETADC || kind == OBJ_METADC;
    if (metafile || GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER) {
        // Metafiles and printer drivers do not keep a transparent blit's key
        // out: the seen pixels are laid on in records they do take.
        DIBSECTION ds;
        if (GetObjectW(obj->rtfPicture, sizeof ds, &ds) != int(sizeof ds) || !ds.dsBm.bmBits) return;
        auto* px = static_cast<uint32_t*>(KRN_ALLOC(uint32_t(sw) * uint32_t(sh), sizeof(uint32_t)));
        if (!px) return;
        const auto* bits = static_cast<const uint32_t*>(ds.dsBm.bmBits);
        for (int y = 0; y < sh; ++y)
            std::memcpy(px + size_t(y) * size_t(sw), bits + size_t(sy + y) * size_t(ds.dsBm.bmWidth) + size_t(sx),
                        size_t(sw) * sizeof(uint32_t));
        if (metafile) annLayKeyedPicture(dc, seen.left, seen.top, sw, sh, px, kKey);
        else layOverPrinter(dc, seen.left, seen.top, sw, sh, px);
        KRN_FREE(px);
        return;
    }
    AnnMemoryDC source(nullptr);
    if (!source) return;
    AnnSelectGuard select(source.get(), obj->rtfPicture);
    GdiTransparentBlt(dc, seen.left, seen.top, sw, sh, source.get(), sx, sy, sw, sh, kKey);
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
