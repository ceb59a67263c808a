// The XML object writer: the walk over a tree and the Object element of one
// object, row by row of the element table.
#include "files/xml_writer.h"

#include <cstring>

#include "core/library.h"
#include "core/measurement.h"
#include "core/menu_items.h"
#include "files/load_fixup.h"
#include "files/xml_document.h"
#include "files/xml_elements.h"
#include "zwkrn.h"

namespace {
using xml_node = AnnXmlNode;

// A value of a record as a child element (or, for P, an element with X and Y).
void addValue(AnnXmlWriter& w, xml_node parent, const AnnXmlValueDesc& d, const void* base, bool withAlpha = false) {
    // The same buffer carries X and then Y, so the code relies on annXmlAddAttr having finished
    // with the text when it returns.
    char v[ANN_XML_VALUE_BUFFER];
    void* b = const_cast<void*>(base);
    xml_node e = annXmlAddElement(w, parent, d.name);
    switch (d.form) {
    // A P row uses both offsets: offset leads to the X double and offset2 to the Y double. In a C
    // row offset2 leads to the alpha instead.
    case ANN_XF_P:
        annXmlAddAttr(w, e, "X", annXmlFormatDouble(v, ANN_XF_F, annXmlDoubleAt(b, d.offset)));
        annXmlAddAttr(w, e, "Y", annXmlFormatDouble(v, ANN_XF_F, annXmlDoubleAt(b, d.offset2)));
        break;
    case ANN_XF_G:
    case ANN_XF_F:
        annXmlAddText(w, e, annXmlFormatDouble(v, d.form, annXmlDoubleAt(b, d.offset)));
        break;
    default:
        // Every form other than P, G and F is read as a 32-bit value, so a row of such a form must
        // point at a field of that size.
        annXmlAddText(w, e, annXmlFormatU32(v, d.form, annXmlU32At(b, d.offset)));
        if (d.form == ANN_XF_C && (withAlpha || d.alpha == ANN_XA_ALWAYS))
            annXmlAddAttr(w, e, "Alpha", annXmlFormatU32(v, ANN_XF_D, annXmlU32At(b, d.offset2)));
        break;
    }
}

// A colour element with an optional Alpha.
void addColor(AnnXmlWriter& w, xml_node parent, const char* name, COLORREF color, bool withAlpha, uint32_t alpha) {
    char v[ANN_XML_VALUE_BUFFER];
    xml_node e = annXmlAddElement(w, parent, name);
    annXmlAddText(w, e, annXmlFormatU32(v, ANN_XF_X, color));
    if (withAlpha) annXmlAddAttr(w, e, "Alpha", annXmlFormatU32(v, ANN_XF_D, alpha));
}

void addNumber(AnnXmlWriter& w, xml_node parent, const char* name, AnnXmlForm form, uint32_t value) {
    char v[ANN_XML_VALUE_BUFFER];
    // A failed append gives a null element, which annXmlAddText ignores. The failure is already in
    // w.status, so these small helpers need no check of their own.
    annXmlAddText(w, annXmlAddElement(w, parent, name), annXmlFormatU32(v, form, value));
}

void addAttrU32(AnnXmlWriter& w, xml_node e, const char* name, AnnXmlForm form, uint32_t value) {
    char v[ANN_XML_VALUE_BUFFER];
    // Callers with signed values cast them first: a scroll position of -5 arrives here as
    // 4294967291, and the form decides how it is spelled.
    annXmlAddAttr(w, e, name, annXmlFormatU32(v, form, value));
}

// The numeric attributes of a table; special rows are left to the caller.
void addAttrs(AnnXmlWriter& w, xml_node e, const AnnXmlValueTable& t, const void* base) {
    char v[ANN_XML_VALUE_BUFFER];
    void* b = const_cast<void*>(base);
    for (int i = 0; i < t.count; ++i) {
        const AnnXmlValueDesc& d = t.rows[i];
        // Special rows hold no plain number, so the caller appends such attributes itself, as
        // addRulerOptions does with the unit abbreviation.
        if (d.form == ANN_XF_SPECIAL || d.rule == ANN_XR_READONLY) continue;
        if (annXmlIsDoubleForm(d.form))
            annXmlAddAttr(w, e, d.name, annXmlFormatDouble(v, d.form, annXmlDoubleAt(b, d.offset)));
        else
            annXmlAddAttr(w, e, d.name, annXmlFormatU32(v, d.form, annXmlU32At(b, d.offset)));
    }
}

bool keyMayBeSaved(const AnnObject* o) {
    // The encryptor flag picks which of the two saving flags counts; the other one has no
    // influence on the result.
    return o->encryptor ? o->saveEncryptorKey != 0 : o->saveDecryptorKey != 0;
}

// The child elements of a table, under the rows' own rules.
void addValues(AnnXmlWriter& w, xml_node parent, const AnnXmlValueTable& t, const void* base, uint32_t mask = ~0u) {
    for (int i = 0; i < t.count; ++i) {
        const AnnXmlValueDesc& d = t.rows[i];
        if (d.rule == ANN_XR_READONLY) continue;
        // Read before the rules are tested because both the nonzero rule and the key rule need it.
        // Other rows are read again by addValue in their own form.
        const uint32_t value = annXmlU32At(const_cast<void*>(base), d.offset);
        if (d.rule == ANN_XR_NONZERO && value == 0) continue;
        // A row with a bit is written only if the mask has that bit: with mask 3, a row of bit 1
        // is written and a row of bit 4 is skipped. The default mask has every bit set and so
        // skips nothing.
        if (d.bit && !(mask & d.bit)) continue;
        // A key that may not be saved still gets its element, with the value 0, so the set of
        // elements does not depend on the flags. The flags are taken from w.view because base may
        // point at something other than the object.
        if (d.rule == ANN_XR_KEY) {
            // The key is stored only as far as the object's key-saving flags allow.
            addNumber(w, parent, d.name, d.form, keyMayBeSaved(w.view) ? value : 0);
            continue;
        }
        addValue(w, parent, d, base);
    }
}

void addFont(AnnXmlWriter& w, xml_node parent, const AnnFont& font) {
    xml_node e = annXmlAddElement(w, parent, "Font");
    wchar_t face[33];
    // The copy is as long as font.face, which must therefore fit in 33 characters. The zero set at
    // index 32 ends a name that fills the first 32 characters without a terminator.
    std::memcpy(face, font.face, sizeof font.face);
    face[32] = 0;
    // annXmlAddWideText writes nothing for an empty text, so without the substitute the Font
    // element would have no face name.
    annXmlAddWideText(w, e, face[0] ? face : L"Arial");
    addAttrs(w, e, annXmlFontAttrs, &font);
}

void addWpf(AnnXmlWriter& w, xml_node parent, const AnnWpfOptions& wpf) {
    // A mask of 0 means that no option is set, and then no WpfOptions element appears at all.
    // Otherwise the mask goes on to addValues, which writes the masked rows whose bit is set.
    if (!wpf.mask) return;
    addValues(w, annXmlAddElement(w, parent, "WpfOptions"), annXmlWpfValues, &wpf, wpf.mask);
}

// Lock keys and owner names: UTF-8 with a zero byte, scrambled, in Base64.
void addScrambledText(AnnXmlWriter& w, xml_node parent, const char* name, const wchar_t* text) {
    // An object without a key or owner gets no element, rather than one holding a scrambled empty
    // string.
    if (!text || !*text) return;
    uint32_t n = 0;
    char* utf8 = annXmlWideToUtf8(text, &n);
    if (!utf8) {
        // The row loop comes here only while the status is still ANN_SUCCESS and nothing has been
        // appended yet, so the plain assignment cannot hide an earlier failure.
        w.status = ANN_ERR_INVALID_PARAMETER;
        return;
    }
    // The count takes in the terminating zero: the key "abc" gives n = 3 and 4 bytes to scramble.
    // annXmlAddBase64 scrambles a copy, so utf8 keeps its content until it is freed here.
    annXmlAddBase64(w, parent, name, reinterpret_cast<const uint8_t*>(utf8), n + 1, true);
    KRN_FREE(utf8);
}

// True when an element was written.
bool addHandle(AnnXmlWriter& w, xml_node list, const AnnHandle& h, int index) {
    // An index of 0 or more marks a default handle; user and rotate handles come with -1 and are
    // written even when they hold these same values. A default handle with x = 5 and the rest
    // untouched fails the test and gets its element.
    if (index >= 0 && h.id == 0 && h.visible == 1 && h.pen == 0 && h.fill == 0xFFFFFF && h.x == 0 && h.y == 0)
        return false;  // a default handle as it was made needs no element
    xml_node e = annXmlAddElement(w, list, "Handle");
    // Skipped handles leave gaps, so N keeps the position: if only records 0 and 3 differ from the
    // default, they go out with N 0 and N 3.
    if (index >= 0) addAttrU32(w, e, "N", ANN_XF_D, uint32_t(index));
    addAttrs(w, e, annXmlHandleAttrs, &h);
    // A failed append returns false, so addDefaultHandles does not count a handle that is not
    // there.
    return bool(e);
}

void addHandleList(AnnXmlWriter& w, xml_node parent, const char* name, const AnnUserHandleList& list) {
    // A count of zero or below, or a missing array, leaves the element out.
    if (list.count <= 0 || !list.handles) return;
    char v[ANN_XML_VALUE_BUFFER];
    xml_node e = annXmlAddElement(w, parent, name);
    annXmlAddText(w, e, annXmlFormatU32(v, ANN_XF_U, uint32_t(list.count)));
    // The loop needs no status test: if the list element could not be made, e is null and each
    // handle below it turns into a null element that the helpers ignore.
    for (int i = 0; i < list.count; ++i) addHandle(w, e, list.handles[i], -1);
}

void addDefaultHandles(AnnXmlWriter& w, xml_node parent, const AnnObject* o) {
    // Written whenever the records exist, whatever their count at the moment:
    // an object saved while it is being drawn has records but no count yet,
    // which its load computes.
    if (!o->defaultHandles) return;
    xml_node e = annXmlAddElement(w, parent, "DefaultHandles");
    uint32_t written = 0;
    // Only elements really written are counted. Four records of which two are still in their
    // default state give the text 2, not 4.
    for (uint32_t i = 0; i < o->defaultHandleCount; ++i)
        if (addHandle(w, e, o->defaultHandles[i], int(i))) ++written;
    char v[ANN_XML_VALUE_BUFFER];
    // The count is known only after the loop, so the text is appended after the Handle children.
    annXmlAddText(w, e, annXmlFormatU32(v, ANN_XF_U, written));
}

void addPoints(AnnXmlWriter& w, xml_node parent, const AnnObject* o) {
    // Declared outside the switch because pts may point at it until the last point is written.
    AnnPointD corners[3];
    const AnnPointD* pts = nullptr;
    uint32_t count = 0;
    switch (annXmlPointSource(o->type)) {
    case ANN_XP_RECT3:
        // The three corners are separate fields, so they are gathered into an array that the
        // common loop below can index.
        corners[0] = o->rect3.p0;
        corners[1] = o->rect3.p1;
        corners[2] = o->rect3.p2;
        pts = corners;
        count = 3;
        break;
    case ANN_XP_POINTER:
        pts = o->pointerPoints;
        count = 2;
        break;
    case ANN_XP_LIST:
        pts = o->points;
        // A missing list counts as no points whatever pointCount says, which keeps the loop from
        // following a null pointer.
        count = o->points ? o->pointCount : 0;
        break;
    default:
        break;
    }
    // Types without a point source end up here with a count of 0 and get no Points element.
    if (!count) return;
    char v[ANN_XML_VALUE_BUFFER];
    xml_node e = annXmlAddElement(w, parent, "Points");
    annXmlAddText(w, e, annXmlFormatU32(v, ANN_XF_U, count));
    // The status test ends a long list at the first failed append. The count already written is
    // then too high, but the failure makes the whole save return an error.
    for (uint32_t i = 0; i < count && w.status == ANN_SUCCESS; ++i) {
        xml_node p = annXmlAddElement(w, e, "Point");
        annXmlAddAttr(w, p, "X", annXmlFormatDouble(v, ANN_XF_F, pts[i].x));
        annXmlAddAttr(w, p, "Y", annXmlFormatDouble(v, ANN_XF_F, pts[i].y));
    }
}

void addTextOptions(AnnXmlWriter& w, xml_node parent, const AnnObject* o) {
    const AnnExtProperties& x = o->extProperties;
    // The mask is that of the view, so a save without the extended groups arrives here with this
    // bit clear and takes the plain branch.
    const bool ext = (x.extMask & ANN_EXT_TEXT) != 0;
    xml_node e = annXmlAddElement(w, parent, "TextOptions");
    // The Text element is made even for an empty text; annXmlAddWideText then adds neither a
    // Version nor any content.
    annXmlAddWideText(w, annXmlAddElement(w, e, "Text"), o->text);
    addNumber(w, e, "TextAlign", ANN_XF_U, o->textAlign);
    // TextRotate is written in both branches but from different fields: the extended group has its
    // own rotation, which replaces the object's while the group is present.
    if (ext) {
        addNumber(w, e, "TextAlignVertical", ANN_XF_U, x.extTextAlignVertical);
        addNumber(w, e, "TextAlignHorizontal", ANN_XF_U, x.extTextAlignHorizontal);
        char v[ANN_XML_VALUE_BUFFER];
        xml_node m = annXmlAddElement(w, e, "EdgeMargin");
        annXmlAddText(w, m, annXmlFormatDouble(v, ANN_XF_G, x.extTextEdgeMargin));
        addAttrU32(w, m, "Unit", ANN_XF_D, x.extTextEdgeMarginUnit);
        addNumber(w, e, "TextRotate", ANN_XF_U, x.extTextRotate);
    } else {
        addNumber(w, e, "TextRotate", ANN_XF_U, o->textRotate);
    }
    addNumber(w, e, "TextExpandTokens", ANN_XF_B, o->textExpandTokens);
    addNumber(w, e, "TextShowText", ANN_XF_B, o->textShowText);
    addNumber(w, e, "TextShowBorder", ANN_XF_B, o->textShowBorder);
    // With the text options switched off, the view's textColor may already have been replaced by
    // the fore colour in annXmlWriteObject. Alpha appears only with the extended text group.
    addColor(w, e, "TextColor", o->textColor, ext, x.extTextAlpha);
    addNumber(w, e, "TextFlags", ANN_XF_U, x.extTextFlags);
}

void addRulerOptions(AnnXmlWriter& w, xml_node parent, const AnnObject* o) {
    xml_node e = annXmlAddElement(w, parent, "RulerOptions");
    char v[ANN_XML_VALUE_BUFFER];
    // The table is walked here and not by addAttrs so that the special row, the unit abbreviation,
    // is written in its place among the numbers.
    for (int i = 0; i < annXmlRulerAttrs.count; ++i) {
        const AnnXmlValueDesc& d = annXmlRulerAttrs.rows[i];
        if (d.form == ANN_XF_SPECIAL)
            annXmlAddWideAttr(w, e, d.name, o->unitAbbrev);
        else if (annXmlIsDoubleForm(d.form))
            annXmlAddAttr(w, e, d.name, annXmlFormatDouble(v, d.form, annXmlDoubleAt(const_cast<AnnObject*>(o), d.offset)));
        else
            annXmlAddAttr(w, e, d.name, annXmlFormatU32(v, d.form, annXmlU32At(const_cast<AnnObject*>(o), d.offset)));
    }
    // Each bit becomes an attribute of its own, also when it is clear: with showFlags 5, bits 1
    // and 4 are written as "1" and bit 2 as "0".
    for (const AnnXmlShowBit& s : annXmlRulerShowBits) annXmlAddAttr(w, e, s.name, (o->showFlags & s.bit) ? "1" : "0");
    // Without the ruler group ShowAngle is left out altogether, so a missing attribute and a "0"
    // are different states in the file.
    if (o->extProperties.extMask & ANN_EXT_RULER)
        annXmlAddAttr(w, e, "ShowAngle", o->extProperties.extRulerShowAngle ? "1" : "0");
}

void addProtractorOptions(AnnXmlWriter& w, xml_node parent, const AnnObject* o) {
    xml_node e = annXmlAddElement(w, parent, "ProtractorOptions");
    addAttrs(w, e, annXmlProtractorAttrs, o);
    annXmlAddWideAttr(w, e, "Abbrev", o->protractorAbbrev);
}

void addHyperlink(AnnXmlWriter& w, xml_node parent, const AnnObject* o) {
    // Type 0 stands for no hyperlink, so a text that is still in the object is not written then.
    if (!o->hyperlinkType) return;
    xml_node e = annXmlAddElement(w, parent, "Hyperlink");
    addAttrs(w, e, annXmlHyperlinkAttrs, o);
    annXmlAddWideAttr(w, e, "Text", o->hyperlinkText);
}

void addName(AnnXmlWriter& w, xml_node parent, const AnnObject* o) {
    // One bit governs both colours of the name: ForeColor and BackColor either both have an Alpha
    // or both lack it.
    const bool alpha = (o->extProperties.extMask & ANN_EXT_NAME_ALPHA) != 0;
    char v[ANN_XML_VALUE_BUFFER];
    xml_node e = annXmlAddElement(w, parent, "Name");
    annXmlAddWideText(w, annXmlAddElement(w, e, "Text"), o->nameText);
    addNumber(w, e, "ShowName", ANN_XF_B, o->showName);
    xml_node off = annXmlAddElement(w, e, "Offset");
    annXmlAddAttr(w, off, "X", annXmlFormatDouble(v, ANN_XF_F, o->nameOffset.x));
    annXmlAddAttr(w, off, "Y", annXmlFormatDouble(v, ANN_XF_F, o->nameOffset.y));
    addNumber(w, e, "AutoAdjust", ANN_XF_B, o->nameAutoAdjust);
    addColor(w, e, "ForeColor", o->nameForeColor, alpha, o->extProperties.extNameForeAlpha);
    addColor(w, e, "BackColor", o->nameBackColor, alpha, o->extProperties.extNameBackAlpha);
    addNumber(w, e, "BackTransparent", ANN_XF_B, o->nameBackTransparent);
    addFont(w, e, o->nameFont);
    // The rare part is followed without a null test here, in addMenu and in the WpfOptions row, so
    // an object must have one before it is written.
    addWpf(w, e, o->rare->nameWpfOptions);
}

void addMenu(AnnXmlWriter& w, xml_node parent, const AnnObject* o) {
    bool any = false;
    // Stops at the first byte that is not zero in either array. Both are indexed by the size of
    // menuState, so menuFlags must not be the shorter one.
    for (size_t i = 0; i < sizeof o->rare->menuState.bits && !any; ++i) any = o->rare->menuState.bits[i] || o->rare->menuFlags.bits[i];
    // A menu with nothing set gets no element; one set bit in either array is enough to write both
    // arrays in full.
    if (!any) return;
    xml_node e = annXmlAddElement(w, parent, "Menu");
    addAttrU32(w, e, "Size", ANN_XF_D, ANN_XML_MENU_ITEMS);
    annXmlAddBase64(w, e, "MenuState", o->rare->menuState.bits, sizeof o->rare->menuState.bits, false);
    annXmlAddBase64(w, e, "MenuFlags", o->rare->menuFlags.bits, sizeof o->rare->menuFlags.bits, false);
}

void addRtfOptions(AnnXmlWriter& w, xml_node parent, const AnnObject* o) {
    xml_node e = annXmlAddElement(w, parent, "RtfOptions");
    xml_node scroll = annXmlAddElement(w, e, "Scroll");
    addAttrU32(w, scroll, "X", ANN_XF_D, uint32_t(o->rtfScroll.x));
    addAttrU32(w, scroll, "Y", ANN_XF_D, uint32_t(o->rtfScroll.y));
    xml_node data = annXmlAddElement(w, e, "Data");
    // Length is the full stored length, while the text below may stop earlier at a zero byte.
    addAttrU32(w, data, "Length", ANN_XF_D, o->rtfLength);
    // The bytes up to the first zero byte, as UTF-8 text. A rich-text object
    // without text is written with an empty Data.
    if (!o->rtfData || !o->rtfLength || !o->rtfData[0]) return;
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(o->rtfData, 0, o->rtfLength));
    // With rtfLength 10 and a zero byte at index 6, Length says 10 and six bytes are converted.
    // Without a zero byte the whole length is used, so the data needs no terminator.
    const uint32_t n = end ? uint32_t(end - o->rtfData) : o->rtfLength;
    wchar_t* text = nullptr;
    if (!annMultiByteToWideAlloc(ANN_XMLENC_UTF8, &text, reinterpret_cast<const char*>(o->rtfData), n, nullptr)) {
        w.status = ANN_ERR_INVALID_PARAMETER;
        return;
    }
    annXmlAddWideText(w, data, text);
    KRN_FREE(text);
}

void addUserData(AnnXmlWriter& w, xml_node parent, const AnnObject* o) {
    // Both the size and the pointer are needed; if either is missing there is no UserData element.
    if (!o->userDataSize || !o->userData) return;
    xml_node e = annXmlAddBase64(w, parent, "UserData", o->userData, o->userDataSize, false);
    // Length comes first among the element's attributes and before its text.
    addAttrU32(w, e, "Length", ANN_XF_D, o->userDataSize);
}

void addRow(AnnXmlWriter& w, xml_node obj, const AnnXmlElementDesc& row) {
    // Rows read the view and not w.obj, because only the view has the mask, pen group and text
    // colour worked out for this save.
    const AnnObject* o = w.view;
    const AnnExtProperties& x = o->extProperties;
    switch (row.id) {
    case ANN_XE_FATHER:
        // The link to the parent is stored as its saveIndex, so those indexes must be assigned
        // before the write starts. An object without a parent gets 0.
        addNumber(w, obj, "Father", ANN_XF_U, o->parent ? o->parent->saveIndex : 0);
        break;
    case ANN_XE_LOCK:
        addScrambledText(w, obj, "Lock", o->lockKey);
        break;
    case ANN_XE_USER:
        addScrambledText(w, obj, "User", o->user);
        break;
    case ANN_XE_HYPERLINK:
        addHyperlink(w, obj, o);
        break;
    case ANN_XE_FORECOLOR:
        // The option is tested as well as the bit because annXmlWriteObject sets the pen bit
        // itself when the text options are off. Testing the bit alone would then add an Alpha of
        // 255 here.
        addColor(w, obj, "ForeColor", o->foreColor,
                 (annGetOptions() & ANN_OPT_TEXT_OPTIONS) && (x.extMask & ANN_EXT_PEN), x.extPenAlpha);
        break;
    case ANN_XE_BACKCOLOR:
        addColor(w, obj, "BackColor", o->backColor, (x.extMask & ANN_EXT_BRUSH) != 0, x.extBrushForeAlpha);
        break;
    case ANN_XE_PEN:
        if (x.extMask & ANN_EXT_PEN) addValues(w, annXmlAddElement(w, obj, "Pen"), annXmlPenValues, o);
        break;
    case ANN_XE_BRUSH:
        if (x.extMask & ANN_EXT_BRUSH) {
            xml_node e = annXmlAddElement(w, obj, "Brush");
            addValues(w, e, annXmlBrushValues, o);
            // The hatch rows are added only for a brush that is not solid; a solid one has just
            // the common values.
            if (!x.extBrushSolid) addValues(w, e, annXmlBrushHatchValues, o);
        }
        break;
    case ANN_XE_FONT:
        addFont(w, obj, o->font);
        break;
    case ANN_XE_TEXTOPTIONS:
        addTextOptions(w, obj, o);
        break;
    case ANN_XE_BITMAP:
        // Only a redaction with a non-empty lock key has its picture scrambled; the same object
        // without a key stores the plain pixels.
        annXmlAddBitmap(w, obj, "Bitmap", o->bitmap, o->type == ANN_TYPE_REDACT && o->lockKey && *o->lockKey);
        break;
    case ANN_XE_RULEROPTIONS:
        addRulerOptions(w, obj, o);
        break;
    case ANN_XE_HANDLEOPTIONS:
        addAttrs(w, annXmlAddElement(w, obj, "HandleOptions"), annXmlHandleOptionAttrs, o);
        break;
    case ANN_XE_USERHANDLES:
        addHandleList(w, obj, "UserHandles", o->userHandles);
        break;
    case ANN_XE_ROTATEHANDLES:
        addHandleList(w, obj, "RotateHandles", o->rotateHandles);
        break;
    case ANN_XE_PROTRACTOROPTIONS:
        addProtractorOptions(w, obj, o);
        break;
    case ANN_XE_NAME:
        addName(w, obj, o);
        break;
    case ANN_XE_WPFOPTIONS:
        addWpf(w, obj, o->rare->wpfOptions);
        break;
    case ANN_XE_METABITMAP:
        annXmlAddDrawing(w, obj, "MetaBitmap", o->metafile);
        break;
    case ANN_XE_METABITMAP2:
        annXmlAddDrawing(w, obj, "MetaBitmap2", o->secondaryMetafile);
        break;
    case ANN_XE_SECONDARYBITMAP:
        // The pointer is followed without a test, so the type list of this row must keep out
        // objects that have no secondary bitmap.
        annXmlAddBitmap(w, obj, "SecondaryBitmap", *o->secondaryBitmap, false);
        break;
    case ANN_XE_MENU:
        addMenu(w, obj, o);
        break;
    case ANN_XE_ENCRYPTOPTIONS:
        addValues(w, annXmlAddElement(w, obj, "EncryptOptions"), annXmlEncryptValues, o);
        break;
    case ANN_XE_POINTOPTIONS:
        addValues(w, annXmlAddElement(w, obj, "PointOptions"), annXmlPointOptionValues, o);
        break;
    case ANN_XE_RTFOPTIONS:
        addRtfOptions(w, obj, o);
        break;
    case ANN_XE_USERDATA:
        addUserData(w, obj, o);
        break;
    case ANN_XE_POINTS:
        addPoints(w, obj, o);
        break;
    case ANN_XE_DEFAULTHANDLES:
        addDefaultHandles(w, obj, o);
        break;
    case ANN_XE_BITMAPDPI: {
        // A measured object's resolution of 0 ("not set") becomes 150 when it
        // is next measured, as on load: the save writes that already, so that
        // the next load writes the same.
        const bool measured = o->type == ANN_TYPE_RULER || o->type == ANN_TYPE_CROSSPRODUCT ||
                              o->type == ANN_TYPE_PROTRACTOR || o->type == ANN_TYPE_POLYRULER;
        // A ruler with 0 is written with the default resolution, one with 96 keeps its 96, and an
        // object that is not measured keeps its 0.
        const auto dpi = [measured](double d) { return measured && d == 0.0 ? ANN_DEFAULT_DPI : d; };
        char v[ANN_XML_VALUE_BUFFER];
        xml_node e = annXmlAddElement(w, obj, "BitmapDpi");
        annXmlAddAttr(w, e, "X", annXmlFormatDouble(v, ANN_XF_F, dpi(o->bitmapDpiX)));
        annXmlAddAttr(w, e, "Y", annXmlFormatDouble(v, ANN_XF_F, dpi(o->bitmapDpiY)));
        break;
    }
    default:
        // Rows without a case are fully described by their table entry, so a further plain value
        // needs only a new row and no code here.
        addValue(w, obj, row.value, o);
        break;
    }
}
// The types each row of the Object element is written for, one bit a type:
// the rows' type lists, read once.
struct RowGates {
    uint32_t mask[128];
    RowGates() {
        static_assert(ANN_TYPE_COUNT <= 32, "a type is a bit of the mask");
        // The array holds 128 rows; rowWrittenFor looks up later rows in their type lists
        // directly, so a longer table still works.
        for (int i = 0; i < annXmlObjectElementCount && i < 128; ++i) {
            const AnnXmlElementDesc& row = annXmlObjectElements[i];
            mask[i] = 0;
            // A row without a list is for every type and gets each type's bit. A list with types 1
            // and 3 gives binary 1010, which is 10.
            for (uint32_t t = 0; t < ANN_TYPE_COUNT; ++t)
                if (!row.gate || annIsTypeInList(t, *row.gate)) mask[i] |= 1u << t;
        }
    }
};

bool rowWrittenFor(int row, uint32_t type) {
    // Built on the first call and kept for the life of the process, so the type lists must not
    // change after that.
    static const RowGates gates;
    if (row >= 128) {
        const AnnXmlElementDesc& r = annXmlObjectElements[row];
        return !r.gate || annIsTypeInList(type, *r.gate);
    }
    // With the mask 10, type 3 gives 10 >> 3 = 1 and is written; type 2 gives 2, whose low bit is
    // 0. The type must be below 32, which annXmlWriteObject has checked.
    return (gates.mask[row] >> type) & 1u;
}
}  // namespace

int annXmlWriteObject(xml_node element, const AnnObject* obj, uint32_t extended) {
    if (!obj || !element || obj->type >= ANN_TYPE_COUNT) return ANN_ERR_INVALID_PARAMETER;
    // What is written: the object as it is, with the extended groups of this
    // save. The object itself is left exactly as it was.
    alignas(AnnObject) unsigned char storage[sizeof(AnnObject)];
    auto* view = reinterpret_cast<AnnObject*>(storage);
    // A copy of the bytes only: texts, points and the rare part are still those of obj. The
    // storage is a plain byte array, so no destructor runs on it and nothing is freed twice.
    std::memcpy(storage, obj, sizeof storage);
    AnnExtProperties& x = view->extProperties;
    // This must come before the pen group is set below, or a save without the extended groups
    // would clear the pen bit again.
    if (!extended) x.extMask = 0;
    if (!(annGetOptions() & ANN_OPT_TEXT_OPTIONS) && annIsTypeInList(obj, ANN_TYPES_FORECOLOR)) {
        // Without the text options the pen follows the line, and the text colour the fore colour.
        x.extMask |= ANN_EXT_PEN;
        x.extPenWidth = obj->lineWidth;
        x.extPenColor = obj->foreColor;
        x.extPenAlpha = 255;
        x.extPenUnit = 1;
        // Stamps and notes get the pen marked as used; other types carry the pen values with the
        // mark at 0.
        x.extPenUse = (obj->type == ANN_TYPE_STAMP || obj->type == ANN_TYPE_NOTE) ? 1 : 0;
        view->textColor = obj->foreColor;
    }
    AnnXmlWriter w{obj, view, ANN_SUCCESS};
    xml_node e = annXmlAddElement(w, element, "Object");
    // The type test at the top keeps this index inside the name table.
    annXmlAddText(w, e, annObjectTypeName[obj->type]);
    // The order of the table is the order of the elements. The first failure ends the loop, and
    // what was appended up to then stays in the document for the caller to deal with.
    for (int i = 0; i < annXmlObjectElementCount && w.status == ANN_SUCCESS; ++i) {
        const AnnXmlElementDesc& row = annXmlObjectElements[i];
        if (row.readOnly || !rowWrittenFor(i, obj->type)) continue;
        addRow(w, e, row);
    }
    return w.status;
}

int annXmlWriteObjects(xml_node element, const AnnObject* first, uint32_t selectedOnly, uint32_t walkSiblings,
                       uint32_t menuFilter, int menuItem, int32_t pageField, uint32_t extended) {
    if (!element) return ANN_ERR_INVALID_PARAMETER;
    // An empty tree is a success that writes nothing.
    if (!first) return ANN_SUCCESS;
    // This writer serves only to append Block elements and catch their failure; each object gets
    // its own in annXmlWriteObject.
    AnnXmlWriter w{first, first, ANN_SUCCESS};
    if (!walkSiblings && first->type != ANN_TYPE_CONTAINER && first->parent) {
        // A single object is saved inside its container.
        int rc = annXmlWriteObject(element, first->parent, extended);
        if (rc != ANN_SUCCESS) return rc;
        // From here on element is the new Block, so the object lands inside it while its
        // container's Object stands just before it.
        element = annXmlAddElement(w, element, "Block");
        if (w.status != ANN_SUCCESS) return w.status;
    }
    // Without walkSiblings the step gives null, so the loop ends after the first object, also when
    // a filter skips it by continue.
    for (const AnnObject* o = first; o; o = walkSiblings ? o->nextSibling : nullptr) {
        if (o->type != ANN_TYPE_CONTAINER) {
            if (selectedOnly && !o->selected) continue;
            if (menuFilter && !annIsAutoItemEnabled(o, menuItem)) continue;
        } else if (o->parent) {
            // A container below the root is written only around something to write;
            // a selected one takes all of its content.
            const uint32_t inner = selectedOnly && !o->selected;
            if (!o->firstChild || !annTreeHasSavable(o->firstChild, inner, 1)) continue;
        }
        int rc = annXmlWriteObject(element, o, extended);
        if (rc != ANN_SUCCESS) return rc;
        if (o->type == ANN_TYPE_CONTAINER && o->firstChild) {
            // The Block follows the container's Object as a sibling and is not nested in it.
            xml_node block = annXmlAddElement(w, element, "Block");
            // Tested before the descent because a null Block would come back as an invalid
            // parameter and hide the real cause.
            if (w.status != ANN_SUCCESS) return w.status;
            // The filter is loosened in the same way as in the test above, so a selected container
            // passes its whole content. The depth of the recursion is the nesting of the
            // containers.
            rc = annXmlWriteObjects(block, o->firstChild, selectedOnly && !o->selected, 1, menuFilter, menuItem,
                                    pageField, extended);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    return ANN_SUCCESS;
}
