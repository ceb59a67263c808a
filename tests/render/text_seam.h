// Fixed text metrics for layout tests: every character is 10 units wide (a
// surrogate pair counts as one character), every line 10 high, and each line
// the layout draws is recorded with its position and the font selected.
// The real TextOutW still runs, so pixels can be probed too.
//
//   TextSeam seam;                         // installed for the scope
//   annDrawTextLines(...);
//   EXPECT_EQ(seam.lines()[0].text, L"abc");
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "render/text_layout.h"

class TextSeam {
public:
    struct Line {
        int x, y;
        std::wstring text;
        int escapement;  // of the font selected when the line was drawn
    };
    enum Mode {
        kFixed,        // the metrics above
        kKerned,       // a character alone is 10 wide, a run of n is 6n + 4
        kUnmeasurable  // every measuring call fails
    };

    explicit TextSeam(Mode mode = kFixed, int lineHeight = 10) {
        mode_ = mode;
        lineHeight_ = lineHeight;
        lines_.clear();
        const AnnTextSeam seam{&extent, &charWidths, &metrics, &textOut};
        annSetTextSeam(&seam);
    }
    ~TextSeam() { annSetTextSeam(nullptr); }
    TextSeam(const TextSeam&) = delete;
    TextSeam& operator=(const TextSeam&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::wstring> texts() const {
        std::vector<std::wstring> out;
        for (const Line& l : lines_) out.push_back(l.text);
        return out;
    }
    void clear() { lines_.clear(); }

private:
    static int characters(const wchar_t* text, int count) {
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (!IS_LOW_SURROGATE(text[i])) ++n;
        return n;
    }
    static BOOL extent(HDC, const wchar_t* text, int count, SIZE* out) {
        if (mode_ == kUnmeasurable) return FALSE;
        const int n = characters(text, count);
        out->cx = mode_ == kKerned && n > 1 ? 6 * n + 4 : 10 * n;
        out->cy = lineHeight_;
        return TRUE;
    }
    static BOOL charWidths(HDC, UINT first, UINT last, INT* out) {
        if (mode_ == kUnmeasurable) return FALSE;
        for (UINT c = first; c <= last; ++c) out[c - first] = 10;
        return TRUE;
    }
    static BOOL metrics(HDC, TEXTMETRICW* out) {
        if (mode_ == kUnmeasurable) return FALSE;
        *out = TEXTMETRICW{};
        out->tmHeight = lineHeight_;
        return TRUE;
    }
    static BOOL textOut(HDC dc, int x, int y, const wchar_t* text, int count) {
        LOGFONTW lf{};
        GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
        lines_.push_back(Line{x, y, std::wstring(text, size_t(count)), int(lf.lfEscapement)});
        return TextOutW(dc, x, y, text, count);
    }

    static inline Mode mode_ = kFixed;
    static inline int lineHeight_ = 10;
    static inline std::vector<Line> lines_;
};
