// Rich-text objects drawn over a page: the content in its colours inside the
// object's rectangle and nowhere else, the page showing through around the
// glyphs, the frame rule, and views that are mirrored or collapsed.
#include <gtest/gtest.h>
#include <windows.h>
#include <richedit.h>

#include <cstring>
#include <functional>
#include <string>

#include "canvas.h"
#include "core/fields.h"
#include "core/rich_edit.h"
#include "draw_fixture.h"
#include "krn_guard.h"
#include "render/draw.h"
#include "zwkrn.h"

using namespace drawtest;

namespace {
constexpr COLORREF kPage = RGB(200, 220, 240);

struct RichDraw : testing::Test {
    Tree tree{200, 100};
    AnnObject* rich = nullptr;
    void SetUp() override {
        ASSERT_NE(nullptr, annRichEditHidden());  // made once, before any leak check
        rich = lock(tree.add(ANN_TYPE_RTF));
        rich->rect3 = rect3(20, 10, 180, 90);
        rich->lineStyle = 0;
        rich->foreColor = kGreen;
        rich->lineWidth = 1;
        rich->textShowText = 1;
        rich->textShowBorder = 0;
        tree.recalc();
        const wchar_t* rtf = L"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                             L"\\f0\\fs48\\cf1 WWWW WWWW WWWW WWWW WWWW}";
        ASSERT_EQ(ANN_SUCCESS, annSetField(rich, ANN_TYPES_RTF, ANN_FIELD_OF(rtfData), uintptr_t(rtf), ANN_FIELD_RTF,
                                           0, 0, ANN_MENU_NONE, nullptr, 2));
    }
    int draw(Canvas& c, const AnnMatrix* m) { return annDrawRichText(c.dc(), nullptr, rich, m); }
};

// Pixels that are neither the page nor the frame colour: the drawn text.
int inkIn(const Canvas& c, const RECT& r) { return c.countOther(kPage, r) - c.count(kGreen, r); }

TEST_F(RichDraw, ContentInItsColoursInsideTheRectangleOnly) {
    Canvas c(200, 100, kPage);
    // The first draw keeps the object's picture; the next one adds nothing.
    EXPECT_EQ(1, draw(c, &rich->toClient));
    c.clear(kPage);
    KrnGuard guard;
    const DcState before(c.dc());
    EXPECT_EQ(1, draw(c, &rich->toClient));
    EXPECT_TRUE(DcState(c.dc()) == before) << DcState(c.dc()).diff(before);
    RECT box;
    annRectToClientRect(&rich->toClient, &rich->rect3, &box);
    EXPECT_GT(c.count(kRed, box), 50);
    EXPECT_EQ(0, c.countOther(kPage, RECT{0, 0, 200, box.top}));
    EXPECT_EQ(0, c.countOther(kPage, RECT{0, 0, box.left, 100}));
    EXPECT_EQ(0, c.countOther(kPage, RECT{box.right, 0, 200, 100}));
    EXPECT_EQ(0, c.countOther(kPage, RECT{0, box.bottom, 200, 100}));
    // The page shows between the glyphs: most of the box keeps its colour.
    EXPECT_GT(c.count(kPage, box), (box.right - box.left) * (box.bottom - box.top) / 2);
}

TEST_F(RichDraw, FrameRuleAndHiddenText) {
    struct Case {
        uint32_t showText, showBorder;
        bool ink, frame;
    } cases[] = {{1, 0, true, false}, {1, 1, true, true}, {0, 1, false, true}, {0, 0, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.showText << k.showBorder);
        rich->textShowText = k.showText;
        rich->textShowBorder = k.showBorder;
        Canvas c(200, 100, kPage);
        EXPECT_EQ(1, draw(c, &rich->toClient));
        EXPECT_EQ(k.ink, c.count(kRed) > 0);
        EXPECT_EQ(k.frame, c.pixel(20, 50) == kGreen);
    }
}

TEST_F(RichDraw, MirroredAndCollapsedViews) {
    // A view mirrored left to right draws at the magnitude of its scale.
    const AnnMatrix mirrored{-1, 0, 0, 1, 200, 0};
    Canvas c(200, 100, kPage);
    EXPECT_EQ(1, draw(c, &mirrored));
    EXPECT_GT(c.count(kRed), 50);
    // A scale of 0 draws nothing (and divides by nothing).
    const AnnMatrix collapsed{0, 0, 0, 0, 10, 10};
    Canvas d(200, 100, kPage);
    {
        KrnGuard guard;
        EXPECT_EQ(1, draw(d, &collapsed));
        EXPECT_EQ(0, inkIn(d, RECT{0, 0, 200, 100}));
    }
    // No RTF: nothing, and 0.
    ASSERT_EQ(ANN_SUCCESS, annSetField(rich, ANN_TYPES_RTF, ANN_FIELD_OF(rtfData), uintptr_t(L""), ANN_FIELD_RTF, 0, 0,
                                       ANN_MENU_NONE, nullptr, 1));
    EXPECT_EQ(nullptr, rich->rtfData);
    EXPECT_EQ(0, draw(d, &rich->toClient));
}

TEST_F(RichDraw, ZoomedContentGrows) {
    Canvas small(400, 200, kPage), large(400, 200, kPage);
    rich->textShowBorder = 0;
    const AnnMatrix one{1, 0, 0, 1, 0, 0}, two{2, 0, 0, 2, 0, 0};
    ASSERT_EQ(1, draw(small, &one));
    ASSERT_EQ(1, draw(large, &two));
    const int a = small.count(kRed), b = large.count(kRed);
    EXPECT_GT(b, 2 * a);  // about four times the ink at twice the scale
}
TEST_F(RichDraw, OnlyTheVisiblePartIsRenderedYetLaidOutWhole) {
    // The whole object, then the same drawn through a paint rectangle of its
    // right half: that half is the same, pixel for pixel.
    Canvas whole(200, 100, kPage), half(200, 100, kPage);
    ASSERT_EQ(1, draw(whole, &rich->toClient));
    const RECT right{100, 0, 200, 100};
    ASSERT_EQ(1, annDrawRichText(half.dc(), &right, rich, &rich->toClient));
    EXPECT_EQ(0, half.countOther(kPage, RECT{0, 0, 100, 100}));
    int differ = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) differ += whole.pixel(x, y) != half.pixel(x, y);
    EXPECT_EQ(0, differ);
    EXPECT_GT(half.count(kRed), 20);
}

// Counts what the hidden control is asked to do while it is alive: each
// rendering and the RTF bytes it reads.
class ControlSpy {
public:
    ControlSpy() : wnd_(annRichEditHidden()) {
        spy_ = this;
        old_ = WNDPROC(SetWindowLongPtrW(wnd_, GWLP_WNDPROC, LONG_PTR(&proc)));
    }
    ~ControlSpy() {
        SetWindowLongPtrW(wnd_, GWLP_WNDPROC, LONG_PTR(old_));
        spy_ = nullptr;
    }
    ControlSpy(const ControlSpy&) = delete;
    ControlSpy& operator=(const ControlSpy&) = delete;
    int renders = 0;
    long bytesRead = 0;

private:
    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_PRINTCLIENT) ++spy_->renders;
        if (msg != EM_STREAMIN) return CallWindowProcW(spy_->old_, w, msg, wp, lp);
        // The caller's stream, read through a counting callback.
        EDITSTREAM* es = reinterpret_cast<EDITSTREAM*>(lp);
        const EDITSTREAM caller = *es;
        spy_->inner_ = caller;
        es->dwCookie = DWORD_PTR(spy_);
        es->pfnCallback = &counted;
        const LRESULT r = CallWindowProcW(spy_->old_, w, msg, wp, lp);
        es->dwCookie = caller.dwCookie;
        es->pfnCallback = caller.pfnCallback;
        return r;
    }
    static DWORD CALLBACK counted(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* done) {
        auto* s = reinterpret_cast<ControlSpy*>(cookie);
        const DWORD rc = s->inner_.pfnCallback(s->inner_.dwCookie, buf, cb, done);
        s->bytesRead += *done;
        return rc;
    }
    static inline ControlSpy* spy_ = nullptr;
    HWND wnd_;
    WNDPROC old_ = nullptr;
    EDITSTREAM inner_{};
};

TEST_F(RichDraw, DrawnFromItsPictureUntilItsLookChanges) {
    ControlSpy spy;
    Canvas first(200, 100, kPage), again(200, 100, kPage);
    ASSERT_EQ(1, draw(first, &rich->toClient));
    ASSERT_EQ(1, draw(again, &rich->toClient));
    EXPECT_EQ(1, spy.renders);
    int differ = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) differ += first.pixel(x, y) != again.pixel(x, y);
    EXPECT_EQ(0, differ);
    // A part of the box is drawn from the same picture.
    const RECT right{100, 0, 200, 100};
    ASSERT_EQ(1, annDrawRichText(again.dc(), &right, rich, &rich->toClient));
    EXPECT_EQ(1, spy.renders);

    // Each change of what shows renders anew, once.
    const AnnMatrix zoomed{2, 0, 0, 2, 0, 0};
    struct Change {
        const char* what;
        std::function<void()> make;
        const AnnMatrix* m;
    } changes[] = {
        {"zoom", [] {}, &zoomed},
        {"size", [this] { rich->rect3 = rect3(20, 10, 150, 90); }, &rich->toClient},
        {"content",
         [this] {
             const wchar_t* rtf = L"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs48\\cf1 MMMM}";
             ASSERT_EQ(ANN_SUCCESS, annSetField(rich, ANN_TYPES_RTF, ANN_FIELD_OF(rtfData), uintptr_t(rtf),
                                                ANN_FIELD_RTF, 0, 0, ANN_MENU_NONE, nullptr, 2));
         },
         &rich->toClient},
        {"border", [this] { rich->textShowBorder = 1; }, &rich->toClient},
    };
    int expected = 1;
    for (const Change& c : changes) {
        c.make();
        Canvas k(400, 200, kPage);
        ASSERT_EQ(1, draw(k, c.m)) << c.what;
        ASSERT_EQ(1, draw(k, c.m)) << c.what;
        EXPECT_EQ(++expected, spy.renders) << c.what;
        EXPECT_GT(k.count(kRed), 20) << c.what;
    }
}

TEST(RichDrawLife, ThePictureGoesWithTheObjectAndALongTextIsReadFromItsStart) {
    ASSERT_NE(nullptr, annRichEditHidden());
    Tree tree{400, 300};
    // 40,000 characters in one paragraph: the control reads its first 8 KB.
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20\\cf1 ";
    for (int i = 0; i < 4000; ++i) rtf += "WWWWWWWWW ";
    rtf += "}";
    KrnGuard guard;
    HANDLE h = tree.add(ANN_TYPE_RTF);
    AnnObject* rich = lock(h);
    rich->rect3 = rect3(10, 10, 390, 290);
    rich->textShowText = 1;
    rich->lineStyle = 5;
    tree.recalc();
    // The bytes as a file gives them.
    rich->rtfData = static_cast<uint8_t*>(KRN_ALLOC(uint32_t(rtf.size()), 1));
    ASSERT_NE(nullptr, rich->rtfData);
    std::memcpy(rich->rtfData, rtf.data(), rtf.size());
    rich->rtfLength = uint32_t(rtf.size());
    Canvas c(400, 300, kPage);
    {
        ControlSpy spy;
        ASSERT_EQ(1, annDrawRichText(c.dc(), nullptr, rich, &rich->toClient));
        EXPECT_EQ(1, spy.renders);
        EXPECT_GT(spy.bytesRead, 4096);
        EXPECT_LE(spy.bytesRead, 8192 + 64);
    }
    EXPECT_GT(c.count(kRed, RECT{10, 10, 390, 60}), 100);
    EXPECT_NE(nullptr, rich->rtfPicture);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDestroy(h, 0));
}
}  // namespace
