// The XML object reader: the children of an Object element applied to its object.
#include <cstring>
#include <cwchar>

#include "core/finite.h"
#include "core/handles.h"
#include "core/geometry.h"
#include "core/measurement.h"
#include "files/numbers.h"
#include "files/xml_document.h"
#include "files/xml_reader.h"
#include "zwkrn.h"

namespace {
using pugi::xml_attribute;
using pugi::xml_node;

constexpr int kBad = ANN_ERR_INVALID_PARAMETER;

// What one pass over an Object element must remember between its children. readPoints fills it,
// readDefaultHandles takes its write limit from handleRoom, and placePoints uses the points fields
// once the pass is over.
struct Reader {
    AnnObject* obj;
    uint32_t pointsRead;      // points of the last Points element
    bool hadPoints;
    uint32_t handleRoom;      // records the defaultHandles array holds
};

// Expands to a for with an if inside, so text and comment nodes are skipped and continue in the
// body goes on to the next child. An else straight after the body would bind to the hidden if.
#define CHILDREN(e, c) for (xml_node c = (e).first_child(); c; c = c.next_sibling()) if (c.type() == pugi::node_element)

bool is(xml_node e, const char* name) {
    return annXmlNameIs(e.name(), name);
}

// A missing attribute counts as success and leaves *value alone, so callers set the default first:
// readMenu starts from 0, readRtfOptions from the present scroll position.
bool numberAttr(xml_node e, const char* name, uint32_t* value) {
    xml_attribute a = annXmlAttr(e, name);
    return !a || annParseNumberRule(a.value(), value);
}

// The field takes over the text pointer itself, not a copy, so the caller must not free it
// afterwards.
void replaceString(wchar_t** field, wchar_t* text) {
    annFreeString(field);
    *field = text;
}

// A T element into an owned string field.
int readTextInto(xml_node e, wchar_t** field) {
    // The new text is read before the old one is released, so running out of memory leaves the
    // field as it was. An element without text sets the field to null.
    wchar_t* text;
    if (!annXmlReadWideText(e, &text)) return ANN_ERR_NO_MEMORY;
    replaceString(field, text);
    return ANN_SUCCESS;
}

int readAttrTextInto(xml_node e, const char* name, wchar_t** field) {
    xml_attribute a = annXmlAttr(e, name);
    // An absent attribute keeps the field's string, while an empty one replaces it with null.
    if (!a) return ANN_SUCCESS;
    wchar_t* text;
    if (!annXmlReadWideAttr(a, &text)) return ANN_ERR_NO_MEMORY;
    replaceString(field, text);
    return ANN_SUCCESS;
}

// The children of a group found in the tables; each read sets its bit in *bits.
int readGroup(xml_node e, const AnnXmlValueTable& t, const AnnXmlValueTable* t2, void* base, uint32_t* bits) {
    CHILDREN(e, c) {
        // The first table has precedence and the second is asked only for names it lacks. Names in
        // neither are skipped without an error.
        const AnnXmlValueDesc* d = annXmlFindValue(t, c.name());
        if (!d && t2) d = annXmlFindValue(*t2, c.name());
        if (!d) continue;
        if (!annXmlReadValue(c, *d, base)) return kBad;
        if (bits) *bits |= d->bit;
    }
    return ANN_SUCCESS;
}

// A colour with an Alpha that counts only below ANN_XML_ALPHA_ABSENT.
bool readColorAlpha(xml_node e, COLORREF* color, uint32_t* alpha, bool* hadAlpha) {
    // annXmlReadValue leaves this preset alone when there is no Alpha attribute, which is how an
    // absent alpha is told from a given one. In that case *alpha keeps its earlier value and
    // *hadAlpha is false.
    uint32_t a = ANN_XML_ALPHA_ABSENT;
    const AnnXmlValueDesc d = {"", ANN_XF_C, 0, 0, ANN_XA_READ, 0, 0};
    if (!annXmlReadValue(e, d, color, false, &a)) return false;
    *hadAlpha = a != ANN_XML_ALPHA_ABSENT;
    if (*hadAlpha) *alpha = a;
    return true;
}

// Lock keys and owner names: Base64, unscrambled, decoded by the document's kind.
int readScrambled(xml_node e, const char* locale, wchar_t** field) {
    // The bytes pass through two buffers: the Base64 block, unscrambled in place, then the wide
    // text converted from it by annXmlSourceKind, which loadDocument sets. The field changes only
    // after every step has succeeded, and both buffers are freed here.
    uint8_t* bytes;
    uint32_t n;
    if (!annBase64Decode(annXmlFirstText(e), &bytes, &n)) return ANN_ERR_NO_MEMORY;
    annUnscrambleBytes(bytes, n);
    const void* nul = std::memchr(bytes, 0, n);
    // The text ends at the first zero byte, or at n when there is none: the bytes 65, 66, 0, 67
    // give a length of 2. A length of 0 skips the conversion and leaves text null.
    const uint32_t len = nul ? uint32_t(static_cast<const uint8_t*>(nul) - bytes) : n;
    wchar_t* text = nullptr;
    int rc = ANN_SUCCESS;
    if (len && !annMultiByteToWideAlloc(annXmlSourceKind, &text, reinterpret_cast<const char*>(bytes), len, locale))
        rc = kBad;
    KRN_FREE(bytes);
    if (rc != ANN_SUCCESS) return rc;
    wchar_t* owned = nullptr;
    bool ok = annDupString(text, &owned);
    if (text) KRN_FREE(text);
    if (!ok) return ANN_ERR_NO_MEMORY;
    replaceString(field, owned);
    return ANN_SUCCESS;
}

int readFont(xml_node e, AnnFont* font) {
    const char* text = annXmlFirstText(e);
    if (!text) return kBad;
    // Work goes on in a copy that is stored only at the end, so a bad attribute or lack of memory
    // leaves the object's font whole. Attributes the element lacks keep the values the font
    // already had.
    AnnFont f = *font;
    std::memset(f.face, 0, sizeof f.face);
    // The face holds 31 characters and the terminator.
    if (!annXmlReadWideTextTo(e, f.face, 32)) return ANN_ERR_NO_MEMORY;
    if (!annXmlReadAttrs(e, annXmlFontAttrs, &f)) return kBad;
    *font = f;
    return ANN_SUCCESS;
}

int readWpf(xml_node e, AnnWpfOptions* wpf) {
    // A child read also switches its field on, so the value is written again.
    return readGroup(e, annXmlWpfValues, nullptr, wpf, &wpf->mask);
}

int readTextOptions(xml_node e, AnnObject* o) {
    // Children are applied one by one in document order, and those read before a failure stay
    // applied. annXmlCreateObject frees the whole object in that case. Names not handled here are
    // skipped.
    AnnExtProperties& x = o->extProperties;
    CHILDREN(e, c) {
        uint32_t v;
        int rc = ANN_SUCCESS;
        if (is(c, "Text")) {
            rc = readTextInto(c, &o->text);
        } else if (is(c, "TextAlign")) {
            if (!annXmlParseU32(annXmlFirstText(c), ANN_XF_U, &o->textAlign)) rc = kBad;
        } else if (is(c, "TextAlignVertical") || is(c, "TextAlignHorizontal")) {
            if (!annXmlParseU32(annXmlFirstText(c), ANN_XF_U, &v)) return kBad;
            (is(c, "TextAlignVertical") ? x.extTextAlignVertical : x.extTextAlignHorizontal) = v;
            x.extMask |= ANN_EXT_TEXT;
        } else if (is(c, "EdgeMargin")) {
            // The margin is the element's text and its unit an attribute; without Unit the unit
            // already in the object stays.
            if (!annXmlParseDouble(annXmlFirstText(c), &x.extTextEdgeMargin) ||
                !numberAttr(c, "Unit", &x.extTextEdgeMarginUnit))
                return kBad;
            x.extMask |= ANN_EXT_TEXT;
        } else if (is(c, "TextRotate")) {
            if (!annXmlParseU32(annXmlFirstText(c), ANN_XF_U, &v)) return kBad;
            // The value is held twice, in the object's own field and in the extended properties,
            // and both must stay equal after a read.
            o->textRotate = x.extTextRotate = v;
            x.extMask |= ANN_EXT_TEXT;
        } else if (is(c, "TextExpandTokens") || is(c, "TextShowText") || is(c, "TextShowBorder")) {
            if (!annXmlParseU32(annXmlFirstText(c), ANN_XF_B, &v)) return kBad;
            (is(c, "TextExpandTokens") ? o->textExpandTokens : is(c, "TextShowText") ? o->textShowText
                                                                                     : o->textShowBorder) = v;
        } else if (is(c, "TextColor")) {
            bool alpha;
            if (!readColorAlpha(c, &o->textColor, &x.extTextAlpha, &alpha)) return kBad;
            // The extended text group is switched on only by an Alpha. A plain colour changes
            // textColor and leaves the group as it was.
            if (alpha) x.extMask |= ANN_EXT_TEXT;
        } else if (is(c, "TextFlags")) {
            if (!annXmlParseU32(annXmlFirstText(c), ANN_XF_U, &x.extTextFlags)) rc = kBad;
        }
        if (rc != ANN_SUCCESS) return rc;
    }
    return ANN_SUCCESS;
}

int readName(xml_node e, AnnObject* o) {
    AnnExtProperties& x = o->extProperties;
    CHILDREN(e, c) {
        int rc = ANN_SUCCESS;
        uint32_t v;
        bool alpha;
        if (is(c, "Text")) {
            rc = readTextInto(c, &o->nameText);
        } else if (is(c, "ShowName") || is(c, "AutoAdjust") || is(c, "BackTransparent")) {
            if (!annXmlParseU32(annXmlFirstText(c), ANN_XF_B, &v)) return kBad;
            (is(c, "ShowName") ? o->showName : is(c, "AutoAdjust") ? o->nameAutoAdjust : o->nameBackTransparent) = v;
        } else if (is(c, "Offset")) {
            // The row is made on the spot with offset 0, because the base passed is nameOffset
            // itself and not the object. With only one coordinate in the element, the other keeps
            // its present value.
            const AnnXmlValueDesc d = {"Offset", ANN_XF_P, 0, sizeof(double), 0, 0, 0};
            if (!annXmlReadValue(c, d, &o->nameOffset, true)) rc = kBad;
        } else if (is(c, "ForeColor")) {
            if (!readColorAlpha(c, &o->nameForeColor, &x.extNameForeAlpha, &alpha)) return kBad;
            // One bit covers the alphas of both name colours, so an Alpha on either element makes
            // both extended values count.
            if (alpha) x.extMask |= ANN_EXT_NAME_ALPHA;
        } else if (is(c, "BackColor")) {
            if (!readColorAlpha(c, &o->nameBackColor, &x.extNameBackAlpha, &alpha)) return kBad;
            if (alpha) x.extMask |= ANN_EXT_NAME_ALPHA;
        } else if (is(c, "Font")) {
            rc = readFont(c, &o->nameFont);
        } else if (is(c, "WpfOptions")) {
            // The name's WPF options live in the rare part, which is asked for only when the
            // element is there, so other objects need not carry one.
            AnnRarePart* r = annOwnRarePart(o);
            rc = r ? readWpf(c, &r->nameWpfOptions) : ANN_ERR_NO_MEMORY;
        }
        if (rc != ANN_SUCCESS) return rc;
    }
    return ANN_SUCCESS;
}

int readRulerOptions(xml_node e, AnnObject* o) {
    if (!annXmlReadAttrs(e, annXmlRulerAttrs, o)) return kBad;
    o->gaugeLengthCopy = o->gaugeLength;  // the drawer's copy follows the gauge length
    int rc = readAttrTextInto(e, "UnitAbbrev", &o->unitAbbrev);
    if (rc != ANN_SUCCESS) return rc;
    for (const AnnXmlShowBit& s : annXmlRulerShowBits) {
        xml_attribute a = annXmlAttr(e, s.name);
        uint32_t v;
        if (!a) continue;
        if (!annParseNumberRule(a.value(), &v)) return kBad;
        // A flag has three outcomes: an absent attribute keeps the bit, 0 clears it and any other
        // number sets it. With showFlags 5 and the bit 4, a value of 0 leaves 1 and a value of 1
        // leaves 5.
        o->showFlags = v ? (o->showFlags | s.bit) : (o->showFlags & ~s.bit);
    }
    if (xml_attribute a = annXmlAttr(e, "ShowAngle")) {
        uint32_t v;
        if (!annParseNumberRule(a.value(), &v)) return kBad;
        o->extProperties.extRulerShowAngle = v ? 1 : 0;
        o->extProperties.extMask |= ANN_EXT_RULER;
    }
    return ANN_SUCCESS;
}

// One Handle into the record; *index receives N when the element has one.
bool readHandle(xml_node e, AnnHandle* h, int32_t* index) {
    // Without N the caller's *index stays as it was, and a number that does not parse fails the
    // whole handle.
    if (xml_attribute n = annXmlAttr(e, "N")) {
        uint32_t v;
        if (!annParseNumberRule(n.value(), &v)) return false;
        *index = int32_t(v);
    }
    return annXmlReadAttrs(e, annXmlHandleAttrs, h);
}

// The count text must equal the number of Handle children.
bool handleCountMatches(xml_node e, uint32_t* handles = nullptr) {
    // Both handle readers call this before they store anything, so a wrong count leaves the
    // object's handles untouched.
    uint32_t count;
    if (!annXmlParseU32(annXmlFirstText(e), ANN_XF_U, &count)) return false;
    uint32_t n = 0;
    CHILDREN(e, c) if (is(c, "Handle")) ++n;
    if (handles) *handles = n;
    return n == count;
}

// Handles are added after those the list already holds, so a second element of the same kind
// extends it. For the rotate handles annXmlCreateObject empties the list beforehand, which leaves
// just the document's own.
int readHandleList(xml_node e, AnnUserHandleList* list) {
    uint32_t count;
    if (!handleCountMatches(e, &count)) return kBad;
    // Room for the list's own handles: appending alone would grow it by ten.
    if (annHandleListReserve(list, list->count + int(count)) != ANN_SUCCESS) return ANN_ERR_NO_MEMORY;
    AnnHandle h = {};
    h.size = sizeof(AnnHandle);
    CHILDREN(e, c) {
        if (!is(c, "Handle")) continue;
        // The index serves only as a place for readHandle to write N. The order of the elements
        // decides the order in the list.
        int32_t index = -1;
        h.x = h.y = 0;  // other attributes a later Handle lacks keep the earlier values
        if (!readHandle(c, &h, &index)) return kBad;
        // With all its fields: the document position is the valid one.
        if (annHandleListAppend(list, &h, nullptr, 127) != ANN_SUCCESS) return ANN_ERR_NO_MEMORY;
    }
    return ANN_SUCCESS;
}

int readDefaultHandles(xml_node e, Reader& r) {
    if (!handleCountMatches(e)) return kBad;
    AnnObject* o = r.obj;
    // Two limits apply, and the lower one holds: the number of handles the object has now and the
    // records its array has room for. Both can change with the points, and readPoints sets the
    // handles back to their defaults, so DefaultHandles takes lasting effect only after Points.
    int32_t limit = annGetDefaultHandleCount(o);
    if (limit > int32_t(r.handleRoom)) limit = int32_t(r.handleRoom);
    // Declared outside the loop, so a Handle without N goes to the slot named last, or to slot 0
    // when none was named yet.
    int32_t index = 0;
    CHILDREN(e, c) {
        if (!is(c, "Handle")) continue;
        AnnHandle h;
        // Each handle starts from a fresh record, so attributes it lacks get initial values and
        // not those of the handle before it, unlike in readHandleList.
        annInitHandles(&h, 1);
        if (!readHandle(c, &h, &index)) return kBad;
        // A handle beyond the limit is dropped without an error: with a limit of 4, N 4 is skipped
        // and N 3 is stored.
        if (index < 0 || index >= limit || !o->defaultHandles) continue;
        // Shared default records become the object's own before one is stored.
        if (!annOwnDefaultHandles(o, r.handleRoom > 9 ? r.handleRoom : 9)) return ANN_ERR_NO_MEMORY;
        o->defaultHandles[index] = h;
    }
    return ANN_SUCCESS;
}

int readPoints(xml_node e, Reader& r) {
    AnnObject* o = r.obj;
    uint32_t count;
    if (!annXmlParseU32(annXmlFirstText(e), ANN_XF_U, &count)) return kBad;
    uint32_t n = 0;
    CHILDREN(e, c) if (is(c, "Point")) ++n;
    // The stated count must equal the Point children, since the array is sized by one and filled
    // by the other. The upper limit keeps the later size and signed arithmetic on the count far
    // from overflow.
    if (n != count || count > 0x00FFFFFF) return kBad;
    AnnPointD* pts = count ? static_cast<AnnPointD*>(KRN_ALLOCZ(count, sizeof(AnnPointD))) : nullptr;
    if (count && !pts) return ANN_ERR_NO_MEMORY;
    uint32_t i = 0;
    CHILDREN(e, c) {
        if (!is(c, "Point")) continue;
        const AnnXmlValueDesc d = {"Point", ANN_XF_P, 0, sizeof(double), 0, 0, 0};
        if (!annXmlReadValue(c, d, &pts[i++])) {
            KRN_FREE(pts);
            return kBad;
        }
    }
    // The client array has a minimum size whatever the count: 3 points give 8 entries, or 9 for a
    // text pointer, and 12 points give 12 for either.
    uint32_t clientCount = count > 8 ? count : 8;
    if (o->type == ANN_TYPE_TEXTPOINTER && clientCount < 9) clientCount = 9;
    // Both new arrays exist before either old one is freed, so running out of memory up to here
    // leaves the object with its former points.
    auto* client = static_cast<POINT*>(KRN_ALLOCZ(clientCount, sizeof(POINT)));
    if (!client) {
        if (pts) KRN_FREE(pts);
        return ANN_ERR_NO_MEMORY;
    }
    if (o->points) KRN_FREE(o->points);
    if (o->clientPoints) KRN_FREE(o->clientPoints);
    o->points = pts;
    o->pointCount = count;
    o->clientPoints = client;
    // Has to come after the new points and their count are in the object.
    if (o->type == ANN_TYPE_TEXTPOINTER) annSetRectFromLine(o);
    // The object's own handles start afresh for the new points; there is room
    // for one per point, as many as node handles can come to. An array that
    // has the room already is used again.
    const int32_t want = annGetDefaultHandleCount(o);
    // The largest of the wanted handles, 8 and the point count: 4 wanted handles and 12 points
    // give room for 12.
    uint32_t room = want > 8 ? uint32_t(want) : 8;
    if (room < count) room = count;
    if (!o->defaultHandles || room > r.handleRoom || annHasSharedDefaultHandles(o)) {
        // All defaults: the shared records serve until one is written.
        if (!annResetDefaultHandles(o, room, true)) return ANN_ERR_NO_MEMORY;
    } else {
        annInitHandles(o->defaultHandles, int(room));
    }
    // Must match the array just prepared, because readDefaultHandles takes its write limit from
    // it.
    r.handleRoom = room;
    r.pointsRead = count;
    r.hadPoints = true;
    return ANN_SUCCESS;
}

int readMenu(xml_node e, AnnObject* o) {
    uint32_t size = 0;
    if (!numberAttr(e, "Size", &size)) return kBad;
    // A Size above 0x7FFFFFFF turns negative here, so want becomes 0 and both parts are passed
    // over.
    int32_t items = int32_t(size);
    if (items > ANN_XML_MENU_ITEMS) items = ANN_XML_MENU_ITEMS;
    // One bit per item, rounded up to whole bytes: 10 items need 17 / 8 = 2 bytes. The cap above
    // bounds this number, which in turn bounds the clearing and the copying below.
    const uint32_t want = items > 0 ? uint32_t(items + 7) / 8 : 0;
    AnnRarePart* r = annOwnRarePart(o);
    if (!r) return ANN_ERR_NO_MEMORY;
    struct {
        const char* name;
        AnnMenuItemBits* bits;
    } parts[2] = {{"MenuState", &r->menuState}, {"MenuFlags", &r->menuFlags}};
    for (auto& p : parts) {
        xml_node c = annXmlChild(e, p.name);
        if (!c || !want) continue;
        uint8_t* bytes;
        uint32_t n;
        if (!annBase64Decode(annXmlFirstText(c), &bytes, &n)) return ANN_ERR_NO_MEMORY;
        // What the bytes do not cover reads as clear bits.
        std::memset(p.bits->bits, 0, want);
        // Copies the smaller of the two sizes: with 2 bytes wanted and 1 decoded, the second stays
        // clear, and with 5 decoded the last three are ignored.
        std::memcpy(p.bits->bits, bytes, n < want ? n : want);
        KRN_FREE(bytes);
    }
    return ANN_SUCCESS;
}

int readRtfOptions(xml_node e, AnnObject* o) {
    CHILDREN(e, c) {
        if (is(c, "Scroll")) {
            // Starting from the present position lets an element give X or Y alone. Both are
            // parsed before either is stored.
            uint32_t x = uint32_t(o->rtfScroll.x), y = uint32_t(o->rtfScroll.y);
            if (!numberAttr(c, "X", &x) || !numberAttr(c, "Y", &y)) return kBad;
            o->rtfScroll.x = int32_t(x);
            o->rtfScroll.y = int32_t(y);
        } else if (is(c, "Data") && o->type == ANN_TYPE_RTF) {  // only rich text owns (and frees) RTF bytes
            wchar_t* text;
            if (!annXmlReadWideText(c, &text)) return ANN_ERR_NO_MEMORY;
            // The writer decodes the bytes as UTF-8, so they are encoded back the same way.
            uint32_t n = 0;
            char* bytes = text ? annXmlWideToUtf8(text, &n) : nullptr;
            annFreeString(&text);
            // The former bytes go even when the new text is empty, so an empty Data element leaves
            // the object with no RTF and a length of 0.
            if (o->rtfData) KRN_FREE(o->rtfData);
            o->rtfData = nullptr;
            o->rtfLength = 0;
            if (!bytes) continue;
            o->rtfData = reinterpret_cast<uint8_t*>(bytes);
            o->rtfLength = n + 1;
        }
    }
    return ANN_SUCCESS;
}

int readUserData(xml_node e, AnnObject* o) {
    // Length has to parse as a number when present, but the decoded byte count replaces it below:
    // a Length of 10 over 8 decoded bytes leaves 8.
    if (!numberAttr(e, "Length", &o->userDataSize)) return kBad;
    uint8_t* bytes;
    uint32_t n;
    if (!annBase64Decode(annXmlFirstText(e), &bytes, &n)) return ANN_ERR_NO_MEMORY;
    if (o->userData) KRN_FREE(o->userData);
    // The object takes over the decoded block. Empty data still comes as a block, which is freed
    // here so that a size of 0 goes with a null pointer.
    o->userData = n ? bytes : nullptr;
    o->userDataSize = n;
    if (!n) KRN_FREE(bytes);
    return ANN_SUCCESS;
}

// Location, an older form: a bad value inside it is left out.
void readLocation(xml_node e, AnnObject* o) {
    AnnExtProperties& x = o->extProperties;
    static const char* const rect[4] = {"Left", "Top", "Right", "Bottom"};
    static const char* const matrix[6] = {"E0", "E1", "E2", "E3", "E4", "E5"};
    CHILDREN(e, c) {
        const bool isRect = is(c, "Rectangle");
        if (!isRect && !is(c, "Transform")) continue;
        for (int i = 0; i < (isRect ? 4 : 6); ++i) {
            xml_attribute a = annXmlAttr(c, isRect ? rect[i] : matrix[i]);
            double v;
            // A missing or unreadable number keeps the entry's earlier value, and the other
            // entries are still read.
            if (a && annXmlParseDouble(a.value(), &v)) (isRect ? x.extLocationRect[i] : x.extLocationTransform[i]) = v;
        }
    }
    // Set for the element as such, even when none of its values could be read.
    x.extMask |= ANN_EXT_LOCATION;
}

int readRow(xml_node c, const AnnXmlElementDesc& row, Reader& r) {
    AnnObject* o = r.obj;
    AnnExtProperties& x = o->extProperties;
    uint32_t v;
    // Elements that need more than one plain value have a case of their own. The others fall to
    // the default, where the row's value description says how and where to store the text.
    switch (row.id) {
    case ANN_XE_LOCK: {
        xml_attribute loc = annXmlAttr(c, "Locale");
        return readScrambled(c, loc ? loc.value() : nullptr, &o->lockKey);
    }
    case ANN_XE_USER:
        annFreeString(&o->user);
        return readScrambled(c, nullptr, &o->user);
    case ANN_XE_HYPERLINK:
        if (!annXmlReadAttrs(c, annXmlHyperlinkAttrs, o)) return kBad;
        return readAttrTextInto(c, "Text", &o->hyperlinkText);
    case ANN_XE_FORECOLOR: {
        // Without an Alpha attribute the pen becomes opaque, so here, unlike for BackColor, the
        // extended pen is switched on either way.
        uint32_t alpha = 255;
        const AnnXmlValueDesc d = {"", ANN_XF_C, 0, 0, ANN_XA_READ, 0, 0};
        if (!annXmlReadValue(c, d, &o->foreColor, false, &alpha)) return kBad;
        // Values given by a Pen element win over those derived from ForeColor, LineWidth and
        // LineStyle in either order: read first, Pen has set its bits and blocks the copy; read
        // later, it overwrites the copy.
        if (!(x.extPenFieldsSet & ANN_PENSET_ALPHA)) {
            x.extMask |= ANN_EXT_PEN;
            x.extPenAlpha = alpha;
        }
        if (!(x.extPenFieldsSet & ANN_PENSET_COLOR)) x.extPenColor = o->foreColor;
        return ANN_SUCCESS;
    }
    case ANN_XE_BACKCOLOR: {
        bool alpha;
        uint32_t a = 0;
        if (!readColorAlpha(c, &o->backColor, &a, &alpha)) return kBad;
        // Only a background with an Alpha becomes a solid extended brush. A plain colour leaves
        // the brush settings alone.
        if (alpha) {
            x.extMask |= ANN_EXT_BRUSH;
            x.extBrushSolid = 1;
            x.extBrushForeColor = o->backColor;
            x.extBrushForeAlpha = a;
        }
        return ANN_SUCCESS;
    }
    case ANN_XE_PEN:
        x.extMask |= ANN_EXT_PEN;
        return readGroup(c, annXmlPenValues, nullptr, o, &x.extPenFieldsSet);
    case ANN_XE_BRUSH:
        x.extMask |= ANN_EXT_BRUSH;
        return readGroup(c, annXmlBrushValues, &annXmlBrushHatchValues, o, nullptr);
    case ANN_XE_FONT:
        return readFont(c, &o->font);
    case ANN_XE_LINEWIDTH:
        if (!annXmlReadValue(c, row.value, o)) return kBad;
        if (!(x.extPenFieldsSet & ANN_PENSET_WIDTH)) x.extPenWidth = o->lineWidth;
        return ANN_SUCCESS;
    case ANN_XE_LINESTYLE:
        if (!annXmlReadValue(c, row.value, o)) return kBad;
        if (!(x.extPenFieldsSet & ANN_PENSET_DASH)) x.extPenDashStyle = o->lineStyle;
        return ANN_SUCCESS;
    case ANN_XE_TEXTOPTIONS:
        return readTextOptions(c, o);
    case ANN_XE_BITMAP:
        // A redaction's picture is unscrambled when the object already has a lock key, so the Lock
        // element must come before Bitmap in the document.
        return annXmlReadBitmap(c, &o->bitmap, o->type == ANN_TYPE_REDACT && o->lockKey && *o->lockKey);
    case ANN_XE_SECONDARYBITMAP:
        // Only a pushpin owns (and frees) a second picture.
        if (o->type != ANN_TYPE_PUSHPIN) return ANN_SUCCESS;
        if (AnnBitmap* closed = annOwnSecondaryBitmap(o)) return annXmlReadBitmap(c, closed, false);
        return ANN_ERR_NO_MEMORY;
    case ANN_XE_RULEROPTIONS:
        return readRulerOptions(c, o);
    case ANN_XE_HANDLEOPTIONS:
        return annXmlReadAttrs(c, annXmlHandleOptionAttrs, o) ? ANN_SUCCESS : kBad;
    case ANN_XE_USERHANDLES:
        return readHandleList(c, &o->userHandles);
    case ANN_XE_ROTATEHANDLES:
        return readHandleList(c, &o->rotateHandles);
    case ANN_XE_PROTRACTOROPTIONS:
        if (!annXmlReadAttrs(c, annXmlProtractorAttrs, o)) return kBad;
        if (const int rc = readAttrTextInto(c, "Abbrev", &o->protractorAbbrev); rc != ANN_SUCCESS) return rc;
        // The degree sign every new object starts with is shared, read or made.
        if (o->protractorAbbrev && std::wcscmp(o->protractorAbbrev, annSharedDegreeSign) == 0)
            replaceString(&o->protractorAbbrev, annSharedDegreeSign);
        return ANN_SUCCESS;
    case ANN_XE_NAME:
        return readName(c, o);
    case ANN_XE_WPFOPTIONS:
        if (AnnRarePart* r = annOwnRarePart(o)) return readWpf(c, &r->wpfOptions);
        return ANN_ERR_NO_MEMORY;
    case ANN_XE_METABITMAP:
        return annXmlReadDrawing(c, &o->metafile);
    case ANN_XE_METABITMAP2:
        return annXmlReadDrawing(c, &o->secondaryMetafile);
    case ANN_XE_MENU:
        return readMenu(c, o);
    case ANN_XE_ENCRYPTOPTIONS:
        return readGroup(c, annXmlEncryptValues, nullptr, o, nullptr);
    case ANN_XE_POINTOPTIONS:
        return readGroup(c, annXmlPointOptionValues, nullptr, o, nullptr);
    case ANN_XE_RTFOPTIONS:
        return readRtfOptions(c, o);
    case ANN_XE_USERDATA:
        return readUserData(c, o);
    case ANN_XE_POINTS:
        return readPoints(c, r);
    case ANN_XE_DEFAULTHANDLES:
        return readDefaultHandles(c, r);
    case ANN_XE_LOCATION:
        readLocation(c, o);
        return ANN_SUCCESS;
    case ANN_XE_BITMAPDPI:
        // A stored 0 means "not set"; a resolution that is not a sane
        // positive number makes the object invalid.
        if (!annXmlReadValue(c, row.value, o)) return kBad;
        if (!annIsValidDpi(o->bitmapDpiX, true) || !annIsValidDpi(o->bitmapDpiY, true)) return kBad;
        return ANN_SUCCESS;
    case ANN_XE_ROTATEOPTIONS:
        CHILDREN(c, s) {
            if (!is(s, "ShowHandles")) continue;
            if (!annXmlParseU32(annXmlFirstText(s), ANN_XF_B, &v)) return kBad;
            // Showing the handles also asks for them to be built, and hiding them withdraws that.
            // annXmlCreateObject sets the rebuild flag again after the read when the object has no
            // rotate handles.
            o->showRotateHandles = o->rebuildRotateHandles = v;
        }
        return ANN_SUCCESS;
    default:
        return annXmlReadValue(c, row.value, o) ? ANN_SUCCESS : kBad;
    }
}

// After the last child the points take their places by type.
void placePoints(const Reader& r) {
    AnnObject* o = r.obj;
    // Without a Points element there is nothing to place, and the rectangle stays as the other
    // elements left it.
    if (!r.hadPoints) return;
    switch (o->type) {
    case ANN_TYPE_FREEHAND: case ANN_TYPE_LINE: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE:
    case ANN_TYPE_FREEHANDHOTSPOT: case ANN_TYPE_POLYRULER:
        return;
    case ANN_TYPE_POINTER:
        // Just a count of exactly 2 is copied, which also guarantees that both entries exist.
        if (r.pointsRead == 2) {
            o->pointerPoints[0] = o->points[0];
            o->pointerPoints[1] = o->points[1];
        }
        return;
    default:
        // For the remaining types three points are the corners of the turned rectangle. With any
        // other count rect3 is not touched here.
        if (r.pointsRead == 3) {
            o->rect3.p0 = o->points[0];
            o->rect3.p1 = o->points[1];
            o->rect3.p2 = o->points[2];
        }
        return;
    }
}
}  // namespace

// The object's type and type parts must be in place before the call, since the rows decide by type
// what they may store. On a failure the object keeps whatever was applied so far, and the caller
// has to deal with it.
int annXmlReadObjectProps(xml_node element, AnnObject* obj) {
    if (!obj) return kBad;
    obj->stampImageVersion = 14;
    // An object that comes with a default handle array is taken to have room for 8 records, and
    // one without has none until readPoints makes it.
    Reader r{obj, 0, false, obj->defaultHandles ? 8u : 0u};
    CHILDREN(element, c) {
        const AnnXmlElementDesc* row = annXmlFindObjectElement(c.name());
        if (!row) continue;  // elements this format does not name are left out
        const int rc = readRow(c, *row, r);
        // Running out of memory and the missing display library keep their own codes; every other
        // failure becomes the one for a bad element.
        if (rc != ANN_SUCCESS) return rc == ANN_ERR_NO_MEMORY || rc == ANN_ERR_DISPLAY_UNAVAILABLE ? rc : kBad;
    }
    // What the property exports refuse is refused from a file too.
    if (!annIsFileLineWidth(obj->lineWidth) || obj->font.fontSize < 0) return kBad;
    // Placed after the whole pass, so the last Points element decides when there are several, and
    // an object refused above never gets this far.
    placePoints(r);
    return ANN_SUCCESS;
}
