// A 32-bit DIB section to draw on, with pixel probes, and a snapshot of a
// DC's drawing state to check that a drawer left the caller's DC as it was.
//
//   Canvas c(200, 100);                       // white
//   Z_AnnDraw(c.dc(), nullptr, root);
//   EXPECT_EQ(c.pixel(10, 10), RGB(255, 0, 0));
//   DcState before(c.dc()); ...; EXPECT_EQ(DcState(c.dc()), before);
#pragma once
#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // Every pixel set to the colour (GDI calls are flushed first).
    void clear(COLORREF fill);
    // The colour at (x, y) as a COLORREF; CLR_INVALID outside the canvas.
    COLORREF pixel(int x, int y) const;
    // How many pixels of the rectangle (clipped to the canvas) have the colour.
    int count(COLORREF color, const RECT& r) const;
    int count(COLORREF color) const;
    // How many pixels of the rectangle differ from the colour.
    int countOther(COLORREF color, const RECT& r) const;
    int countOther(COLORREF color) const;
    // The smallest rectangle holding every pixel that differs from the colour
    // (empty when none does).
    RECT bounds(COLORREF background) const;

private:
    COLORREF raw(int x, int y) const;  // no flush
    int w_, h_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// What a drawer must leave as it found it in the caller's DC.
struct DcState {
    explicit DcState(HDC dc);
    HGDIOBJ pen, brush, font;
    COLORREF text, back;
    int bkMode, rop2, polyFill, textAlign;
    POINT brushOrg;
    bool hasClip;
    std::vector<uint8_t> clip;  // region data of the clip, when there is one
    bool operator==(const DcState& o) const;
    // The members that differ, for failure messages.
    std::string diff(const DcState& o) const;
};
