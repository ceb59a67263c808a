// The text and token exports as a host sees them through Zwannu.dll: checks
// and statuses, buffer capacities and reported lengths, walks, the text
// options, token tables with stdcall callbacks, the ANSI twins, and text
// that survives an XML round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host_fixture.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {

// Returns null when creation fails. The failure is only recorded, since a fatal assertion cannot
// be used in a function that returns a value.
HANDLE create(uint32_t type) {
    HANDLE h = nullptr;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(type, &h)) << "type " << type;
    return h;
}

// Frees the object when the test leaves its scope, also when a failed ASSERT returns early. It
// owns the handle, so a copy of this struct would destroy the same object twice.
struct Destroy {
    HANDLE h;
    ~Destroy() {
        // A null handle is skipped, so a guard may hold the result of a create that failed.
        if (h) Z_AnnDestroy(h, 0);
    }
};

// Asks for the length first and then fetches the text. For "abc" the length is 4 with the
// terminator, the buffer gets 4 characters, and the result is cut back to 3. A failed call gives a
// marker text, so it cannot be mistaken for an empty one.
std::wstring textOf(HANDLE h) {
    uint32_t len = 0;
    if (Z_AnnGetText(h, nullptr, &len) != ANN_SUCCESS) return L"<error>";
    // A reported length of 0 still gets a buffer of one character, because even an empty text
    // needs room for its terminator.
    std::wstring s(len ? len : 1, L'\0');
    uint32_t size = uint32_t(s.size());
    if (Z_AnnGetText(h, s.data(), &size) != ANN_SUCCESS) return L"<error>";
    // Drops the terminator, which would otherwise count as part of the string and make comparisons
    // fail.
    s.resize(wcslen(s.c_str()));
    return s;
}

}  // namespace

TEST(TextExports, ChecksAndStatuses) {
    HANDLE note = create(ANN_TYPE_NOTE), line = create(ANN_TYPE_LINE), pointer = create(ANN_TYPE_TEXTPOINTER),
           text = create(ANN_TYPE_TEXT);
    Destroy d1{note}, d2{line}, d3{pointer}, d4{text};
    uint32_t v = 0;
    // The calls run while this array is being filled, from top to bottom, and the checks come
    // afterwards. The order matters: the accepted settings made here, such as align 3 and rotate
    // 270, are what the getters further down read back.
    const struct {
        const char* name;
        int got, expected;
    } cases[] = {
        {"align 0", Z_AnnSetTextAlign(note, 0, 0), ANN_ERR_NOT_SUPPORTED},
        {"align 4", Z_AnnSetTextAlign(note, 4, 0), ANN_ERR_NOT_SUPPORTED},
        {"align 3", Z_AnnSetTextAlign(note, 3, 0), ANN_SUCCESS},
        {"align on a line", Z_AnnSetTextAlign(line, 1, 0), ANN_ERR_NOT_SUPPORTED},
        {"align, null handle", Z_AnnSetTextAlign(nullptr, 1, 0), ANN_ERR_INVALID_PARAMETER},
        {"rotate 45", Z_AnnSetTextRotate(note, 45, 0), ANN_ERR_NOT_SUPPORTED},
        {"rotate 270", Z_AnnSetTextRotate(note, 270, 0), ANN_SUCCESS},
        {"rotate a text object", Z_AnnSetTextRotate(text, 90, 0), ANN_ERR_NOT_SUPPORTED},
        {"scale with dpi 2", Z_AnnSetTextScaleWithDpi(note, 2), ANN_ERR_INVALID_PARAMETER},
        {"scale with dpi 1", Z_AnnSetTextScaleWithDpi(note, 1), ANN_SUCCESS},
        {"fixed tip on a note", Z_AnnSetTextPointerFixed(note, 0, 0), ANN_ERR_NOT_SUPPORTED},
        {"fixed tip", Z_AnnSetTextPointerFixed(pointer, 0, 0), ANN_SUCCESS},
        {"expand tokens on a line", Z_AnnSetTextExpandTokens(line, 1, 0), ANN_ERR_NOT_SUPPORTED},
        {"expand tokens", Z_AnnSetTextExpandTokens(note, 1, 0), ANN_SUCCESS},
        {"get align, null out", Z_AnnGetTextAlign(note, nullptr), ANN_ERR_INVALID_PARAMETER},
        {"get rotate on a line", Z_AnnGetTextRotate(line, &v), ANN_ERR_NOT_SUPPORTED},
        {"get text, null length", Z_AnnGetText(note, nullptr, nullptr), ANN_ERR_INVALID_PARAMETER},
        {"get text of a line", Z_AnnGetTextLen(line, &v), ANN_ERR_NOT_SUPPORTED},
        {"set text of a line", Z_AnnSetText(line, L"x", 0), ANN_ERR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.got) << c.name;
    const struct {
        // The calling convention is part of the pointer type, so the exports can be stored here
        // only with ZWANN_API in the declaration.
        int(ZWANN_API* get)(HANDLE, uint32_t*);
        HANDLE object;
        uint32_t value;
    } values[] = {
        {Z_AnnGetTextAlign, note, 3}, {Z_AnnGetTextRotate, note, 270},      {Z_AnnGetTextScaleWithDpi, note, 1},
        {Z_AnnGetTextPointerFixed, pointer, 0}, {Z_AnnGetTextExpandTokens, note, 1},
    };
    // Success from a setter says only that the call was accepted. This loop checks that the value
    // was really stored.
    for (const auto& c : values) {
        ASSERT_EQ(ANN_SUCCESS, c.get(c.object, &v));
        EXPECT_EQ(c.value, v);
    }
}

TEST(TextExports, BufferIsACapacityAndLengthsCountTheTerminator) {
    HANDLE h = create(ANN_TYPE_TEXT);
    Destroy d{h};
    // Starts at a value the call would not give, so the 0 below has to come from the call.
    uint32_t len = 99;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetText(h, nullptr, &len));
    EXPECT_EQ(0u, len);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetText(h, L"abc", 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextLen(h, &len));
    // Three characters and the terminator.
    EXPECT_EQ(4u, len);

    wchar_t buf[8];
    std::fill(std::begin(buf), std::end(buf), L'#');
    // The exact size needed, so this is the smallest capacity that works for "abc".
    len = 4;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetText(h, buf, &len));
    EXPECT_STREQ(L"abc", buf);
    EXPECT_EQ(4u, len);

    std::fill(std::begin(buf), std::end(buf), L'#');
    // One short of the 4 needed. The buffer is made empty and not filled with a part of the text,
    // and the length keeps the capacity passed in. Z_AnnGetTextRTF differs on both points: it
    // gives the part that fits and reports the size needed.
    len = 3;
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetText(h, buf, &len));
    EXPECT_EQ(L'\0', buf[0]);
    EXPECT_EQ(L'#', buf[3]);  // nothing written past the capacity
    EXPECT_EQ(3u, len);

    // With no capacity there is no room even for a terminator, so the marker in the first place
    // must stay.
    len = 0;
    buf[0] = L'#';
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetText(h, buf, &len));
    EXPECT_EQ(L'#', buf[0]);

    // An empty text clears it; a text object without text fills an empty buffer.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetText(h, L"", 0));
    // One character is enough for an empty text, as it holds just the terminator.
    len = 1;
    buf[0] = L'#';
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetText(h, buf, &len));
    EXPECT_EQ(L'\0', buf[0]);
}

TEST(TextExports, RichTextTakesAndGivesPlainText) {
    HANDLE h = create(ANN_TYPE_RTF);
    Destroy d{h};
    uint32_t len = 99;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetText(h, nullptr, &len));
    EXPECT_EQ(0u, len);  // no content yet: an empty text, not a failure
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetText(h, L"Grand total", 0));
    EXPECT_EQ(L"Grand total", textOf(h));
    // The content is RTF now, and the same text comes out of it.
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextRTF(h, 2, nullptr, &size));
    // The plain text has 11 characters. RTF adds its own markup around them, so a larger count
    // shows that the content is no longer stored as plain text.
    EXPECT_GT(size, 11u);
    // Six characters cannot hold the 12 that the text and its terminator take.
    wchar_t small[6];
    len = 6;
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetText(h, small, &len));
    // Null clears the content in the same way an empty text does.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetText(h, nullptr, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetText(h, nullptr, &len));
    EXPECT_EQ(0u, len);
}

TEST(TextExports, WalksSetMatchingChildrenAndStampsDropTheirPicture) {
    AnnRectD rc{0, 0, 200, 100};
    HANDLE root = nullptr, note = nullptr, rect = nullptr, ruler = nullptr, stamp = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &rc, 1, &root));
    Destroy d{root};
    Z_AnnCreateItem(root, ANN_TYPE_NOTE, 1, &note);
    // Takes no text. It is here so that the walks have a child to pass over or to stop at.
    Z_AnnCreateItem(root, ANN_TYPE_RECTANGLE, 1, &rect);
    Z_AnnCreateItem(root, ANN_TYPE_STAMP, 1, &stamp);
    // With both flags the walk passes over what has no text and still succeeds. The stamp was
    // added after the rectangle, so its text shows that the walk went on past it.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetText(root, L"Every note", ANN_FLAG_CHILDREN | ANN_FLAG_RECURSE));
    EXPECT_EQ(L"Every note", textOf(note));
    EXPECT_EQ(L"Every note", textOf(stamp));
    // Without recursion the walk stops at the first type without text.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetText(root, L"x", ANN_FLAG_CHILDREN));

    // Added only now, so the walks above did not meet it.
    Z_AnnCreateItem(root, ANN_TYPE_RULER, 1, &ruler);
    // The walk flags turn a refusal into success only where something takes the text. The ruler
    // does not, and it has no children that could.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetText(ruler, L"x", ANN_FLAG_CHILDREN | ANN_FLAG_RECURSE));
    uint32_t len = 99;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetTextLen(ruler, &len));  // its length label

    // A stamp shows a picture or a text, never both.
    AnnBitmap picture{};
    // The bitmap calls of zwkrn.h take their own type for the record that Z_AnnSetBitmap takes as
    // AnnBitmap, so one record is used through both.
    auto* bmp = reinterpret_cast<ZwBitmap*>(&picture);
    // The record is initialised before the allocation fills it in.
    Z_KrnInitBitmap(bmp, sizeof picture);
    ASSERT_EQ(1, Z_KrnAllocBitmap(bmp, sizeof picture, 4, 4, 24, ZWKRN_ORDER_BGR, nullptr, ZWKRN_VIEW_TOPDOWN));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetBitmap(stamp, &picture, 0));
    Z_KrnFreeBitmap(bmp, sizeof picture);
    // The walk had given this stamp the text "Every note". Setting the picture has removed it.
    EXPECT_EQ(L"", textOf(stamp));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetText(stamp, L"APPROVED", 0));
    // The reverse direction: the new text has removed the picture, so there is none to hand out.
    EXPECT_EQ(ANN_ERR_NO_IMAGE, Z_AnnGetBitmap(stamp, &picture, sizeof picture));
}

TEST(TextExports, TextOptionsCheckOrderAndFirstFailure) {
    HANDLE note = create(ANN_TYPE_NOTE), line = create(ANN_TYPE_LINE);
    Destroy d1{note}, d2{line};
    // Show text is 0 and show border is 1, so a call that mixed up the two flags would be noticed
    // when they are read back.
    AnnTextOptions o{sizeof o, ANN_TEXTOPT_SHOWTEXT | ANN_TEXTOPT_SHOWBORDER | ANN_TEXTOPT_COLOR, 0, 1, RGB(1, 2, 3), 0};
    {
        Options off(ANN_OPT_DEFAULT & ~uint32_t(ANN_OPT_TEXT_OPTIONS));
        // Null is refused even with the option off, while a good record gets
        // ANN_ERR_NOT_SUPPORTED. The record pointer is therefore checked before the option.
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetTextOptions(note, nullptr, 0));
        EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetTextOptions(note, &o, 0));
    }
    // Stays in force to the end of the test. The block above ends first, so its options do not
    // overlap with these.
    Options on(ANN_OPT_DEFAULT | ANN_OPT_TEXT_OPTIONS);
    AnnTextOptions bad = o;
    bad.size = 23;
    // Both the size and the handle are wrong here, and the size is reported: it is checked before
    // the object. The next call has a good size and fails on the handle.
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnSetTextOptions(nullptr, &bad, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnSetTextOptions(nullptr, &o, 0));
    // A type without text options is reported, not covered by a success.
    EXPECT_EQ(ANN_ERR_NOT_SUPPORTED, Z_AnnSetTextOptions(line, &o, 0));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextOptions(note, &o, 0));
    // The record's own size is left at 0, because the getter takes the size as an argument. The
    // nines make sure that the values compared below were written by the call.
    AnnTextOptions got{0, ANN_TEXTOPT_SHOWTEXT | ANN_TEXTOPT_SHOWBORDER | ANN_TEXTOPT_COLOR, 9, 9, 9, 0};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextOptions(note, &got, sizeof got));
    EXPECT_EQ(0u, got.showText);
    EXPECT_EQ(1u, got.showBorder);
    EXPECT_EQ(RGB(1, 2, 3), got.textColor);

    // The background field alone selects nothing to set.
    AnnTextOptions backOnly{sizeof o, ANN_TEXTOPT_BACKCOLOR, 1, 0, 0, RGB(9, 9, 9)};
    EXPECT_EQ(ANN_SUCCESS, Z_AnnSetTextOptions(note, &backOnly, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextOptions(note, &got, sizeof got));
    EXPECT_EQ(0u, got.showText);

    // The getter of any type: size argument first, then the record's background field.
    AnnTextOptions g{0, ANN_TEXTOPT_COLOR, 0, 0, 0, 5};
    // The size argument is refused before the record is touched, so its size field is still 0.
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnGetTextOptions(line, &g, 23));
    EXPECT_EQ(0u, g.size);
    // The background field of 5 is refused, yet the size field has already been filled in by then.
    // A failed call can therefore leave the record changed.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetTextOptions(line, &g, sizeof g));
    EXPECT_EQ(sizeof g, g.size);
    g.backColor = 0;
    // Reading succeeds for a line, although setting the same options on it was refused above.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetTextOptions(line, &g, sizeof g));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetTextOptions(nullptr, &g, sizeof g));
}

// With the rich-text bit, the show-text and show-border settings reach a
// rich-text object, which the plain settings do not take, and succeed.
TEST(TextExports, TheRichTextBitSetsARichTextObjectsFlags) {
    Options on(ANN_OPT_DEFAULT | ANN_OPT_TEXT_OPTIONS);
    // Each row clears one of the two flags and expects the other to keep its starting value of 1.
    const struct {
        uint32_t bit, showText, showBorder;
    } cases[] = {{ANN_TEXTOPT_SHOWTEXT, 0, 1}, {ANN_TEXTOPT_SHOWBORDER, 1, 0}};
    for (const auto& c : cases) {
        // A new object for each row, so the flag cleared by the first row does not carry over into
        // the second.
        HANDLE rich = create(ANN_TYPE_RTF);
        Destroy d{rich};
        AnnTextOptions before{0, ANN_TEXTOPT_SHOWTEXT | ANN_TEXTOPT_SHOWBORDER, 0, 0, 0, 0};
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextOptions(rich, &before, sizeof before));
        // Both flags must start at 1. Otherwise a 0 found afterwards would not show that the call
        // had changed anything.
        ASSERT_EQ(1u, before.showText);
        ASSERT_EQ(1u, before.showBorder);
        // Both flags are 0 in the record, but the mask names just one of them. For
        // ANN_TEXTOPT_SHOWTEXT the result is 0 and 1, and for ANN_TEXTOPT_SHOWBORDER it is 1 and
        // 0.
        AnnTextOptions o{sizeof o, c.bit | ANN_TEXTOPT_RICHTEXT, 0, 0, 0, 0};
        EXPECT_EQ(ANN_SUCCESS, Z_AnnSetTextOptions(rich, &o, 0)) << "mask " << o.mask;
        AnnTextOptions got{0, ANN_TEXTOPT_SHOWTEXT | ANN_TEXTOPT_SHOWBORDER, 9, 9, 0, 0};
        ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextOptions(rich, &got, sizeof got));
        EXPECT_EQ(c.showText, got.showText) << "mask " << o.mask;
        EXPECT_EQ(c.showBorder, got.showBorder) << "mask " << o.mask;
    }
}

// --- token tables ----------------------------------------------------------------------

namespace {

// Passed to the callback as its user pointer. It carries orders in, which say whether and when to
// change the table during the walk, and brings back what was seen.
struct Seen {
    std::vector<std::pair<wchar_t, std::wstring>> tokens;  // token, description
    std::vector<uint32_t> kinds;
    bool recordsOk = true;
    HANDLE automation = nullptr;
    int clearAt = -1;    // clear the table when this index is seen
    bool deleteEach = false;  // delete every token as it is seen
};

// Returns 0, with which a token walk goes on to the next token. This is unlike the object walk
// further down, whose callback goes on with 1.
int ZWANN_API collect(int32_t count, int32_t index, AnnTextToken* t, void* user) {
    auto* s = static_cast<Seen*>(user);
    if (t->size != sizeof(AnnTextToken) || t->reserved != 0 || index >= count) s->recordsOk = false;
    // The description is copied into a string of its own before the table is changed below, so
    // nothing kept here points into the record.
    s->tokens.emplace_back(t->token, t->description ? t->description : L"<null>");
    s->kinds.push_back(t->kind);
    if (index == s->clearAt) Z_AnnClearTextTokenTable(s->automation);
    if (s->deleteEach) Z_AnnDeleteTextTokenTable(s->automation, t->token);
    return 0;
}

// Holds the handle for the callback to destroy and counts how often the callback is reached.
struct Doomed {
    HANDLE automation;
    int calls;
};

int ZWANN_API destroyOnFirst(int32_t, int32_t, AnnTextToken*, void* user) {
    auto* d = static_cast<Doomed*>(user);
    // The count keeps a further call from destroying the same handle again. The test expects that
    // no further call comes.
    if (++d->calls == 1) Z_AnnDestroy(d->automation, 0);
    return 0;
}

// Joins the tokens in the order they were seen, so a whole walk can be compared with one short
// string.
std::wstring order(const Seen& s) {
    std::wstring o;
    for (const auto& t : s.tokens) o += t.first;
    return o;
}

// Runs one walk and returns what it saw. By default it leaves the table as it is: a clearAt of -1
// matches no index, as these start at 0.
Seen enumerate(HANDLE automation, int clearAt = -1, bool deleteEach = false) {
    Seen s;
    s.automation = automation;
    s.clearAt = clearAt;
    s.deleteEach = deleteEach;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnEnumerateTextTokenTable(automation, &collect, &s));
    return s;
}

// Keeps just the last description, which is enough to check a token that was added at the end.
struct SeenA {
    std::string tokens, last;
    bool ok = true;
};

// Uses the one-byte record, whose size is checked against its own type. A missing description
// becomes an empty string here and not a marker.
int ZWANN_API collectA(int32_t, int32_t, AnnTextTokenA* t, void* user) {
    auto* s = static_cast<SeenA*>(user);
    if (t->size != sizeof(AnnTextTokenA)) s->ok = false;
    s->tokens += t->token;
    s->last = t->description ? t->description : "";
    return 0;
}

}  // namespace

TEST(TextTokens, TheDefaultTableInItsOrder) {
    HANDLE a = create(ANN_TYPE_AUTOMATION);
    Destroy d{a};
    const Seen s = enumerate(a);
    EXPECT_TRUE(s.recordsOk);
    EXPECT_EQ(L"YyMdNDhHmsft", order(s));
    ASSERT_EQ(12u, s.tokens.size());
    EXPECT_EQ(L"Four digit year", s.tokens[0].second);
    // The space at the end belongs to the expected description.
    EXPECT_EQ(L"Current time: milliseconds ", s.tokens[10].second);
    EXPECT_EQ(L"Current time: AM or PM", s.tokens[11].second);
    // The kinds follow the order of the table: 3 for the first token, Y, up to 14 for the last, t.
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(i + 3, s.kinds[i]);
}

TEST(TextTokens, InsertDeleteAndClear) {
    HANDLE a = create(ANN_TYPE_AUTOMATION), note = create(ANN_TYPE_NOTE);
    Destroy d1{a}, d2{note};
    const AnnTextToken q{sizeof(AnnTextToken), L'Q', L"Quarter", L"Q1", ANN_TOKEN_KIND_TEXT, 0};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsertTextTokenTable(a, &q));
    // The table already has a Y, so its entry is changed and keeps the first place. Q was new and
    // went to the end, which makes 13 entries and not 14.
    const AnnTextToken y{sizeof(AnnTextToken), L'Y', L"Year", L"MMXXIV", ANN_TOKEN_KIND_TEXT, 0};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsertTextTokenTable(a, &y));  // replaced in place
    Seen s = enumerate(a);
    EXPECT_EQ(L"YyMdNDhHmsftQ", order(s));
    EXPECT_EQ(L"Year", s.tokens[0].second);
    EXPECT_EQ(uint32_t(ANN_TOKEN_KIND_TEXT), s.kinds[0]);

    ASSERT_EQ(ANN_SUCCESS, Z_AnnDeleteTextTokenTable(a, L'M'));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDeleteTextTokenTable(a, L'Z'));  // not there: nothing changes
    EXPECT_EQ(L"YydNDhHmsftQ", order(enumerate(a)));

    // The lambdas run at once and change copies, so q stays valid for the insert at the end. The
    // walk over the note passes no user data, so it has to be refused before the callback is
    // reached: collect writes through that pointer.
    const struct {
        const char* name;
        int got, expected;
    } cases[] = {
        {"null record", Z_AnnInsertTextTokenTable(a, nullptr), ANN_ERR_INVALID_PARAMETER},
        {"record of 21 bytes", [&] {
             AnnTextToken t = q;
             t.size = 21;
             return Z_AnnInsertTextTokenTable(a, &t);
         }(), ANN_ERR_STRUCT_SIZE},
        {"a token without a one-byte form", [&] {
             AnnTextToken t = q;
             t.token = 0x20AC;
             return Z_AnnInsertTextTokenTable(a, &t);
         }(), ANN_ERR_INVALID_PARAMETER},
        {"not an automation", Z_AnnInsertTextTokenTable(note, &q), ANN_ERR_INVALID_PARAMETER},
        {"delete on a note", Z_AnnDeleteTextTokenTable(note, L'Y'), ANN_ERR_INVALID_PARAMETER},
        {"clear on a note", Z_AnnClearTextTokenTable(note), ANN_ERR_INVALID_PARAMETER},
        {"enumerate without callback", Z_AnnEnumerateTextTokenTable(a, nullptr, nullptr), ANN_ERR_INVALID_PARAMETER},
        {"enumerate a note", Z_AnnEnumerateTextTokenTable(note, &collect, nullptr), ANN_ERR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.got) << c.name;

    ASSERT_EQ(ANN_SUCCESS, Z_AnnClearTextTokenTable(a));
    EXPECT_TRUE(enumerate(a).tokens.empty());
    // A cleared table can be filled again, and the default tokens do not come back with the first
    // insert.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsertTextTokenTable(a, &q));
    EXPECT_EQ(L"Q", order(enumerate(a)));
}

TEST(TextTokens, ACallbackMayChangeTheTableItWalks) {
    HANDLE a = create(ANN_TYPE_AUTOMATION);
    Destroy d{a};
    // Deleting the token seen moves the next one into its place, so the walk
    // (which reads the count again each time) sees every other token.
    EXPECT_EQ(L"YMNhmf", order(enumerate(a, -1, true)));
    // The second walk shows the tokens that the first one skipped, still in their old order.
    EXPECT_EQ(L"ydDHst", order(enumerate(a)));
    HANDLE b = create(ANN_TYPE_AUTOMATION);
    Destroy d2{b};
    // Tokens 0, 1 and 2 are seen. The count is 0 after that, so the walk ends without a failure.
    EXPECT_EQ(L"YyM", order(enumerate(b, 2)));  // cleared while the third token is seen
    EXPECT_TRUE(enumerate(b).tokens.empty());
    // A callback that destroys the automation ends the walk.
    Doomed doomed{create(ANN_TYPE_AUTOMATION), 0};
    // The walk must not use the automation again once the callback returns, and it still reports
    // success. There is no Destroy guard for this handle because the callback has already
    // destroyed it.
    EXPECT_EQ(ANN_SUCCESS, Z_AnnEnumerateTextTokenTable(doomed.automation, &destroyOnFirst, &doomed));
    EXPECT_EQ(1, doomed.calls);
    uint32_t type = 0;
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetType(doomed.automation, &type));
}

TEST(TextTokens, AnsiTwins) {
    HANDLE a = create(ANN_TYPE_AUTOMATION), note = create(ANN_TYPE_NOTE);
    Destroy d1{a}, d2{note};
    // 0xE9 is a single byte for the accented e, so the description tests the conversion as well as
    // the copying.
    const AnnTextTokenA q{sizeof(AnnTextTokenA), 'Q', "Caf\xE9", "Q1", ANN_TOKEN_KIND_TEXT, 0};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnInsertTextTokenTableA(a, &q));
    AnnTextTokenA wrong = q;
    wrong.size = 22;
    EXPECT_EQ(ANN_ERR_STRUCT_SIZE, Z_AnnInsertTextTokenTableA(a, &wrong));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnInsertTextTokenTableA(a, nullptr));
    Seen s = enumerate(a);
    // The 12 default tokens and the new one, which is last and so at index 12.
    ASSERT_EQ(13u, s.tokens.size());
    // Inserted through the ANSI call and read through the wide one, so the text was converted on
    // its way in.
    EXPECT_EQ(L"Caf\xE9", s.tokens[12].second);

    SeenA seen;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnEnumerateTextTokenTableA(a, &collectA, &seen));
    EXPECT_TRUE(seen.ok);
    EXPECT_EQ("YyMdNDhHmsftQ", seen.tokens);
    // The same description converted back to one byte for each character.
    EXPECT_EQ("Caf\xE9", seen.last);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnDeleteTextTokenTableA(a, 'Q'));
    EXPECT_EQ(12u, enumerate(a).tokens.size());
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnEnumerateTextTokenTableA(a, nullptr, nullptr));
}

TEST(TextExports, AnsiTextTwins) {
    HANDLE h = create(ANN_TYPE_NOTE);
    Destroy d{h};
    // The hex escapes end where they should, because the characters after them, a space and an m,
    // are not hex digits.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextA(h, "Caf\xE9 cr\xE8me", 0));
    EXPECT_EQ(L"Caf\xE9 cr\xE8me", textOf(h));
    uint32_t wide = 0, ansi = 0;
    Z_AnnGetText(h, nullptr, &wide);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextA(h, nullptr, &ansi));
    // Both lengths are 11, ten characters and the terminator, since each accented letter takes one
    // byte in the ANSI text.
    EXPECT_EQ(wide, ansi);
    char buf[16];
    uint32_t len = sizeof buf;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextA(h, buf, &len));
    EXPECT_STREQ("Caf\xE9 cr\xE8me", buf);
    // Too small for the 11 bytes needed. As in the wide call, the buffer is made empty and gets no
    // partial text.
    len = 5;
    buf[0] = '#';
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetTextA(h, buf, &len));
    EXPECT_EQ('\0', buf[0]);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetTextA(h, buf, nullptr));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextA(h, nullptr, 0));
    EXPECT_EQ(L"", textOf(h));
}

// --- files --------------------------------------------------------------------------------

namespace {

// Notes the type together with the text, so the test can check the order of the objects too. It
// returns 1, with which this walk goes on.
int ZWANN_API collectTexts(HANDLE object, void* user) {
    auto* out = static_cast<std::vector<std::pair<uint32_t, std::wstring>>*>(user);
    uint32_t type = 0;
    Z_AnnGetType(object, &type);
    out->emplace_back(type, textOf(object));
    return 1;
}

}  // namespace

TEST(TextFiles, EveryTextTypeKeepsNonAsciiTextThroughXml) {
    AnnRectD rc{0, 0, 400, 300};
    HANDLE root = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &rc, 1, &root));
    Destroy d{root};
    // The literal is split before the e, which is a hex digit and would otherwise be read as part
    // of the escape \xDF. The text also has a surrogate pair, two units for one character, and
    // ends in #Y, which must come back as written and not expanded.
    const wchar_t* text = L"Gr\xFC\xDF" L"e \x65E5\x672C \x0394 \xD83D\xDE00 #Y";
    // The objects are created in this order, and the loaded ones are compared with it index by
    // index.
    const uint32_t types[] = {ANN_TYPE_AUDIO, ANN_TYPE_BUTTON, ANN_TYPE_NOTE, ANN_TYPE_STAMP,
                              ANN_TYPE_TEXT, ANN_TYPE_PUSHPIN, ANN_TYPE_TEXTPOINTER};
    for (uint32_t type : types) {
        HANDLE h = nullptr;
        ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, type, 1, &h));
        ASSERT_EQ(ANN_SUCCESS, Z_AnnSetText(h, text, 0)) << type;
    }
    HGLOBAL memory = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSaveMemory(root, ANN_FMT_XML, 0, &memory, &size, nullptr));
    // The pointer is valid only while the block is locked, so the loading has to happen before
    // GlobalUnlock.
    const void* bytes = GlobalLock(memory);
    HANDLE loaded = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnLoadMemory(bytes, size, &loaded, nullptr));
    GlobalUnlock(memory);
    // The caller frees the block that the save returned. The texts are read after this, so the
    // loaded objects must not depend on its bytes.
    GlobalFree(memory);
    Destroy d2{loaded};
    std::vector<std::pair<uint32_t, std::wstring>> got;
    Z_AnnEnumerate(loaded, &collectTexts, &got, ANN_FLAG_CHILDREN | ANN_FLAG_RECURSE, nullptr);
    // One entry for each type means that the container itself was not passed to the callback. The
    // check is fatal, because a longer list would make the loop below read past the end of types.
    ASSERT_EQ(std::size(types), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(types[i], got[i].first);
        EXPECT_EQ(text, got[i].second) << "type " << got[i].first;
    }
}
