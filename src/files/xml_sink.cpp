#include "files/xml_sink.h"

#include <cstring>

// The pieces written are mostly a few bytes long: they are measured and
// copied here by loops of our own rather than through the run-time's memcpy
// and strlen calls, which cost more than the copy itself (so loops must not
// become such calls).
#pragma GCC optimize("no-tree-loop-distribute-patterns")

#include "zwkrn.h"
#include "zwann/types.h"

// --- a parser document --------------------------------------------------------------

AnnXmlNode AnnXmlTreeSink::appendElement(AnnXmlNode parent, const char* name) {
    if (!parent) return {};
    return wrap(node(parent).append_child(name));
}

bool AnnXmlTreeSink::appendText(AnnXmlNode element, const char* text) {
    if (!element) return false;
    pugi::xml_node t = node(element).append_child(pugi::node_pcdata);
    return t && t.set_value(text);
}

bool AnnXmlTreeSink::appendAttribute(AnnXmlNode element, const char* name, const char* value) {
    if (!element) return false;
    pugi::xml_attribute a = node(element).append_attribute(name);
    return a && a.set_value(value);
}

const char* AnnXmlTreeSink::name(AnnXmlNode element) {
    return element ? node(element).name() : "";
}

// --- the written form -----------------------------------------------------------------

namespace {
// Grows a kernel block to hold at least need bytes; false when it cannot.
template <class T>
bool reserve(T*& block, size_t& capacity, size_t need) {
    if (need <= capacity) return true;
    size_t cap = capacity ? capacity : 64;
    while (cap < need) {
        if (cap > 0x3FFFFFFFu / sizeof(T)) return false;
        cap *= 2;
    }
    auto* grown = static_cast<T*>(KRN_REALLOC(block, uint32_t(cap * sizeof(T))));
    if (!grown) return false;
    block = grown;
    capacity = cap;
    return true;
}
// The output block is global memory, so that a memory stream can take it
// over as its own block.
bool resizeOutput(char*& block, size_t& capacity, size_t cap) {
    void* grown = block ? KRN_GREALLOCPTR(block, uint32_t(cap)) : KRN_GALLOCPTR(1, uint32_t(cap));
    if (!grown) return false;
    block = static_cast<char*>(grown);
    capacity = cap;
    return true;
}
bool reserveOutput(char*& block, size_t& capacity, size_t need) {
    if (need <= capacity) return true;
    size_t cap = capacity ? capacity : 4096;
    while (cap < need) {
        if (cap > 0x3FFFFFFFu) return false;
        cap *= 2;
    }
    return resizeOutput(block, capacity, cap);
}
// The largest block an estimate may ask for.
constexpr size_t kMaxOutput = 0x7FFFFFFFu;
}  // namespace

AnnXmlStreamSink::AnnXmlStreamSink(uint32_t sizeHint, uint32_t objects) : objectsExpected_(objects) {
    // The hint sizes the block once; when that much cannot be had the block
    // starts small and grows as the document is written.
    const bool sized = reserveOutput(buf_, capacity_, size_t(sizeHint) + 64) || reserveOutput(buf_, capacity_, 4096);
    if (!sized || !reserve(open_, openCapacity_, 16)) {
        noMemory_ = true;
        return;
    }
    open_[0] = Open{1, "", kParent};
    depth_ = 1;
    put("\xEF\xBB\xBF", 3);
}

AnnXmlStreamSink::~AnnXmlStreamSink() {
    if (buf_) KRN_GFREEPTR(buf_);
    if (open_) KRN_FREE(open_);
    if (pending_) KRN_FREE(pending_);
}

bool AnnXmlStreamSink::grow(size_t need) {
    if (objectsWritten_ && objectsExpected_ > objectsWritten_) {
        // The objects to come take what those written so far took each; a
        // sixteenth more leaves room for the variation between them. The
        // block is copied once instead of at every doubling.
        const uint64_t estimate = uint64_t(used_) * objectsExpected_ / objectsWritten_;
        const uint64_t cap = estimate + estimate / 16;
        if (cap > need && cap <= kMaxOutput && resizeOutput(buf_, capacity_, size_t(cap))) return true;
    }
    return reserveOutput(buf_, capacity_, need);
}

void AnnXmlStreamSink::put(const char* s, size_t n) {
    if (noMemory_ || !n) return;
    if (used_ + n > capacity_ && !grow(used_ + n)) {
        noMemory_ = true;
        return;
    }
    char* d = buf_ + used_;
    used_ += n;
    if (n > 32) {
        std::memcpy(d, s, n);
        return;
    }
    // Four bytes at a time (each a single move), then the rest.
    size_t i = 0;
    for (; i + 4 <= n; i += 4) __builtin_memcpy(d + i, s + i, 4);
    for (; i < n; ++i) d[i] = s[i];
}

void AnnXmlStreamSink::put(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    put(s, n);
}

void AnnXmlStreamSink::indent(int depth) {
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    while (depth > 0) {
        const int n = depth < 16 ? depth : 16;
        put(tabs, size_t(n));
        depth -= n;
    }
}

void AnnXmlStreamSink::line(const char* text) {
    size_t i = 0;
    if (!closeAbove(1, &i)) return;
    put(text);
    put("\r\n", 2);
}

bool AnnXmlStreamSink::closeAbove(uintptr_t id, size_t* index) {
    size_t i = depth_;
    while (i > 0 && open_[i - 1].id != id) --i;
    if (i == 0) {
        misordered_ = true;
        return false;
    }
    while (depth_ > i) closeTop();
    *index = i - 1;
    return true;
}

void AnnXmlStreamSink::closeTop() {
    const size_t i = depth_ - 1;  // the element's depth is i - 1
    const Open& e = open_[i];
    switch (e.state) {
    case kOpen:
        put("/>\r\n", 4);
        break;
    case kText:
        put(">", 1);
        put(pending_, pendingUsed_);
        put("</", 2);
        put(e.name);
        put(">\r\n", 3);
        pendingUsed_ = 0;
        break;
    case kParent:
        indent(int(i) - 1);
        put("</", 2);
        put(e.name);
        put(">\r\n", 3);
        break;
    }
    --depth_;
}

void AnnXmlStreamSink::becomeParent(size_t i) {
    Open& e = open_[i];
    if (e.state == kParent) return;
    put(">\r\n", 3);
    if (e.state == kText) {
        indent(int(i));
        put(pending_, pendingUsed_);
        put("\r\n", 2);
        pendingUsed_ = 0;
    }
    e.state = kParent;
}

AnnXmlNode AnnXmlStreamSink::appendElement(AnnXmlNode parent, const char* name) {
    if (!parent || parent.sink != this || noMemory_) return {};
    size_t i;
    if (!closeAbove(reinterpret_cast<uintptr_t>(parent.ref), &i)) return {};
    becomeParent(i);
    if (!reserve(open_, openCapacity_, depth_ + 1)) {
        noMemory_ = true;
        return {};
    }
    const uintptr_t id = nextId_++;
    open_[depth_++] = Open{id, name, kOpen};
    if (objectsExpected_ && name[0] == 'O' && std::strcmp(name, "Object") == 0) ++objectsWritten_;
    indent(int(i));
    put("<", 1);
    put(name);
    if (noMemory_) return {};
    return AnnXmlNode{this, reinterpret_cast<void*>(id)};
}

bool AnnXmlStreamSink::appendText(AnnXmlNode element, const char* text) {
    if (!element || element.sink != this || noMemory_) return false;
    size_t i;
    if (!closeAbove(reinterpret_cast<uintptr_t>(element.ref), &i)) return false;
    size_t n = 0;
    while (text[n]) ++n;
    Open& e = open_[i];
    if (i > 0 && e.state == kOpen) {
        // Kept back until the element closes: an element holding only text
        // is written on one line.
        if (!reserve(pending_, pendingCapacity_, n + 1)) {
            noMemory_ = true;
            return false;
        }
        for (size_t k = 0; k < n; ++k) pending_[k] = text[k];
        pendingUsed_ = n;
        e.state = kText;
        return true;
    }
    if (i > 0) becomeParent(i);
    indent(int(i));
    put(text, n);
    put("\r\n", 2);
    return !noMemory_;
}

bool AnnXmlStreamSink::appendAttribute(AnnXmlNode element, const char* name, const char* value) {
    if (!element || element.sink != this || noMemory_) return false;
    const Open& top = open_[depth_ - 1];
    if (depth_ < 2 || top.id != reinterpret_cast<uintptr_t>(element.ref) || top.state == kParent) {
        // Its start tag is written already.
        misordered_ = true;
        return false;
    }
    put(" ", 1);
    put(name);
    put("=\"", 2);
    put(value);
    put("\"", 1);
    return !noMemory_;
}

const char* AnnXmlStreamSink::name(AnnXmlNode element) {
    for (size_t i = depth_; i > 1; --i)
        if (open_[i - 1].id == reinterpret_cast<uintptr_t>(element.ref)) return open_[i - 1].name;
    return "";
}

int AnnXmlStreamSink::finish(AnnStream* s, bool rewrite) {
    if (!s) return ANN_ERR_INVALID_PARAMETER;
    while (depth_ > 1) closeTop();
    put("\r\n", 2);
    if (misordered_) return ANN_ERR_INVALID_PARAMETER;
    if (noMemory_ || used_ > 0xFFFFFFF0u) return ANN_ERR_NO_MEMORY;
    if (rewrite && s->seek(s, int32_t(s->base), ANN_SEEK_SET) == 0xFFFFFFFFu) return ANN_ERR_FILE_SEEK;
    if (annStreamAdoptBlock(s, buf_, uint32_t(capacity_), uint32_t(used_))) {
        buf_ = nullptr;
        return ANN_SUCCESS;
    }
    const int rc = annStreamWriteAll(s, buf_, uint32_t(used_));
    const int cut = annStreamCut(s);
    return rc == ANN_SUCCESS && cut == ANN_SUCCESS ? ANN_SUCCESS : ANN_ERR_FILE_WRITE;
}
