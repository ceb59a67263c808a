// The plain-text side of rich-text objects, as the text exports use it:
// lengths that count the terminator like every other type's, buffers that are
// never written past, and a null text that empties the object.
#include <gtest/gtest.h>
#include <richedit.h>

#include "core/library.h"
#include "core/object.h"
#include "core/rich_edit.h"
#include "core/rich_text.h"
#include "krn_guard.h"
#include "object_fixture.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// The hidden control is made on first use; it goes again after each test, so
// that later tests find the library as start-up left it.
struct RichTextPlain : testing::Test {
    void TearDown() override {
        if (HWND wnd = annHiddenRichEditWindow()) Z_KrnDestroyWindow(wnd);
        annSetHiddenRichEditWindow(nullptr);
    }
};

TEST_F(RichTextPlain, LengthsAndCapacities) {
    AnnObject* rich = make(ANN_TYPE_RTF);
    uint32_t length = 99;
    // Empty: length 0, an empty buffer, success.
    ASSERT_EQ(ANN_SUCCESS, annRichTextGetPlain(rich, nullptr, &length));
    EXPECT_EQ(0u, length);
    wchar_t buf[8] = {L'#', L'#'};
    length = 8;
    ASSERT_EQ(ANN_SUCCESS, annRichTextGetPlain(rich, buf, &length));
    EXPECT_EQ(0, buf[0]);

    ASSERT_EQ(ANN_SUCCESS, annRichTextSetPlain(rich, L"hello", 0));
    ASSERT_EQ(ANN_SUCCESS, annRichTextGetPlain(rich, nullptr, &length));
    EXPECT_EQ(6u, length);  // with the terminator, as for every type
    length = 6;
    ASSERT_EQ(ANN_SUCCESS, annRichTextGetPlain(rich, buf, &length));
    EXPECT_STREQ(L"hello", buf);
    EXPECT_EQ(6u, length);
    // One short: cut, terminated, -290; nothing past the capacity.
    wmemset(buf, L'#', 8);
    length = 5;
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, annRichTextGetPlain(rich, buf, &length));
    EXPECT_STREQ(L"hell", buf);
    EXPECT_EQ(L'#', buf[5]);

    // A null text empties the object.
    ASSERT_EQ(ANN_SUCCESS, annRichTextSetPlain(rich, nullptr, 0));
    EXPECT_EQ(nullptr, rich->rtfData);
    ASSERT_EQ(ANN_SUCCESS, annRichTextGetPlain(rich, nullptr, &length));
    EXPECT_EQ(0u, length);

    AnnObject* rect = make(ANN_TYPE_RECTANGLE);
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, annRichTextGetPlain(rect, nullptr, &length));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annRichTextGetPlain(rich, nullptr, nullptr));
    Z_AnnDestroy(annObjectHandle(rect), 0);
    Z_AnnDestroy(annObjectHandle(rich), 0);
}

TEST_F(RichTextPlain, FontChangeOfAnEmptyObjectChangesNothing) {
    AnnObject* rich = make(ANN_TYPE_RTF);
    AnnFontChange change{ANN_FONTCHANGE_BOLD, {}};
    change.font.bold = 1;
    ASSERT_NE(nullptr, annRichEditHidden());  // the process-wide control stays
    {
        KrnGuard guard;
        EXPECT_EQ(ANN_SUCCESS, annRtfApplyFont(rich, &change));
        EXPECT_EQ(nullptr, rich->rtfData);
    }
    ASSERT_EQ(ANN_SUCCESS, annRichTextSetPlain(rich, L"ab", 0));
    rich->rtfScroll = POINT{7, 7};
    EXPECT_EQ(ANN_SUCCESS, annRtfApplyFont(rich, &change));
    EXPECT_EQ(0, rich->rtfScroll.y);  // the control's scroll position after the change
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annRtfApplyFont(rich, nullptr));
    Z_AnnDestroy(annObjectHandle(rich), 0);
}
// The text colour of the first character of the object's RTF, read back from a RichEdit control.
COLORREF firstColour(const AnnObject* rich) {
    HWND wnd = annRichEditHidden();
    EXPECT_EQ(1, annRichEditStreamIn(wnd, ANN_SF_RTF, rich->rtfData, rich->rtfLength));
    SendMessageW(wnd, EM_SETSEL, 0, 1);
    CHARFORMAT2W cf = {};
    cf.cbSize = sizeof cf;
    SendMessageW(wnd, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    return (cf.dwEffects & CFE_AUTOCOLOR) ? CLR_INVALID : cf.crTextColor;
}

TEST_F(RichTextPlain, ColoursReachTheRtfAndTheAutomationDefaults) {
    AnnObject* root = make(ANN_TYPE_CONTAINER);
    AnnObject* rich = make(ANN_TYPE_RTF, root);
    AnnObject* rect = make(ANN_TYPE_RECTANGLE, root);
    ASSERT_EQ(ANN_SUCCESS, annRichTextSetPlain(rich, L"ab", 0));
    // Without the rich-text bit nothing changes.
    EXPECT_EQ(ANN_SUCCESS, annRtfApplyTextColors(root, 4, RGB(1, 2, 3), 0, ANN_FLAG_CHILDREN));
    EXPECT_EQ(CLR_INVALID, firstColour(rich));
    EXPECT_EQ(ANN_SUCCESS, annRtfApplyTextColors(root, 4 | 16, RGB(200, 0, 0), 0, ANN_FLAG_CHILDREN));
    EXPECT_EQ(RGB(200, 0, 0), firstColour(rich));
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, annRtfApplyColors(rect, 4 | 16, 0, 0));
    AnnObject* automation = make(ANN_TYPE_AUTOMATION);
    EXPECT_EQ(ANN_SUCCESS, annRtfApplyTextColors(automation, 4 | 8 | 16, RGB(1, 2, 3), RGB(4, 5, 6), 0));
    EXPECT_EQ(RGB(1, 2, 3), automation->rtfDefaultTextColor);
    EXPECT_EQ(RGB(4, 5, 6), automation->rtfDefaultBackColor);
    EXPECT_EQ(ANN_SUCCESS, annRtfApplyTextColors(automation, 8, RGB(7, 7, 7), RGB(9, 9, 9), 0));
    EXPECT_EQ(RGB(4, 5, 6), automation->rtfDefaultBackColor);  // only with the rich-text bit
    Z_AnnDestroy(annObjectHandle(automation), 0);
    Z_AnnDestroy(annObjectHandle(root), 0);
}
}  // namespace
