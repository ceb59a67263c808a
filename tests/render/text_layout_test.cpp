// The line breaker of box text: where lines break, how they align, how a
// layout continues in a second box, the four rotations, fitting, and layouts
// whose font cannot be measured or whose DC is a metafile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas.h"
#include "krn_guard.h"
#include "render/text_layout.h"
#include "text_seam.h"
#include "zwann.h"

namespace {

// Runs box text through annDrawTextLines, mostly under a TextSeam, so that positions follow from
// fixed character and line sizes instead of a real font. draw() makes a canvas, installs the seam,
// lays out one text and returns the recorded lines together with what the call left in its in-out
// arguments; the tests compare these with positions worked out by hand. Fitting and unmeasurable
// fonts are tested by direct calls under a seam of their own mode. The metafile test uses no seam
// and looks at real pixels. Alignment values are 1 for left, 2 for centred and 3 for right.
AnnObject alignedBy(uint32_t align) {
    AnnObject o{};
    o.textAlign = align;
    return o;
}

// Besides the lines, this holds the three in-out arguments as the layout left them. rest points
// into the caller's text and owns nothing, so that text must outlive the result.
struct Drawn {
    std::vector<TextSeam::Line> lines;
    const wchar_t* rest;
    int length;
    RECT box;
};

// A negative length means the whole string. 0 is passed on as it is, so a test can ask for a
// layout of no characters.
Drawn draw(const wchar_t* text, RECT box, uint32_t align = 1, int rotation = 0, int length = -1) {
    Canvas canvas(200, 200);
    TextSeam seam;
    AnnObject o = alignedBy(align);
    Drawn d{{}, text, length < 0 ? int(wcslen(text)) : length, box};
    annDrawTextLines(canvas.dc(), nullptr, &d.rest, &d.length, &d.box, &o, rotation);
    // The seam records into static storage that the next TextSeam clears, so the lines are copied
    // out here.
    d.lines = seam.lines();
    return d;
}

struct BreakCase {
    const char* name;
    const wchar_t* text;
    int width;
    uint32_t align;
    std::vector<std::wstring> lines;
    // One point per line: the loop below uses the same index for both vectors, so they must be
    // equally long.
    std::vector<POINT> at;
};

TEST(TextLayout, BreaksAndAlignsLines) {
    // "abc" is 30 wide, which leaves 20 of the 50: centred it starts at 10, right aligned at 20.
    // Had the two drawn spaces of "abc  " counted, that line would start at 0. An "x" of 10 in a
    // box of 5 leaves -5, and halving truncates toward zero, hence -2 centred and -5 on the right.
    const BreakCase cases[] = {
        {"break at a space", L"abc def", 50, 1, {L"abc", L"def"}, {{0, 0}, {0, 10}}},
        {"centred", L"abc def", 50, 2, {L"abc", L"def"}, {{10, 0}, {10, 10}}},
        {"right aligned", L"abc def", 50, 3, {L"abc", L"def"}, {{20, 0}, {20, 10}}},
        {"a word wider than the box", L"abcdefgh", 50, 1, {L"abcde", L"fgh"}, {{0, 0}, {0, 10}}},
        {"spaces before a break are drawn but not aligned", L"abc   def", 50, 3, {L"abc  ", L"def"},
         {{20, 0}, {20, 10}}},
        {"spaces at the paragraph's end", L"ab  ", 50, 3, {L"ab  "}, {{30, 0}}},
        {"CR CR is one break", L"A\r\rB", 50, 1, {L"A", L"B"}, {{0, 0}, {0, 10}}},
        {"CR LF CR LF leaves an empty line", L"A\r\n\r\nB", 50, 1, {L"A", L"B"}, {{0, 0}, {0, 20}}},
        {"a lone LF is a character", L"A\nB", 50, 1, {L"A\nB"}, {{0, 0}}},
        {"a character wider than the box, centred", L"x", 5, 2, {L"x"}, {{-2, 0}}},
        {"a character wider than the box, right", L"x", 5, 3, {L"x"}, {{-5, 0}}},
        {"a surrogate pair is never split", L"a\xD83D\xDE00", 15, 1, {L"a", L"\xD83D\xDE00"}, {{0, 0}, {0, 10}}},
    };
    for (const BreakCase& c : cases) {
        const Drawn d = draw(c.text, RECT{0, 0, c.width, 100}, c.align);
        // Stops the test on a wrong count, since the loop would otherwise index past the recorded
        // lines.
        ASSERT_EQ(d.lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(d.lines[i].text, c.lines[i]) << c.name << " line " << i;
            EXPECT_EQ(d.lines[i].x, c.at[i].x) << c.name << " line " << i;
            EXPECT_EQ(d.lines[i].y, c.at[i].y) << c.name << " line " << i;
        }
    }
}

TEST(TextLayout, StopsAtTheBoxAndReturnsTheRestForASecondBox) {
    const wchar_t* text = L"a\rb\rc\rd\re";
    // Lines start at 0, 10 and 20. The third starts above the bottom at 25 and is drawn although
    // it ends at 30; a fourth would start at 30.
    const Drawn d = draw(text, RECT{0, 0, 50, 25});
    ASSERT_EQ(d.lines.size(), 3u);
    EXPECT_EQ(d.lines[2].text, L"c");
    // Three letters and their three CRs are used up, so the rest starts at "d" and holds the 3
    // characters "d", CR and "e".
    EXPECT_EQ(d.rest, text + 6);
    EXPECT_EQ(d.length, 3);
    EXPECT_EQ(d.box.bottom, 30);
    // The first line is drawn even when it does not fit.
    EXPECT_EQ(draw(L"a\rb", RECT{0, 0, 50, 5}).lines.size(), 1u);
}

TEST(TextLayout, DrawsNothingAndChangesNothingWithoutWork) {
    const wchar_t* text = L"abc";
    // The four cases are a rotation that is no quarter turn, a box without width, a length of 0
    // and an empty text.
    for (const Drawn& d : {draw(text, RECT{0, 0, 50, 100}, 1, 45), draw(text, RECT{0, 0, 0, 100}),
                           draw(text, RECT{0, 0, 50, 100}, 1, 0, 0), draw(L"", RECT{0, 0, 50, 100})}) {
        EXPECT_TRUE(d.lines.empty());
        EXPECT_EQ(d.box.bottom, 100);
        // The empty text is a literal of its own, so its rest cannot equal text; there the
        // terminator is accepted instead.
        EXPECT_TRUE(d.rest == text || *d.rest == 0);
    }
}

TEST(TextLayout, EachRotationStartsAtItsCornerAndAdvancesItsWay) {
    struct Case {
        int rotation;
        POINT first, second;
    };
    // Box 100 x 50; "abc" (30 wide) centred, then "def" on the next line.
    const Case cases[] = {
        {0, {35, 0}, {35, 10}},    // W = 100: offset 35 along x
        {90, {0, 40}, {10, 40}},   // W = 50, from the bottom-left corner upward
        {180, {65, 50}, {65, 40}}, // from the bottom-right corner, right to left
        {270, {100, 10}, {90, 10}},
    };
    for (const Case& c : cases) {
        const Drawn d = draw(L"abc\rdef", RECT{0, 0, 100, 50}, 2, c.rotation);
        ASSERT_EQ(d.lines.size(), 2u) << c.rotation;
        EXPECT_EQ(d.lines[0].x, c.first.x) << c.rotation;
        EXPECT_EQ(d.lines[0].y, c.first.y) << c.rotation;
        EXPECT_EQ(d.lines[1].x, c.second.x) << c.rotation;
        EXPECT_EQ(d.lines[1].y, c.second.y) << c.rotation;
    }
}

TEST(TextLayout, FittingStepsBackOrForward) {
    Canvas canvas(10, 10);
    {
        TextSeam seam;
        EXPECT_EQ(annFitTextChars(canvas.dc(), 5, L"abc", 0, 3), 1);    // one character past start at least
        // Two characters take 20 of the 25; a third would need 30.
        EXPECT_EQ(annFitTextChars(canvas.dc(), 25, L"abcdef", 0, 6), 2);
        // The result is an end index, not a count: three characters from index 2 end at 5.
        EXPECT_EQ(annFitTextChars(canvas.dc(), 30, L"abcdef", 2, 6), 5);
        EXPECT_EQ(annFitTextChars(canvas.dc(), 100, L"abc", 0, 3), 3);
    }
    {
        // Runs narrower than their characters: the fit goes on past the sum.
        TextSeam kerned(TextSeam::kKerned);
        // Single widths of 10 would allow only three characters in 35. Measured as a run, five
        // take 6 * 5 + 4 = 34 and six take 40, so the answer is 5.
        EXPECT_EQ(annFitTextChars(canvas.dc(), 35, L"abcdefgh", 0, 8), 5);
    }
}

TEST(TextLayout, AFontThatCannotBeMeasuredStillLaysOut) {
    KrnGuard guard;
    Canvas canvas(200, 200);
    TextSeam seam(TextSeam::kUnmeasurable);
    AnnTextMeasure m;
    EXPECT_EQ(annGetCharWidths(canvas.dc(), nullptr, &m), 0);
    EXPECT_EQ(m.widths[' '], 1);
    EXPECT_EQ(m.widths['W'], 1);
    m.end();
    EXPECT_EQ(annGetLineHeight(canvas.dc()), 0);

    // Every character counts 1: a box 5 wide holds five of them a line.
    const wchar_t* text = L"abcdefgh ij";
    int length = 11;
    RECT box{0, 0, 5, 100};
    AnnObject o = alignedBy(1);
    annDrawTextLines(canvas.dc(), nullptr, &text, &length, &box, &o, 0);
    std::wstring all;
    // The bar closes each line, so one string comparison checks both the texts and the places of
    // the breaks.
    for (const auto& l : seam.texts()) all += l + L"|";
    // After "abcde", the remaining "fgh ij" counts 6 and is too wide for 5, so it breaks at the
    // space, which is not drawn.
    EXPECT_EQ(all, L"abcde|fgh|ij|");
    EXPECT_EQ(length, 0);
}

TEST(TextLayout, AMetafileIsMeasuredOnTheScreen) {
    KrnGuard guard;
    // A null file name keeps the metafile in memory. Its DC records calls and cannot measure text
    // itself.
    HDC meta = CreateMetaFileW(nullptr);
    ASSERT_NE(meta, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -16;
    lstrcpyW(lf.lfFaceName, L"Arial");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(meta, font);
    const wchar_t* text = L"Measured on the screen, drawn into the metafile";
    int length = int(wcslen(text));
    RECT box{0, 0, 120, 200};
    annDrawTextLines(meta, font, &text, &length, &box, nullptr, 0);
    SelectObject(meta, old);
    // Closing ends the recording and yields the handle that can be played; the metafile DC is gone
    // afterwards.
    HMETAFILE wmf = CloseMetaFile(meta);
    EXPECT_EQ(length, 0);
    EXPECT_GT(box.bottom, 16 * 2);  // wrapped onto more than two lines

    Canvas canvas(200, 200);
    PlayMetaFile(canvas.dc(), wmf);
    DeleteMetaFile(wmf);
    DeleteObject(font);
    const RECT ink = canvas.bounds(RGB(255, 255, 255));
    EXPECT_LT(ink.left, ink.right);
    EXPECT_LE(ink.right, 130);  // within the box (a glyph may overhang a little)
}

}  // namespace
