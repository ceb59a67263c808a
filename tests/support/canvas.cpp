/*
 * Gives drawing tests a bitmap in memory whose pixels can be read directly, and a way to compare a
 * DC before and after a drawing call. The constructor selects a DIB section into a memory DC, so
 * GDI writes to the same memory that the probes read through bits_. The public probes flush GDI
 * first and then go through raw, which does not flush. DcState captures its values once, and
 * equality is simply an empty diff.
 */
#include "canvas.h"

#include <sstream>

Canvas::Canvas(int width, int height, COLORREF fill) : w_(width), h_(height) {
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // top-down: row y at bits_ + y * width
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
    clear(fill);
}

Canvas::~Canvas() {
    // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
    // first.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

void Canvas::clear(COLORREF fill) {
    GdiFlush();
    // A COLORREF keeps red in the low byte, while a 32-bit DIB pixel keeps blue there, so the
    // channels are swapped: RGB(255, 0, 0) is 0x0000FF as a COLORREF and is stored as 0xFF0000.
    const uint32_t v = (uint32_t(GetRValue(fill)) << 16) | (uint32_t(GetGValue(fill)) << 8) | GetBValue(fill);
    for (int i = 0; i < w_ * h_; ++i) bits_[i] = v;
}

COLORREF Canvas::pixel(int x, int y) const {
    GdiFlush();
    return raw(x, y);
}

COLORREF Canvas::raw(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return CLR_INVALID;
    const uint32_t v = bits_[y * w_ + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

int Canvas::count(COLORREF color, const RECT& r) const {
    GdiFlush();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < w_ && y < h_ && raw(x, y) == color) ++n;
    return n;
}

int Canvas::count(COLORREF color) const { return count(color, RECT{0, 0, w_, h_}); }

int Canvas::countOther(COLORREF color, const RECT& r) const {
    GdiFlush();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < w_ && y < h_ && raw(x, y) != color) ++n;
    return n;
}

int Canvas::countOther(COLORREF color) const { return countOther(color, RECT{0, 0, w_, h_}); }

RECT Canvas::bounds(COLORREF background) const {
    GdiFlush();
    // Starts inside out so that the first differing pixel sets all four edges. Right and bottom
    // are exclusive: a lone pixel at (3, 5) gives {3, 5, 4, 6}.
    RECT r{w_, h_, 0, 0};
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (raw(x, y) != background) {
                if (x < r.left) r.left = x;
                if (y < r.top) r.top = y;
                if (x + 1 > r.right) r.right = x + 1;
                if (y + 1 > r.bottom) r.bottom = y + 1;
            }
    if (r.right <= r.left) r = RECT{0, 0, 0, 0};
    return r;
}

DcState::DcState(HDC dc) {
    // Handles are compared by identity, so an equal-looking but different pen counts as a change.
    pen = GetCurrentObject(dc, OBJ_PEN);
    brush = GetCurrentObject(dc, OBJ_BRUSH);
    font = GetCurrentObject(dc, OBJ_FONT);
    text = GetTextColor(dc);
    back = GetBkColor(dc);
    bkMode = GetBkMode(dc);
    rop2 = GetROP2(dc);
    polyFill = GetPolyFillMode(dc);
    textAlign = int(GetTextAlign(dc));
    GetBrushOrgEx(dc, &brushOrg);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    hasClip = GetClipRgn(dc, r) == 1;
    if (hasClip) {
        // The first call only returns the size needed; the second fills the buffer.
        clip.resize(GetRegionData(r, 0, nullptr));
        GetRegionData(r, DWORD(clip.size()), reinterpret_cast<RGNDATA*>(clip.data()));
    }
    DeleteObject(r);
}

bool DcState::operator==(const DcState& o) const { return diff(o).empty(); }

std::string DcState::diff(const DcState& o) const {
    std::ostringstream s;
    if (pen != o.pen) s << " pen";
    if (brush != o.brush) s << " brush";
    if (font != o.font) s << " font";
    if (text != o.text) s << " text colour";
    if (back != o.back) s << " background colour";
    if (bkMode != o.bkMode) s << " background mode";
    if (rop2 != o.rop2) s << " ROP2";
    if (polyFill != o.polyFill) s << " polygon fill mode";
    if (textAlign != o.textAlign) s << " text alignment";
    if (brushOrg.x != o.brushOrg.x || brushOrg.y != o.brushOrg.y) s << " brush origin";
    if (hasClip != o.hasClip || clip != o.clip) s << " clip";
    return s.str();
}
