// The rich-text exports as a host sees them: plain text and RTF in and out,
// buffer capacities, statuses, the ANSI twins, and font setters that reach
// the RTF. Formats are read back from a RichEdit control of the test's own.
#include <gtest/gtest.h>
#include <richedit.h>

#include <string>
#include <vector>

#include "zwann.h"

namespace {
struct Object {
    HANDLE h = nullptr;
    explicit Object(uint32_t type) { EXPECT_EQ(ANN_SUCCESS, Z_AnnCreate(type, &h)); }
    ~Object() { Z_AnnDestroy(h, 0); }
};

std::wstring plain(HANDLE h) {
    uint32_t size = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetTextRTF(h, 1, nullptr, &size));
    std::vector<wchar_t> buf(size + 1, L'#');
    uint32_t cap = size + 1;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetTextRTF(h, 1, buf.data(), &cap));
    EXPECT_EQ(size, cap);
    return std::wstring(buf.data());
}

std::string rtf(HANDLE h) {
    uint32_t size = 0;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetTextRTF(h, 2, nullptr, &size));
    std::string bytes(size, '\0');
    uint32_t cap = size;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetTextRTF(h, 2, bytes.data(), &cap));
    EXPECT_EQ(size, cap);
    return bytes;
}

// A RichEdit control holding the object's RTF, to read its formats.
class Reader {
public:
    explicit Reader(const std::string& rtf) {
        LoadLibraryW(L"Riched20.dll");
        wnd_ = CreateWindowExW(0, L"RichEdit20W", L"", WS_POPUP | ES_MULTILINE | ES_NOHIDESEL, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
        Cookie c{&rtf, 0};
        EDITSTREAM es = {};
        es.dwCookie = DWORD_PTR(&c);
        es.pfnCallback = &Reader::read;
        SendMessageW(wnd_, EM_STREAMIN, SF_RTF, LPARAM(&es));
    }
    ~Reader() { DestroyWindow(wnd_); }
    // The format of the character at index i.
    CHARFORMAT2W at(int i) const {
        CHARRANGE range{i, i + 1};
        SendMessageW(wnd_, EM_EXSETSEL, 0, LPARAM(&range));
        CHARFORMAT2W cf = {};
        cf.cbSize = sizeof cf;
        SendMessageW(wnd_, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
        return cf;
    }

private:
    struct Cookie {
        const std::string* s;
        size_t at;
    };
    static DWORD CALLBACK read(DWORD_PTR cookie, LPBYTE buf, LONG n, LONG* done) {
        auto* k = reinterpret_cast<Cookie*>(cookie);
        const size_t left = k->s->size() - k->at, m = size_t(n) < left ? size_t(n) : left;
        memcpy(buf, k->s->data() + k->at, m);
        k->at += m;
        *done = LONG(m);
        return 0;
    }
    HWND wnd_ = nullptr;
};

TEST(RichTextApi, PlainTextRoundTripAndCapacities) {
    Object o(ANN_TYPE_RTF);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextRTF(o.h, 1, L"abc", 0));
    EXPECT_EQ(L"abc", plain(o.h));
    // Too small by the terminator: what fits, terminated, -290 and the size needed.
    wchar_t small[3] = {L'#', L'#', L'#'};
    uint32_t cap = 3;
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetTextRTF(o.h, 1, small, &cap));
    EXPECT_EQ(std::wstring(L"ab"), std::wstring(small));
    EXPECT_EQ(3u, cap);
    // RTF bytes: exactly the reported count fits, one fewer does not.
    const std::string bytes = rtf(o.h);
    EXPECT_EQ(0u, bytes.rfind("{\\rtf", 0));
    std::vector<char> shortBuf(bytes.size(), '#');
    cap = uint32_t(bytes.size() - 1);
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetTextRTF(o.h, 2, shortBuf.data(), &cap));
    EXPECT_EQ(bytes.size(), cap);
    EXPECT_EQ(0, shortBuf[bytes.size() - 2]);
    EXPECT_EQ('#', shortBuf[bytes.size() - 1]);  // nothing past the capacity
    // Several lines come back as lines.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextRTF(o.h, 1, L"one\r\ntwo", 0));
    EXPECT_EQ(L"one\r\ntwo", plain(o.h));
}

TEST(RichTextApi, RtfInKeepsItsCharacterFormats) {
    Object o(ANN_TYPE_RTF);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextRTF(o.h, 2, L"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 plain {\\i slanted}}", 0));
    EXPECT_EQ(L"plain slanted", plain(o.h));
    Reader r(rtf(o.h));
    EXPECT_FALSE(r.at(0).dwEffects & CFE_ITALIC);
    EXPECT_TRUE(r.at(7).dwEffects & CFE_ITALIC);
    EXPECT_EQ(std::wstring(L"Arial"), std::wstring(r.at(7).szFaceName));
    // A plain text set afterwards does not inherit the last formats.
    Object next(ANN_TYPE_RTF);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextRTF(next.h, 1, L"xy", 0));
    EXPECT_FALSE(Reader(rtf(next.h)).at(0).dwEffects & CFE_ITALIC);
}

TEST(RichTextApi, Statuses) {
    Object rich(ANN_TYPE_RTF), automation(ANN_TYPE_AUTOMATION), rect(ANN_TYPE_RECTANGLE);
    uint32_t size = 99;
    wchar_t buf[4] = {L'#'};
    // An object without content reads back as empty with success, in both formats.
    size = 4;
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetTextRTF(rich.h, 1, buf, &size));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(0, buf[0]);
    EXPECT_EQ(ANN_SUCCESS, Z_AnnGetTextRTF(rich.h, 2, nullptr, &size));
    EXPECT_EQ(0u, size);
    struct Case {
        HANDLE h;
        uint32_t format;
        const wchar_t* text;
        int set, get;
    };
    const Case cases[] = {
        {automation.h, 1, L"x", ANN_ERR_NOT_SUPPORTED, ANN_ERR_NOT_SUPPORTED},
        {rect.h, 1, L"x", ANN_ERR_NOT_SUPPORTED, ANN_ERR_NOT_SUPPORTED},
        {rich.h, 3, L"x", ANN_ERR_INVALID_PARAMETER, ANN_ERR_INVALID_PARAMETER},
        {rich.h, 1, nullptr, ANN_ERR_INVALID_PARAMETER, ANN_SUCCESS},
        {rich.h, 2, L"{\\rtf1 \x0100}", ANN_ERR_INVALID_PARAMETER, ANN_SUCCESS},
        {nullptr, 1, L"x", ANN_ERR_INVALID_PARAMETER, ANN_ERR_INVALID_PARAMETER},
        {HANDLE(0x1234), 1, L"x", ANN_ERR_INVALID_PARAMETER, ANN_ERR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " format " << c.format);
        EXPECT_EQ(c.set, Z_AnnSetTextRTF(c.h, c.format, c.text, 0));
        size = 99;
        EXPECT_EQ(c.get, Z_AnnGetTextRTF(c.h, c.format, nullptr, &size));
        EXPECT_EQ(0u, size);
    }
    // A buffer without its size is never written.
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, Z_AnnGetTextRTF(rich.h, 1, buf, nullptr));
    // An empty text empties the object.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextRTF(rich.h, 1, L"abc", 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextRTF(rich.h, 1, L"", 0));
    EXPECT_EQ(L"", plain(rich.h));
}

TEST(RichTextApi, FontSettersReachTheRtf) {
    HANDLE root = nullptr;
    AnnRectD page{0, 0, 200, 100};
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateContainer(nullptr, &page, 1, &root));
    HANDLE rich = nullptr, other = nullptr;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RTF, 1, &rich));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnCreateItem(root, ANN_TYPE_RTF, 1, &other));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextRTF(rich, 2, L"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 ab{\\i cd}}", 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextRTF(other, 1, L"xy", 0));

    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFontBold(rich, 1, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFontStrikeThrough(rich, 1, 0));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFontSize(rich, 32, 0));  // 32 pixels at 96 dpi: 24 points
    {
        Reader r(rtf(rich));
        for (int i : {0, 3}) {
            const CHARFORMAT2W cf = r.at(i);
            EXPECT_TRUE(cf.dwEffects & CFE_BOLD) << i;
            EXPECT_TRUE(cf.dwEffects & CFE_STRIKEOUT) << i;
            EXPECT_EQ(480, cf.yHeight) << i;
        }
        EXPECT_TRUE(r.at(3).dwEffects & CFE_ITALIC);  // what was not changed stays
        EXPECT_FALSE(r.at(0).dwEffects & CFE_ITALIC);
    }
    EXPECT_EQ(L"abcd", plain(rich));
    {
        Reader r(rtf(other));
        EXPECT_FALSE(r.at(0).dwEffects & CFE_STRIKEOUT);  // the other object was not reached
    }
    // Through the container with the walk flags: every rich-text child.
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFontName(root, L"Courier New", ANN_FLAG_RECURSE));
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetFontUnderline(root, 1, ANN_FLAG_RECURSE));
    for (HANDLE h : {rich, other}) {
        Reader r(rtf(h));
        EXPECT_EQ(std::wstring(L"Courier New"), std::wstring(r.at(1).szFaceName));
        EXPECT_TRUE(r.at(1).dwEffects & CFE_UNDERLINE);
    }
    Z_AnnDestroy(root, 0);
}

TEST(RichTextApi, AnsiTwins) {
    Object o(ANN_TYPE_RTF);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextRTFA(o.h, 1, "caf\xE9", 0));  // code page 1252
    EXPECT_EQ(L"caf\u00E9", plain(o.h));
    uint32_t size = 0;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextRTFA(o.h, 1, nullptr, &size));
    EXPECT_EQ(4u, size);
    char text[8] = {};
    size = 8;
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextRTFA(o.h, 1, text, &size));
    EXPECT_EQ(std::string("caf\xE9"), std::string(text));
    size = 3;  // one short: what fits, terminated
    EXPECT_EQ(ANN_ERR_BUFFER_TOO_SMALL, Z_AnnGetTextRTFA(o.h, 1, text, &size));
    EXPECT_EQ(std::string("ca"), std::string(text));
    EXPECT_EQ(4u, size);
    // Format 2 hands the RTF bytes over as they are.
    const std::string bytes = rtf(o.h);
    std::string viaAnsi(bytes.size(), '\0');
    size = uint32_t(bytes.size());
    ASSERT_EQ(ANN_SUCCESS, Z_AnnGetTextRTFA(o.h, 2, viaAnsi.data(), &size));
    EXPECT_EQ(bytes, viaAnsi);
    ASSERT_EQ(ANN_SUCCESS, Z_AnnSetTextRTFA(o.h, 2, bytes.c_str(), 0));
    EXPECT_EQ(L"caf\u00E9", plain(o.h));
}
}  // namespace
