// Measuring, fitting and the paragraph and line loop of box text
// (annDrawTextLines). The text object's own drawer is in text_object.cpp.
#include "render/text_layout.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "render/text_layout_lines.h"
#include "zwkrn.h"

namespace {

// Breaks text into lines that fit a box and draws them in one of four right-angle rotations.
// annDrawTextLines picks a DC to measure with, then annLayoutParagraphs asks annFitTextChars for
// each line's end and hands line and alignment offset to an AnnTextLineSink, which holds the pen
// and decides whether another line may follow. GDI measuring and output calls go through g_seam,
// shared by every layout, whose null members fall back to GDI. A measure filled by
// annGetCharWidths has to stay open through the layout and be closed with end() afterwards.
AnnTextSeam g_seam{};

BOOL extentOf(HDC dc, const wchar_t* text, int count, SIZE* out) {
    return g_seam.extent ? g_seam.extent(dc, text, count, out) : GetTextExtentPoint32W(dc, text, count, out);
}

BOOL charWidthsOf(HDC dc, UINT first, UINT last, INT* out) {
    return g_seam.charWidths ? g_seam.charWidths(dc, first, last, out) : GetCharWidth32W(dc, first, last, out);
}

BOOL metricsOf(HDC dc, TEXTMETRICW* out) {
    return g_seam.metrics ? g_seam.metrics(dc, out) : GetTextMetricsW(dc, out);
}

// Characters below U+0300 skip the system lookup. A failed lookup counts as not combining, so the
// character then starts a boundary of its own.
bool isCombining(wchar_t c) {
    if (c < 0x0300) return false;
    WORD type = 0;
    return GetStringTypeW(CT_CTYPE3, &c, 1, &type) && (type & C3_NONSPACING);
}

}  // namespace

// The struct is copied, so the caller's may go out of scope; the function pointers stay in force
// until the next call.
void annSetTextSeam(const AnnTextSeam* seam) { g_seam = seam ? *seam : AnnTextSeam{}; }

BOOL annTextOut(HDC dc, int x, int y, const wchar_t* text, int count) {
    return g_seam.textOut ? g_seam.textOut(dc, x, y, text, count) : TextOutW(dc, x, y, text, count);
}

// An "e" followed by U+0301 advances by 2, a surrogate pair with one mark by 3. The result never
// passes end, and an unpaired surrogate counts as one character.
int annTextNextChar(const wchar_t* text, int i, int end) {
    if (i >= end) return end;
    int j = i + 1;
    if (j < end && IS_HIGH_SURROGATE(text[i]) && IS_LOW_SURROGATE(text[j])) ++j;
    while (j < end && isCombining(text[j])) ++j;
    return j;
}

// Mirrors annTextNextChar: marks are stepped over first, then the pair they may belong to. It
// stops at start even if that is in the middle of a character.
int annTextPrevChar(const wchar_t* text, int start, int i) {
    if (i <= start) return start;
    int j = i - 1;
    while (j > start && isCombining(text[j])) --j;
    if (j > start && IS_LOW_SURROGATE(text[j]) && IS_HIGH_SURROGATE(text[j - 1])) --j;
    return j;
}

int annTextRunWidth(HDC dc, const wchar_t* text, int start, int end) {
    if (end <= start) return 0;
    SIZE s{};
    if (extentOf(dc, text + start, end - start, &s)) return s.cx;
    return annTextCharsWidth(dc, text, start, end);
}

int annTextCharsWidth(HDC dc, const wchar_t* text, int start, int end) {
    long long sum = 0;
    for (int i = start; i < end;) {
        const int next = annTextNextChar(text, i, end);
        SIZE s{};
        sum += extentOf(dc, text + i, next - i, &s) ? s.cx : 1;
        i = next;
    }
    // Summed in 64 bits and capped, so a very long run cannot wrap to a negative width.
    return sum > INT_MAX ? INT_MAX : int(sum);
}

void AnnTextMeasure::end() {
    if (screen) {
        // Restoring deselects the caller's font, so the DC is not released with that font still in
        // it.
        if (saved) RestoreDC(screen, saved);
        Z_KrnReleaseDC(nullptr, screen);
    }
    screen = nullptr;
    saved = 0;
    dc = nullptr;
}

int annGetCharWidths(HDC target, HFONT font, AnnTextMeasure* out) {
    out->dc = target;
    // On success screen stays null, and end() then has nothing to release.
    if (charWidthsOf(target, 0, 255, out->widths)) return 1;
    // A metafile DC cannot measure: a screen DC with the font stands in.
    HDC screen = Z_KrnGetDC(nullptr, __LINE__, __FILE__);
    if (screen) {
        out->screen = screen;
        out->saved = SaveDC(screen);
        if (font) SelectObject(screen, font);
        out->dc = screen;
        if (charWidthsOf(screen, 0, 255, out->widths)) return 1;
        // One failure abandons the whole table; the widths already stored are overwritten with 1
        // below.
        bool all = true;
        for (int c = 0; c < 256 && all; ++c) {
            const wchar_t ch = wchar_t(c);
            SIZE s{};
            if (extentOf(screen, &ch, 1, &s)) out->widths[c] = s.cx;
            else all = false;
        }
        if (all) return 1;
    }
    // Nothing can measure this font: every character counts 1 and the layout goes on.
    for (INT& w : out->widths) w = 1;
    return 0;
}

int annGetLineHeight(HDC dc) {
    TEXTMETRICW tm{};
    if (!metricsOf(dc, &tm)) return 0;
    return tm.tmHeight + tm.tmExternalLeading;
}

// Estimates by summing single characters, then corrects by measuring the whole run. With
// characters 10 wide and maxWidth 35, the sum passes at 40, so cand is 4; if the run also measures
// 40, it steps back to 3 characters (30). If the run measures only 34, the last loop tries to add
// more.
int annFitTextChars(HDC dc, int maxWidth, const wchar_t* text, int start, int end) {
    if (!text || start >= end) return start;
    // Single characters until their sum exceeds the width.
    long long sum = 0;
    int cand = start;
    while (cand < end) {
        const int next = annTextNextChar(text, cand, end);
        SIZE s{};
        // A character that cannot be measured counts 1, so the sum still grows.
        sum += extentOf(dc, text + cand, next - cand, &s) ? s.cx : 1;
        cand = next;
        if (sum > maxWidth) break;
    }
    // The smallest result allowed. Even a box narrower than one character gets that character,
    // which keeps the caller's line loop moving forward.
    const int first = annTextNextChar(text, start, end);
    const int width = annTextRunWidth(dc, text, start, cand);
    if (width > maxWidth && cand > first) {
        int e = cand;
        for (;;) {
            e = annTextPrevChar(text, start, e);
            if (e <= start) return first;
            if (annTextRunWidth(dc, text, start, e) <= maxWidth) return e;
        }
    }
    if (width >= maxWidth || cand == end) return cand;
    // The run as a whole is narrower than its characters (kerning): go on.
    int e = cand;
    while (e < end) {
        const int next = annTextNextChar(text, e, end);
        if (annTextRunWidth(dc, text, start, next) > maxWidth) return e;
        e = next;
    }
    return end;
}

int annLayoutParagraphs(const wchar_t* text, int n, const AnnTextMeasure& measure, int boxWidth, uint32_t align,
                        AnnTextLineSink& sink) {
    HDC dc = measure.dc;
    const int space = measure.widths[L' '];
    int pos = 0;
    while (pos < n) {
        int paraEnd = pos;
        while (paraEnd < n && text[paraEnd] != L'\r') ++paraEnd;
        // Reached by a carriage return at the very start or right after a line feed: "a\r\n\r\nb"
        // gives a blank line, while "a\r\rb" does not, because the first break swallows both
        // returns.
        if (paraEnd == pos) {
            sink.advance();
        } else {
            int start = pos;
            for (;;) {
                const int fit = annFitTextChars(dc, boxWidth, text, start, paraEnd);
                int end = paraEnd;
                if (fit < paraEnd) {
                    end = fit;
                    // Starts at fit itself, since a space there means everything before it fits.
                    // In "ab cd" with characters 10 wide and a box of 40, fit is 4 and the space
                    // at 2 ends the line. Stopping above start keeps a leading space from
                    // producing an empty line.
                    for (int k = fit; k > start; --k) {
                        if (text[k] == L' ') {
                            end = k;
                            break;
                        }
                    }
                }
                int trailing = 0;
                for (int k = end; k > start && text[k - 1] == L' '; --k) ++trailing;
                // For "ab  cd" in a box of 50, the line is "ab " with one trailing space: 30 - 10
                // = 20, so the offset is 15 centred and 30 right-aligned.
                const long long width = (long long)annTextCharsWidth(dc, text, start, end) - (long long)trailing * space;
                long long offset = 0;
                if (align == 2) offset = (boxWidth - width) / 2;  // truncates toward zero
                else if (align == 3) offset = boxWidth - width;
                sink.line(text + start, end - start, int(offset));
                sink.advance();
                int next = end;
                while (next < paraEnd && text[next] == L' ') ++next;
                pos = next;
                // Tested after the spaces are skipped, so spaces left at the paragraph's end do
                // not make an extra line.
                if (next >= paraEnd) break;
                // The dropped spaces count as consumed; a second box therefore starts directly
                // with the next word.
                if (!sink.goOn()) return next;
                start = next;
            }
        }
        // The paragraph's end: every carriage return, then at most one line feed.
        int p = paraEnd;
        while (p < n && text[p] == L'\r') ++p;
        if (p < n && text[p] == L'\n') ++p;
        pos = p;
        if (pos >= n || !sink.goOn()) return pos;
    }
    return pos;
}

namespace {

// The pen of annDrawTextLines, moving by one line per rotation.
class BoxSink : public AnnTextLineSink {
public:
    // The pen starts at the corner where turned text begins: at 90 degrees text runs up from the
    // bottom left and its lines stack to the right. The default cases stand for 270, as
    // annDrawTextLines lets no other value through.
    BoxSink(HDC dc, const RECT& box, int rotation, int lineHeight) : dc_(dc), box_(box), rot_(rotation), L_(lineHeight) {
        switch (rotation) {
        case 0: x_ = box.left, y_ = box.top; break;
        case 90: x_ = box.left, y_ = box.bottom; break;
        case 180: x_ = box.right, y_ = box.bottom; break;
        default: x_ = box.right, y_ = box.top; break;
        }
    }
    void line(const wchar_t* s, int count, int offset) override {
        int x = x_, y = y_;
        switch (rot_) {
        case 0: x += offset; break;
        case 90: y -= offset; break;
        case 180: x -= offset; break;
        default: y += offset; break;
        }
        annTextOut(dc_, x, y, s, count);
    }
    void advance() override {
        switch (rot_) {
        case 0: y_ += L_; break;
        case 90: x_ += L_; break;
        case 180: y_ -= L_; break;
        default: x_ -= L_; break;
        }
    }
    // Only the pen is compared with the far edge, not the line's full height. With a box of 0 to
    // 50 and lines of 20, the line at 40 is still drawn and reaches 60; a clip has to cut it.
    bool goOn() override {
        switch (rot_) {
        case 0: return y_ < box_.bottom;
        case 90: return x_ < box_.right;
        case 180: return y_ > box_.top;
        default: return x_ > box_.left;
        }
    }
    int y() const { return y_; }

private:
    HDC dc_;
    RECT box_;
    int rot_;
    int L_;
    int x_ = 0, y_ = 0;
};

}  // namespace

void annDrawTextLines(HDC dc, HFONT font, const wchar_t** text, int* length, RECT* box, const AnnObject* obj,
                      int rotation) {
    // The early returns leave *text, *length and the box as they were.
    if (!text || !*text || !length || *length <= 0 || !box) return;
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return;
    if (box->right <= box->left || box->bottom <= box->top) return;
    const wchar_t* t = *text;
    // Stops at a terminator or at *length, whichever comes first, so the text need not be
    // terminated.
    const int n = int(wcsnlen(t, size_t(*length)));
    if (n == 0) return;

    AnnTextMeasure measure;
    annGetCharWidths(dc, font, &measure);
    // If the metrics fail this is 0 and the pen stands still; the loop still ends, because each
    // line consumes at least one character.
    const int L = annGetLineHeight(measure.dc);
    const bool upright = rotation == 0 || rotation == 180;
    // The side that lines run along: a 100 by 40 box at 90 degrees breaks lines at 40 and stacks
    // them across 100.
    const int W = upright ? box->right - box->left : std::abs(box->bottom - box->top);
    BoxSink sink(dc, *box, rotation, L);
    const int consumed = annLayoutParagraphs(t, n, measure, W, obj ? obj->textAlign : 1, sink);
    // Must follow the layout, which measures on this DC up to the last line.
    measure.end();
    *text = t + consumed;
    *length -= consumed;
    box->bottom = sink.y();
}
