// Parsing XML annotation documents with the layer's rules, the element
// helpers, the outer form of new documents and the default handle counts.
#include "files/xml_document.h"

#include <cstring>
#include <cwchar>

#include "core/object.h"
#include "files/numbers.h"
#include "zwkrn.h"

namespace {
// pugixml's memory is the kernel's tracked heap, so documents show in the
// leak counts and honour the kernel's failure injection; while a document is
// parsed for reading it is that read's own heap, the parse's thread's.
thread_local HANDLE t_parseHeap = nullptr;

// A block of a read heap carries its heap and a check word in front; any
// other block pugixml frees is the kernel's (the owned text of an in-place
// parse among them), whose header never ends in such a word.
constexpr uintptr_t kReadBlockCheck = 0x5EADB10Du;
constexpr size_t kReadBlockHead = 2 * sizeof(uintptr_t);

void* pugiAllocate(size_t bytes) {
    HANDLE heap = t_parseHeap;
    if (!heap) return Z_KrnAlloc(1, uint32_t(bytes), __LINE__, __FILE__);
    if (bytes > 0x7FFFFFF0u || !Z_KrnAllowAlloc()) return nullptr;
    auto* head = static_cast<uintptr_t*>(HeapAlloc(heap, 0, bytes + kReadBlockHead));
    if (!head) return nullptr;
    head[0] = reinterpret_cast<uintptr_t>(heap);
    head[1] = reinterpret_cast<uintptr_t>(head + 2) ^ kReadBlockCheck;
    return head + 2;
}
void pugiDeallocate(void* block) {
    if (!block) return;
    auto* head = static_cast<uintptr_t*>(block) - 2;
    if (head[1] == (reinterpret_cast<uintptr_t>(block) ^ kReadBlockCheck)) {
        HeapFree(reinterpret_cast<HANDLE>(head[0]), 0, head);
        return;
    }
    Z_KrnFree(block, __LINE__, __FILE__);
}
struct PugiMemory {
    PugiMemory() { pugi::set_memory_management_functions(pugiAllocate, pugiDeallocate); }
} g_pugiMemory;


bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Trims a string held by the document in place: its storage only gets shorter.
// True when something is left.
bool trimInPlace(const char* value) {
    char* s = const_cast<char*>(value);
    if (!s || !*s) return false;
    // Values are short: a loop of our own beats a call into the run-time here.
    size_t n = 1;
    while (s[n]) ++n;
    size_t from = 0;
    while (from < n && isSpace(s[from])) ++from;
    while (n > from && isSpace(s[n - 1])) --n;
    if (from) std::memmove(s, s + from, n - from);
    s[n - from] = '\0';
    return n > from;
}

// The next node in document order after the subtree of n, updating the depth.
pugi::xml_node afterSubtree(pugi::xml_node n, int& depth) {
    while (n && n.type() != pugi::node_document) {
        if (pugi::xml_node s = n.next_sibling()) return s;
        n = n.parent();
        --depth;
    }
    return pugi::xml_node();
}

// Whether trimInPlace would change the value or find it empty.
bool needsTrim(const char* s) {
    if (!*s || isSpace(*s)) return true;
    size_t n = 1;
    while (s[n]) ++n;
    return isSpace(s[n - 1]);
}

bool isNamedText(const char* name) {
    return name[0] == 'T' && name[1] == 'e' && name[2] == 'x' && name[3] == 't' && name[4] == '\0';
}

// Trims texts (those an element holds itself too), attribute values and
// comments; false when the tree nests too deeply.
bool normalise(pugi::xml_document& doc) {
    int depth = 1;
    for (pugi::xml_node n = doc.first_child(); n;) {
        const pugi::xml_node_type type = n.type();
        if (type == pugi::node_pcdata) {
            const char* value = n.value();
            // Most texts are already trimmed; only the others need their parent's name.
            if (needsTrim(value)) {
                pugi::xml_node parent = n.parent();
                const bool keep = parent.type() == pugi::node_element && isNamedText(parent.name());
                if (!keep && !trimInPlace(value)) {
                    pugi::xml_node next = n.next_sibling();
                    parent.remove_child(n);
                    if (next) {
                        n = next;
                    } else {
                        --depth;
                        n = afterSubtree(parent, depth);
                    }
                    continue;
                }
            }
        } else if (type == pugi::node_comment) {
            trimInPlace(n.value());
        } else if (type == pugi::node_element || type == pugi::node_declaration) {
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) trimInPlace(a.value());
            // A text the element holds itself (a tree for reading): trimmed as
            // a text child would be, left empty where that child would go.
            const char* value = n.value();
            if (*value && needsTrim(value) && !isNamedText(n.name())) trimInPlace(value);
        }
        // Only elements hold other nodes.
        pugi::xml_node child = type == pugi::node_element ? n.first_child() : pugi::xml_node();
        if (child) {
            if (++depth > ANN_XML_MAX_DEPTH) return false;
            n = child;
        } else {
            n = afterSubtree(n, depth);
        }
    }
    return true;
}

bool isPage(pugi::xml_node n) { return n.type() == pugi::node_element && std::strcmp(n.name(), "Page") == 0; }
}  // namespace

// --- parsing -----------------------------------------------------------------------

namespace {
// The status of a parse, with the layer's white-space rules applied to a good one.
int finishParse(pugi::xml_document& doc, const pugi::xml_parse_result& r) {
    if (r.status != pugi::status_ok) {
        doc.reset();  // never a partial tree
        return r.status == pugi::status_out_of_memory ? ANN_ERR_NO_MEMORY : ANN_ERR_FILE_FORMAT;
    }
    if (!normalise(doc)) {
        doc.reset();
        return ANN_ERR_FILE_FORMAT;
    }
    return ANN_SUCCESS;
}

// The parse rules of a tree for editing, or with a read heap of one for reading.
unsigned parseFlags(const AnnXmlReadHeap* heap) {
    return heap ? ANN_XML_PARSE_FLAGS | pugi::parse_embed_pcdata : ANN_XML_PARSE_FLAGS;
}

// pugixml allocates from the read heap, when there is one, for the life of
// the guard; the tree of a text takes about as many bytes as the text.
class ParseHeap {
public:
    ParseHeap(AnnXmlReadHeap* heap, size_t textBytes) : saved_(t_parseHeap) {
        t_parseHeap = heap ? heap->take(textBytes + textBytes / 4) : nullptr;
    }
    ~ParseHeap() { t_parseHeap = saved_; }
    ParseHeap(const ParseHeap&) = delete;
    ParseHeap& operator=(const ParseHeap&) = delete;

private:
    HANDLE saved_;
};
}  // namespace

int annXmlParse(pugi::xml_document& doc, const wchar_t* text, AnnXmlReadHeap* heap) {
    doc.reset();
    if (!text) return ANN_ERR_INVALID_PARAMETER;
    if (*text == 0xFEFF) ++text;
    const size_t len = std::wcslen(text);
    ParseHeap scope(heap, len * sizeof(wchar_t));
    return finishParse(doc, doc.load_buffer(text, len * sizeof(wchar_t), parseFlags(heap), pugi::encoding_wchar));
}

int annXmlParseOwnedUtf8(pugi::xml_document& doc, char* block, uint32_t length, AnnXmlReadHeap* heap) {
    doc.reset();
    if (!block) return ANN_ERR_INVALID_PARAMETER;
    // The wide path drops one U+FEFF before pugixml sees the text (which drops
    // another); the same here, keeping the block's start for its owner. A
    // single mark pugixml drops by itself, so the text is moved only when a
    // second mark follows, or when the mark is all there is (pugixml cuts the
    // text's last byte before it looks for one).
    const char* bom = "\xEF\xBB\xBF";
    if (length >= 3 && std::memcmp(block, bom, 3) == 0 &&
        (length < 4 || (length >= 6 && std::memcmp(block + 3, bom, 3) == 0))) {
        length -= 3;
        std::memmove(block, block + 3, length);
    }
    ParseHeap scope(heap, length);
    return finishParse(doc, doc.load_buffer_inplace_own(block, length, parseFlags(heap), pugi::encoding_utf8));
}

HANDLE AnnXmlReadHeap::take(size_t expected) {
    // Room made at once saves growing the heap piece by piece; what the tree
    // does not use is never touched, and goes with the heap.
    constexpr size_t kMostAtOnce = 64u << 20;
    if (!heap_) heap_ = HeapCreate(HEAP_NO_SERIALIZE, expected < kMostAtOnce ? expected : kMostAtOnce, 0);
    return heap_;
}

AnnXmlReadHeap::~AnnXmlReadHeap() {
    if (heap_) HeapDestroy(heap_);
}

int annXmlLoadDocument(AnnStream* s, pugi::xml_document& doc, int32_t* kind, AnnXmlReadHeap* heap) {
    doc.reset();
    char* bytes = nullptr;
    uint32_t length = 0;
    int32_t k = ANN_XMLENC_ANSI;
    const char* locale = nullptr;
    bool ascii = false;
    int rc = annXmlReadStreamBytes(s, &bytes, &length, &k, &locale, &ascii);
    if (rc != ANN_SUCCESS) return rc;
    if (!bytes) return ANN_ERR_INVALID_PARAMETER;
    // ASCII reads the same in every kind.
    if (ascii || annXmlIsSameInUtf8(k, bytes, length)) {
        rc = annXmlParseOwnedUtf8(doc, bytes, length, heap);
    } else {
        // Characters of a code page, or bytes the system decoder replaces:
        // through the wide text, as the stream reader gives it.
        const uint32_t n = annMultiByteToWideAlloc(k, nullptr, bytes, length, locale);
        auto* wide = n ? static_cast<wchar_t*>(KRN_ALLOCZ(n + 1, sizeof(wchar_t))) : nullptr;
        const bool converted = wide && annMultiByteToWide(k, bytes, length, wide, n, locale) == n;
        KRN_FREE(bytes);
        if (!converted) {
            if (wide) KRN_FREE(wide);
            return n ? ANN_ERR_NO_MEMORY : ANN_ERR_INVALID_PARAMETER;
        }
        rc = annXmlParse(doc, wide, heap);
        KRN_FREE(wide);
    }
    if (rc == ANN_SUCCESS && kind) *kind = k;
    return rc;
}

// --- element helpers -------------------------------------------------------------------

pugi::xml_node annXmlChild(pugi::xml_node node, const char* name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && annXmlNameIs(c.name(), name)) return c;
    return pugi::xml_node();
}

pugi::xml_attribute annXmlAttr(pugi::xml_node node, const char* name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (annXmlNameIs(a.name(), name)) return a;
    return pugi::xml_attribute();
}

const char* annXmlFirstText(pugi::xml_node node) {
    if (node.type() == pugi::node_element && *node.value()) return node.value();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata) return c.value();
    return nullptr;
}

// --- root and pages ------------------------------------------------------------------

pugi::xml_node annXmlRoot(const pugi::xml_document& doc) {
    return doc.find_node([](pugi::xml_node n) {
        return n.type() == pugi::node_element && std::strcmp(n.name(), "ZWANN") == 0;
    });
}

int32_t annXmlRootVersion(pugi::xml_node root) {
    const char* value = nullptr;
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
        if (annXmlNameIs(a.name(), "Version")) value = a.value();
    return value ? annParseLeadingInt(value) : 0;
}

pugi::xml_node annXmlFirstPage(pugi::xml_node root) {
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
        if (isPage(c)) return c;
    return pugi::xml_node();
}

pugi::xml_node annXmlNextPage(pugi::xml_node page) {
    for (pugi::xml_node c = page.next_sibling(); c; c = c.next_sibling())
        if (isPage(c)) return c;
    return pugi::xml_node();
}

int32_t annXmlCountPages(pugi::xml_node root) {
    int32_t n = 0;
    for (pugi::xml_node p = annXmlFirstPage(root); p; p = annXmlNextPage(p)) ++n;
    return n;
}

pugi::xml_node annXmlPageAt(pugi::xml_node root, int32_t index) {
    if (index < 0) return pugi::xml_node();
    pugi::xml_node p = annXmlFirstPage(root);
    for (; p && index > 0; --index) p = annXmlNextPage(p);
    return p;
}

int annXmlRemovePage(pugi::xml_node root, int32_t index) {
    for (pugi::xml_node c = root.first_child(); c && index >= 0; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || !annXmlNameIs(c.name(), "Page")) continue;
        if (index-- == 0) {
            root.remove_child(c);
            break;
        }
    }
    return ANN_SUCCESS;
}

// --- the outer form ----------------------------------------------------------------------

int annXmlNewDocument(pugi::xml_document& doc) {
    doc.reset();
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    pugi::xml_node comment = doc.append_child(pugi::node_comment);
    pugi::xml_node root = doc.append_child("ZWANN");
    const bool ok = decl && decl.append_attribute("version").set_value("1.0") &&
                    decl.append_attribute("encoding").set_value("UTF-8") &&
                    decl.append_attribute("standalone").set_value("yes") &&
                    comment && comment.set_value("ZELK XML Annotation File") && root &&
                    root.append_attribute("Version").set_value("16.0");
    if (!ok) {
        doc.reset();
        return ANN_ERR_NO_MEMORY;
    }
    return ANN_SUCCESS;
}

int annXmlRefreshHeader(pugi::xml_document& doc) {
    pugi::xml_node n = doc.first_child();
    while (n && n.type() != pugi::node_declaration) n = n.next_sibling();
    if (!n) {
        // A document without a declaration gets one: the recogniser needs it
        // in front of the root once the byte-order mark is written.
        n = doc.prepend_child(pugi::node_declaration);
        if (!n || !n.append_attribute("version").set_value("1.0")) return ANN_ERR_NO_MEMORY;
    }
    pugi::xml_attribute enc = n.attribute("encoding");
    if (!enc) enc = n.append_attribute("encoding");
    if (!enc || !enc.set_value("UTF-8")) return ANN_ERR_NO_MEMORY;
    for (n = n.next_sibling(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || !annXmlNameIs(n.name(), "ZWANN")) continue;
        // Every spelling of Version is set, since the readers take the last one.
        bool found = false;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            if (!annXmlNameIs(a.name(), "Version")) continue;
            found = true;
            if (!a.set_value("16.0")) return ANN_ERR_NO_MEMORY;
        }
        if (!found && !n.append_attribute("Version").set_value("16.0")) return ANN_ERR_NO_MEMORY;
        break;
    }
    return ANN_SUCCESS;
}

// --- default handles ----------------------------------------------------------------------

int32_t annGetDefaultHandleCount(const AnnObject* obj) {
    if (!obj) return 0;
    switch (obj->type) {
    case 1: case 8: case 17: return 2;
    case 2: case 3: case 4: case 6: case 7: case 9: case 12: case 13:
    case 14: case 15: case 21: case 22: case 26: case 29: return 8;
    case 5: case 10: case 11: case 23: case 24: case 25: case 28: return int32_t(obj->defaultHandleCount);
    case 18: return 5;
    case 19: return 1;
    case 20: return 3;
    case 27: return 9;
    default: return 0;  // container, automation, unknown types
    }
}
