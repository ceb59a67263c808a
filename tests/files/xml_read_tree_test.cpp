// The tree a load parses only to read (in a heap of its own, texts held by
// their elements): every page of every XML fixture and of crafted documents
// reads into the same objects, saved to the same bytes, as from the tree
// made for editing; the tree's memory stays out of the kernel's heap and
// still honours its failure injection.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/companions.h"
#include "core/object.h"
#include "files/load_fixup.h"
#include "files/save_load.h"
#include "files/stream.h"
#include "files/xml_document.h"
#include "files/xml_reader.h"
#include "files_fixture.h"
#include "krn_guard.h"
#include "read_stream.h"
#include "zwann.h"
#include "zwkrn.h"

namespace {
// What a page reads into: the status, and the saved bytes of the tree.
struct PageRead {
    int status;
    std::string saved;
    bool operator==(const PageRead& o) const { return status == o.status && saved == o.saved; }
};

std::string savedBytes(AnnObject* root) {
    if (!root) return "<no objects>";
    HGLOBAL memory = nullptr;
    uint32_t size = 0;
    const int rc = Z_AnnSaveMemory(annObjectHandle(root), ANN_FMT_XML, 0, &memory, &size, nullptr);
    std::string out = "<save " + std::to_string(rc) + ">";
    if (memory) {
        out.assign(static_cast<const char*>(GlobalLock(memory)), size);
        GlobalUnlock(memory);
        GlobalFree(memory);
    }
    return out;
}

// Every page of the document as the given tree reads it; the parse status
// alone when it does not parse.
std::vector<PageRead> readPages(const std::string& bytes, bool forReading) {
    AnnCNumericLocale c;
    AnnXmlReadHeap heap;
    pugi::xml_document doc;
    ReadStream r(bytes);
    int32_t kind = 0;
    const int rc = annXmlLoadDocument(&r.s, doc, &kind, forReading ? &heap : nullptr);
    if (rc != ANN_SUCCESS) return {{rc, ""}};
    annXmlSourceKind = kind;
    std::vector<PageRead> pages;
    pugi::xml_node root = annXmlRoot(doc);
    for (pugi::xml_node page = annXmlFirstPage(root); page; page = annXmlNextPage(page)) {
        AnnObject* first = nullptr;
        int status = annXmlReadObjects(page, &first, 0);
        if (status == ANN_SUCCESS) status = annFinishLoadedTree(&first);
        pages.push_back({status, status == ANN_SUCCESS ? savedBytes(first) : ""});
        if (first) Z_AnnDestroy(annObjectHandle(first), ANN_FLAG_NOREPAINT);
    }
    return pages;
}

std::vector<std::string> xmlFixtures() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((std::string(ZW_DATA_DIR) + "/xml/*.xml").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(std::string("xml/") + f.cFileName);
    while (FindNextFileA(h, &f));
    FindClose(h);
    return names;
}

std::string page(const std::string& content) {
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<ZWANN Version=\"16.0\">\r\n<Page>\r\n" + content + "\r\n</Page>\r\n</ZWANN>\r\n";
}
std::string rect(const std::string& children) { return "<Object>AnnObjectRectangle" + children + "</Object>"; }
}  // namespace

TEST(XmlReadTree, EveryFixtureReadsAsFromTheEditingTree) {
    ASSERT_NE(nullptr, annDisplay());  // the pictures of the fixtures need it
    const std::vector<std::string> names = xmlFixtures();
    ASSERT_GE(names.size(), 10u);
    for (const std::string& name : names) {
        const std::string bytes = fixtureBytes(name);
        const std::vector<PageRead> edited = readPages(bytes, false);
        ASSERT_FALSE(edited.empty()) << name;
        EXPECT_TRUE(edited == readPages(bytes, true)) << name;
    }
}

TEST(XmlReadTree, TextsWhereverTheyStandReadAsFromTheEditingTree) {
    const std::string note = "<Object>AnnObjectNote<TextOptions>";
    const std::vector<std::string> cases = {
        rect("<Tag> 7 </Tag><Visible>\r\n0\r\n</Visible>"),
        "<Object>\r\n AnnObjectRectangle \r\n<Tag>1</Tag></Object>",
        "<Object><!--first-->AnnObjectRectangle</Object>",   // a comment before the type
        "<Object>AnnObjectRectangle<!--c-->AnnObjectEllipse</Object>",
        rect("<Tag>7<!--c-->8</Tag>"),                       // the first of two texts
        rect("<Tag><![CDATA[9]]></Tag>"),                    // CDATA is no text
        rect("<Tag>  </Tag>"),                               // white space only
        rect("<Tag>\f</Tag>"),                               // trimmed to nothing
        rect("<Tag></Tag><Visible/>"),
        rect("<Tag><Unknown/>12</Tag>"),                     // the text after a child
        note + "<Text>  kept as written  </Text></TextOptions></Object>",
        note + "<Text>\r\n</Text><TextColor> x00FF00 </TextColor></TextOptions></Object>",
        note + "<Text><!--c-->  after a comment </Text></TextOptions></Object>",
        note + "<Text>a &amp; b &lt;c&gt;</Text></TextOptions></Object>",
        rect("<Points> 2 <Point X=\" 1.5 \" Y=\"2\"/><Point X=\"3\" Y=\"4\"/></Points>"),
        rect("<Font Size=\" 12 \"> Arial </Font>"),
    };
    for (const std::string& content : cases) {
        const std::string bytes = page(content);
        const std::vector<PageRead> edited = readPages(bytes, false);
        ASSERT_EQ(1u, edited.size()) << content;
        EXPECT_TRUE(edited == readPages(bytes, true)) << content << "\n" << edited[0].saved;
    }
    // Documents that do not parse, or nest too deeply, fail the same way.
    std::string deep;
    for (int i = 0; i < ANN_XML_MAX_DEPTH; ++i) deep += "<B>";
    for (int i = 0; i < ANN_XML_MAX_DEPTH; ++i) deep += "</B>";
    for (const std::string& bytes : {page(rect("<Tag>1</Tag")), page(deep)}) {
        const std::vector<PageRead> edited = readPages(bytes, false);
        ASSERT_EQ(1u, edited.size());
        EXPECT_EQ(ANN_ERR_FILE_FORMAT, edited[0].status);
        EXPECT_TRUE(edited == readPages(bytes, true));
    }
}

TEST(XmlReadTree, TheTreeLivesOutsideTheKernelHeapAndHonoursItsFailures) {
    std::string objects;
    for (int i = 0; i < 5000; ++i) objects += rect("<Tag>" + std::to_string(i) + "</Tag>");
    const std::string bytes = page(objects);
    {
        // Parsed for reading, only the text is the kernel's: no page of the
        // tree is; parsed for editing, the tree's pages are.
        KrnGuard guard;
        const int before = Z_KrnDebugCount(ZWKRN_KIND_HEAP);
        AnnXmlReadHeap heap;
        pugi::xml_document read, edited;
        ReadStream r(bytes), e(bytes);
        ASSERT_EQ(ANN_SUCCESS, annXmlLoadDocument(&r.s, read, nullptr, &heap));
        EXPECT_EQ(before + 1, Z_KrnDebugCount(ZWKRN_KIND_HEAP));
        ASSERT_EQ(ANN_SUCCESS, annXmlLoadDocument(&e.s, edited, nullptr));
        EXPECT_GT(Z_KrnDebugCount(ZWKRN_KIND_HEAP), before + 10);
        int count = 0;
        for (pugi::xml_node o = annXmlPageAt(annXmlRoot(read), 0).first_child(); o; o = o.next_sibling()) ++count;
        EXPECT_EQ(5000, count);
    }
    // A failing allocation of the tree fails the parse, leaving no tree.
    bool failed = false, succeeded = false;
    for (int k = 2; k < 200 && !succeeded; ++k) {
        KrnGuard guard;
        AnnXmlReadHeap heap;
        pugi::xml_document doc;
        ReadStream r(bytes);
        Z_KrnDebugFailAt(k);
        const int rc = annXmlLoadDocument(&r.s, doc, nullptr, &heap);
        Z_KrnDebugFailAt(0);
        if (rc == ANN_SUCCESS) {
            succeeded = true;
            EXPECT_TRUE(annXmlRoot(doc)) << k;
            continue;
        }
        failed = true;
        EXPECT_EQ(ANN_ERR_NO_MEMORY, rc) << k;
        EXPECT_FALSE(doc.first_child()) << k;
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(succeeded);
}
