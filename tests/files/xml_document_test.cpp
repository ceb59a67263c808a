// The XML document layer: recognising and decoding streams (hand-written byte
// fixtures), the parsing rules, the exact bytes written, page edits, and what
// happens to broken documents and refused writes.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/object.h"
#include "files/xml_document.h"
#include "files_fixture.h"
#include "krn_guard.h"
#include "read_stream.h"
#include "zwkrn.h"

namespace {
std::string fixture(const char* name) { return fixtureBytes(std::string("xml/") + name); }

// A memory stream whose block the test owns: empty, or a global copy of bytes.
struct BlockStream {
    BlockStream() { annStreamInitMemory(&s, nullptr, 0); }
    explicit BlockStream(const std::string& bytes) {
        void* b = KRN_GALLOCPTR(1, uint32_t(bytes.size()));
        std::memcpy(b, bytes.data(), bytes.size());
        annStreamInitMemory(&s, b, uint32_t(bytes.size()));
    }
    ~BlockStream() {
        if (s.handle) KRN_GFREEPTR(annStreamBlock(&s));
    }
    std::string bytes() const { return std::string(reinterpret_cast<const char*>(annStreamBlock(&s)), s.end); }
    AnnStream s{};
};

std::wstring readAll(const std::string& bytes, int32_t* kind, int* status = nullptr) {
    ReadStream r(bytes);
    wchar_t* text = nullptr;
    const int rc = annXmlReadStream(&r.s, &text, kind);
    if (status) *status = rc;
    std::wstring out = text ? text : L"";
    if (text) KRN_FREE(text);
    return out;
}

std::string written(pugi::xml_document& doc) {
    BlockStream w;
    EXPECT_EQ(ANN_SUCCESS, annXmlWriteDocument(&w.s, doc, 0));
    return w.bytes();
}

// The page writer of the tests: one Object whose text is the context string.
int writeMarkedPage(void* context, AnnXmlNode page, int32_t index) {
    const char* const* marks = static_cast<const char* const*>(context);
    AnnXmlNode obj = page.sink->appendElement(page, "Object");
    return obj && obj.sink->appendText(obj, marks[index < 0 ? 0 : index]) ? ANN_SUCCESS : ANN_ERR_NO_MEMORY;
}
int writeOneMark(void* context, AnnXmlNode page, int32_t) {
    const char* marks[] = {static_cast<const char*>(context)};
    return writeMarkedPage(marks, page, 0);
}
int failingWriter(void*, AnnXmlNode page, int32_t) {
    page.sink->appendElement(page, "Object");
    return ANN_ERR_INVALID_PARAMETER;
}

// The marks of the pages the stream holds, in order ("" for a page without an object).
std::vector<std::string> pageMarks(AnnStream* s) {
    std::vector<std::string> out;
    pugi::xml_document doc;
    s->seek(s, int32_t(s->base), ANN_SEEK_SET);
    if (annXmlLoadDocument(s, doc, nullptr) != ANN_SUCCESS) return {"<unreadable>"};
    for (pugi::xml_node p = annXmlFirstPage(annXmlRoot(doc)); p; p = annXmlNextPage(p)) {
        const char* t = annXmlFirstText(p.child("Object"));
        out.push_back(t ? t : "");
    }
    return out;
}
using Marks = std::vector<std::string>;

std::string twoPagesWith(const char* a, const char* b) {
    BlockStream w;
    const char* marks[] = {a, b};
    EXPECT_EQ(ANN_SUCCESS, annXmlSavePages(&w.s, 2, writeMarkedPage, marks));
    return w.bytes();
}
}  // namespace

// --- recognition and encoding --------------------------------------------------------

TEST(XmlDocRecognise, FirstTokensDecide) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string bytes;
        int answer;
    } cases[] = {
        {bom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--ZELK XML Annotation File-->\r\n<ZWANN Version=\"16.0\">", 1},
        {bom + "<?xml version=\"1.0\"?>\r\n  \t<!--c-->\r\n\t <ZWANN>", 1},  // indented lines
        {"<ZWANN Version=\"16.0\">\r\n", 1},
        {"<?xml version=\"1.0\"?>\r\n<!--one\r\ntwo-->\r\n<ZWANN>", 1},  // a comment over two lines
        {"<?xml version=\"1.0\" ?><ZWANN Version=\"16.0\">", 1},         // declaration and root on one line
        {"<?xml version=\"1.0\"?><!--a--><!--b--><ZWANN/>", 1},
        {"<?xml version=\"1.0\"?><!--open", 0},                              // a comment that never ends
        {"<?xml version=\"1.0\"?><Other/><ZWANN>", 0},
        {bom + "<ZWANN Version=\"16.0\">", 0},                            // a mark with no declaration
        {"hello\r\n<ZWANN>", 0},
        {"<?xml version=\"1.0\"?>\r\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        ReadStream r(c.bytes);
        r.s.position = 3;
        EXPECT_EQ(c.answer, annXmlIsAnnotationStream(&r.s)) << c.bytes;
        EXPECT_EQ(3u, r.s.position);  // put back where it was
    }
    ReadStream r(fixture("two_pages.xml"));
    EXPECT_EQ(1, annXmlIsAnnotationStream(&r.s));
}

TEST(XmlDocRecognise, DetectEncoding) {
    struct Case {
        const char* bytes;
        int answer;
        int32_t kind;
    } cases[] = {
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 1, ANN_XMLENC_UTF8},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", 1, ANN_XMLENC_ASCII},
        {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", 1, ANN_XMLENC_ASCII},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", 1, ANN_XMLENC_UTF8},  // no mark: XML's default
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", 1, ANN_XMLENC_ANSI},
        {"<?xml version=\"1.0\"?><a x=\"UTF-8\"/>", 1, ANN_XMLENC_ANSI},  // only the declaration counts
        {"\xEF\xBB\xBF<ZWANN>", 0, ANN_XMLENC_UTF8},
        {"<ZWANN>", 0, ANN_XMLENC_ANSI},
    };
    for (const Case& c : cases) {
        int32_t kind = 99;
        EXPECT_EQ(c.answer, annXmlDetectEncoding(c.bytes, uint32_t(std::strlen(c.bytes)), &kind)) << c.bytes;
        EXPECT_EQ(c.kind, kind) << c.bytes;
    }
    int32_t kind = 99;
    EXPECT_EQ(0, annXmlDetectEncoding(nullptr, 0, &kind));
    EXPECT_EQ(99, kind);
}

TEST(XmlDocDecode, ByteFixtures) {
    KrnGuard guard;
    int32_t kind = 99;
    std::wstring t = readAll(fixture("ansi_japanese.xml"), &kind);
    EXPECT_EQ(ANN_XMLENC_ANSI, kind);
    EXPECT_NE(std::wstring::npos, t.find(L">\u65E5\u672C</Text>")) << "code page 932 by the Locale attribute";

    t = readAll(fixture("utf8_japanese_locale.xml"), &kind);
    EXPECT_EQ(ANN_XMLENC_UTF8, kind);
    EXPECT_EQ(L'\xFEFF', t[0]);  // the mark reaches the parser
    EXPECT_NE(std::wstring::npos, t.find(L">\u65E5\u672C</Text>")) << "UTF-8 ignores the locale";

    wchar_t acute = 0;
    MultiByteToWideChar(CP_ACP, 0, "\xE9", 1, &acute, 1);
    t = readAll(fixture("ansi_plain.xml"), &kind);
    EXPECT_EQ(ANN_XMLENC_ANSI, kind);
    EXPECT_NE(std::wstring::npos, t.find(std::wstring(L"caf") + acute + L"</Text>"));

    // Slack behind a NUL (a block larger than its document) is not part of the text.
    t = readAll(std::string("<ZWANN/>\0<junk", 14), &kind);
    EXPECT_EQ(L"<ZWANN/>", t);

    int status = 0;
    t = readAll("", &kind, &status);
    EXPECT_EQ(ANN_SUCCESS, status);
    EXPECT_TRUE(t.empty());
    t = readAll("<ZWANN Locale=\"Japanese\">\x81", &kind, &status);  // a lead byte without its trail
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, status);
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annXmlReadStream(nullptr, nullptr, nullptr));
}

TEST(XmlDocDecode, FileWindowReadsOnlyItsBytes) {
    KrnGuard guard;
    const std::string doc = fixture("two_pages.xml");
    TempFile f{L"zxd"};
    f.put("garbage<" + doc + "<more garbage");
    const int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_READ, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(8, Z_KrnFdSeek(fd, 8, 0, 0));
    AnnStream s;
    annStreamInitFile(&s, fd, 8, uint32_t(doc.size()));
    EXPECT_EQ(1, annXmlIsAnnotationStream(&s));
    pugi::xml_document d;
    int32_t kind = 0;
    EXPECT_EQ(ANN_SUCCESS, annXmlLoadDocument(&s, d, &kind));
    EXPECT_EQ(ANN_XMLENC_UTF8, kind);
    EXPECT_EQ(2, annXmlCountPages(annXmlRoot(d)));
    Z_KrnFdClose(fd);
}

// --- parsing rules -------------------------------------------------------------------------

TEST(XmlDocParse, ForeignDocumentKeepsWhatTheReadersNeed) {
    KrnGuard guard;
    ReadStream r(fixture("foreign_utf8.xml"));
    pugi::xml_document doc;
    ASSERT_EQ(ANN_SUCCESS, annXmlLoadDocument(&r.s, doc, nullptr));
    pugi::xml_node root = annXmlRoot(doc);
    ASSERT_TRUE(root);
    EXPECT_EQ(16, annXmlRootVersion(root));  // the last Version attribute, any case
    pugi::xml_node obj = annXmlChild(annXmlFirstPage(root), "object");
    ASSERT_TRUE(obj);
    EXPECT_STREQ("AnnObjectNote", annXmlFirstText(obj));  // trimmed
    pugi::xml_node opts = annXmlChild(obj, "TEXTOPTIONS");
    ASSERT_TRUE(opts);
    // Text keeps its spaces, its CR LF and its entities as written.
    EXPECT_STREQ("  a &amp;\r\n b  ", annXmlFirstText(opts.child("Text")));
    EXPECT_STREQ("trimmed", annXmlFirstText(opts.child("text")));  // the exception is for "Text" only
    EXPECT_EQ(nullptr, annXmlFirstText(opts.child("Empty")));
    EXPECT_EQ(nullptr, annXmlFirstText(opts.child("Raw")));
    EXPECT_STREQ(" <kept> ", opts.child("Raw").first_child().value());  // CDATA stays as it is
    pugi::xml_node name = annXmlChild(opts, "name");
    EXPECT_STREQ("12", annXmlAttr(name, "alpha").value());
    EXPECT_STREQ("caf\xC3\xA9", annXmlFirstText(name));
    EXPECT_STREQ("made elsewhere", doc.find_node([](pugi::xml_node n) {
                                          return n.type() == pugi::node_comment;
                                      }).value());
}

TEST(XmlDocParse, BrokenDocumentsGiveNoTree) {
    KrnGuard guard;
    const std::string good = fixture("two_pages.xml");
    const size_t complete = good.find("</ZWANN>") + 8;
    for (size_t n = 3; n < complete; ++n) {  // from the bare mark to one byte before the end tag is whole
        ReadStream r(good.substr(0, n));
        pugi::xml_document doc;
        ASSERT_EQ(ANN_ERR_FILE_FORMAT, annXmlLoadDocument(&r.s, doc, nullptr)) << n;
        ASSERT_FALSE(doc.first_child()) << n;
    }
    ReadStream whole(good.substr(0, complete));
    pugi::xml_document doc;
    EXPECT_EQ(ANN_SUCCESS, annXmlLoadDocument(&whole.s, doc, nullptr));

    ReadStream empty("");
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annXmlLoadDocument(&empty.s, doc, nullptr));
    EXPECT_FALSE(doc.first_child());
}

// Documents whose bytes are already their UTF-8 form are parsed from the
// bytes; every other one through the wide text. Both must give the tree, the
// kind and the status that the wide text's parse gives, whatever the bytes.
TEST(XmlDocParse, ParsingFromTheBytesGivesTheTreeOfTheWideText) {
    KrnGuard guard;
    auto dump = [](const pugi::xml_document& doc) {
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes,
                 pugi::encoding_utf8);
        return out.str();
    };
    std::vector<std::string> docs;
    for (const char* name : {"ansi_japanese.xml", "ansi_plain.xml", "crafted_dash_far.xml", "crafted_dash_nan.xml",
                             "crafted_hilite_nan.xml", "crafted_pointer_width.xml", "foreign_utf8.xml",
                             "obj_block_after_note.xml", "obj_block_first.xml", "obj_mixed.xml", "obj_pictures.xml",
                             "obj_truncated.xml", "two_pages.xml", "utf8_japanese_locale.xml"})
        docs.push_back(fixture(name));
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string body = "<ZWANN><Page><Object> AnnObjectNote <Tag>\v5\f</Tag><Text> a </Text>"
                             "<T A=\"\t x \r\n\"/></Object></Page></ZWANN>";
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& middle :
         {std::string(), std::string("\xC3\xA9"), std::string("\xF0\x9F\x98\x80"), std::string("\xE2\x82\xAC"),
          std::string("\xC3"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"), std::string("\xF4\x90\x80\x80"),
          std::string("\xE0\x80\xAF"), std::string("\x80"), std::string("\xFF"), std::string("\xEF\xBB\xBF")}) {
        const std::string text = "<ZWANN><Page><Object>AnnObjectNote<T>" + middle + "</T></Object></Page></ZWANN>";
        docs.push_back(bom + decl + text);            // UTF-8 by its mark
        docs.push_back(decl + text);                  // by its declaration
        docs.push_back(text);                         // ANSI
        docs.push_back("<?xml encoding=\"US-ASCII\"?>" + text);
        docs.push_back(bom + bom + text);             // a second mark
    }
    docs.push_back(bom + decl + body);
    for (const char* tail : {"", "<", "<a", "\xEF", "\xEF\xBB", "<a/>", "\xEF\xBB<a/>"}) {
        docs.push_back(bom + tail);
        docs.push_back(bom + bom + tail);
    }
    docs.push_back(bom + decl + body.substr(0, 40));  // broken
    docs.push_back(decl + body + std::string(1, '\0') + "<more/>");
    // A byte beyond ASCII near the end of documents of every length modulo 16
    // (in the last whole block of sixteen or behind it), and one behind a NUL.
    for (int pad = 0; pad < 20; ++pad) docs.push_back(body + std::string(size_t(pad), ' ') + "<!--\xE9-->");
    docs.push_back(body + std::string(1, '\0') + "\xE9");
    for (size_t i = 0; i < docs.size(); ++i) {
        int32_t wideKind = -1, kind = -1;
        int wideRc = ANN_SUCCESS;
        pugi::xml_document wide, direct;
        {
            ReadStream r(docs[i]);
            wchar_t* text = nullptr;
            wideRc = annXmlReadStream(&r.s, &text, &wideKind);
            if (wideRc == ANN_SUCCESS) wideRc = text ? annXmlParse(wide, text) : ANN_ERR_INVALID_PARAMETER;
            if (text) KRN_FREE(text);
        }
        ReadStream r(docs[i]);
        const int rc = annXmlLoadDocument(&r.s, direct, &kind);
        ASSERT_EQ(wideRc, rc) << i;
        if (rc == ANN_SUCCESS) {
            EXPECT_EQ(wideKind, kind) << i;
        }
        EXPECT_EQ(dump(wide), dump(direct)) << i;
    }
}

TEST(XmlDocParse, NestingHasALimit) {
    KrnGuard guard;
    auto nested = [](int n) {
        std::wstring t = L"<ZWANN>";
        for (int i = 0; i < n; ++i) t += L"<a>";
        t += L"x";
        for (int i = 0; i < n; ++i) t += L"</a>";
        return t + L"</ZWANN>";
    };
    pugi::xml_document doc;
    EXPECT_EQ(ANN_SUCCESS, annXmlParse(doc, nested(ANN_XML_MAX_DEPTH - 2).c_str()));
    EXPECT_EQ(ANN_ERR_FILE_FORMAT, annXmlParse(doc, nested(ANN_XML_MAX_DEPTH).c_str()));
    EXPECT_FALSE(doc.first_child());
    EXPECT_EQ(ANN_ERR_FILE_FORMAT, annXmlParse(doc, nested(100000).c_str()));
}

TEST(XmlDocParse, MemoryFailuresNeverLeaveAPartialTree) {
    KrnGuard guard;
    const std::string bytes = fixture("two_pages.xml");
    bool failed = false, succeeded = false;
    for (int k = 1; k < 60 && !succeeded; ++k) {
        ReadStream r(bytes);
        pugi::xml_document doc;
        Z_KrnDebugFailAt(k);
        const int rc = annXmlLoadDocument(&r.s, doc, nullptr);
        Z_KrnDebugFailAt(0);
        if (rc == ANN_SUCCESS) {
            succeeded = true;
            EXPECT_EQ(2, annXmlCountPages(annXmlRoot(doc)));
        } else {
            failed = true;
            EXPECT_EQ(ANN_ERR_NO_MEMORY, rc) << k;
            EXPECT_FALSE(doc.first_child()) << k;
        }
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(succeeded);
}

// --- writing -----------------------------------------------------------------------------------

TEST(XmlDocWrite, ExactBytes) {
    KrnGuard guard;
    pugi::xml_document doc;
    ASSERT_EQ(ANN_SUCCESS, annXmlNewDocument(doc));
    pugi::xml_node root = annXmlRoot(doc);
    pugi::xml_node obj = root.append_child("Page").append_child("Object");
    obj.append_child(pugi::node_pcdata).set_value("AnnObjectRect");
    obj.append_child("Visible").append_child(pugi::node_pcdata).set_value("1");
    pugi::xml_node points = obj.append_child("Points");
    points.append_child(pugi::node_pcdata).set_value("3");
    pugi::xml_node point = points.append_child("Point");
    point.append_attribute("X").set_value("10.000000");
    point.append_attribute("Y").set_value("20.000000");
    pugi::xml_node text = obj.append_child("TextOptions").append_child("Text");
    text.append_attribute("Version").set_value("16");
    text.append_child(pugi::node_pcdata).set_value("a &lt;b&gt;");  // escaped by the object writer, not here
    root.append_child("Page");
    EXPECT_EQ(fixture("two_pages.xml"), written(doc));
}

TEST(XmlDocWrite, ParsedDocumentsComeBackByteForByte) {
    KrnGuard guard;
    const std::string mine = fixture("two_pages.xml");
    ReadStream r(mine);
    pugi::xml_document doc;
    ASSERT_EQ(ANN_SUCCESS, annXmlLoadDocument(&r.s, doc, nullptr));
    EXPECT_EQ(mine, written(doc));

    ReadStream f(fixture("foreign_utf8.xml"));
    ASSERT_EQ(ANN_SUCCESS, annXmlLoadDocument(&f.s, doc, nullptr));
    BlockStream w;
    ASSERT_EQ(ANN_SUCCESS, annXmlWriteDocument(&w.s, doc, 1));
    const std::string out = w.bytes();
    EXPECT_EQ(0u, out.find("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--made elsewhere-->\r\n"
                           "<ZWANN version=\"16.0\" Version=\"16.0\">\r\n\t<Page>\r\n\t\t<OBJECT>\r\n\t\t\tAnnObjectNote\r\n"));
    EXPECT_NE(std::string::npos, out.find("\t\t\t\t<Text Version=\"16\">  a &amp;\r\n b  </Text>\r\n"));
    EXPECT_NE(std::string::npos, out.find("\t\t\t\t<Empty/>\r\n"));
    EXPECT_NE(std::string::npos, out.find("\t\t\t\t\t<![CDATA[ <kept> ]]>\r\n"));
    EXPECT_EQ("</ZWANN>\r\n\r\n", out.substr(out.size() - 12));
    // And once more: the second generation equals the first.
    ReadStream again(out);
    ASSERT_EQ(ANN_SUCCESS, annXmlLoadDocument(&again.s, doc, nullptr));
    EXPECT_EQ(out, written(doc));
}

TEST(XmlDocWrite, RefusedWritesAreErrors) {
    KrnGuard guard;
    const char* marks[] = {"P1", "P2"};
    // A memory stream with a block of its own that cannot grow, at every
    // allocation in turn (an empty stream takes the written block whole). A
    // refused allocation the save can do without (the output block sized at
    // once) leaves a complete save.
    bool sawShortWrite = false;
    for (int k = 1; k < 40; ++k) {
        BlockStream w("old");
        Z_KrnDebugFailAt(k);
        const int rc = annXmlSavePages(&w.s, 2, writeMarkedPage, marks);
        Z_KrnDebugFailAt(0);
        if (rc == ANN_SUCCESS) {
            EXPECT_EQ((Marks{"P1", "P2"}), pageMarks(&w.s)) << k;
            continue;
        }
        EXPECT_TRUE(rc == ANN_ERR_FILE_WRITE || rc == ANN_ERR_NO_MEMORY) << k << ": " << rc;
        sawShortWrite |= rc == ANN_ERR_FILE_WRITE;
    }
    EXPECT_TRUE(sawShortWrite);

    // A file opened for reading only.
    TempFile f{L"zxd"};
    f.put("old");
    const int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_READ, 0);
    ASSERT_GE(fd, 0);
    AnnStream s;
    annStreamInitFile(&s, fd, 0, ANN_STREAM_NO_LIMIT);
    EXPECT_EQ(ANN_ERR_FILE_WRITE, annXmlSavePages(&s, 2, writeMarkedPage, marks));
    Z_KrnFdClose(fd);
}

// A block that fills grows to what the objects written so far take each,
// for all of them: whatever the count it is told, the bytes are those of
// a block that doubles, and a right count grows the block fewer times.
TEST(XmlDocWrite, ABlockSizedFromTheObjectsWrittenHoldsTheSameBytes) {
    KrnGuard guard;
    constexpr int kPages = 400;
    std::vector<std::string> texts;
    std::vector<const char*> marks;
    for (int i = 0; i < kPages; ++i) texts.push_back(std::string(size_t(40 + i * 37 % 300), char('a' + i % 26)));
    for (const std::string& t : texts) marks.push_back(t.c_str());
    auto save = [&](uint32_t objects, int* calls) {
        BlockStream w;
        Z_KrnDebugFailAt(1000000);  // counts the allocating calls, fails none
        EXPECT_EQ(ANN_SUCCESS, annXmlSavePages(&w.s, kPages, writeMarkedPage, marks.data(), 0, objects));
        *calls = Z_KrnDebugCalls();
        Z_KrnDebugFailAt(0);
        return w.bytes();
    };
    int doubling = 0, estimated = 0, calls = 0;
    const std::string expected = save(0, &doubling);
    BlockStream check(expected);
    ASSERT_EQ(size_t(kPages), pageMarks(&check.s).size());
    EXPECT_EQ(expected, save(kPages, &estimated));
    EXPECT_LT(estimated, doubling);
    for (uint32_t objects : {1u, 7u, uint32_t(kPages / 3), uint32_t(kPages * 10), 0xFFFFFFFFu})
        EXPECT_EQ(expected, save(objects, &calls)) << objects;
}

TEST(XmlDocWrite, NoOldTailSurvives) {
    KrnGuard guard;
    const std::string expected = twoPagesWith("P1", "P2");
    const char* marks[] = {"P1", "P2"};
    {
        BlockStream w(std::string(70000, 'X'));  // a caller's block holding a longer stream
        ASSERT_EQ(ANN_SUCCESS, annXmlSavePages(&w.s, 2, writeMarkedPage, marks));
        EXPECT_EQ(expected, w.bytes());
    }
    TempFile f{L"zxd"};
    f.put(std::string(5000, 'X'));
    const int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_RDWR, 0);
    ASSERT_GE(fd, 0);
    AnnStream s;
    annStreamInitFile(&s, fd, 0, ANN_STREAM_NO_LIMIT);
    EXPECT_EQ(ANN_SUCCESS, annXmlSavePages(&s, 2, writeMarkedPage, marks));
    Z_KrnFdClose(fd);
    EXPECT_EQ(expected, f.get());
}

// --- page edits ----------------------------------------------------------------------------------

TEST(XmlDocPages, InsertReplaceDelete) {
    KrnGuard guard;
    const std::string two = twoPagesWith("P1", "P2");
    struct Case {
        uint32_t flags;
        int32_t page;
        int status;
        Marks result;
    } cases[] = {
        {ANN_PAGE_REPLACE, 1, ANN_SUCCESS, {"new", "P2"}},
        {ANN_PAGE_REPLACE, 2, ANN_SUCCESS, {"P1", "new"}},
        {ANN_PAGE_REPLACE, 3, ANN_ERR_INVALID_PARAMETER, {"P1", "P2"}},
        {ANN_PAGE_INSERT, 1, ANN_SUCCESS, {"new", "P1", "P2"}},
        {ANN_PAGE_INSERT, 2, ANN_SUCCESS, {"P1", "new", "P2"}},
        {ANN_PAGE_INSERT, 3, ANN_SUCCESS, {"P1", "P2", "new"}},
        {ANN_PAGE_INSERT, -1, ANN_SUCCESS, {"P1", "P2", "new"}},
        {0, 1, ANN_SUCCESS, {"new"}},  // no flag: a new document
        {ANN_PAGE_REPLACE | ANN_PAGE_INSERT, 1, ANN_ERR_INVALID_PARAMETER, {"P1", "P2"}},
    };
    for (const Case& c : cases) {
        BlockStream w(two);
        EXPECT_EQ(c.status, annXmlSavePage(&w.s, c.flags, c.page, writeOneMark, const_cast<char*>("new")))
            << c.flags << " " << c.page;
        EXPECT_EQ(c.result, pageMarks(&w.s)) << c.flags << " " << c.page;
    }
    {
        // A failing object writer leaves the stream as it was.
        BlockStream w(two);
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annXmlSavePage(&w.s, ANN_PAGE_INSERT, 1, failingWriter, nullptr));
        EXPECT_EQ(two, w.bytes());
    }
    {
        // Deleting shrinks the stream and leaves nothing behind its new end.
        BlockStream w(two);
        EXPECT_EQ(ANN_SUCCESS, annXmlDeletePage(&w.s, 1));
        EXPECT_EQ((Marks{"P2"}), pageMarks(&w.s));
        EXPECT_EQ("</ZWANN>\r\n\r\n", w.bytes().substr(w.bytes().size() - 12));
        EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annXmlDeletePage(&w.s, 2));
        EXPECT_EQ(ANN_SUCCESS, annXmlDeletePage(&w.s, 0));  // 0 counts as 1
        EXPECT_EQ(Marks{}, pageMarks(&w.s));
    }
}

TEST(XmlDocPages, ReplacingTheOnlyPageWritesANewDocument) {
    KrnGuard guard;
    const std::string one = "<ZWANN Version=\"16.0\"><Extra/><Page><Object>P1</Object></Page></ZWANN>";
    BlockStream w(one);
    EXPECT_EQ(ANN_SUCCESS, annXmlSavePage(&w.s, ANN_PAGE_REPLACE, 1, writeOneMark, const_cast<char*>("new")));
    EXPECT_EQ((Marks{"new"}), pageMarks(&w.s));
    EXPECT_EQ(std::string::npos, w.bytes().find("Extra"));

    // Inserting page 1 into a one-page document keeps both.
    BlockStream i(one);
    EXPECT_EQ(ANN_SUCCESS, annXmlSavePage(&i.s, ANN_PAGE_INSERT, 1, writeOneMark, const_cast<char*>("new")));
    EXPECT_EQ((Marks{"new", "P1"}), pageMarks(&i.s));

    // A stream holding no document: the flags are dropped.
    BlockStream e("not xml at all");
    EXPECT_EQ(ANN_SUCCESS, annXmlSavePage(&e.s, ANN_PAGE_INSERT, 4, writeOneMark, const_cast<char*>("new")));
    EXPECT_EQ((Marks{"new"}), pageMarks(&e.s));
}

TEST(XmlDocPages, ForeignDocumentsStayReadableAfterAnEdit) {
    KrnGuard guard;
    // Other root children do not shift where a page goes.
    BlockStream w("<ZWANN Version=\"15.0\"><Info/><Page><Object>P1</Object></Page>"
                  "<Page><Object>P2</Object></Page></ZWANN>");
    EXPECT_EQ(ANN_SUCCESS, annXmlSavePage(&w.s, ANN_PAGE_INSERT, 2, writeOneMark, const_cast<char*>("new")));
    EXPECT_EQ((Marks{"P1", "new", "P2"}), pageMarks(&w.s));
    // It had no declaration: it gets one, so the mark written in front does not hide it.
    EXPECT_EQ(1, annXmlIsAnnotationStream(&w.s));
    const std::string out = w.bytes();
    EXPECT_EQ(0u, out.find("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ZWANN Version=\"16.0\">\r\n"));
}

TEST(XmlDocPages, RemovePageIgnoresCase) {
    pugi::xml_document doc;
    ASSERT_EQ(ANN_SUCCESS, annXmlParse(doc, L"<ZWANN><page/><Other/><Page n=\"2\"/></ZWANN>"));
    pugi::xml_node root = annXmlRoot(doc);
    EXPECT_EQ(1, annXmlCountPages(root));  // counting takes "Page" only
    EXPECT_EQ(ANN_SUCCESS, annXmlRemovePage(root, 1));
    EXPECT_FALSE(root.child("Page"));
    EXPECT_TRUE(root.child("page"));
    EXPECT_EQ(ANN_SUCCESS, annXmlRemovePage(root, 5));  // nothing there: nothing happens
    EXPECT_TRUE(root.child("Other"));
}

// --- text --------------------------------------------------------------------------------------

TEST(XmlEscape, EscapeAndUnescape) {
    KrnGuard guard;
    auto escaped = [](const wchar_t* t) {
        wchar_t* out = reinterpret_cast<wchar_t*>(1);
        EXPECT_EQ(ANN_SUCCESS, annXmlEscape(t, &out));
        std::wstring r = out ? out : L"<null>";
        if (out) KRN_FREE(out);
        return r;
    };
    auto unescaped = [](const wchar_t* t, int version) {
        wchar_t* out = reinterpret_cast<wchar_t*>(1);
        EXPECT_EQ(ANN_SUCCESS, annXmlUnescape(t, version, &out));
        std::wstring r = out ? out : L"<null>";
        if (out) KRN_FREE(out);
        return r;
    };
    EXPECT_EQ(L"a&lt;b &amp;", escaped(L"a<b &"));
    EXPECT_EQ(L"&quot;&apos;&gt;", escaped(L"\"'>"));
    EXPECT_EQ(L"<null>", escaped(L"plain text"));
    EXPECT_EQ(L"<null>", escaped(nullptr));
    // CR as a reference; controls XML cannot hold as "_xHHHH_", and an
    // underscore that would begin such a form as "_x005F_".
    EXPECT_EQ(L"a&#13;\nb\tc", escaped(L"a\r\nb\tc"));
    EXPECT_EQ(L"_x0001__x0007__x000B__x000C__x001F_ _x005F_x0007_", escaped(L"\x01\x07\x0B\x0C\x1F _x0007_"));
    EXPECT_EQ(L"<null>", escaped(L"_x0041_ _x00_ _x000A_"));  // forms the writer never makes
    EXPECT_EQ(L"a\r\nb \x07_x0007_", unescaped(L"a&#13;\nb _x0007__x005F_x0007_", 16));
    EXPECT_EQ(L"\x0D\x41\x20AC\x1F", unescaped(L"&#xd;&#65;&#x20ac;_x001f_", 15));
    // References that are not one UTF-16 unit, or are broken, stay as written.
    EXPECT_EQ(L"<null>", unescaped(L"&#0; &#xD800; &#x10000; &#12 &#; &#x;", 16));

    EXPECT_EQ(L"&lt;", unescaped(L"&AMP;lt;", 16));  // one pass, any case
    EXPECT_EQ(L"<null>", unescaped(L"&amp", 16));
    EXPECT_EQ(L"&", unescaped(L"&amp", 15));
    EXPECT_EQ(L"&;", unescaped(L"&amp;", 15));
    EXPECT_EQ(L"\"'><&", unescaped(L"&quot;&apos;&gt;&lt;&amp;", 16));
    EXPECT_EQ(L"<null>", unescaped(L"x &bogus; & y", 16));
    EXPECT_EQ(L"x &bogus; <", unescaped(L"x &bogus; &lt;", 16));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annXmlEscape(L"a", nullptr));

    // Unescaping in place gives what the allocating form gives (the text
    // itself where that finds no entity), over random runs of entity pieces.
    const wchar_t* const pieces[] = {L"&", L"amp", L"AMP;", L"lt", L";", L"&gt;", L"&quot", L"apos;", L"x", L" ",
                                     L"#", L"13", L"_x0007_", L"_x005F"};
    std::mt19937 rng(5);
    for (int i = 0; i < 3000; ++i) {
        std::wstring t;
        for (int k = int(rng() % 8); k > 0; --k) t += pieces[rng() % 14];
        const int version = i % 2 ? 16 : 15;
        std::wstring want = unescaped(t.c_str(), version);
        if (want == L"<null>") want = t;
        std::wstring got = t;
        annXmlUnescapeInPlace(&got[0], version);
        got.resize(std::wcslen(got.c_str()));
        ASSERT_EQ(want, got) << i;
    }
}

TEST(XmlText, ConversionsWithLocaleFallback) {
    KrnGuard guard;
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    char buf[16];
    const char* used = "x";
    EXPECT_EQ(3u, annWideToMultiByteLocale(buf, L"abc", sizeof buf, &used));
    EXPECT_STREQ("abc", buf);
    EXPECT_EQ(nullptr, used);

    EXPECT_EQ(4u, annWideToMultiByteLocale(nullptr, L"\u65E5\u672C", 0, &used));
    EXPECT_STREQ("Japanese", used);
    EXPECT_EQ(4u, annWideToMultiByteLocale(buf, L"\u65E5\u672C", sizeof buf, &used));
    EXPECT_EQ(std::string("\x93\xFA\x96\x7B"), std::string(buf));
    EXPECT_EQ(2u, annWideToMultiByteLocale(buf, L"\u65E5\u672C", 3, &used));  // whole characters only

    EXPECT_EQ(2u, annWideToMultiByteLocale(buf, L"\u0627\u0644", sizeof buf, &used));
    EXPECT_STREQ("Arabic", used);
    EXPECT_EQ(std::string("\xC7\xE1"), std::string(buf, 2));

    // In no code page tried: the ANSI code page's replacement, never zero bytes.
    EXPECT_EQ(2u, annWideToMultiByteLocale(buf, L"\u65E5\u0627", sizeof buf, &used));
    EXPECT_EQ(std::string("??"), std::string(buf));
    EXPECT_EQ(nullptr, used);
    // Characters the ANSI code page holds beyond U+00FF stay in it.
    if (GetACP() == 1252) {
        EXPECT_EQ(5u, annWideToMultiByteLocale(buf, L"\u20AC\u201C\u201D\u2013\u2122", sizeof buf, &used));
        EXPECT_EQ(std::string("\x80\x93\x94\x96\x99"), std::string(buf));
        EXPECT_EQ(nullptr, used);
    }

    wchar_t* w = nullptr;
    EXPECT_EQ(2u, annMultiByteToWideAlloc(ANN_XMLENC_ANSI, &w, "\x93\xFA\x96\x7B", 4, "Japanese"));
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(std::wstring(L"\u65E5\u672C"), std::wstring(w));
    KRN_FREE(w);
    EXPECT_EQ(2u, annMultiByteToWideAlloc(ANN_XMLENC_UTF8, &w, "\xE6\x97\xA5\xE6\x9C\xAC", 6, "Arabic"));
    EXPECT_EQ(std::wstring(L"\u65E5\u672C"), std::wstring(w));
    KRN_FREE(w);
    w = reinterpret_cast<wchar_t*>(1);
    EXPECT_EQ(0u, annMultiByteToWideAlloc(ANN_XMLENC_ANSI, &w, "\x81", 1, "Japanese"));
    EXPECT_EQ(nullptr, w);
    EXPECT_EQ(locale, std::setlocale(LC_ALL, nullptr));  // the host's locale is untouched

    uint32_t n = 0;
    char* u = annXmlWideToUtf8(L"caf\u00E9", &n);
    EXPECT_EQ(5u, n);
    EXPECT_STREQ("caf\xC3\xA9", u);
    wchar_t* back = annXmlUtf8ToWide(u, &n);
    EXPECT_EQ(4u, n);
    EXPECT_EQ(std::wstring(L"caf\u00E9"), std::wstring(back));
    KRN_FREE(u);
    KRN_FREE(back);
}

TEST(XmlDocObjects, DefaultHandleCounts) {
    auto* obj = static_cast<AnnObject*>(std::calloc(1, sizeof(AnnObject)));
    obj->defaultHandleCount = 13;
    const int32_t expected[31] = {0, 2, 8, 8, 8, 13, 8, 8, 2, 8, 13, 13, 8, 8, 8, 8,
                                  0, 2, 5, 1, 3, 8, 8, 13, 13, 13, 8, 9, 13, 8, 0};
    for (uint32_t type = 0; type <= 30; ++type) {
        obj->type = type;
        EXPECT_EQ(expected[type], annGetDefaultHandleCount(obj)) << type;
    }
    EXPECT_EQ(0, annGetDefaultHandleCount(nullptr));
    std::free(obj);
}
