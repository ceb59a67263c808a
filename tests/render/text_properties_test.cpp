// Text settings on a tree whose automation announces changes: a vetoed
// change leaves the object as it was, and the rich-text colours the text
// options store on the automation.
#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "host_window.h"
#include "zwann.h"

using namespace drawtest;

namespace {

// Ties an automation to a tree with a host window, so that property changes made through the
// exports reach the host as events, which it can veto. SetUp links the tree and the automation in
// both directions, adds a note and clears the host's record last, so each test starts with no
// events from the setup. TearDown undoes both links before it destroys the automation, because the
// tree lives on until the fixture itself goes and must not keep a dead handle.
class TextEvents : public ::testing::Test {
protected:
    Options options{ANN_OPT_DEFAULT | ANN_OPT_TEXT_OPTIONS};
    HostWindow host;
    Tree tree;
    HANDLE automation = nullptr, note = nullptr;
    void SetUp() override {
        ASSERT_EQ(Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation), ANN_SUCCESS);
        ASSERT_EQ(Z_AnnSetWnd(tree.root(), host.hwnd()), ANN_SUCCESS);
        tree.rootObj()->automation = automation;
        lock(automation)->autoData->container = tree.root();
        note = tree.add(ANN_TYPE_NOTE);
        host.clear();
    }
    void TearDown() override {
        tree.rootObj()->automation = nullptr;
        lock(automation)->autoData->container = nullptr;
        Z_AnnDestroy(automation, 0);
    }
};

}  // namespace

TEST_F(TextEvents, AVetoedTextOrOptionLeavesTheObjectAsItWas) {
    ASSERT_EQ(Z_AnnSetText(note, L"kept", 0), ANN_SUCCESS);
    EXPECT_EQ(host.events(ANN_PROP_TEXT).size(), 2u);  // before and after
    host.veto(ANN_PROP_TEXT, note);
    // A veto is not an error to the caller: the setter still returns ANN_SUCCESS, and only the
    // stored text shows that nothing changed.
    EXPECT_EQ(Z_AnnSetText(note, L"changed", 0), ANN_SUCCESS);
    EXPECT_STREQ(lock(note)->text, L"kept");

    host.clearVetoes();
    host.veto(ANN_PROP_TEXT_ALIGN, note);
    EXPECT_EQ(Z_AnnSetTextAlign(note, 3, 0), ANN_SUCCESS);
    // 1 is the alignment the note was created with, as nothing else here sets it.
    EXPECT_EQ(lock(note)->textAlign, 1u);
}

TEST_F(TextEvents, RichTextColoursBecomeTheAutomationsDefaults) {
    AnnTextOptions o{sizeof o, ANN_TEXTOPT_COLOR | ANN_TEXTOPT_BACKCOLOR | ANN_TEXTOPT_RICHTEXT, 0, 0, RGB(1, 2, 3),
                     RGB(4, 5, 6)};
    ASSERT_EQ(Z_AnnSetTextOptions(automation, &o, 0), ANN_SUCCESS);
    EXPECT_EQ(lock(automation)->rtfDefaultTextColor, RGB(1, 2, 3));
    EXPECT_EQ(lock(automation)->rtfDefaultBackColor, RGB(4, 5, 6));
    // The text colour goes to the ordinary setting as well as to the rich-text default.
    EXPECT_EQ(lock(automation)->textColor, RGB(1, 2, 3));
    // Without the rich-text bit the background stays.
    o.mask = ANN_TEXTOPT_BACKCOLOR;
    // A colour different from the stored one, so that a wrongly accepted change would show.
    o.backColor = RGB(7, 8, 9);
    ASSERT_EQ(Z_AnnSetTextOptions(automation, &o, 0), ANN_SUCCESS);
    EXPECT_EQ(lock(automation)->rtfDefaultBackColor, RGB(4, 5, 6));
}
