// The XML document layer of the XML annotation format: the document's outer
// form (byte-order mark, declaration, comment, root ZWANN, Page elements),
// recognising and decoding a stream, the text conversions and entity escapes,
// the page-level operations and the serialiser.
//
// Documents are pugixml documents in its UTF-8 (char) mode. The layer parses
// with its own rules:
// - declaration, processing instructions, comments, CDATA and the DOCTYPE are
//   nodes of their own;
// - no entity or character reference is replaced and no white space inside a
//   value is normalised: texts reach the readers as written, and the readers
//   unescape them with annXmlUnescape (the writers escape with annXmlEscape);
// - leading and trailing white space is trimmed from text nodes, attribute
//   values and comments, except a text node whose parent element is named
//   exactly "Text" (text nodes left empty are removed);
// - a document that does not parse, or nests deeper than ANN_XML_MAX_DEPTH,
//   yields an empty document and an error status, never a partial tree.
// pugixml's memory goes through the kernel library's tracked heap, so a
// document that is not freed shows as a leak; the tree of a document parsed
// only to be read comes from a heap of its own (AnnXmlReadHeap).
#pragma once
#include <windows.h>
#include <stdint.h>

#include <streambuf>

#include "pugixml.hpp"
#include "files/stream.h"
#include "files/xml_sink.h"

struct AnnObject;

// Encoding kinds of text read from a stream.
enum {
    ANN_XMLENC_ANSI = 0,   // no byte-order mark, the declaration names no encoding below
    ANN_XMLENC_ASCII = 1,  // the declaration names "US-ASCII"; decoded as ANSI
    ANN_XMLENC_UTF8 = 2,   // byte-order mark EF BB BF, or a declaration naming "UTF-8"
};
// Page flags of a one-page save.
enum { ANN_PAGE_REPLACE = 0x400, ANN_PAGE_INSERT = 0x800 };
// The parse rules as pugixml flags: declaration, processing instructions,
// comments, CDATA and the DOCTYPE as nodes; no entity or white-space handling;
// single white-space text nodes kept.
constexpr unsigned ANN_XML_PARSE_FLAGS = pugi::parse_pi | pugi::parse_comments | pugi::parse_cdata |
                                         pugi::parse_declaration | pugi::parse_doctype |
                                         pugi::parse_ws_pcdata_single;
// Deepest element nesting a parsed document may have (Page and Block levels included).
enum { ANN_XML_MAX_DEPTH = 256 };

// The kind of the XML text most recently read for a page load, a page save or
// an object fragment; the element readers decode scrambled bytes with it.
extern int32_t annXmlSourceKind;

// --- Recognition and decoding --------------------------------------------------

// 1 when the stream holds an XML annotation document (after the declaration,
// comments and white space, within its first 64 KB, the root's start tag
// "<ZWANN"; a byte-order mark must be followed by the declaration), else 0.
// Reads from the stream's base and puts the position back.
int annXmlIsAnnotationStream(AnnStream* s);
// 1 when the bytes, after an optional byte-order mark, begin with "<?xml",
// else 0. The kind (when kind is not null): UTF-8 after a mark or when the
// declaration names "UTF-8", ASCII when it names "US-ASCII", else ANSI.
int annXmlDetectEncoding(const char* bytes, uint32_t count, int32_t* kind);
// Reads everything from the stream's position to its end into a new
// zero-terminated wide text (*text is freed first; free the result with
// KRN_FREE), decoding it by its kind (ANSI under the locale named by the root's
// Locale attribute, "Arabic" or "Japanese", when it has one). The text stops at
// the first NUL byte; a leading byte-order mark stays as U+FEFF.
// 1 (an empty stream gives no text and kind ANSI); -13 null arguments or text
// that does not convert; -1 no memory; -4 the stream cannot seek.
int annXmlReadStream(AnnStream* s, wchar_t** text, int32_t* kind);

// The reading half of annXmlReadStream: the bytes from the stream's position
// to its end, cut at the first NUL, in a new zero-terminated block (KRN_FREE;
// null with length 0 for an empty stream), with the kind and the named locale
// ("Arabic", "Japanese" or null) that decode them; *ascii (when not null):
// whether every byte is below 0x80. 1; -13 null arguments; -1 no memory; -4
// the stream cannot seek.
int annXmlReadStreamBytes(AnnStream* s, char** bytes, uint32_t* length, int32_t* kind, const char** locale,
                          bool* ascii = nullptr);
// True when the bytes of that kind decode to the characters their UTF-8 form
// has: ASCII in any kind, or well-formed UTF-8 in a UTF-8 document. Such a
// document is parsed from its bytes as they are, without the wide text.
bool annXmlIsSameInUtf8(int32_t kind, const char* bytes, uint32_t length);

// --- Text conversions ----------------------------------------------------------
// ANSI kinds are decoded in the user's default ANSI code page, or in the code
// page of a named locale ("Japanese": 932, "Arabic": 1256); UTF-8 with the
// system conversion. The conversions never touch the C run-time's locale.

// Number of wide characters the bytes give (0: failure, *out null); with out,
// also a new zero-filled wide text of that many characters plus a NUL (KRN_FREE).
uint32_t annMultiByteToWideAlloc(int32_t kind, wchar_t** out, const char* bytes, uint32_t count,
                                 const char* locale);
// Into the caller's buffer; the characters written, 0 on failure.
uint32_t annMultiByteToWide(int32_t kind, const char* bytes, uint32_t count, wchar_t* buffer,
                            uint32_t capacity, const char* locale = nullptr);
// The code page that holds the text: the ANSI code page, else that of the
// locale "Japanese" (932), else "Arabic" (1256); the ANSI code page again when
// none holds it all. *locale (when not null) receives the name of the locale
// whose code page was chosen, else null.
UINT annTextCodePage(const wchar_t* text, const char** locale);
// Wide text to multibyte in the code page annTextCodePage chooses, characters
// it cannot hold replaced by its replacement character. Returns the bytes
// without the NUL (0 for an empty text); with a null buffer only counts.
// *locale as annTextCodePage gives it.
uint32_t annWideToMultiByteLocale(char* buffer, const wchar_t* text, uint32_t size, const char** locale);
// UTF-8 and wide text for the document's strings (null in gives null out; null
// also when memory runs out). New texts freed with KRN_FREE; length (when not
// null) receives the characters or bytes without the NUL.
char* annXmlWideToUtf8(const wchar_t* text, uint32_t* length);
wchar_t* annXmlUtf8ToWide(const char* text, uint32_t* length);

// Entities. *out receives a new text (KRN_FREE) with the five markup characters
// replaced ("&quot;", "&apos;", "&amp;", "&lt;", "&gt;"), CR as "&#13;" (XML
// parsers turn a raw one into LF), the control characters XML cannot hold as
// "_xHHHH_" and an underscore that would begin such a form as "_x005F_"; or
// null when the text holds none of them (use the text unchanged). 1, -13 null
// out, -1 no memory.
int annXmlEscape(const wchar_t* text, wchar_t** out);
// The reverse, one pass, entity names in any case, numeric character
// references of one UTF-16 unit, and the "_xHHHH_" forms the escape makes;
// for a version below 16 the entities are matched without their ';'. *out
// null when the text holds nothing to decode. 1, -13 null out, -1 no memory.
int annXmlUnescape(const wchar_t* text, int32_t version, wchar_t** out);
// The same in the text itself (the result is never longer).
void annXmlUnescapeInPlace(wchar_t* text, int32_t version);

// --- Documents -------------------------------------------------------------------

// A heap of its own for the tree of a document that is parsed, read and
// thrown away: the tree takes no room among the blocks the reading makes,
// and all of it goes back to the system at once when the heap ends. The
// heap must outlive the documents parsed into it. Its allocations honour
// the kernel's failure injection.
class AnnXmlReadHeap {
public:
    AnnXmlReadHeap() = default;
    ~AnnXmlReadHeap();
    AnnXmlReadHeap(const AnnXmlReadHeap&) = delete;
    AnnXmlReadHeap& operator=(const AnnXmlReadHeap&) = delete;
    // The heap, made by the first call with room for about that many bytes
    // at once (it grows past them); null when it cannot be made.
    HANDLE take(size_t expected);

private:
    HANDLE heap_ = nullptr;
};

// Parses a wide text (a leading U+FEFF is skipped) by the rules above into doc
// (which is emptied first). 1; -7 the text is not a well-formed document or is
// nested too deeply (doc is then empty); -1 no memory; -13 null text.
// With a read heap the tree is made in it, for reading only: an element's
// first text, when it is the element's first child, is held by the element
// itself (annXmlFirstText finds it either way), so the tree is not one to
// edit or write.
int annXmlParse(pugi::xml_document& doc, const wchar_t* text, AnnXmlReadHeap* heap = nullptr);
// Parses length bytes of UTF-8 text (a leading byte-order mark is skipped) by
// the same rules, in place: the document takes over the block, which must come
// from the kernel heap (KRN_ALLOC) and is freed with the document, also on a
// failure. Statuses and the read heap as annXmlParse.
int annXmlParseOwnedUtf8(pugi::xml_document& doc, char* block, uint32_t length,
                         AnnXmlReadHeap* heap = nullptr);
// annXmlReadStream from the stream's current position, then annXmlParse (a
// document whose bytes annXmlIsSameInUtf8 accepts is parsed from the bytes
// with annXmlParseOwnedUtf8, to the same tree). The kind is reported through kind (not stored in annXmlSourceKind). 1; -13 no
// text or text that does not convert; -7, -1, -4 as above; the read heap as
// annXmlParse.
int annXmlLoadDocument(AnnStream* s, pugi::xml_document& doc, int32_t* kind, AnnXmlReadHeap* heap = nullptr);
// Empties doc and fills it with the declaration (version "1.0", encoding
// "UTF-8", standalone "yes"), the comment "ZELK XML Annotation File" and the
// root ZWANN with Version "16.0". 1, or -1 no memory (doc is then empty).
int annXmlNewDocument(pugi::xml_document& doc);
// In a parsed document: the first declaration's encoding becomes "UTF-8" and
// the Version of the first root element named ZWANN (any case) after it "16.0";
// missing attributes are added; a document without a declaration gets one in
// front. 1, or -1 no memory.
int annXmlRefreshHeader(pugi::xml_document& doc);
// Writes the byte-order mark and the document (CR LF after every node, TAB
// indentation, "/>" for empty elements, no escaping), then CR LF, and ends the
// stream there so no older, longer content survives. With rewrite set it first
// seeks to the stream's base and refreshes the header. 1; -4 the seek failed;
// -5 the stream refused bytes or the cut; -1 no memory for the refresh; -13 null stream.
int annXmlWriteDocument(AnnStream* s, pugi::xml_document& doc, int rewrite);

// The root: the first element named exactly "ZWANN" in document order; null when none.
pugi::xml_node annXmlRoot(const pugi::xml_document& doc);
// The root's Version attribute (any case; the last one wins) as the C
// run-time's decimal conversion reads it ("16.0" gives 16); 0 when missing.
int32_t annXmlRootVersion(pugi::xml_node root);
// Pages are the root's child elements named exactly "Page", in document order.
pugi::xml_node annXmlFirstPage(pugi::xml_node root);
pugi::xml_node annXmlNextPage(pugi::xml_node page);
int32_t annXmlCountPages(pugi::xml_node root);
// The page at index (from 0); null when there is none.
pugi::xml_node annXmlPageAt(pugi::xml_node root, int32_t index);
// Removes the index-th child element named "Page" (any case) with its subtree;
// nothing when there is none. 1.
int annXmlRemovePage(pugi::xml_node root, int32_t index);

// --- Page operations -------------------------------------------------------------
// The page content comes from a callback (the object writer): it fills the
// given, empty Page element and returns 1, or a failure that stops the save
// before anything is written to the stream. A new document is written as it
// is made, without a parser tree; a page edited into an existing document is
// written into that document's tree.
typedef int (*AnnXmlPageWriter)(void* context, AnnXmlNode page, int32_t index);

// A new document with count pages (writer called with index 0 .. count - 1),
// written from the stream's base. -13 null stream or writer, or a count below 0.
// sizeHint: the bytes the document is expected to take (0: unknown);
// objects: the objects it will hold (0: unknown), see AnnXmlStreamSink.
int annXmlSavePages(AnnStream* s, int32_t count, AnnXmlPageWriter writer, void* context, uint32_t sizeHint = 0,
                    uint32_t objects = 0);
// One page: as a new document, or into the document the stream holds (read from
// its base) with ANN_PAGE_REPLACE (replace page N) or ANN_PAGE_INSERT (insert
// as page N, -1 or beyond the last: append), N counted from 1. A new document
// is made when no flag is given, when the stream holds no page, or to replace
// page 1 of a one-page document. The writer gets index N - 1 (0 for a new
// document). Stores the kind of an existing document in annXmlSourceKind.
// -13 null stream or writer, both flags, a missing root or page to replace.
int annXmlSavePage(AnnStream* s, uint32_t pageFlags, int32_t pageNumber, AnnXmlPageWriter writer, void* context,
                   uint32_t sizeHint = 0, uint32_t objects = 0);
// Starts a new document in the written form: the declaration (version
// "1.0", encoding "UTF-8", standalone "yes"), the comment "ZELK XML
// Annotation File" and the root ZWANN with Version "16.0", which it returns.
AnnXmlNode annXmlBeginDocument(AnnXmlStreamSink& out);
// Removes page N (from 1; 0 counts as 1) of the document the stream holds and
// writes it back. -13 no text, no root or no such page; read and parse failures pass through.
int annXmlDeletePage(AnnStream* s, int32_t pageNumber);

// An output stream buffer without a buffer of its own over an AnnStream (not
// owned): every character or run handed to it (UTF-8 bytes) is written to the
// stream at once. It remembers a stream that took fewer bytes than given. Its
// end makes the zero-byte write that ends the stream at the position reached:
// finish() does it and reports, else the destructor does it.
class unbuffered_streambuf : public std::streambuf {
public:
    explicit unbuffered_streambuf(AnnStream* s) : stream_(s) {}
    ~unbuffered_streambuf() override;
    unbuffered_streambuf(const unbuffered_streambuf&) = delete;
    unbuffered_streambuf& operator=(const unbuffered_streambuf&) = delete;
    // Ends the stream here. 1, or -5 when any write came short or the cut failed.
    int finish();
    bool failed() const { return failed_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;

private:
    AnnStream* stream_;
    bool failed_ = false;
    bool finished_ = false;
};

// --- Element helpers for the object writer and reader ------------------------------

// ASCII comparison without regard to letter case. Inline, since the readers
// try a name against many: a first character that differs by more than its
// case (bit 0x20) decides at once.
inline bool annXmlNameIs(const char* name, const char* wanted) {
    if (!name || !wanted) return false;
    if (((static_cast<unsigned char>(*name) ^ static_cast<unsigned char>(*wanted)) & 0xDFu) != 0) return false;
    for (;; ++name, ++wanted) {
        char a = *name, b = *wanted;
        if (a == b) {
            if (!a) return true;
            continue;
        }
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b) return false;
    }
}
// The first child element with that name (any case); null when none.
pugi::xml_node annXmlChild(pugi::xml_node node, const char* name);
// The first attribute with that name (any case); null when none.
pugi::xml_attribute annXmlAttr(pugi::xml_node node, const char* name);
// The element's first text (the first pcdata child, or the text a tree made
// for reading keeps in the element); null when it has none.
const char* annXmlFirstText(pugi::xml_node node);

// Default resize or node handles an object of its type has (0 for a null object,
// the container, the automation and unknown types; the object's own
// defaultHandleCount for the point-list types).
int32_t annGetDefaultHandleCount(const AnnObject* obj);
