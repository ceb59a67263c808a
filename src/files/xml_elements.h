// The object level of the XML annotation format: the type names, the value
// forms, and one ordered table per element group (the children of Object,
// Pen, Brush, the option groups, the attributes of Handle, Font and the
// measurement options). The object writer walks each table in its order and
// the object reader looks element names up in the same tables, so that both
// sides agree on names, forms and fields.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "pugixml.hpp"
#include "core/object.h"
#include "core/type_lists.h"

// The type names of the 30 object types, by type number.
extern const char* const annObjectTypeName[ANN_TYPE_COUNT];

// Reads the type from an Object element's text: a name of the table (any case,
// when the text begins with "AnnObject") or a number (number rule) of 0 to 29.
// 1 with the type, 0 when the text names no type.
int annXmlTypeFromText(pugi::xml_node objectElement, uint32_t* type);

// The number rule: 1 with the value, 0 for a bad text, -13 for null arguments.
int annXmlParseNumber(const char* text, uint32_t* value);

// --- value forms -----------------------------------------------------------------
enum AnnXmlForm : uint8_t {
    ANN_XF_U,     // "%u"; number rule
    ANN_XF_D,     // "%ld" of the 32-bit value; number rule
    ANN_XF_DB,    // "%ld"; read as a flag (non-zero gives 1)
    ANN_XF_X,     // "x%X"; number rule
    ANN_XF_B,     // "1"/"0"; read as a flag
    ANN_XF_GI,    // "%.9G" of the integer; number rule
    ANN_XF_G,     // "%.9G" of a double; the whole text as a double
    ANN_XF_F,     // "%lf" of a double; the whole text as a double
    ANN_XF_C,     // colour: text "x%X", attribute Alpha ("%ld") when the row says so
    ANN_XF_P,     // point: attributes X and Y ("%lf")
    ANN_XF_SPECIAL  // the row has code of its own in the writer and the reader
};

// Buffer for one formatted value.
enum { ANN_XML_VALUE_BUFFER = 400 };

// Formats a 32-bit field value or a double by its form; returns out.
const char* annXmlFormatU32(char* out, AnnXmlForm form, uint32_t value);
const char* annXmlFormatDouble(char* out, AnnXmlForm form, double value);
// Parses a text by its form: true with the value, false for a bad or null text.
bool annXmlParseU32(const char* text, AnnXmlForm form, uint32_t* value);
bool annXmlParseDouble(const char* text, double* value);

// A value of a record: a 32-bit field or a double at an offset of the record
// (the object, an AnnFont, an AnnHandle or an AnnWpfOptions record).
struct AnnXmlValueDesc {
    const char* name;
    AnnXmlForm form;
    uint16_t offset;        // the field
    uint16_t offset2;       // P: the y field; C: the alpha field (with hasAlpha)
    uint8_t alpha;          // C: ANN_XA_* (whether the Alpha attribute is read and written)
    uint8_t rule;           // ANN_XR_*: when the writer writes the row
    uint32_t bit;           // a group's bit: extPenFieldsSet (Pen), the WpfOptions mask
};
enum { ANN_XA_NONE = 0, ANN_XA_READ = 1, ANN_XA_ALWAYS = 2 };
enum {
    ANN_XR_ALWAYS = 0,
    ANN_XR_NONZERO = 1,    // only when the field is not 0
    ANN_XR_KEY = 2,        // the encryption key: only as far as the object's key-saving flags allow
    ANN_XR_READONLY = 3,   // never written (an older or extra attribute)
};

inline uint32_t& annXmlU32At(void* base, uint16_t offset) {
    return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(base) + offset);
}
inline double& annXmlDoubleAt(void* base, uint16_t offset) {
    return *reinterpret_cast<double*>(static_cast<uint8_t*>(base) + offset);
}
inline bool annXmlIsDoubleForm(AnnXmlForm f) {
    return f == ANN_XF_G || f == ANN_XF_F;
}

// --- the children of Object ---------------------------------------------------------
enum AnnXmlElementId : uint8_t {
    ANN_XE_FATHER, ANN_XE_VISIBLE, ANN_XE_TAG, ANN_XE_SCALAR, ANN_XE_OFFSET, ANN_XE_LOCK, ANN_XE_USER,
    ANN_XE_HYPERLINK, ANN_XE_FORECOLOR, ANN_XE_BACKCOLOR, ANN_XE_PEN, ANN_XE_BRUSH, ANN_XE_FONT,
    ANN_XE_LINEWIDTH, ANN_XE_LINESTYLE, ANN_XE_FILLPATTERN, ANN_XE_TRANSPARENT, ANN_XE_TRANSPARENTCOLOR,
    ANN_XE_FILLMODE, ANN_XE_ALPHA, ANN_XE_ROP2, ANN_XE_POLYFILLMODE, ANN_XE_TEXTOPTIONS, ANN_XE_BITMAP,
    ANN_XE_RULEROPTIONS, ANN_XE_HANDLEOPTIONS, ANN_XE_USERHANDLES, ANN_XE_ROTATEHANDLES,
    ANN_XE_SHOWROTATEHANDLES, ANN_XE_PROTRACTOROPTIONS, ANN_XE_NAME, ANN_XE_WPFOPTIONS, ANN_XE_METABITMAP,
    ANN_XE_METABITMAP2, ANN_XE_SECONDARYBITMAP, ANN_XE_MENU, ANN_XE_GROUPING, ANN_XE_ENCRYPTOPTIONS,
    ANN_XE_POINTERFIXED, ANN_XE_RESTRICT, ANN_XE_POINTOPTIONS, ANN_XE_FIXED, ANN_XE_BITMAPDPI,
    ANN_XE_RTFOPTIONS, ANN_XE_USERDATA, ANN_XE_SHOWSTAMPBORDER, ANN_XE_POINTS, ANN_XE_DEFAULTHANDLES,
    // Older forms, read only.
    ANN_XE_LOCATION, ANN_XE_ROTATEOPTIONS, ANN_XE_OLD_EXPANDTOKENS
};

struct AnnXmlElementDesc {
    AnnXmlElementId id;
    const AnnTypeList* gate;  // the writer writes the row for types in the list; null: every object
    AnnXmlValueDesc value;    // name, form and field of the row
    bool readOnly;            // an older form: never written
};

// The children of Object in the writer's order, then the older forms.
extern const AnnXmlElementDesc annXmlObjectElements[];
extern const int annXmlObjectElementCount;
// The row of an element name (any case); null when the name is not known.
const AnnXmlElementDesc* annXmlFindObjectElement(const char* name);

// A table of values of one group.
struct AnnXmlValueTable {
    const AnnXmlValueDesc* rows;
    int count;
};
// The row of a name (any case) in a table; null when none.
const AnnXmlValueDesc* annXmlFindValue(const AnnXmlValueTable& table, const char* name);

// Child elements (offsets into AnnObject): Pen (bits of extPenFieldsSet), the
// solid part of Brush and the two rows that follow only for a hatched brush,
// EncryptOptions, PointOptions.
extern const AnnXmlValueTable annXmlPenValues;
extern const AnnXmlValueTable annXmlBrushValues;
extern const AnnXmlValueTable annXmlBrushHatchValues;
extern const AnnXmlValueTable annXmlEncryptValues;
extern const AnnXmlValueTable annXmlPointOptionValues;
// WpfOptions children (offsets into AnnWpfOptions, bit = the mask bit).
extern const AnnXmlValueTable annXmlWpfValues;
// Attributes: Font (offsets into AnnFont), Handle (into AnnHandle, without N),
// Hyperlink, HandleOptions, the numeric RulerOptions and ProtractorOptions
// attributes (into AnnObject).
extern const AnnXmlValueTable annXmlFontAttrs;
extern const AnnXmlValueTable annXmlHandleAttrs;
extern const AnnXmlValueTable annXmlHyperlinkAttrs;
extern const AnnXmlValueTable annXmlHandleOptionAttrs;
extern const AnnXmlValueTable annXmlRulerAttrs;
extern const AnnXmlValueTable annXmlProtractorAttrs;
// The three show bits of RulerOptions: ShowLength 1, ShowGauge 2, ShowTicMarks 4 of showFlags.
struct AnnXmlShowBit {
    const char* name;
    uint32_t bit;
};
extern const AnnXmlShowBit annXmlRulerShowBits[3];

// The pen fields a file set (extPenFieldsSet): later ForeColor and LineWidth leave them.
enum { ANN_PENSET_WIDTH = 2, ANN_PENSET_COLOR = 8, ANN_PENSET_ALPHA = 16, ANN_PENSET_DASH = 32 };
// An Alpha attribute of this value counts as absent (BackColor, name colours, TextColor).
enum { ANN_XML_ALPHA_ABSENT = 32767 };
// The Size of Menu: the number of menu items.
enum { ANN_XML_MENU_ITEMS = 489 };

// Which points the writer takes by type.
enum AnnXmlPointSource { ANN_XP_NONE, ANN_XP_RECT3, ANN_XP_POINTER, ANN_XP_LIST };
AnnXmlPointSource annXmlPointSource(uint32_t type);

// --- Base64 ------------------------------------------------------------------------
// The capacity annBase64Encode demands for n bytes.
uint32_t annBase64EncodedSize(uint32_t count);
// Standard alphabet, no '=', CR LF after every line of 76 characters (the last
// full one included). *length: in the capacity, out the characters written (no
// NUL). 1, or 0 for null arguments or a capacity below annBase64EncodedSize.
int annBase64Encode(const uint8_t* bytes, uint32_t count, char* out, uint32_t* length);
// Decodes a text, skipping every character outside the alphabet, into a new
// block (KRN_FREE; at least one byte, also for zero decoded bytes). 1, or 0
// when memory runs out.
int annBase64Decode(const char* text, uint8_t** out, uint32_t* length);
