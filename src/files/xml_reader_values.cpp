// Value readers of the XML object reader: texts, table values, pictures.
#include <cstring>

#include "core/companions.h"
#include "files/numbers.h"
#include "files/xml_document.h"
#include "files/xml_reader.h"
#include "zwkrn.h"

namespace {
using pugi::xml_attribute;
using pugi::xml_node;

// The first element named exactly name below node, in document order.
xml_node findExact(xml_node node, const char* name) {
    // Depth first: a child is compared before its own subtree is searched, and that subtree before
    // the next sibling. A match nested in an earlier child therefore wins over a later direct
    // child. The starting node itself is not compared.
    for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (std::strcmp(c.name(), name) == 0) return c;
        if (xml_node f = findExact(c, name)) return f;
    }
    return xml_node();
}

// A missing attribute counts as success and leaves *value alone, so the caller must set its
// default beforehand. Only an attribute that is present and does not parse gives false.
bool attrU32(xml_node e, const char* name, uint32_t* value) {
    xml_attribute a = annXmlAttr(e, name);
    return !a || annParseNumberRule(a.value(), value);
}

// A short, non-empty UTF-8 text decoded and unescaped into local (its
// UTF-16 form never has more units than it has bytes); false for a longer
// text or one the short way does not decode.
bool unescapedShort(const char* utf8, int32_t version, wchar_t (&local)[256]) {
    // Counting starts at 1 because callers have already ruled out null and empty text; the first
    // byte is not tested here.
    size_t len = 1;
    while (len < 256 && utf8[len]) ++len;  // only whether it is short matters here
    if (len >= 256) return false;
    // At most 255 bytes give at most 255 units, so local[n] stays inside the array for the
    // terminator, which the call does not add when given an explicit length.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, int(len), local, 255);
    if (n <= 0) return false;
    local[n] = L'\0';
    annXmlUnescapeInPlace(local, version);
    return true;
}

// The entity rule of an element's text: its Version attribute, 16 when absent.
int32_t textVersion(xml_node element) {
    uint32_t version = 16;
    // A Version that does not parse falls back to 16 as well, rather than failing the read.
    if (xml_attribute a = annXmlAttr(element, "Version"))
        if (!annParseNumberRule(a.value(), &version)) version = 16;
    return int32_t(version);
}

// A UTF-8 text as an owned wide text with its entities turned back.
bool unescapedWide(const char* utf8, int32_t version, wchar_t** out) {
    *out = nullptr;
    // Null or empty text is a success with a null result, so callers must take null as "no text"
    // and not as an error.
    if (!utf8 || !*utf8) return true;
    // A short text is decoded on the stack, leaving one allocation: the owned copy.
    wchar_t local[256];
    if (unescapedShort(utf8, version, local)) return annDupString(local, out);
    wchar_t* wide = annXmlUtf8ToWide(utf8, nullptr);
    if (!wide) return false;
    wchar_t* plain = nullptr;
    if (annXmlUnescape(wide, version, &plain) != ANN_SUCCESS) {
        KRN_FREE(wide);
        return false;
    }
    // When the unescaping hands back a block, it replaces the decoded one; otherwise wide is
    // already the final text. Either way a single block is left to free below.
    if (plain) {
        KRN_FREE(wide);
        wide = plain;
    }
    bool ok = annDupString(wide, out);  // the owned form: null when empty
    KRN_FREE(wide);
    return ok;
}
}  // namespace

bool annXmlReadWideText(xml_node element, wchar_t** out) {
    return unescapedWide(annXmlFirstText(element), textVersion(element), out);
}

// Reads into the caller's buffer of room units, terminator included. A longer text is cut to fit
// and still returns true; on failure the buffer holds an empty string.
bool annXmlReadWideTextTo(xml_node element, wchar_t* buffer, int room) {
    buffer[0] = L'\0';
    const char* utf8 = annXmlFirstText(element);
    if (!utf8 || !*utf8) return true;
    const int32_t version = textVersion(element);
    wchar_t local[256];
    if (unescapedShort(utf8, version, local)) {
        lstrcpynW(buffer, local, room);
        return true;
    }
    wchar_t* text;
    if (!unescapedWide(utf8, version, &text)) return false;
    // A null text means the result was empty, which the buffer already is.
    if (text) lstrcpynW(buffer, text, room);
    annFreeString(&text);
    return true;
}

// An attribute has no Version of its own, so rule 16 applies throughout.
bool annXmlReadWideAttr(xml_attribute attr, wchar_t** out) {
    return unescapedWide(attr ? attr.value() : nullptr, 16, out);
}

bool annXmlReadValue(xml_node e, const AnnXmlValueDesc& d, void* base, bool keepPresent, uint32_t* alphaOut) {
    switch (d.form) {
    case ANN_XF_P: {
        // A coordinate the element leaves out keeps the stored value with keepPresent and becomes
        // 0 otherwise.
        double x = keepPresent ? annXmlDoubleAt(base, d.offset) : 0.0;
        double y = keepPresent ? annXmlDoubleAt(base, d.offset2) : 0.0;
        // The first X and the first Y (any case), in one pass over the attributes.
        xml_attribute ax, ay;
        for (xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            const char* n = a.name();
            // Only one-letter names matter; setting bit 0x20 then folds case, as 'X' (0x58)
            // becomes 'x' (0x78).
            if (n[0] == '\0' || n[1] != '\0') continue;
            if ((n[0] | 0x20) == 'x') {
                if (!ax) ax = a;
            } else if ((n[0] | 0x20) == 'y') {
                if (!ay) ay = a;
            }
        }
        // Both coordinates are parsed before either is stored, so a bad Y does not leave a new X
        // behind.
        if (ax && !annXmlParseDouble(ax.value(), &x)) return false;
        if (ay && !annXmlParseDouble(ay.value(), &y)) return false;
        annXmlDoubleAt(base, d.offset) = x;
        annXmlDoubleAt(base, d.offset2) = y;
        return true;
    }
    case ANN_XF_G:
    case ANN_XF_F:
        return annXmlParseDouble(annXmlFirstText(e), &annXmlDoubleAt(base, d.offset));
    case ANN_XF_C: {
        uint32_t color;
        if (!annXmlParseU32(annXmlFirstText(e), d.form, &color)) return false;
        // The colour waits in a local until Alpha has parsed, so a failure changes neither value.
        // An absent Alpha leaves its destination as it was, and alphaOut, when given, receives the
        // value in place of the record.
        if (d.alpha != ANN_XA_NONE || alphaOut) {
            if (xml_attribute a = annXmlAttr(e, "Alpha")) {
                uint32_t alpha;
                if (!annParseNumberRule(a.value(), &alpha)) return false;
                if (alphaOut)
                    *alphaOut = alpha;
                else
                    annXmlU32At(base, d.offset2) = alpha;
            }
        }
        annXmlU32At(base, d.offset) = color;
        return true;
    }
    case ANN_XF_SPECIAL:
        return true;
    default:
        return annXmlParseU32(annXmlFirstText(e), d.form, &annXmlU32At(base, d.offset));
    }
}

bool annXmlReadAttrs(xml_node e, const AnnXmlValueTable& t, void* base) {
    for (xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
        const AnnXmlValueDesc* d = annXmlFindValue(t, a.name());
        // Unknown names are skipped, not refused. Values are stored as they are met, so a failure
        // further on leaves the earlier ones in base.
        if (!d || d->form == ANN_XF_SPECIAL) continue;
        if (annXmlIsDoubleForm(d->form)) {
            if (!annXmlParseDouble(a.value(), &annXmlDoubleAt(base, d->offset))) return false;
        } else if (!annXmlParseU32(a.value(), d->form, &annXmlU32At(base, d->offset))) {
            return false;
        }
    }
    return true;
}

int annXmlReadBitmap(xml_node e, AnnBitmap* bmp, bool unscramble) {
    uint32_t bpp = 0, width = 0, height = 0, order = 0, view = 1;
    if (!attrU32(e, "BitsPerPixel", &bpp) || !attrU32(e, "Width", &width) || !attrU32(e, "Height", &height) ||
        !attrU32(e, "Order", &order) || !attrU32(e, "ViewPerspective", &view))
        return ANN_ERR_INVALID_PARAMETER;
    xml_node data = findExact(e, "Data");
    if (!data || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32)) return ANN_ERR_INVALID_PARAMETER;
    // The signed test refuses 0 and anything from 0x80000000 up. At the upper limit, 0x7FFFFFF *
    // 32 + 31 is exactly 0xFFFFFFFF, so the row length below fits in 32 bits.
    if (int32_t(width) <= 0 || int32_t(height) <= 0 || width > 0x7FFFFFF || height > 0x7FFFFFF)
        return ANN_ERR_INVALID_PARAMETER;
    // The rows must all be there before anything is allocated for them.
    const uint64_t row = (uint64_t(width) * bpp + 31) / 32 * 4;
    // Rows are padded to four bytes: width 10 at 24 bits is 240 bits, giving 32 bytes a row and
    // 160 bytes for a height of 5.
    const uint64_t total = row * height;
    const size_t textLength = annXmlFirstText(data) ? std::strlen(annXmlFirstText(data)) : 0;
    // Four Base64 characters carry three bytes, with 3 added for a partial group. For 160 bytes,
    // 216 characters pass (165) and 200 do not (153). This is only an upper bound; the decoded
    // length is checked again below.
    if (total > uint64_t(textLength) / 4 * 3 + 3) return ANN_ERR_INVALID_PARAMETER;
    RGBQUAD palette[256] = {};
    int entries = 0;
    if (bpp < 9) {
        xml_node p = findExact(e, "Palette");
        if (!p) return ANN_ERR_INVALID_PARAMETER;
        uint8_t* bytes;
        uint32_t n;
        if (!annBase64Decode(annXmlFirstText(p), &bytes, &n)) return ANN_ERR_NO_MEMORY;
        // Room is 8, 64 or 1024 bytes for 1, 4 or 8 bits, the last filling the array exactly.
        // Surplus bytes are dropped and missing entries stay zero; 40 bytes at 4 bits give 10
        // entries.
        const uint32_t room = (1u << bpp) * 4;
        std::memcpy(palette, bytes, n < room ? n : room);
        entries = int((n < room ? n : room) / 4);
        KRN_FREE(bytes);
    }
    uint8_t* rows;
    uint32_t n;
    if (!annBase64Decode(annXmlFirstText(data), &rows, &n)) return ANN_ERR_NO_MEMORY;
    if (n < total) {
        KRN_FREE(rows);
        return ANN_ERR_INVALID_PARAMETER;
    }
    auto* zb = reinterpret_cast<ZwBitmap*>(bmp);
    int rc = Z_KrnAllocBitmap(zb, sizeof(AnnBitmap), int(width), int(height), int(bpp), int(order),
                              bpp < 9 ? palette : nullptr, int(view));
    // The copy steps through source and destination with the same row length, so the allocated
    // bitmap must use the padding computed above.
    if (rc == ZWKRN_OK && uint64_t(uint32_t(zb->bytesPerRow)) * height == total) {
        for (uint32_t r = 0; r < height; ++r) {
            uint8_t* dst = zb->data + size_t(r) * size_t(row);
            std::memcpy(dst, rows + size_t(r) * size_t(row), size_t(row));
            if (unscramble) annUnscrambleBytes(dst, uint32_t(row));
        }
        if (bpp < 9 && entries > 0) zb->colors = entries;
        rc = ANN_SUCCESS;
    } else {
        rc = rc == ZWKRN_ERR_NO_MEMORY ? ANN_ERR_NO_MEMORY : ANN_ERR_INVALID_PARAMETER;
    }
    KRN_FREE(rows);
    return rc;
}

int annXmlReadDrawing(xml_node e, AnnDrawing* drawing) {
    xml_node data = findExact(e, "Data");
    if (!data) return ANN_ERR_INVALID_PARAMETER;
    AnnDrawing d = {};
    // fields and names run in parallel and must keep the same order; index 0 is the kind of
    // metafile, which is compared later, while 1 to 8 are values that may be overridden.
    uint32_t* fields[] = {&d.enhanced,
                          reinterpret_cast<uint32_t*>(&d.windowLeft),    reinterpret_cast<uint32_t*>(&d.windowTop),
                          reinterpret_cast<uint32_t*>(&d.windowWidth),   reinterpret_cast<uint32_t*>(&d.windowHeight),
                          reinterpret_cast<uint32_t*>(&d.viewportWidth), reinterpret_cast<uint32_t*>(&d.viewportHeight),
                          reinterpret_cast<uint32_t*>(&d.xResolution),   reinterpret_cast<uint32_t*>(&d.yResolution)};
    const char* names[] = {"Emf",           "WindowLeft",     "WindowTop",   "WindowWidth", "WindowHeight",
                           "ViewportWidth", "ViewportHeight", "XResolution", "YResolution"};
    // Tells an attribute given as 0 from one left out.
    bool given[9] = {};
    for (int i = 0; i < 9; ++i) {
        xml_attribute a = annXmlAttr(e, names[i]);
        if (!a) continue;
        if (!annParseNumberRule(a.value(), fields[i])) return ANN_ERR_INVALID_PARAMETER;
        given[i] = true;
    }
    const AnnDisplayApi* dis = annDisplay();
    if (!dis) return ANN_ERR_DISPLAY_UNAVAILABLE;
    uint8_t* bytes;
    uint32_t n;
    if (!annBase64Decode(annXmlFirstText(data), &bytes, &n)) return ANN_ERR_NO_MEMORY;
    AnnDrawing made = {};
    int rc = n ? dis->loadDrawingMemory(bytes, n, reinterpret_cast<ZwDrawing*>(&made), 0) : ANN_ERR_INVALID_PARAMETER;
    KRN_FREE(bytes);
    if (rc != 1) return rc == ZWDIS_ERR_NO_MEMORY ? ANN_ERR_NO_MEMORY : ANN_ERR_INVALID_PARAMETER;
    // Compared as yes or no, so any nonzero Emf matches an enhanced metafile. From here made owns
    // a loaded picture, which must be freed on a failing return.
    if (given[0] && (d.enhanced != 0) != (made.enhanced != 0)) {
        dis->freeDrawing(reinterpret_cast<ZwDrawing*>(&made));
        return ANN_ERR_INVALID_PARAMETER;  // the bytes are not the kind of metafile the element says
    }
    // The element's values describe the picture; what it leaves out comes from the bytes.
    for (int i = 1; i < 9; ++i)
        if (given[i]) {
            // Both structures have the same type, so a field's offset within d finds its
            // counterpart in made.
            const size_t offset = reinterpret_cast<uint8_t*>(fields[i]) - reinterpret_cast<uint8_t*>(&d);
            std::memcpy(reinterpret_cast<uint8_t*>(&made) + offset, fields[i], sizeof(uint32_t));
        }
    // The old picture is released only once the new one is complete, so every earlier failure
    // leaves *drawing untouched. The caller must pass an initialised structure, since metafile is
    // read here.
    if (drawing->metafile) dis->freeDrawing(reinterpret_cast<ZwDrawing*>(drawing));
    *drawing = made;
    return ANN_SUCCESS;
}
