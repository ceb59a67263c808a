// Where the XML object writer puts what it writes: the nodes of a parser
// document (a page replaced in or inserted into a document a stream already
// holds), or straight into an output block in the document's written form,
// with no tree in between (every other save).
//
// The writer appends in document order: an element's attributes and its
// text come before any element below it, except that text may also follow
// child elements, and an attribute may follow the element's text.
#pragma once
#include <stdint.h>

#include "pugixml.hpp"
#include "files/stream.h"

class AnnXmlSink;

// An element of a sink (or the sink's document itself); false when null.
struct AnnXmlNode {
    AnnXmlSink* sink = nullptr;
    void* ref = nullptr;
    explicit operator bool() const { return sink && ref; }
};

class AnnXmlSink {
public:
    virtual ~AnnXmlSink() = default;
    // A new last child element; null when memory runs out.
    virtual AnnXmlNode appendElement(AnnXmlNode parent, const char* name) = 0;
    // A text child (written as it stands); false when memory runs out.
    virtual bool appendText(AnnXmlNode element, const char* text) = 0;
    // An attribute (its value written as it stands); false when memory runs
    // out or the element's start tag is already written.
    virtual bool appendAttribute(AnnXmlNode element, const char* name, const char* value) = 0;
    // The element's name.
    virtual const char* name(AnnXmlNode element) = 0;
};

// Appends to the nodes of a parser document.
class AnnXmlTreeSink final : public AnnXmlSink {
public:
    AnnXmlNode wrap(pugi::xml_node n) { return n ? AnnXmlNode{this, n.internal_object()} : AnnXmlNode{}; }
    AnnXmlNode appendElement(AnnXmlNode parent, const char* name) override;
    bool appendText(AnnXmlNode element, const char* text) override;
    bool appendAttribute(AnnXmlNode element, const char* name, const char* value) override;
    const char* name(AnnXmlNode element) override;

private:
    static pugi::xml_node node(AnnXmlNode n) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(n.ref)); }
};

// Writes the document's bytes as the serialiser of parser documents would
// (annXmlWriteDocument): every node on a line of its own ending with CR LF,
// one TAB per level, "/>" for an empty element, an element holding only text
// on one line. Elements are closed as soon as something is appended to an
// element above them. The bytes collect in one growing block and reach the
// stream only when finish() is called, so a failed save writes nothing.
class AnnXmlStreamSink final : public AnnXmlSink {
public:
    // sizeHint: the bytes expected, to size the block once. objects: the
    // Object elements the document will hold (0: not known); a block that
    // fills grows to what the objects written so far take each, for all of them.
    explicit AnnXmlStreamSink(uint32_t sizeHint, uint32_t objects = 0);
    ~AnnXmlStreamSink() override;
    AnnXmlStreamSink(const AnnXmlStreamSink&) = delete;
    AnnXmlStreamSink& operator=(const AnnXmlStreamSink&) = delete;

    // The document: elements appended to it stand at the outermost level.
    AnnXmlNode document() { return AnnXmlNode{this, reinterpret_cast<void*>(uintptr_t(1))}; }
    // A line of its own at the outermost level (declaration, comment) followed by CR LF.
    void line(const char* text);

    AnnXmlNode appendElement(AnnXmlNode parent, const char* name) override;
    bool appendText(AnnXmlNode element, const char* text) override;
    bool appendAttribute(AnnXmlNode element, const char* name, const char* value) override;
    const char* name(AnnXmlNode element) override;

    // Closes every open element, adds the closing CR LF and writes the bytes
    // to the stream at its position, ending the stream there (after seeking
    // to its base first with rewrite). 1; -1 memory ran out while writing;
    // -4 the seek failed; -5 the stream refused bytes or the cut; -13 an
    // attribute came after the start tag was written, or a null stream.
    int finish(AnnStream* s, bool rewrite);

private:
    enum State : uint8_t { kOpen, kText, kParent };
    struct Open {
        uintptr_t id;
        const char* name;
        State state;
    };
    void put(const char* s, size_t n);
    void put(const char* s);
    // Makes room for need bytes in all; false when memory ran out.
    bool grow(size_t need);
    void indent(int depth);
    // Closes the elements above position i of the open list; false when no
    // open element has the id.
    bool closeAbove(uintptr_t id, size_t* index);
    void closeTop();
    // The element at position i turns into one with children.
    void becomeParent(size_t i);

    char* buf_ = nullptr;
    size_t used_ = 0, capacity_ = 0;
    Open* open_ = nullptr;
    size_t depth_ = 0, openCapacity_ = 0;
    // The text of the innermost element while it is its only content.
    char* pending_ = nullptr;
    size_t pendingUsed_ = 0, pendingCapacity_ = 0;
    uintptr_t nextId_ = 2;
    uint32_t objectsExpected_ = 0, objectsWritten_ = 0;
    bool noMemory_ = false, misordered_ = false;
};
