// Type names, value forms and the element tables of the XML object level.
#include "files/xml_elements.h"

#include <cstring>

#include "files/numbers.h"
#include "files/xml_document.h"

// The position in the array is the type number, so the order has to follow the ANN_TYPE_
// constants: "AnnObjectContainer" is 0 and "AnnObjectStamp" is 14. annXmlTypeFromText skips nine
// characters of each entry without looking at them, so a new entry must keep the "AnnObject"
// prefix, and none may be left null.
const char* const annObjectTypeName[ANN_TYPE_COUNT] = {
    "AnnObjectContainer", "AnnObjectPointer",   "AnnObjectAudio",          "AnnObjectButton",
    "AnnObjectEllipse",   "AnnObjectFreehand",  "AnnObjectHilite",         "AnnObjectHotspot",
    "AnnObjectLine",      "AnnObjectNote",      "AnnObjectPolygon",        "AnnObjectPolyline",
    "AnnObjectRect",      "AnnObjectRedact",    "AnnObjectStamp",          "AnnObjectText",
    "AnnObjectAutomation", "AnnObjectRuler",    "AnnObjectCrossproduct",   "AnnObjectPoint",
    "AnnObjectProtractor", "AnnObjectVideo",    "AnnObjectPushpin",        "AnnObjectFreehandhotspot",
    "AnnObjectCurve",     "AnnObjectCurveclosed", "AnnObjectEncrypt",      "AnnObjectTextpointer",
    "AnnObjectPolyruler", "AnnObjectRtf"};

// The result has three outcomes, not two: the error code for null arguments is non-zero as well,
// so callers have to compare with 1 instead of testing for truth.
int annXmlParseNumber(const char* text, uint32_t* value) {
    if (!text || !value) return ANN_ERR_INVALID_PARAMETER;
    return annParseNumberRule(text, value) ? 1 : 0;
}

// Tries the text as a type name first and as a number second. *type is written just before a
// return of 1, so after a 0 it still holds what the caller put there.
int annXmlTypeFromText(pugi::xml_node objectElement, uint32_t* type) {
    const char* text = annXmlFirstText(objectElement);
    if (!text || !type) return 0;
    // At most 99 characters of the text are looked at.
    char buf[100];
    size_t n = std::strlen(text);
    // A longer text is cut, not refused. The limit leaves the last of the 100 bytes for the
    // terminating NUL, which memcpy does not bring along when the text is cut.
    if (n > 99) n = 99;
    std::memcpy(buf, text, n);
    buf[n] = 0;
    // The length test ensures that buf + 9 lies within the copied text or on its NUL. The text
    // "AnnObject" alone passes with an empty rest, which equals no entry.
    if (n >= 9 && _strnicmp(buf, "AnnObject", 9) == 0) {
        // Every name begins with "AnnObject": only the rest tells them apart.
        for (uint32_t t = 0; t < ANN_TYPE_COUNT; ++t) {
            // Example: "annobjectstamp" passes the prefix test in any case, its rest "stamp"
            // matches the rest of entry 14, and the type becomes 14.
            if (annXmlNameIs(buf + 9, annObjectTypeName[t] + 9)) {
                *type = t;
                return 1;
            }
        }
        // A text with the prefix is never tried as a number, so "AnnObject14" names no type
        // although "14" does.
        return 0;
    }
    uint32_t v;
    // v is unsigned, so one upper bound covers the range: with 30 types "29" is accepted and "30"
    // is refused. v has no value until the parse succeeds, which is why the parse stands first in
    // the condition.
    if (!annParseNumberRule(buf, &v) || v >= ANN_TYPE_COUNT) return 0;
    *type = v;
    return 1;
}

// --- value forms -----------------------------------------------------------------

const char* annXmlFormatU32(char* out, AnnXmlForm form, uint32_t value) {
    switch (form) {
    case ANN_XF_D:
    case ANN_XF_DB:
        // The cast makes the field signed: 0xFFFFFFFF is written as -1 here, while the default
        // branch writes it as 4294967295.
        annFormatInt(out, int32_t(value));
        break;
    case ANN_XF_X:
    case ANN_XF_C:
        // The prefix is written by hand and the digits start one character later, so 255 becomes
        // "xFF". For ANN_XF_C this is the colour text alone; the alpha lies in a second field
        // (offset2) that this function never sees.
        out[0] = 'x';
        annFormatHex(out + 1, value);
        break;
    case ANN_XF_B:
        out[0] = value ? '1' : '0';
        out[1] = 0;
        break;
    case ANN_XF_GI:
        // Nine significant digits are kept, so a value of ten digits is rounded and takes an
        // exponent: 4294967295 becomes "4.2949673E+09".
        annFormatDoubleG9(out, double(value));
        break;
    default:
        // Besides ANN_XF_U this also catches the double, point and special forms, which would come
        // out as plain unsigned numbers. Callers therefore have to pick the formatter by the form
        // first, for which annXmlIsDoubleForm exists.
        annFormatUInt(out, value);
        break;
    }
    return out;
}

// Only ANN_XF_G gets the short form; any other form gets six decimals, so 0.5 is "0.5" or
// "0.500000". The largest double has 309 digits before the point, and with sign, point, decimals
// and NUL it needs 318 characters, which ANN_XML_VALUE_BUFFER covers.
const char* annXmlFormatDouble(char* out, AnnXmlForm form, double value) {
    if (form == ANN_XF_G)
        annFormatDoubleG9(out, value);
    else
        annFormatDoubleF6(out, value);
    return out;
}

// The number goes into a local first, so *value keeps its old content when the text is null or
// bad, and a default set beforehand survives.
bool annXmlParseU32(const char* text, AnnXmlForm form, uint32_t* value) {
    if (!text) return false;
    uint32_t v;
    if (!annParseNumberRule(text, &v)) return false;
    // Flag fields hold just 0 or 1 after reading: "5" is stored as 1. The other forms keep the
    // number as parsed.
    if (form == ANN_XF_B || form == ANN_XF_DB) v = v ? 1 : 0;
    *value = v;
    return true;
}

// Takes no form because both double forms are read by the same rule. The null test comes first and
// keeps a null text away from the parser.
bool annXmlParseDouble(const char* text, double* value) {
    return text && annParseDouble(text, value);
}

// --- tables ------------------------------------------------------------------------

#define OBJ(f) uint16_t(offsetof(AnnObject, f))
// The offset counts from the start of AnnObject, not of extProperties, so pen and brush rows work
// with the same base pointer as the OBJ rows.
#define EXT(f) uint16_t(offsetof(AnnObject, extProperties.f))
// The casts in OBJ and EXT would cut a larger offset without a message: 65540 would become 4 and
// the row would read and write a different field.
static_assert(sizeof(AnnObject) < 65536, "object offsets fit 16 bits");

namespace {
// A list of one type, closed by -1. The gate column holds the address of an AnnTypeList, so the
// list needs the named variable below and cannot be given as the bare array.
const int32_t kStampOnly[] = {ANN_TYPE_STAMP, -1};
const AnnTypeList kStampList = kStampOnly;

// The defaults describe a plain row: one field, no alpha, written always, no group bit. offset2
// matters only for the point and colour forms. Arguments are positional, so a row with a bit has
// to spell out all the earlier ones, as the pen rows do.
constexpr AnnXmlValueDesc V(const char* name, AnnXmlForm form, uint16_t offset, uint16_t offset2 = 0,
                            uint8_t alpha = ANN_XA_NONE, uint8_t rule = ANN_XR_ALWAYS, uint32_t bit = 0) {
    return AnnXmlValueDesc{name, form, offset, offset2, alpha, rule, bit};
}
// Offset 0 does not mean "no field": it is a valid offset, that of the record's first member. Code
// that walks a table has to test for ANN_XF_SPECIAL before it uses the offset.
constexpr AnnXmlValueDesc S(const char* name) {
    return AnnXmlValueDesc{name, ANN_XF_SPECIAL, 0, 0, 0, 0, 0};
}
}  // namespace

// The form also decides how the field's memory is accessed, so it must fit the field's type:
// LineWidth is a double under ANN_XF_G, LineStyle a 32-bit field under ANN_XF_GI. A wrong pairing
// compiles and then reads or overwrites neighbouring bytes. Moving a row changes the order of the
// written elements.
const AnnXmlElementDesc annXmlObjectElements[] = {
    {ANN_XE_FATHER, nullptr, V("Father", ANN_XF_U, OBJ(fatherIndex)), false},
    {ANN_XE_VISIBLE, &ANN_TYPES_ALL, V("Visible", ANN_XF_B, OBJ(visible)), false},
    {ANN_XE_TAG, &ANN_TYPES_ALL, V("Tag", ANN_XF_U, OBJ(tag)), false},
    {ANN_XE_SCALAR, &ANN_TYPES_ALL, V("Scalar", ANN_XF_P, OBJ(scalarX), OBJ(scalarY)), false},
    {ANN_XE_OFFSET, &ANN_TYPES_ALL, V("Offset", ANN_XF_P, OBJ(offsetX), OBJ(offsetY)), false},
    {ANN_XE_LOCK, &ANN_TYPES_ALL, S("Lock"), false},
    {ANN_XE_USER, &ANN_TYPES_ALL, S("User"), false},
    {ANN_XE_HYPERLINK, &ANN_TYPES_ALL, S("Hyperlink"), false},
    {ANN_XE_FORECOLOR, &ANN_TYPES_FORECOLOR, S("ForeColor"), false},
    {ANN_XE_BACKCOLOR, &ANN_TYPES_BACKCOLOR, S("BackColor"), false},
    {ANN_XE_PEN, &ANN_TYPES_ALL, S("Pen"), false},
    {ANN_XE_BRUSH, &ANN_TYPES_ALL, S("Brush"), false},
    {ANN_XE_FONT, &ANN_TYPES_ALL, S("Font"), false},
    {ANN_XE_LINEWIDTH, &ANN_TYPES_LINE, V("LineWidth", ANN_XF_G, OBJ(lineWidth)), false},
    {ANN_XE_LINESTYLE, &ANN_TYPES_LINE, V("LineStyle", ANN_XF_GI, OBJ(lineStyle)), false},
    {ANN_XE_FILLPATTERN, &ANN_TYPES_FILLPATTERN, V("FillPattern", ANN_XF_GI, OBJ(fillPattern)), false},
    {ANN_XE_TRANSPARENT, &ANN_TYPES_TRANSPARENT, V("Transparent", ANN_XF_B, OBJ(transparent)), false},
    {ANN_XE_TRANSPARENTCOLOR, &ANN_TYPES_TRANSPARENT, V("TransparentColor", ANN_XF_X, OBJ(transparentColor)), false},
    {ANN_XE_FILLMODE, &ANN_TYPES_FILLMODE, V("FillMode", ANN_XF_U, OBJ(fillMode)), false},
    {ANN_XE_ALPHA, &ANN_TYPES_ALPHA, V("Alpha", ANN_XF_U, OBJ(fillAlpha)), false},
    {ANN_XE_ROP2, &ANN_TYPES_ROP2, V("Rop2", ANN_XF_U, OBJ(rop2)), false},
    {ANN_XE_POLYFILLMODE, &ANN_TYPES_POLYFILLMODE, V("PolyFillMode", ANN_XF_U, OBJ(polyFillMode)), false},
    {ANN_XE_TEXTOPTIONS, &ANN_TYPES_TEXT_SAVE, S("TextOptions"), false},
    {ANN_XE_BITMAP, &ANN_TYPES_BITMAP, S("Bitmap"), false},
    {ANN_XE_RULEROPTIONS, &ANN_TYPES_MEASURE, S("RulerOptions"), false},
    {ANN_XE_HANDLEOPTIONS, &ANN_TYPES_NODES, S("HandleOptions"), false},
    {ANN_XE_USERHANDLES, &ANN_TYPES_USERHANDLES, S("UserHandles"), false},
    {ANN_XE_ROTATEHANDLES, &ANN_TYPES_ROTATE_HANDLES, S("RotateHandles"), false},
    {ANN_XE_SHOWROTATEHANDLES, &ANN_TYPES_ROTATE_HANDLES, V("ShowRotateHandles", ANN_XF_B, OBJ(showRotateHandles)),
     false},
    {ANN_XE_PROTRACTOROPTIONS, &ANN_TYPES_PROTRACTOR, S("ProtractorOptions"), false},
    {ANN_XE_NAME, &ANN_TYPES_NAME, S("Name"), false},
    {ANN_XE_WPFOPTIONS, &ANN_TYPES_ALL, S("WpfOptions"), false},
    {ANN_XE_METABITMAP, &ANN_TYPES_METAFILE, S("MetaBitmap"), false},
    {ANN_XE_METABITMAP2, &ANN_TYPES_SECONDARY_METAFILE, S("MetaBitmap2"), false},
    {ANN_XE_SECONDARYBITMAP, &ANN_TYPES_SECONDARY_BITMAP, S("SecondaryBitmap"), false},
    {ANN_XE_MENU, &ANN_TYPES_ALL, S("Menu"), false},
    {ANN_XE_GROUPING, &ANN_TYPES_CONTAINER, V("Grouping", ANN_XF_B, OBJ(grouping)), false},
    {ANN_XE_ENCRYPTOPTIONS, &ANN_TYPES_ENCRYPT, S("EncryptOptions"), false},
    {ANN_XE_POINTERFIXED, &ANN_TYPES_TEXTPOINTER, V("PointerFixed", ANN_XF_B, OBJ(pointerFixed)), false},
    {ANN_XE_RESTRICT, &ANN_TYPES_RESTRICT, V("RestrictToContainer", ANN_XF_B, OBJ(restrictToContainer)), false},
    {ANN_XE_POINTOPTIONS, &ANN_TYPES_POINT, S("PointOptions"), false},
    {ANN_XE_FIXED, &ANN_TYPES_FIXED, V("Fixed", ANN_XF_B, OBJ(fixed)), false},
    {ANN_XE_BITMAPDPI, &ANN_TYPES_DPI, V("BitmapDpi", ANN_XF_P, OBJ(bitmapDpiX), OBJ(bitmapDpiY)), false},
    {ANN_XE_RTFOPTIONS, &ANN_TYPES_RTF_TEXT, S("RtfOptions"), false},
    {ANN_XE_USERDATA, &ANN_TYPES_USERDATA, S("UserData"), false},
    {ANN_XE_SHOWSTAMPBORDER, &kStampList, V("ShowStampBorder", ANN_XF_B, OBJ(showStampBorder)), false},
    {ANN_XE_POINTS, &ANN_TYPES_ALL, S("Points"), false},
    {ANN_XE_DEFAULTHANDLES, &ANN_TYPES_USERHANDLES, S("DefaultHandles"), false},
    {ANN_XE_LOCATION, nullptr, S("Location"), true},
    {ANN_XE_ROTATEOPTIONS, nullptr, S("RotateOptions"), true},
    {ANN_XE_OLD_EXPANDTOKENS, nullptr, V("TextExpandTokens", ANN_XF_B, OBJ(textExpandTokens)), true},
};
const int annXmlObjectElementCount = int(sizeof annXmlObjectElements / sizeof annXmlObjectElements[0]);

namespace {
// A hash of a name that ignores the case of ASCII letters, as annXmlNameIs does.
uint32_t foldedHash(const char* name) {
    // This is 32-bit FNV-1a: each byte is xored in, then the sum is multiplied. The product
    // overflows on purpose, which is well defined for unsigned arithmetic.
    uint32_t h = 2166136261u;
    for (; *name; ++name) {
        uint8_t c = uint8_t(*name);
        // The folding has to agree with annXmlNameIs. If that function treated two names as equal
        // and this hash did not, a lookup would start at the wrong slot and could miss the row.
        if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
        h = (h ^ c) * 16777619u;
    }
    return h;
}

// The same for the name as it is written.
uint32_t exactHash(const char* name) {
    uint32_t h = 2166136261u;
    for (; *name; ++name) h = (h ^ uint8_t(*name)) * 16777619u;
    return h;
}

// The children of Object by name: an open-addressed table of row indexes,
// filled in the rows' order so that the first of equal names wins, as a walk
// of the rows would find it. Names spelt as the table spells them (all that
// the writer writes) are found first in a second table without folding.
class ObjectElementIndex {
public:
    ObjectElementIndex() {
        // Linear probing ends only at an empty slot, so the tables must never fill up. The 51 rows
        // ask for 102 slots and get 128; a table of more than 64 rows stops the build here.
        static_assert(kSlots >= 2 * (sizeof annXmlObjectElements / sizeof annXmlObjectElements[0]), "room");
        // The arrays have no initial values, and the probes below rely on the empty mark to stop,
        // so both are filled before the first insertion.
        for (uint8_t& s : slots_) s = kEmpty;
        for (uint8_t& s : exact_) s = kEmpty;
        for (int i = 0; i < annXmlObjectElementCount; ++i) {
            const char* name = annXmlObjectElements[i].value.name;
            // The mask replaces a modulo and works because kSlots is a power of two: 128 - 1 keeps
            // the low seven bits, and a probe past slot 127 wraps to 0.
            uint32_t at = foldedHash(name) & (kSlots - 1);
            bool known = false;
            // The walk goes on after a match, so that it ends on a free slot in either case; that
            // slot takes the row if the name is new.
            for (; slots_[at] != kEmpty; at = (at + 1) & (kSlots - 1))
                if (annXmlNameIs(annXmlObjectElements[slots_[at]].value.name, name)) known = true;
            // A repeated name enters neither table, so lookups by name never reach the later row.
            if (known) continue;
            slots_[at] = uint8_t(i);
            // No test for equal names is needed here: names that differ when case is ignored also
            // differ as written.
            at = exactHash(name) & (kSlots - 1);
            while (exact_[at] != kEmpty) at = (at + 1) & (kSlots - 1);
            exact_[at] = uint8_t(i);
        }
    }
    const AnnXmlElementDesc* find(const char* name) const {
        // Different names can share a chain, so each candidate is still compared in full. A miss
        // here proves only that no row has this spelling.
        for (uint32_t at = exactHash(name) & (kSlots - 1); exact_[at] != kEmpty; at = (at + 1) & (kSlots - 1)) {
            const AnnXmlElementDesc& d = annXmlObjectElements[exact_[at]];
            if (std::strcmp(name, d.value.name) == 0) return &d;
        }
        // Example: "pen" is not found above, but it folds to the same hash as "Pen" and is found
        // here. An unknown name costs two walks, each up to an empty slot.
        for (uint32_t at = foldedHash(name) & (kSlots - 1); slots_[at] != kEmpty; at = (at + 1) & (kSlots - 1)) {
            const AnnXmlElementDesc& d = annXmlObjectElements[slots_[at]];
            if (annXmlNameIs(name, d.value.name)) return &d;
        }
        return nullptr;
    }

private:
    // Must stay a power of two for the masks.
    static constexpr uint32_t kSlots = 128;
    // Row indexes share the byte with this mark, so they have to stay below 255; the limit of 64
    // rows keeps them there.
    static constexpr uint8_t kEmpty = 0xFF;
    uint8_t slots_[kSlots];
    uint8_t exact_[kSlots];
};
}  // namespace

const AnnXmlElementDesc* annXmlFindObjectElement(const char* name) {
    if (!name) return nullptr;
    // Built once, on the first call with a name, and constant afterwards. The language makes this
    // initialisation safe when several threads arrive together, and a call made during static
    // start-up still finds a complete index.
    static const ObjectElementIndex index;
    return index.find(name);
}

const AnnXmlValueDesc* annXmlFindValue(const AnnXmlValueTable& table, const char* name) {
    if (!name) return nullptr;
    // The tables are short: a first letter that differs by more than its case
    // rules a row out before the whole names are compared.
    const uint8_t first = uint8_t(*name);
    for (int i = 0; i < table.count; ++i) {
        const char* row = table.rows[i].name;
        // 0xDF drops bit 0x20, the only one that differs between the cases of an ASCII letter: 'P'
        // (0x50) against 'p' (0x70) leaves 0 and goes on to the full comparison, 'P' against 'Q'
        // leaves 1 and is skipped. An empty name has first byte 0 and fails against every letter.
        if (((uint8_t(*row) ^ first) & 0xDF) != 0) continue;
        if (annXmlNameIs(name, row)) return &table.rows[i];
    }
    return nullptr;
}

// The rows stay private to this file and the count follows from their number. A const at namespace
// scope is private by default too; the extern declaration in the header is what makes the table
// visible elsewhere, so a new table needs one there.
#define TABLE(name, ...)                                          \
    namespace {                                                   \
    const AnnXmlValueDesc name##Rows[] = {__VA_ARGS__};           \
    }                                                             \
    const AnnXmlValueTable name = {name##Rows, int(sizeof name##Rows / sizeof name##Rows[0])};

// The bits run 1, 2, 4, 8, 32. The gap is ANN_PENSET_ALPHA (16), which has no row because alpha is
// an attribute of PenColor, stored through its offset2.
TABLE(annXmlPenValues,
      V("UsePen", ANN_XF_B, EXT(extPenUse), 0, ANN_XA_NONE, ANN_XR_ALWAYS, 1),
      V("Width", ANN_XF_G, EXT(extPenWidth), 0, ANN_XA_NONE, ANN_XR_ALWAYS, ANN_PENSET_WIDTH),
      V("Unit", ANN_XF_U, EXT(extPenUnit), 0, ANN_XA_NONE, ANN_XR_ALWAYS, 4),
      V("PenColor", ANN_XF_C, EXT(extPenColor), EXT(extPenAlpha), ANN_XA_ALWAYS, ANN_XR_ALWAYS, ANN_PENSET_COLOR),
      V("DashStyle", ANN_XF_U, EXT(extPenDashStyle), 0, ANN_XA_NONE, ANN_XR_ALWAYS, ANN_PENSET_DASH))

TABLE(annXmlBrushValues,
      V("UseBrush", ANN_XF_B, EXT(extBrushUse)),
      V("Solid", ANN_XF_B, EXT(extBrushSolid)),
      V("ForeColor", ANN_XF_C, EXT(extBrushForeColor), EXT(extBrushForeAlpha), ANN_XA_ALWAYS))

TABLE(annXmlBrushHatchValues,
      V("BackColor", ANN_XF_C, EXT(extBrushBackColor), EXT(extBrushBackAlpha), ANN_XA_ALWAYS),
      V("HatchStyle", ANN_XF_U, EXT(extBrushHatchStyle)))

TABLE(annXmlEncryptValues,
      V("Encryptor", ANN_XF_B, OBJ(encryptor)),
      V("Key", ANN_XF_U, OBJ(encryptKey), 0, ANN_XA_NONE, ANN_XR_KEY),
      V("NeverEncrypted", ANN_XF_B, OBJ(neverEncrypted)),
      V("SaveEncryptorKey", ANN_XF_B, OBJ(saveEncryptorKey)),
      V("SaveDecryptorKey", ANN_XF_B, OBJ(saveDecryptorKey)),
      V("ClearEncryptorKey", ANN_XF_B, OBJ(clearEncryptorKey)),
      V("ClearDecryptorKey", ANN_XF_B, OBJ(clearDecryptorKey)),
      V("ViewPerspective", ANN_XF_U, OBJ(encryptViewPerspective), 0, ANN_XA_NONE, ANN_XR_NONZERO))

TABLE(annXmlPointOptionValues,
      V("UseBitmap", ANN_XF_B, OBJ(pointUseBitmap)),
      V("Radius", ANN_XF_U, OBJ(pointRadius)),
      V("BorderColor", ANN_XF_X, OBJ(pointBorderColor)),
      V("FillColor", ANN_XF_X, OBJ(pointFillColor)),
      V("TransparentFill", ANN_XF_B, OBJ(pointTransparentFill)),
      V("FixedSize", ANN_XF_B, OBJ(pointFixedSize)))

#define WPF(f) uint16_t(offsetof(AnnWpfOptions, f))
TABLE(annXmlWpfValues,
      V("Style", ANN_XF_U, WPF(style), 0, ANN_XA_NONE, ANN_XR_ALWAYS, 1),
      V("Weight", ANN_XF_U, WPF(weight), 0, ANN_XA_NONE, ANN_XR_ALWAYS, 2),
      V("Stretch", ANN_XF_U, WPF(stretch), 0, ANN_XA_NONE, ANN_XR_ALWAYS, 4),
      V("Baseline", ANN_XF_U, WPF(baseline), 0, ANN_XA_NONE, ANN_XR_ALWAYS, 8),
      V("Overline", ANN_XF_U, WPF(overline), 0, ANN_XA_NONE, ANN_XR_ALWAYS, 16))

#define FONT(f) uint16_t(offsetof(AnnFont, f))
TABLE(annXmlFontAttrs,
      V("Size", ANN_XF_F, FONT(fontSize)),
      V("Bold", ANN_XF_DB, FONT(bold)),
      V("Italic", ANN_XF_DB, FONT(italic)),
      V("StrikeThrough", ANN_XF_DB, FONT(strikeOut)),
      V("UnderLine", ANN_XF_DB, FONT(underline)))

#define HANDLE_(f) uint16_t(offsetof(AnnHandle, f))
TABLE(annXmlHandleAttrs,
      V("X", ANN_XF_F, HANDLE_(x)),
      V("Y", ANN_XF_F, HANDLE_(y)),
      V("ID", ANN_XF_D, HANDLE_(id)),
      V("Visible", ANN_XF_D, HANDLE_(visible)),
      V("Shape", ANN_XF_D, HANDLE_(shape)),
      V("PenColor", ANN_XF_X, HANDLE_(pen)),
      V("FillColor", ANN_XF_X, HANDLE_(fill)),
      V("Flags", ANN_XF_U, HANDLE_(flags), 0, ANN_XA_NONE, ANN_XR_READONLY))

TABLE(annXmlHyperlinkAttrs,
      V("Type", ANN_XF_D, OBJ(hyperlinkType)),
      V("Msg", ANN_XF_D, OBJ(hyperlinkMsg)),
      V("Param", ANN_XF_D, OBJ(hyperlinkParam)),
      S("Text"))

TABLE(annXmlHandleOptionAttrs,
      V("Show", ANN_XF_DB, OBJ(showNodes)),
      V("Gap", ANN_XF_D, OBJ(nodeGap)))

TABLE(annXmlRulerAttrs,
      V("Unit", ANN_XF_D, OBJ(unit)),
      S("UnitAbbrev"),
      V("Precision", ANN_XF_D, OBJ(precision)),
      V("GaugeLen", ANN_XF_F, OBJ(gaugeLength)),
      V("TicmarkLen", ANN_XF_F, OBJ(ticMarkLength)))

TABLE(annXmlProtractorAttrs,
      V("Acute", ANN_XF_DB, OBJ(protractorAcute)),
      V("Unit", ANN_XF_D, OBJ(protractorUnit)),
      V("Precision", ANN_XF_D, OBJ(protractorPrecision)),
      V("Radius", ANN_XF_F, OBJ(protractorRadius)),
      S("Abbrev"))

const AnnXmlShowBit annXmlRulerShowBits[3] = {
    {"ShowLength", ANN_RULERSHOW_LENGTH}, {"ShowGauge", ANN_RULERSHOW_GAUGE}, {"ShowTicMarks", ANN_RULERSHOW_TICMARKS}};

// Pointer and the point-list types are named one by one, so a newly added type is treated as a
// rectangle until it is listed here.
AnnXmlPointSource annXmlPointSource(uint32_t type) {
    switch (type) {
    case ANN_TYPE_POINTER:
        return ANN_XP_POINTER;
    case ANN_TYPE_AUTOMATION:
        return ANN_XP_NONE;
    case ANN_TYPE_FREEHAND: case ANN_TYPE_LINE: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE:
    case ANN_TYPE_RULER: case ANN_TYPE_CROSSPRODUCT: case ANN_TYPE_POINT: case ANN_TYPE_PROTRACTOR:
    case ANN_TYPE_FREEHANDHOTSPOT: case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE: case ANN_TYPE_TEXTPOINTER:
    case ANN_TYPE_POLYRULER:
        return ANN_XP_LIST;
    default:
        // Known types not listed above, such as Stamp, take the rectangle form; a number outside
        // the type range has no points.
        return type < ANN_TYPE_COUNT ? ANN_XP_RECT3 : ANN_XP_NONE;
    }
}
