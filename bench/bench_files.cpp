// XML save to memory and load from memory, beside pugixml doing the least
// the same document needs: writing the tree the save builds, and parsing the
// saved bytes with the XML layer's parse flags. The profile runs the phases
// of the export one by one through the internal functions the export calls,
// in its order.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "core/object.h"
#include "figures.h"
#include "files/load_fixup.h"
#include "files/save_load.h"
#include "files/stream.h"
#include "files/xml_document.h"
#include "files/xml_elements.h"
#include "files/xml_reader.h"
#include "files/xml_writer.h"
#include "pugixml.hpp"
#include "zwann.h"
#include "zwkrn.h"

namespace zwb {

namespace {

// The XML layer's own parse rules.
constexpr unsigned kLayerParseFlags = ANN_XML_PARSE_FLAGS;

// A writer into a growing block of memory, as the least a save to memory does.
struct MemoryWriter : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

// pugixml is the library's own copy, whose memory the library sends through
// the kernel's tracked heap; the bare floors use the C run-time's heap for
// the life of this guard (no document of either heap may outlive a switch).
void* plainAllocate(size_t size) { return std::malloc(size); }
void plainDeallocate(void* p) { std::free(p); }
class PlainHeap {
public:
    PlainHeap()
        : allocate_(pugi::get_memory_allocation_function()), deallocate_(pugi::get_memory_deallocation_function()) {
        pugi::set_memory_management_functions(plainAllocate, plainDeallocate);
    }
    ~PlainHeap() { pugi::set_memory_management_functions(allocate_, deallocate_); }
    PlainHeap(const PlainHeap&) = delete;
    PlainHeap& operator=(const PlainHeap&) = delete;

private:
    pugi::allocation_function allocate_;
    pugi::deallocation_function deallocate_;
};

AnnObject* lock(HANDLE h) {
    AnnObject* o = nullptr;
    return annLockObject(h, &o) == ANN_SUCCESS ? o : nullptr;
}

// The document a one-page save of the tree builds, as the save builds it.
int buildDocument(pugi::xml_document& doc, const AnnObject* root) {
    int rc = annXmlNewDocument(doc);
    if (rc != ANN_SUCCESS) return rc;
    pugi::xml_node page = annXmlRoot(doc).append_child("Page");
    if (!page) return ANN_ERR_NO_MEMORY;
    AnnXmlTreeSink tree;
    rc = annXmlWriteObjects(tree.wrap(page), root, 0, 0, 0, 0, 0, 0);
    if (rc != ANN_SUCCESS) return rc;
    return annXmlRefreshHeader(doc);
}

void countNodes(pugi::xml_node n, size_t* elements, size_t* attributes) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            ++*elements;
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) ++*attributes;
        }
        countNodes(c, elements, attributes);
    }
}

void profileSave(const Context& c, AnnObject* root, size_t savedBytes) {
    const char* fig = "XML save";
    std::vector<double> locale, build, write, presized, release;
    median(c.repeat, [&] {
        {
            Section t;
            AnnCNumericLocale scope;
            locale.push_back(t.stop());
        }
        AnnCNumericLocale scope;
        pugi::xml_document doc;
        {
            Section t;
            if (buildDocument(doc, root) != ANN_SUCCESS) return -1.0;
            build.push_back(t.stop());
        }
        AnnStream stream;
        annStreamInitMemory(&stream, nullptr, 0);
        {
            Section t;
            const int rc = annXmlWriteDocument(&stream, doc, 1);
            write.push_back(t.stop());
            if (uint8_t* block = annStreamBlock(&stream)) KRN_GFREEPTR(block);
            if (rc != ANN_SUCCESS) return -1.0;
        }
        {
            // The same into a stream whose block already holds the whole document.
            void* block = KRN_GALLOCPTR(1, uint32_t(savedBytes + 65536));
            if (!block) return -1.0;
            annStreamInitMemory(&stream, block, uint32_t(savedBytes + 65536));
            Section t;
            const int rc = annXmlWriteDocument(&stream, doc, 1);
            presized.push_back(t.stop());
            if (uint8_t* b = annStreamBlock(&stream)) KRN_GFREEPTR(b);
            if (rc != ANN_SUCCESS) return -1.0;
        }
        Section t;
        doc.reset();
        release.push_back(t.stop());
        return 0.0;
    });
    const double l = middle(locale), b = middle(build), w = middle(write), f = middle(release);
    const double whole = l + b + w + f;
    printPhase(c.objects, fig, "switch to the \"C\" numeric locale", l, whole);
    printPhase(c.objects, fig, "build the document tree (annXmlWriteObjects)", b, whole);
    printPhase(c.objects, fig, "serialise it into a memory stream (annXmlWriteDocument)", w, whole);
    printPhase(c.objects, fig, "  the same into a stream already large enough", middle(presized), whole);
    printPhase(c.objects, fig, "free the document tree", f, whole);
    pugi::xml_document doc;
    if (buildDocument(doc, root) == ANN_SUCCESS) {
        size_t elements = 0, attributes = 0;
        countNodes(doc, &elements, &attributes);
        char text[96];
        std::snprintf(text, sizeof text, "(%u elements, %u attributes)", unsigned(elements), unsigned(attributes));
        printPhaseNote(c.objects, fig, text);
    }
}

// Looks up the row of every child element of every Object element below the
// node (Blocks nest the children of containers); the sum of the rows found.
uintptr_t lookUpRows(pugi::xml_node node) {
    uintptr_t sum = 0;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (std::strcmp(n.name(), "Block") == 0) {
            sum += lookUpRows(n);
        } else if (std::strcmp(n.name(), "Object") == 0) {
            for (pugi::xml_node e = n.first_child(); e; e = e.next_sibling())
                if (e.type() == pugi::node_element) sum += uintptr_t(annXmlFindObjectElement(e.name()));
        }
    }
    return sum;
}

void profileLoad(const Context& c, const std::string& bytes) {
    const char* fig = "XML load";
    std::vector<double> detect, read, check, parse, bareParse, objects, finish, release, keyParse, records, lookup;
    median(c.repeat, [&] {
        AnnCNumericLocale scope;
        AnnStream s;
        annStreamInitMemory(&s, const_cast<char*>(bytes.data()), uint32_t(bytes.size()));
        {
            Section t;
            if (!annXmlIsAnnotationStream(&s)) return -1.0;
            detect.push_back(t.stop());
        }
        char* text = nullptr;
        uint32_t length = 0;
        int32_t kind = 0;
        const char* locale = nullptr;
        {
            Section t;
            if (annXmlReadStreamBytes(&s, &text, &length, &kind, &locale) != ANN_SUCCESS || !text) return -1.0;
            read.push_back(t.stop());
        }
        {
            Section t;
            if (!annXmlIsSameInUtf8(kind, text, length)) return -1.0;  // the workload is UTF-8 throughout
            check.push_back(t.stop());
        }
        {
            // The same bytes parsed in place by pugixml alone, with the layer's flags and heap.
            std::string copy(text, length);
            pugi::xml_document bare;
            Section t;
            bare.load_buffer_inplace(&copy[0], copy.size(), kLayerParseFlags, pugi::encoding_utf8);
            bareParse.push_back(t.stop());
        }
        {
            // The saved UTF-8 bytes parsed by pugixml with the layer's heap.
            pugi::xml_document bare;
            Section t;
            bare.load_buffer(bytes.data(), bytes.size(), kLayerParseFlags, pugi::encoding_utf8);
            keyParse.push_back(t.stop());
        }
        AnnXmlReadHeap heap;  // outlives the document, as in the load
        pugi::xml_document doc;
        {
            Section t;
            if (annXmlParseOwnedUtf8(doc, text, length, &heap) != ANN_SUCCESS) return -1.0;  // the document owns the text now
            parse.push_back(t.stop());
        }
        {
            // Finding the row of every child of every Object element by its name.
            pugi::xml_node page = annXmlPageAt(annXmlRoot(doc), 0);
            Section t;
            const uintptr_t found = lookUpRows(page);
            lookup.push_back(t.stop());
            if (!found) return -1.0;
        }
        AnnObject* first = nullptr;
        {
            Section t;
            pugi::xml_node page = annXmlPageAt(annXmlRoot(doc), 0);
            if (annXmlReadObjects(page, &first, 0) != ANN_SUCCESS) return -1.0;
            objects.push_back(t.stop());
        }
        {
            Section t;
            if (annFinishLoadedTree(&first) != ANN_SUCCESS) return -1.0;
            finish.push_back(t.stop());
        }
        {
            Section t;
            doc.reset();
            release.push_back(t.stop());
        }
        if (first) Z_AnnDestroy(annObjectHandle(first), ANN_FLAG_NOREPAINT);
        {
            // As many records with their type's defaults as the page makes, and nothing else.
            std::vector<AnnObject*> made;
            made.reserve(size_t(c.objects) + 1);
            Section t;
            for (const Planned& p : *c.plan) {
                AnnObject* o = nullptr;
                if (annAllocObject(p.type, &o) != ANN_SUCCESS) return -1.0;
                made.push_back(o);
            }
            records.push_back(t.stop());
            for (AnnObject* o : made) annFreeObject(o);
        }
        return 0.0;
    });
    const double d = middle(detect), r = middle(read), k = middle(check), p = middle(parse), o = middle(objects),
                 f = middle(finish), x = middle(release);
    const double whole = d + r + k + p + o + f + x;
    printPhase(c.objects, fig, "recognise the stream (annXmlIsAnnotationStream)", d, whole);
    printPhase(c.objects, fig, "read the bytes (annXmlReadStreamBytes)", r, whole);
    printPhase(c.objects, fig, "check they need no decoding (annXmlIsSameInUtf8)", k, whole);
    printPhase(c.objects, fig, "parse in place and trim (annXmlParseOwnedUtf8)", p, whole);
    printPhase(c.objects, fig, "  of which pugixml in place on the bytes", middle(bareParse), whole);
    printPhase(c.objects, fig, "make the objects (annXmlReadObjects)", o, whole);
    printPhase(c.objects, fig, "  of which the records with their defaults (annAllocObject)", middle(records), whole);
    printPhase(c.objects, fig, "  of which finding each element's row by name", middle(lookup), whole);
    printPhase(c.objects, fig, "finish the tree (annFinishLoadedTree)", f, whole);
    printPhase(c.objects, fig, "free the document with its text", x, whole);
    printPhase(c.objects, fig, "for comparison: pugixml on the UTF-8 bytes, kernel heap", middle(keyParse), whole);
}

}  // namespace

void benchSave(const Context& c, std::string* savedBytes) {
    HANDLE root = c.tree->root();
    AnnObject* rootObj = lock(root);
    if (!rootObj) return;
    std::string& saved = *savedBytes;
    saved.clear();
    pugi::xml_document doc;
    if (buildDocument(doc, rootObj) != ANN_SUCCESS) doc.reset();
    size_t floorBytes = 0;
    std::string why;
    Measure save, saveFloor;
    measurePair(
        c.repeat,
        [&] {
            HGLOBAL memory = nullptr;
            uint32_t size = 0;
            Section s;
            const int rc = Z_AnnSaveMemory(root, ANN_FMT_XML, 0, &memory, &size, nullptr);
            const double t = s.stop();
            if (rc != ANN_SUCCESS || !memory) {
                why = "Z_AnnSaveMemory returned " + std::to_string(rc) + (memory ? "" : " without a block");
                return -1.0;
            }
            if (saved.empty()) {
                const void* p = GlobalLock(memory);
                saved.assign(static_cast<const char*>(p), size);
                GlobalUnlock(memory);
            }
            GlobalFree(memory);
            return t;
        },
        [&] {
            if (!doc.first_child()) {
                why += (why.empty() ? "" : "; ") + std::string("the floor's document tree could not be built");
                return -1.0;
            }
            MemoryWriter out;
            Section s;
            doc.save(out, "\t", pugi::format_indent | pugi::format_no_escapes | pugi::format_write_bom,
                     pugi::encoding_utf8);
            const double t = s.stop();
            floorBytes = out.bytes.size();
            return t;
        },
        &save, &saveFloor);
    doc.reset();
    printFigure(c.objects, "XML save (Z_AnnSaveMemory)", save, "pugixml save of the same document tree", saveFloor);
    if (!why.empty()) printPhaseNote(c.objects, "XML save failed", ("(" + why + ")").c_str());
    if (!c.profile) return;
    char text[96];
    std::snprintf(text, sizeof text, "(%u bytes saved; pugixml writes %u, LF for CR LF)", unsigned(saved.size()),
                  unsigned(floorBytes));
    printPhaseNote(c.objects, "XML save", text);
    profileSave(c, rootObj, saved.size());
}

void benchLoad(const Context& c, const std::string& saved) {
    if (!saved.empty()) {
        // The loaded page alive, beside the planned workload alone; the
        // saved bytes held for the load are not the page's. Taken before the
        // timed loads, so that what the heap keeps of their documents and
        // of the floor's does not count.
        HANDLE loaded = nullptr;
        const size_t before = committedPrivateBytes() - saved.capacity();
        if (Z_AnnLoadMemory(saved.data(), uint32_t(saved.size()), &loaded, nullptr) == ANN_SUCCESS && loaded) {
            const size_t after = committedPrivateBytes() - saved.capacity();
            printMemoryFigure(c.objects, "committed private memory of the loaded page", c.committedBase, after,
                              kMemoryPerObject);
            // How much of it the process held already before the load (kept
            // by the heap from the trees and documents freed before).
            const size_t held = before > c.committedBase ? before - c.committedBase : 0;
            const std::string text = "(committed before the load: " + std::to_string(held / size_t(c.objects)) +
                                     " bytes an object above the planned workload; the load added " +
                                     std::to_string(after > before ? (after - before) / size_t(c.objects) : 0) +
                                     ")";
            printPhaseNote(c.objects, "memory", text.c_str());
        }
        if (loaded) Z_AnnDestroy(loaded, ANN_FLAG_NOREPAINT);
    }
    Measure load, loadFloor;
    std::string why = saved.empty() ? "nothing was saved to load" : "";
    if (!saved.empty()) {
        measurePair(
            c.repeat,
            [&] {
                HANDLE loaded = nullptr;
                Section s;
                const int rc = Z_AnnLoadMemory(saved.data(), uint32_t(saved.size()), &loaded, nullptr);
                const double t = s.stop();
                if (loaded) Z_AnnDestroy(loaded, ANN_FLAG_NOREPAINT);
                if (rc == ANN_SUCCESS && loaded) return t;
                why = "Z_AnnLoadMemory returned " + std::to_string(rc);
                return -1.0;
            },
            [&] {
                PlainHeap heap;
                pugi::xml_document parsed;
                Section s;
                const pugi::xml_parse_result r =
                    parsed.load_buffer(saved.data(), saved.size(), kLayerParseFlags, pugi::encoding_utf8);
                const double t = s.stop();
                if (r.status == pugi::status_ok) return t;
                why += (why.empty() ? "" : "; ") + std::string("pugixml: ") + r.description();
                return -1.0;
            },
            &load, &loadFloor);
    }
    printFigure(c.objects, "XML load (Z_AnnLoadMemory)", load, "pugixml parse of the saved bytes", loadFloor);
    if (!why.empty()) printPhaseNote(c.objects, "XML load failed", ("(" + why + ")").c_str());

    if (c.profile && !saved.empty()) profileLoad(c, saved);
}

}  // namespace zwb
