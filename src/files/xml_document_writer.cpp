// Writing XML annotation documents: the byte-order mark, then every node on a
// line of its own ending with CR LF, indented by one TAB per level, empty
// elements closed with "/>", an element holding only text on one line, values
// exactly as the tree holds them; then one more CR LF, and the stream ends there.
#include <cstring>

#include "files/xml_document.h"

// --- the stream buffer -------------------------------------------------------------

unbuffered_streambuf::~unbuffered_streambuf() {
    if (!finished_) finish();
}

int unbuffered_streambuf::finish() {
    if (!finished_) {
        finished_ = true;
        if (!stream_ || annStreamCut(stream_) != ANN_SUCCESS) failed_ = true;
    }
    return failed_ ? ANN_ERR_FILE_WRITE : ANN_SUCCESS;
}

unbuffered_streambuf::int_type unbuffered_streambuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (!stream_) return traits_type::eof();
    const char byte = traits_type::to_char_type(c);
    if (annStreamWriteAll(stream_, &byte, 1) != ANN_SUCCESS) failed_ = true;
    return c;
}

std::streamsize unbuffered_streambuf::xsputn(const char* bytes, std::streamsize count) {
    if (!stream_) {
        failed_ = true;
        return 0;
    }
    if (count > 0 && annStreamWriteAll(stream_, bytes, uint32_t(count)) != ANN_SUCCESS) failed_ = true;
    return count;  // the whole run counts as taken; the failure is remembered
}

// --- the serialiser --------------------------------------------------------------------

namespace {
// Collects output in pieces of a few kilobytes, so a file stream gets a kernel
// write per piece instead of one per node.
class Output {
public:
    explicit Output(unbuffered_streambuf& sink) : sink_(sink) {}
    ~Output() { flush(); }
    void put(const char* s) { put(s, std::strlen(s)); }
    void put(const char* s, size_t n) {
        while (n) {
            if (used_ == sizeof buf_) flush();
            size_t k = sizeof buf_ - used_;
            if (n < k) k = n;
            std::memcpy(buf_ + used_, s, k);
            used_ += k;
            s += k;
            n -= k;
        }
    }
    void indent(int depth) {
        for (int i = 0; i < depth; ++i) put("\t", 1);
    }
    void flush() {
        if (used_) sink_.sputn(buf_, std::streamsize(used_));
        used_ = 0;
    }

private:
    unbuffered_streambuf& sink_;
    char buf_[16384];
    size_t used_ = 0;
};

void putAttributes(Output& out, pugi::xml_node n) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        out.put(" ");
        out.put(a.name());
        out.put("=\"");
        out.put(a.value());
        out.put("\"");
    }
}

bool onlyText(pugi::xml_node n) {
    pugi::xml_node c = n.first_child();
    return c && c == n.last_child() && c.type() == pugi::node_pcdata;
}

// Writes one node; true when its children follow (an element written open).
bool putNode(Output& out, pugi::xml_node n, int depth) {
    out.indent(depth);
    switch (n.type()) {
    case pugi::node_element:
        out.put("<");
        out.put(n.name());
        putAttributes(out, n);
        if (!n.first_child()) {
            out.put("/>\r\n");
            return false;
        }
        if (onlyText(n)) {
            out.put(">");
            out.put(n.first_child().value());
            out.put("</");
            out.put(n.name());
            out.put(">\r\n");
            return false;
        }
        out.put(">\r\n");
        return true;
    case pugi::node_pcdata:
        out.put(n.value());
        break;
    case pugi::node_cdata:
        out.put("<![CDATA[");
        out.put(n.value());
        out.put("]]>");
        break;
    case pugi::node_comment:
        out.put("<!--");
        out.put(n.value());
        out.put("-->");
        break;
    case pugi::node_pi:
        out.put("<?");
        out.put(n.name());
        if (*n.value()) {
            out.put(" ");
            out.put(n.value());
        }
        out.put("?>");
        break;
    case pugi::node_declaration:
        out.put("<?");
        out.put(n.name());
        putAttributes(out, n);
        out.put("?>");
        break;
    case pugi::node_doctype:
        out.put("<!DOCTYPE ");
        out.put(n.value());
        out.put(">");
        break;
    default:
        break;
    }
    out.put("\r\n");
    return false;
}

// Document order without recursion, so depth costs no stack.
void putDocument(Output& out, const pugi::xml_document& doc) {
    int depth = 0;
    for (pugi::xml_node n = doc.first_child(); n;) {
        if (putNode(out, n, depth)) {
            ++depth;
            n = n.first_child();
            continue;
        }
        while (n) {
            if (pugi::xml_node s = n.next_sibling()) {
                n = s;
                break;
            }
            n = n.parent();
            if (!n || n.type() == pugi::node_document) {
                n = pugi::xml_node();
                break;
            }
            --depth;
            out.indent(depth);
            out.put("</");
            out.put(n.name());
            out.put(">\r\n");
        }
    }
    out.put("\r\n");
}
}  // namespace

int annXmlWriteDocument(AnnStream* s, pugi::xml_document& doc, int rewrite) {
    if (!s) return ANN_ERR_INVALID_PARAMETER;
    if (rewrite) {
        if (s->seek(s, int32_t(s->base), ANN_SEEK_SET) == 0xFFFFFFFFu) return ANN_ERR_FILE_SEEK;
        const int rc = annXmlRefreshHeader(doc);
        if (rc != ANN_SUCCESS) return rc;
    }
    unbuffered_streambuf sink(s);
    {
        Output out(sink);
        out.put("\xEF\xBB\xBF");
        putDocument(out, doc);
    }
    return sink.finish();
}
