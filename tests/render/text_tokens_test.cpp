// Token expansion at drawing time, with a fixed clock: the default date and
// time tokens, host tokens and their chains, the bound on growth, and texts
// whose object has no token table.
#include <gtest/gtest.h>

#include <string>

#include "canvas.h"
#include "draw_fixture.h"
#include "krn_guard.h"
#include "render/text_expand.h"
#include "core/text_tokens.h"
#include "text_seam.h"
#include "zwann.h"
#include "zwkrn.h"

using namespace drawtest;

namespace {

// Expands tokens against a clock that stands still, so that the expected strings can be exact. The
// fixture ties an automation to a tree: hostToken() adds to that automation's table, and expand()
// runs a string through annExpandTextTokens for an object of the tree. This time is shared by all
// the tests; SetUp resets it and fixedClock hands it out, so a test may change it between two
// expansions. The later tests also cover objects without a table and drawing through Z_AnnDraw.
SYSTEMTIME g_now;

void fixedClock(SYSTEMTIME* out) { *out = g_now; }

int ZWANN_API countCalls(int32_t, int32_t, AnnTextToken*, void* calls) {
    ++*static_cast<int*>(calls);
    return 0;
}

// Tuesday 5 March 2024, 14:07:09.045.
SYSTEMTIME at(WORD hour = 14, WORD minute = 7) {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 5;
    // Days of the week count from Sunday as 0, so 2 is Tuesday.
    t.wDayOfWeek = 2;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = 9;
    t.wMilliseconds = 45;
    return t;
}

class Tokens : public ::testing::Test {
protected:
    Tree tree;
    HANDLE automation = nullptr;
    AnnObject* text = nullptr;

    void SetUp() override {
        g_now = at();
        annSetTokenClock(&fixedClock);
        ASSERT_EQ(Z_AnnCreate(ANN_TYPE_AUTOMATION, &automation), ANN_SUCCESS);
        tree.rootObj()->automation = automation;
        text = lock(tree.add(ANN_TYPE_TEXT));
    }
    void TearDown() override {
        // The clock is set outside the fixture, so it must be taken back or it would outlast this
        // test.
        annSetTokenClock(nullptr);
        // The tree outlives this call, so its root lets go of the automation before that is
        // destroyed.
        tree.rootObj()->automation = nullptr;
        Z_AnnDestroy(automation, 0);
    }

    // Turns every outcome into a string, so one comparison covers them all: a failure with code -1
    // reads "<-1>" and a null result "<null>". Without an object, the fixture's text object is
    // used.
    std::wstring expand(const wchar_t* s, AnnObject* obj = nullptr) {
        wchar_t* out = nullptr;
        const int rc = annExpandTextTokens(obj ? obj : text, s, &out);
        if (rc != ANN_SUCCESS) return L"<" + std::to_wstring(rc) + L">";
        std::wstring r = out ? out : L"<null>";
        // The expanded string belongs to the caller and is freed once copied.
        if (out) KRN_FREE(out);
        return r;
    }
    void hostToken(wchar_t token, const wchar_t* replacement) {
        const AnnTextToken t{sizeof(AnnTextToken), token, L"host", replacement, ANN_TOKEN_KIND_TEXT, 0};
        ASSERT_EQ(Z_AnnInsertTextTokenTable(automation, &t), ANN_SUCCESS);
    }
};

}  // namespace

TEST_F(Tokens, DefaultDateAndTimeTokens) {
    // Case matters: #M is the month and #m the minute, #H counts 24 hours and #h twelve, so hour
    // 14 shows as 02 and hour 0 as 12. A doubled # gives one, a # at the very end is dropped, and
    // an unknown token stays as typed.
    const struct {
        SYSTEMTIME time;
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {at(), L"#M/#d/#Y", L"03/05/2024"},
        {at(), L"#h:#m #t", L"02:07 PM"},
        {at(0, 0), L"#h #t", L"12 AM"},
        {at(), L"#H.#s.#f #y", L"14.09.045 24"},
        {at(), L"#D #d #N", L"Tuesday 05 March"},
        {at(), L"100##", L"100#"},
        {at(), L"abc#", L"abc"},
        {at(), L"#Q", L"#Q"},
        {at(), L"#\x0100Y", L"#\x0100Y"},
        {at(), L"", L""},
    };
    for (const auto& c : cases) {
        g_now = c.time;
        EXPECT_EQ(expand(c.text), c.shown) << c.text;
    }
    // SYSTEMTIME years begin at 1601, so this one is out of range and its tokens stay as typed.
    g_now.wYear = 1600;
    EXPECT_EQ(expand(L"#Y #y"), L"#Y #y");
    g_now = at();
    // Each value is one past its range, 1 to 12 for months and 0 to 6 for weekdays, so there is no
    // name to show.
    g_now.wMonth = 13;
    g_now.wDayOfWeek = 7;
    EXPECT_EQ(expand(L"#M #N #D"), L"#M #N #D");
}

TEST_F(Tokens, HostTokensAreExpandedThroughFurtherPasses) {
    hostToken(L'A', L"year #Y");
    hostToken(L'E', nullptr);
    hostToken(L'V', L"");
    // The first pass gives "year #Y", and a further one expands the #Y that the replacement
    // brought in.
    EXPECT_EQ(expand(L"#A"), L"year 2024");
    EXPECT_EQ(expand(L"[#E][#V]"), L"[#E][]");
    // A chain longer than the passes: one more expansion in the final pass,
    // the rest as typed.
    hostToken(L'B', L"#C");
    hostToken(L'C', L"#F");
    hostToken(L'F', L"#G");
    hostToken(L'G', L"#H");
    // H is also a default token, the hour; the host's replacement takes its place in the chain.
    hostToken(L'H', L"#J");
    hostToken(L'J', L"#K");
    // Five replacements are made, from B through C, F, G and H to J. The #J stays although it has
    // a replacement too.
    EXPECT_EQ(expand(L"#B"), L"#J");
    // Replacing a default token keeps it in place and changes what it shows.
    hostToken(L'Y', L"this year");
    EXPECT_EQ(expand(L"#Y"), L"this year");
}

TEST_F(Tokens, GrowthIsBounded) {
    KrnGuard guard;
    // Each pass multiplies the text by 16: the bound stops it before memory or time run out.
    hostToken(L'X', L"#X#X#X#X#X#X#X#X#X#X#X#X#X#X#X#X");
    // Too much growth fails the whole call with -1; no shortened text is returned.
    EXPECT_EQ(expand(L"#X#X"), L"<-1>");
    // A replacement is cut to 1023 characters.
    const std::wstring longText(3000, L'z');
    hostToken(L'L', longText.c_str());
    EXPECT_EQ(expand(L"#L"), std::wstring(1023, L'z'));
    Z_AnnDeleteTextTokenTable(automation, L'X');
    Z_AnnDeleteTextTokenTable(automation, L'L');
}

TEST_F(Tokens, WithoutATableTheTextIsCopied) {
    HANDLE group = tree.addGroup(0, 0, 100, 100);
    AnnObject* inGroup = lock(tree.add(ANN_TYPE_TEXT, group));
    // The automation's table does not serve an object inside a group, so even the doubled # stays.
    EXPECT_EQ(expand(L"#Y ##", inGroup), L"#Y ##");
    ASSERT_EQ(Z_AnnClearTextTokenTable(automation), ANN_SUCCESS);
    EXPECT_EQ(expand(L"#Y ##"), L"#Y #");  // an empty table still unescapes
    // A non-null start value, so that the null found below proves the call wrote to it.
    wchar_t* out = reinterpret_cast<wchar_t*>(1);
    EXPECT_EQ(annExpandTextTokens(text, nullptr, &out), ANN_SUCCESS);
    EXPECT_EQ(out, nullptr);
}

TEST_F(Tokens, DrawnTextsAreExpandedAndStoredTextsAreNot) {
    Options options(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_TEXT_OPTIONS));
    text->rect3 = rect3(10, 10, 190, 90);
    text->textExpandTokens = 1;
    annDupString(L"Due #d.#M.#Y", &text->text);
    HANDLE note = tree.add(ANN_TYPE_NOTE);
    AnnObject* n = lock(note);
    n->rect3 = rect3(10, 10, 190, 90);
    n->textExpandTokens = 1;
    annDupString(L"At #H:#m", &n->text);
    // The rectangles were written straight into the fields, so the tree is recalculated before it
    // is drawn.
    tree.recalc();
    Canvas canvas(200, 100);
    TextSeam seam;
    Z_AnnDraw(canvas.dc(), nullptr, tree.root());
    EXPECT_EQ(seam.texts(), (std::vector<std::wstring>{L"Due 05.03.2024", L"At 14:07"}));
    // Drawing works on an expanded copy; the stored text keeps its tokens for the next draw.
    EXPECT_STREQ(text->text, L"Due #d.#M.#Y");
    EXPECT_STREQ(n->text, L"At #H:#m");
}

TEST_F(Tokens, AnAutomationWithoutATableIsSafe) {
    AnnAutomationData* data = lock(automation)->autoData;
    annFreeTextTokenTable(data->tokenTable);
    // Cleared along with the free, so that neither the calls below nor the automation's
    // destruction meets the freed table.
    data->tokenTable = nullptr;
    EXPECT_EQ(expand(L"#Y ##"), L"#Y ##");
    EXPECT_EQ(Z_AnnDeleteTextTokenTable(automation, L'Y'), ANN_SUCCESS);
    EXPECT_EQ(Z_AnnClearTextTokenTable(automation), ANN_SUCCESS);
    // Deleting and clearing succeed without a table, and neither creates one.
    EXPECT_EQ(data->tokenTable, nullptr);
    int calls = 0;
    EXPECT_EQ(Z_AnnEnumerateTextTokenTable(automation, &countCalls, &calls), ANN_SUCCESS);
    EXPECT_EQ(calls, 0);
    // Inserting makes a table.
    hostToken(L'A', L"a");
    EXPECT_EQ(expand(L"#A"), L"a");
}
