// The native record reader: keyword-value pairs of one object record, in the
// text form (one keyword a line) and the coded form (16-bit id, 32-bit size).
// Every count and size is checked against what the stream still holds
// before anything is allocated.
#include "files/native_reader.h"

#include <cstddef>
#include <cstring>

#include "core/fields.h"
#include "core/finite.h"
#include "core/geometry.h"
#include "core/handles.h"
#include "core/points.h"
#include "files/scrambler.h"
#include "files/xml_document.h"
#include "zwkrn.h"

namespace {
// The first three kinds are read straight into the field at the row's offset. kSpecial sends
// readValue to its switch by id, for values of several parts, strings, or fields with side
// effects.
enum Kind { kU32, kBool, kDouble, kSpecial };

// One row of the keyword table. The text form is matched by text, the coded form by the row's
// index. A null text marks an id without a keyword, such as 52 and 85; offset has no meaning for
// kSpecial rows.
struct Keyword {
    const char* text;
    Kind kind;
    size_t offset;
};

#define F(field) offsetof(AnnObject, field)
// Row i is the keyword of id i.
const Keyword kKeywords[] = {
    {"BEGINOBJECT", kSpecial, 0},            {"FATHER", kU32, F(fatherIndex)},
    {"VISIBLE", kBool, F(visible)},          {"TAG", kU32, F(tag)},
    {"SCALARX", kDouble, F(scalarX)},        {"SCALARY", kDouble, F(scalarY)},
    {"OFFSETX", kDouble, F(offsetX)},        {"OFFSETY", kDouble, F(offsetY)},
    {"HYPERLINK", kSpecial, 0},              {"FORECOLOR", kSpecial, 0},
    {"BACKCOLOR", kU32, F(backColor)},       {"FONTSIZE", kDouble, F(font.fontSize)},
    {"FONTBOLD", kBool, F(font.bold)},       {"FONTITALIC", kBool, F(font.italic)},
    {"FONTSTRIKETHROUGH", kBool, F(font.strikeOut)}, {"FONTUNDERLINE", kBool, F(font.underline)},
    {"LINEWIDTH", kDouble, F(lineWidth)},    {"LINESTYLE", kU32, F(lineStyle)},
    {"FILLPATTERN", kU32, F(fillPattern)},   {"TRANSPARENT", kBool, F(transparent)},
    {"TRANSPARENTCOLOR", kU32, F(transparentColor)}, {"FILLMODE", kSpecial, 0},
    {"ROP2", kU32, F(rop2)},                 {"POLYFILLMODE", kU32, F(polyFillMode)},
    {"BITMAP", kSpecial, 0},                 {"UNIT", kU32, F(unit)},
    {"PRECISION", kU32, F(precision)},       {"GAUGELEN", kDouble, F(gaugeLength)},
    {"HANDLES", kSpecial, 0},                {"ANGLE", kSpecial, 0},
    {"SHOWNAME", kBool, F(showName)},        {"SHOWRULER", kSpecial, 0},
    {"SHOWFLAGS", kU32, F(showFlags)},       {"METABITMAP", kSpecial, 0},
    {"SECONDARYBITMAP", kSpecial, 0},        {"MENUSTATE", kSpecial, 0},
    {"POINTS", kSpecial, 0},                 {"ENDOBJECT", kSpecial, 0},
    {"BLOCKBEGIN", kSpecial, 0},             {"BLOCKEND", kSpecial, 0},
    {"ZWANNEND", kSpecial, 0},               {"LOCK", kSpecial, 0},
    {"USER", kSpecial, 0},                   {"HYPERLINKTEXT", kSpecial, 0},
    {"FONTNAME", kSpecial, 0},               {"TEXT", kSpecial, 0},
    {"ABBREV", kSpecial, 0},                 {"ANGLE_ABBREV", kSpecial, 0},
    {"NAME", kSpecial, 0},                   {"GROUPING", kBool, F(grouping)},
    {"NAMEOFFSET", kSpecial, 0},             {"NAMEAUTOADJUST", kBool, F(nameAutoAdjust)},
    {nullptr, kSpecial, 0},                  {"ENCRYPTOR", kBool, F(encryptor)},
    {"KEY", kU32, F(encryptKey)},            {"NEVERENCRYPTED", kBool, F(neverEncrypted)},
    {"SAVEENCRYPTORKEY", kBool, F(saveEncryptorKey)}, {"SAVEDECRYPTORKEY", kBool, F(saveDecryptorKey)},
    {"CLEARENCRYPTORKEY", kBool, F(clearEncryptorKey)}, {"CLEARDECRYPTORKEY", kBool, F(clearDecryptorKey)},
    {"METABITMAP2", kSpecial, 0},            {"NAMEFORECOLOR", kU32, F(nameForeColor)},
    {"NAMEBACKCOLOR", kU32, F(nameBackColor)}, {"NAMEBACKTRANSPARENT", kBool, F(nameBackTransparent)},
    {"NAMEFONTSIZE", kDouble, F(nameFont.fontSize)}, {"NAMEFONTBOLD", kBool, F(nameFont.bold)},
    {"NAMEFONTITALIC", kBool, F(nameFont.italic)}, {"NAMEFONTSTRIKEOUT", kBool, F(nameFont.strikeOut)},
    {"NAMEFONTUNDERLINE", kBool, F(nameFont.underline)}, {"NAMEFONTNAME", kSpecial, 0},
    {"POINT_USEBITMAP", kBool, F(pointUseBitmap)}, {"POINT_RADIUS", kU32, F(pointRadius)},
    {"POINT_BORDER_COLOR", kU32, F(pointBorderColor)}, {"POINT_FILL_COLOR", kU32, F(pointFillColor)},
    {"POINT_TRANSPARENT_FILL", kBool, F(pointTransparentFill)}, {"POINT_FIXED_SIZE", kBool, F(pointFixedSize)},
    {"USERHANDLES", kSpecial, 0},            {"RESTRICTTOCONTAINER", kBool, F(restrictToContainer)},
    {"DEFAULTHANDLEPROPS", kSpecial, 0},     {"TEXTALIGN", kU32, F(textAlign)},
    {"POINTERFIXED", kBool, F(pointerFixed)}, {"TEXTROTATE", kU32, F(textRotate)},
    {"TEXTEXPANDTOKENS", kBool, F(textExpandTokens)}, {"FIXED", kSpecial, 0},
    {"TICMARKLEN", kDouble, F(ticMarkLength)}, {nullptr, kSpecial, 0},
    {"RICH_TEXT", kSpecial, 0},              {"USER_DATA", kSpecial, 0},
    {"BITMAP_DPIX", kDouble, F(bitmapDpiX)}, {"BITMAP_DPIY", kDouble, F(bitmapDpiY)},
};
#undef F
// The index of a row is its id in the coded form, so a row inserted or removed in the middle would
// shift all ids after it. The assertion catches a changed count, but not two rows swapped.
constexpr int kKeywordCount = int(sizeof kKeywords / sizeof kKeywords[0]);
static_assert(kKeywordCount == 90, "one row per keyword id");

// Names for the ids that the code below switches on. Each value must equal the index of its row in
// kKeywords, for example 83 for FIXED, and must be changed together with the table.
enum Id {
    kHyperlink = 8, kForeColor = 9, kFillMode = 21, kBitmap = 24, kHandles = 28, kAngle = 29, kShowRuler = 31,
    kMetaBitmap = 33, kSecondaryBitmap = 34, kMenuState = 35, kPoints = 36, kEndObject = 37, kLock = 41,
    kUser = 42, kHyperlinkText = 43, kFontName = 44, kText = 45, kAbbrev = 46, kAngleAbbrev = 47, kName = 48,
    kNameOffset = 50, kMetaBitmap2 = 60, kNameFontName = 69, kUserHandles = 76, kDefaultHandleProps = 78,
    kFixed = 83, kRichText = 86, kUserData = 87
};

// The type must be that of the field at the offset; nothing checks it. readValue uses uint32_t for
// both kU32 and kBool, so flags in the table have to be 32-bit fields.
template <typename T>
T& at(AnnObject* obj, size_t offset) {
    return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(obj) + offset);
}

// A count of items of at least itemBytes each (coded) or lines (text) that the stream can still hold.
bool fits(AnnStream* s, uint64_t count, uint32_t itemBytes, uint32_t flags) {
    // The ceiling on count holds even when the stream cannot tell what is left. The product is
    // taken in 64 bits: 200 values of 8 bytes need 1600 bytes coded, but at least 600 in text
    // form.
    const uint32_t left = annStreamRemaining(s);
    if (count > 0x00FFFFFFu) return false;
    if (left == ANN_STREAM_NO_LIMIT) return true;
    const uint64_t need = (flags & ANN_CODED) ? count * itemBytes : count * 3;  // a text value is at least a digit and CR LF
    return need <= left;
}

bool isRedact(const AnnObject* obj) { return obj->type == ANN_TYPE_REDACT; }

// A string value of n bytes: coded, n is the header's size; text, the next line.
int readString(AnnStream* s, uint32_t flags, uint32_t codedSize, bool unscramble, wchar_t** field) {
    // In the text form the length stands on a line of its own before the value, and codedSize is
    // ignored. The field is replaced only after the bytes have been read, so a failure before that
    // leaves the former string in place.
    uint32_t n = codedSize;
    if (!(flags & ANN_CODED)) {
        const int rc = annReadUIntLine(s, &n);
        if (rc != ANN_SUCCESS) return rc;
    }
    const uint32_t left = annStreamRemaining(s);
    // The limit also keeps n + 1 from wrapping in the allocation.
    if (n >= 0x01000000u || (left != ANN_STREAM_NO_LIMIT && n > left)) return ANN_ERR_FILE_FORMAT;
    auto* buf = static_cast<char*>(KRN_ALLOCZ(1, n + 1));
    if (!buf) return ANN_ERR_NO_MEMORY;
    int rc = annReadBlob(s, buf, n, flags);
    if (rc == ANN_SUCCESS) {
        // All n bytes are unscrambled before the length is measured, because a zero byte marks the
        // end of the text only in its plain form.
        if (unscramble) annUnscrambleBytes(reinterpret_cast<uint8_t*>(buf), n);
        buf[n] = 0;
        wchar_t* text = nullptr;
        // The text ends at the first zero byte, so a stored terminator or padding is dropped. An
        // empty value leaves text null, and the field then becomes null, which is how an empty
        // lock key counts as no key.
        const uint32_t len = uint32_t(std::strlen(buf));
        if (len) annMultiByteToWideAlloc(ANN_XMLENC_ANSI, &text, buf, len, nullptr);
        annFreeString(field);
        *field = text;
    }
    KRN_FREE(buf);
    return rc;
}

// Reads the name through a temporary string and cuts it to 31 characters, because the face is a
// fixed array. An empty name leaves the face as it was.
int readFace(AnnStream* s, uint32_t flags, uint32_t codedSize, wchar_t face[32]) {
    wchar_t* text = nullptr;
    const int rc = readString(s, flags, codedSize, false, &text);
    if (rc != ANN_SUCCESS) return rc;
    if (text) {
        std::wcsncpy(face, text, 31);
        // wcsncpy writes no terminator when the name fills all 31 places, so it is set here.
        face[31] = 0;
        annFreeString(&text);
    }
    return ANN_SUCCESS;
}

// The picture is built in tmp and reaches the field only when complete, so a failed read leaves
// the old bitmap alone. With keep false the data are still read in full, which brings the stream
// to the next keyword, and then dropped.
int readBitmap(AnnStream* s, AnnObject* obj, AnnBitmap* field, uint32_t flags, bool unscramble, bool keep) {
    uint32_t v[5];
    for (uint32_t& x : v) {
        const int rc = annReadU32(s, &x, flags);
        if (rc != ANN_SUCCESS) return rc;
    }
    const uint32_t bpp = v[0], w = v[1], h = v[2];
    // Only these depths are accepted, and neither side may be zero or exceed 65535, which also
    // bounds the products computed below.
    if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32) || w == 0 || h == 0 || w > 65535 || h > 65535)
        return ANN_ERR_FILE_FORMAT;
    RGBQUAD palette[256] = {};
    if (bpp <= 8) {
        // A palette has 2 to the power bpp entries of four bytes each: 8 bytes for 1 bit, 64 for 4
        // bits and 1024 for 8 bits, the full size of the array.
        const int rc = annReadBlob(s, palette, 4u << bpp, flags);
        if (rc != ANN_SUCCESS) return rc;
    }
    // Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, so (240 + 31) / 32
    // = 8 units, or 32 bytes.
    const uint64_t row = (uint64_t(w) * bpp + 31) / 32 * 4;
    const uint32_t left = annStreamRemaining(s);
    // At most 256 MiB of pixels are accepted. What is left in the stream is compared only in the
    // coded form, where the byte count of the rows is also their size in the stream.
    if (row * h > 0x10000000u || (left != ANN_STREAM_NO_LIMIT && (flags & ANN_CODED) && row * h > left))
        return ANN_ERR_FILE_FORMAT;
    ZwBitmap tmp;
    Z_KrnInitBitmap(&tmp, sizeof tmp);
    int rc = Z_KrnAllocBitmap(&tmp, sizeof tmp, int(w), int(h), int(bpp), int(v[3]), bpp <= 8 ? palette : nullptr,
                              int(v[4]));
    // Negative codes pass through as they are; another value that is not ZWKRN_OK becomes a format
    // error, so that it cannot be taken for success by the caller.
    if (rc != ZWKRN_OK) return rc < 0 ? rc : ANN_ERR_FILE_FORMAT;
    auto* line = static_cast<uint8_t*>(KRN_ALLOC(1, uint32_t(tmp.bytesPerRow)));
    if (!line) {
        Z_KrnFreeBitmap(&tmp, sizeof tmp);
        return ANN_ERR_NO_MEMORY;
    }
    // The rows are stored between this call and Z_KrnReleaseBitmap, which is reached after a
    // failed row too, before the bitmap is freed or handed over.
    Z_KrnAccessBitmap(&tmp, sizeof tmp);
    for (uint32_t y = 0; y < h && rc == ZWKRN_OK; ++y) {
        rc = annReadBlob(s, line, uint32_t(tmp.bytesPerRow), flags);
        if (rc != ANN_SUCCESS) break;
        // Each row is unscrambled on its own, padding included, as unscrambleRows does for a
        // picture that was read before its key.
        if (unscramble) annUnscrambleBytes(line, uint32_t(tmp.bytesPerRow));
        Z_KrnPutBitmapRow(&tmp, sizeof tmp, int(y), line, uint32_t(tmp.bytesPerRow));
        // The reads report ANN_SUCCESS while the loop and the test after it look for ZWKRN_OK, so
        // rc is set back after each good row. Without this the loop would depend on the two codes
        // being equal.
        rc = ZWKRN_OK;
    }
    Z_KrnReleaseBitmap(&tmp, sizeof tmp);
    KRN_FREE(line);
    if (rc != ZWKRN_OK) {
        Z_KrnFreeBitmap(&tmp, sizeof tmp);
        return rc;
    }
    if (keep) {
        // The former picture is freed first, then the structure is copied bytewise. The copy takes
        // over the pixels, so tmp must not be freed on this path.
        Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(field), sizeof(AnnBitmap));
        std::memcpy(field, &tmp, sizeof(AnnBitmap));
    } else {
        Z_KrnFreeBitmap(&tmp, sizeof tmp);
    }
    return ANN_SUCCESS;
}

// The rows of a locked redaction's picture, stored scrambled row by row.
void unscrambleRows(AnnBitmap* b) {
    auto* z = reinterpret_cast<ZwBitmap*>(b);
    // Without pixels in memory there is nothing to unscramble.
    if (!(z->flags & ZWKRN_BMF_HASDATA) || !z->data) return;
    for (int32_t y = z->height - 1; y >= 0; --y) annUnscrambleBytes(z->data + size_t(y) * z->bytesPerRow, uint32_t(z->bytesPerRow));
}

// Reads a flag for the kind, six window and viewport values for a Windows metafile only, then two
// resolutions, the byte count and the bytes. The drawing is changed only once a metafile has been
// made from them.
int readDrawing(AnnStream* s, AnnDrawing* d, uint32_t flags) {
    uint32_t enhanced;
    int rc = annReadBool(s, &enhanced, flags);
    if (rc != ANN_SUCCESS) return rc;
    uint32_t v[6] = {};
    if (!enhanced)
        for (uint32_t& x : v)
            if ((rc = annReadU32(s, &x, flags)) != ANN_SUCCESS) return rc;
    uint32_t xres, yres, n;
    if ((rc = annReadU32(s, &xres, flags)) != ANN_SUCCESS || (rc = annReadU32(s, &yres, flags)) != ANN_SUCCESS ||
        (rc = annReadU32(s, &n, flags)) != ANN_SUCCESS)
        return rc;
    const uint32_t left = annStreamRemaining(s);
    // An empty metafile is refused, as is one above 64 MiB. As with bitmaps, the remaining bytes
    // are compared only for the coded form.
    if (n == 0 || n > 0x04000000u || (left != ANN_STREAM_NO_LIMIT && (flags & ANN_CODED) && n > left))
        return ANN_ERR_FILE_FORMAT;
    auto* bytes = static_cast<uint8_t*>(KRN_ALLOC(1, n));
    if (!bytes) return ANN_ERR_NO_MEMORY;
    rc = annReadBlob(s, bytes, n, flags);
    if (rc == ANN_SUCCESS) {
        HANDLE h = enhanced ? HANDLE(Z_KrnSetEnhMetaFileBits(n, bytes, __LINE__, __FILE__))
                            : HANDLE(Z_KrnSetMetaFileBitsEx(n, bytes, __LINE__, __FILE__));
        if (!h) {
            rc = ANN_ERR_FILE_FORMAT;
        } else {
            if (d->metafile) {
                // The old handle is deleted according to the old flag, so this must happen before
                // d->enhanced is overwritten.
                if (d->enhanced) Z_KrnDeleteEnhMetaFile(HENHMETAFILE(d->metafile));
                else Z_KrnDeleteMetaFile(HMETAFILE(d->metafile));
            }
            d->metafile = h;
            d->enhanced = enhanced;
            // An enhanced metafile stores no window or viewport, and the values already in the
            // drawing stay.
            if (!enhanced) {
                d->windowLeft = int32_t(v[0]), d->windowTop = int32_t(v[1]);
                d->windowWidth = int32_t(v[2]), d->windowHeight = int32_t(v[3]);
                d->viewportWidth = int32_t(v[4]), d->viewportHeight = int32_t(v[5]);
            }
            d->xResolution = int32_t(xres);
            d->yResolution = int32_t(yres);
        }
    }
    KRN_FREE(bytes);
    return rc;
}

// The order of the reads is the order in the stream: id, x, y, visible, pen, fill, shape, flags.
// Callers check the count against 37 bytes a record, the least a coded one takes. The size field
// is set here and does not come from the stream.
int readHandle(AnnStream* s, AnnHandle* h, uint32_t flags) {
    std::memset(h, 0, sizeof *h);
    h->size = sizeof(AnnHandle);
    uint32_t id, vis, pen, fill, shape, mask;
    int rc;
    if ((rc = annReadU32(s, &id, flags)) != ANN_SUCCESS || (rc = annReadDouble(s, &h->x, flags)) != ANN_SUCCESS ||
        (rc = annReadDouble(s, &h->y, flags)) != ANN_SUCCESS || (rc = annReadBool(s, &vis, flags)) != ANN_SUCCESS ||
        (rc = annReadU32(s, &pen, flags)) != ANN_SUCCESS || (rc = annReadU32(s, &fill, flags)) != ANN_SUCCESS ||
        (rc = annReadU32(s, &shape, flags)) != ANN_SUCCESS || (rc = annReadU32(s, &mask, flags)) != ANN_SUCCESS)
        return rc;
    h->id = int32_t(id);
    h->visible = vis;
    h->pen = pen;
    h->fill = fill;
    h->shape = shape;
    h->flags = mask;
    return ANN_SUCCESS;
}

// Reads a count and then x and y of each point into a temporary array, and hands that to
// annSetPointArrays. A failure while reading leaves the object's points unchanged.
int readPoints(AnnStream* s, AnnObject* obj, uint32_t flags) {
    uint32_t n;
    int rc = annReadU32(s, &n, flags);
    if (rc != ANN_SUCCESS) return rc;
    // Two doubles a point: 1000 points need 16000 bytes coded. The doubling is done in 64 bits, so
    // a huge count cannot wrap to a small one and pass.
    if (!fits(s, uint64_t(n) * 2, 8, flags)) return ANN_ERR_FILE_FORMAT;
    AnnPointD* pts = n ? static_cast<AnnPointD*>(KRN_ALLOC(n, sizeof(AnnPointD))) : nullptr;
    if (n && !pts) return ANN_ERR_NO_MEMORY;
    for (uint32_t i = 0; i < n && rc == ANN_SUCCESS; ++i) {
        rc = annReadDouble(s, &pts[i].x, flags);
        if (rc == ANN_SUCCESS) rc = annReadDouble(s, &pts[i].y, flags);
    }
    if (rc == ANN_SUCCESS) {
        // The type decides how many handles go with the points; where it gives no positive number,
        // there is one for each point.
        const int32_t handles = annGetDefaultHandleCount(obj);
        rc = annSetPointArrays(obj, pts, n, handles > 0 ? uint32_t(handles) : n);
        // The box of a text pointer is derived from its first two points, so it has to be renewed
        // whenever the points are.
        if (rc == ANN_SUCCESS && obj->type == ANN_TYPE_TEXTPOINTER && obj->points && n >= 2) {
            AnnRect3 r;
            annSetRectFromLine(obj->points, 2, &r);
            obj->rect3 = r;
        }
        // The stored handle records give way to the defaults of the new points.
        if (rc == ANN_SUCCESS && obj->defaultHandles && !annHasSharedDefaultHandles(obj)) annInitHandles(obj->defaultHandles, int(obj->defaultHandleCount ? obj->defaultHandleCount : 8));
    }
    if (pts) KRN_FREE(pts);
    return rc;
}

// Reads the stored records over the object's default handles. A count above 4096 is refused before
// the array is made.
int readDefaultHandles(AnnStream* s, AnnObject* obj, uint32_t flags) {
    uint32_t c;
    int rc = annReadU32(s, &c, flags);
    if (rc != ANN_SUCCESS) return rc;
    if (!fits(s, c, 37, flags) || c > 4096) return ANN_ERR_FILE_FORMAT;
    uint32_t n = c;
    // Two stored counts stand for larger sets: 4 records of a rectangle-based type get room for 8,
    // and 5 of a text pointer room for 9. The room is at least 8 in all cases, so a count of 2
    // also gets 8.
    if (annIsRectBasedType(obj->type) && c == 4) n = 8;
    if (obj->type == ANN_TYPE_TEXTPOINTER && c == 5) n = 9;
    const uint32_t room = n > 8 ? n : 8;
    if (!annResetDefaultHandles(obj, room, false)) return ANN_ERR_NO_MEMORY;
    AnnHandle* records = obj->defaultHandles;
    // Only the c stored records are read; those beyond them keep what the reset gave them.
    for (uint32_t i = 0; i < c && rc == ANN_SUCCESS; ++i) rc = readHandle(s, &records[i], flags);
    return rc;
}

// Records are appended one at a time, so when one fails to read, those before it remain in the
// object's list. They add to handles already there and do not replace them.
int readUserHandles(AnnStream* s, AnnObject* obj, uint32_t flags) {
    uint32_t c;
    int rc = annReadU32(s, &c, flags);
    if (rc != ANN_SUCCESS) return rc;
    if (!fits(s, c, 37, flags) || c > 65536) return ANN_ERR_FILE_FORMAT;
    for (uint32_t i = 0; i < c && rc == ANN_SUCCESS; ++i) {
        AnnHandle h;
        rc = readHandle(s, &h, flags);
        if (rc == ANN_SUCCESS) {
            const POINT p{0, 0};
            rc = annHandleListAppend(&obj->userHandles, &h, &p, 127);
        }
    }
    return rc;
}

// Reads two bit tables of equal length, the menu state and then the menu flags, with one bit for
// each item.
int readMenuBits(AnnStream* s, AnnObject* obj, uint32_t flags) {
    uint32_t c;
    int rc = annReadU32(s, &c, flags);
    if (rc != ANN_SUCCESS) return rc;
    // Rounds up to whole bytes: 10 bits take (10 + 7) / 8 = 2. The sum is made in 64 bits, since a
    // count near the 32-bit maximum would otherwise wrap to a few bytes.
    const uint32_t bytes = (uint32_t(uint64_t(c) + 7) / 8);
    // ANN_CODED is forced so that fits counts single bytes here and not text lines of three
    // characters each.
    if (c > 0x00FFFFFFu || !fits(s, uint64_t(bytes) * 2, 1, flags | ANN_CODED)) return ANN_ERR_FILE_FORMAT;
    // The object's tables take at most 489 bits, which is 62 bytes. A count of 600 has 75 bytes a
    // table in the stream, of which 62 are kept; both sizes are passed on, so that the second
    // table is read from its true start.
    const uint32_t keep = ((c < 489 ? c : 489) + 7) / 8;
    AnnRarePart* r = annOwnRarePart(obj);
    if (!r) return ANN_ERR_NO_MEMORY;
    rc = annReadBlobInto(s, r->menuState.bits, keep, bytes, flags);
    if (rc == ANN_SUCCESS) rc = annReadBlobInto(s, r->menuFlags.bits, keep, bytes, flags);
    return rc;
}

// Replaces a block of bytes owned by the object. After the size check the field is null or holds n
// complete bytes, and zero bytes is a success that leaves null. The callers set the matching
// length from this.
int readData(AnnStream* s, uint32_t n, uint32_t flags, uint8_t** field) {
    const uint32_t left = annStreamRemaining(s);
    if (n > 0x04000000u || (left != ANN_STREAM_NO_LIMIT && (flags & ANN_CODED) && n > left)) return ANN_ERR_FILE_FORMAT;
    // The old block goes before the new one is read, and the field is cleared with it, so a failed
    // read cannot leave a pointer to freed memory.
    if (*field) KRN_FREE(*field);
    *field = nullptr;
    if (!n) return ANN_SUCCESS;
    auto* p = static_cast<uint8_t*>(KRN_ALLOC(1, n));
    if (!p) return ANN_ERR_NO_MEMORY;
    const int rc = annReadBlob(s, p, n, flags);
    if (rc != ANN_SUCCESS) {
        KRN_FREE(p);
        return rc;
    }
    *field = p;
    return ANN_SUCCESS;
}

// Derives the fields that depend on the finished points. It runs at the end of the record, because
// POINTS may stand anywhere in it.
void completeObject(AnnObject* obj) {
    const uint32_t t = obj->type;
    if (t == ANN_TYPE_POINTER && obj->pointCount == 2) {
        obj->pointerPoints[0] = obj->points[0];
        obj->pointerPoints[1] = obj->points[1];
    } else if (t != ANN_TYPE_FREEHAND && t != ANN_TYPE_LINE && t != ANN_TYPE_POLYGON && t != ANN_TYPE_POLYLINE &&
               t != ANN_TYPE_FREEHANDHOTSPOT && t != ANN_TYPE_POLYRULER && obj->pointCount == 3 && obj->points) {
        obj->rect3 = AnnRect3{obj->points[0], obj->points[1], obj->points[2]};
    }
    if (t == ANN_TYPE_TEXT) obj->textShowBorder = 0;
}

// Reads one value and stores it in the object. The id must be a known row of kKeywords, which
// annReadObjectNative checks first. Only strings use size; the other values carry their own
// counts.
int readValue(AnnStream* s, AnnObject* obj, int id, uint32_t size, uint32_t flags) {
    const Keyword& k = kKeywords[id];
    int rc = ANN_SUCCESS;
    switch (k.kind) {
    case kU32: return annReadU32(s, &at<uint32_t>(obj, k.offset), flags);
    case kBool: return annReadBool(s, &at<uint32_t>(obj, k.offset), flags);
    case kDouble: return annReadDouble(s, &at<double>(obj, k.offset), flags);
    default: break;
    }
    uint32_t v = 0;
    switch (id) {
    case kHyperlink:
        if ((rc = annReadU32(s, &obj->hyperlinkType, flags)) != ANN_SUCCESS) return rc;
        if ((rc = annReadU32(s, &obj->hyperlinkMsg, flags)) != ANN_SUCCESS) return rc;
        // The coded form stores two of the three hyperlink values, the text form all three.
        // Reading the third from a coded stream would eat into the next keyword.
        return (flags & ANN_CODED) ? ANN_SUCCESS : annReadU32(s, &obj->hyperlinkParam, flags);
    case kForeColor:
        // One stored colour serves both fields.
        if ((rc = annReadU32(s, &v, flags)) == ANN_SUCCESS) obj->foreColor = obj->textColor = v;
        return rc;
    case kFillMode:
        if ((rc = annReadU32(s, &v, flags)) != ANN_SUCCESS) return rc;
        // Modes 0 to 2 are stored as they are. A larger number carries the alpha on top of 3000:
        // 3128 gives fillMode 3 and fillAlpha 128.
        if (v > 2) {
            obj->fillMode = 3;
            obj->fillAlpha = int32_t(v - 3000);
        } else {
            obj->fillMode = v;
        }
        return ANN_SUCCESS;
    case kBitmap:
        // The rows of a redaction are scrambled when it has a key. If LOCK came earlier, they are
        // unscrambled while being read; if it comes later, the kLock case does it.
        return readBitmap(s, obj, &obj->bitmap, flags, isRedact(obj) && obj->lockKey, true);
    case kSecondaryBitmap:
        // Only a pushpin keeps its second picture. For other types it is read and dropped, so that
        // the stream reaches the next keyword.
        if (AnnBitmap* closed = annOwnSecondaryBitmap(obj))
            return readBitmap(s, obj, closed, flags, false, obj->type == ANN_TYPE_PUSHPIN);
        return ANN_ERR_NO_MEMORY;
    case kHandles:
        if ((rc = annReadBool(s, &obj->showNodes, flags)) != ANN_SUCCESS) return rc;
        return annReadU32(s, &obj->nodeGap, flags);
    case kAngle:
        if ((rc = annReadBool(s, &obj->protractorAcute, flags)) != ANN_SUCCESS) return rc;
        if ((rc = annReadU32(s, &obj->protractorUnit, flags)) != ANN_SUCCESS) return rc;
        if ((rc = annReadU32(s, &obj->protractorPrecision, flags)) != ANN_SUCCESS) return rc;
        return annReadDouble(s, &obj->protractorRadius, flags);
    case kShowRuler:
        // SHOWRULER is a single flag written into the same field as SHOWFLAGS, as 3 or 0. When a
        // record has both, the later one decides.
        if ((rc = annReadBool(s, &v, flags)) == ANN_SUCCESS) obj->showFlags = v ? 3 : 0;
        return rc;
    case kMetaBitmap: return readDrawing(s, &obj->metafile, flags);
    case kMetaBitmap2: return readDrawing(s, &obj->secondaryMetafile, flags);
    case kMenuState: return readMenuBits(s, obj, flags);
    case kPoints: return readPoints(s, obj, flags);
    case kLock: {
        rc = readString(s, flags, size, true, &obj->lockKey);
        // A redaction's picture already read at this point was stored as it came, for want of a
        // key, and is unscrambled now. An empty key is null and leaves the picture as read.
        const bool hadImage = (obj->bitmap.flags & 1) != 0;
        if (rc == ANN_SUCCESS && isRedact(obj) && obj->lockKey && hadImage) unscrambleRows(&obj->bitmap);
        return rc;
    }
    case kUser: return readString(s, flags, size, true, &obj->user);
    case kHyperlinkText: return readString(s, flags, size, false, &obj->hyperlinkText);
    case kText: return readString(s, flags, size, false, &obj->text);
    case kAbbrev: return readString(s, flags, size, false, &obj->unitAbbrev);
    case kAngleAbbrev: return readString(s, flags, size, false, &obj->protractorAbbrev);
    case kName: return readString(s, flags, size, false, &obj->nameText);
    case kFontName: return readFace(s, flags, size, obj->font.face);
    case kNameFontName: return readFace(s, flags, size, obj->nameFont.face);
    case kNameOffset:
        if ((rc = annReadDouble(s, &obj->nameOffset.x, flags)) != ANN_SUCCESS) return rc;
        return annReadDouble(s, &obj->nameOffset.y, flags);
    case kUserHandles: return readUserHandles(s, obj, flags);
    case kDefaultHandleProps: return readDefaultHandles(s, obj, flags);
    case kFixed:
        // annReadObjectNative clears stampImageVersion at the start of each record, so 14 here
        // shows that this one held FIXED.
        if ((rc = annReadBool(s, &obj->fixed, flags)) == ANN_SUCCESS) obj->stampImageVersion = 14;
        return rc;
    case kRichText: {
        uint32_t len, x, y;
        if ((rc = annReadU32(s, &len, flags)) != ANN_SUCCESS || (rc = annReadU32(s, &x, flags)) != ANN_SUCCESS ||
            (rc = annReadU32(s, &y, flags)) != ANN_SUCCESS)
            return rc;
        obj->rtfScroll = POINT{LONG(x), LONG(y)};
        rc = readData(s, len, flags, &obj->rtfData);
        // The length follows the data: when they could not be read or are empty it is 0, so that
        // nobody reads past a missing block. User data below are treated alike.
        obj->rtfLength = rc == ANN_SUCCESS && obj->rtfData ? len : 0;
        return rc;
    }
    case kUserData: {
        uint32_t n;
        if ((rc = annReadU32(s, &n, flags)) != ANN_SUCCESS) return rc;
        rc = readData(s, n, flags, &obj->userData);
        obj->userDataSize = rc == ANN_SUCCESS && obj->userData ? n : 0;
        return rc;
    }
    default:
        return ANN_ERR_FILE_FORMAT;  // stream-level keywords inside a record
    }
}

// The whole line must match, in the same case. Rows without text are passed over, since strcmp
// needs a string. The result is the id, or -1 for an unknown line.
int lookupText(const char* line) {
    for (int i = 0; i < kKeywordCount; ++i)
        if (kKeywords[i].text && std::strcmp(kKeywords[i].text, line) == 0) return i;
    return -1;
}
}  // namespace

// Reads keyword and value pairs until ENDOBJECT, the only way to success; a stream that ends
// earlier gives the error of the read. Values are stored as they arrive, so after a failure the
// object holds part of the record and its caller must treat it as incomplete.
int annReadObjectNative(AnnStream* s, AnnObject* obj, uint32_t flags) {
    if (!s || !obj) return ANN_ERR_INVALID_PARAMETER;
    obj->stampImageVersion = 0;
    for (;;) {
        int id;
        uint32_t size = 0;
        if (flags & ANN_CODED) {
            int16_t raw;
            // The header gives the id and the size of the value. The id is signed, so a negative
            // one falls under the unknown ids below and is never used as an index.
            const int rc = annReadCodedKeyword(s, &raw, &size);
            if (rc != ANN_SUCCESS) return rc;
            id = raw;
        } else {
            char line[ANN_LINE_BUFFER];
            const int rc = annStreamReadLine(s, line);
            if (rc != ANN_SUCCESS) return rc;
            id = lookupText(line);
            if (id < 0) return ANN_ERR_FILE_FORMAT;
        }
        if (id == kEndObject) {
            // The line width is checked here once, because a record may set it more than once and
            // only the last value counts.
            if (!annIsFileLineWidth(obj->lineWidth)) return ANN_ERR_FILE_FORMAT;
            completeObject(obj);
            return ANN_SUCCESS;
        }
        // Id 0 and ids 38 to 40 are keywords of the stream around the records, and rows without
        // text have no meaning, so none of them is read as a value.
        const bool known = id >= 0 && id < kKeywordCount && kKeywords[id].text && id != 0 &&
                           !(id >= 38 && id <= 40);
        if (!known) {
            // A text line tells nothing about the length of its value, so an unknown keyword
            // cannot be passed over and ends the load.
            if (!(flags & ANN_CODED)) return ANN_ERR_FILE_FORMAT;
            // An unknown coded value is passed over by its size.
            if (int32_t(size) > 0) {
                const uint32_t left = annStreamRemaining(s);
                if (left != ANN_STREAM_NO_LIMIT && size > left) return ANN_ERR_FILE_FORMAT;
                if (s->seek(s, int32_t(size), ANN_SEEK_CUR) == 0xFFFFFFFFu) return ANN_ERR_FILE_SEEK;
            }
            continue;
        }
        const int rc = readValue(s, obj, id, size, flags);
        if (rc != ANN_SUCCESS) return rc;
    }
}

// Sets the type, makes the parts it needs and puts in the defaults for the file, then reads the
// record. The order matters: the readers choose by obj->type, and what the record holds must
// overwrite the defaults.
int annReadNativePrivate(AnnStream* s, AnnObject* obj, uint32_t type, uint32_t flags) {
    if (!s || !obj || type >= ANN_TYPE_COUNT) return ANN_ERR_FILE_FORMAT;
    obj->type = type;
    if (const int rc = annMakeTypeParts(obj); rc != ANN_SUCCESS) return rc;
    if (type == ANN_TYPE_CONTAINER) {
        obj->lineWidth = 0.0;
        obj->lineStyle = 5;
    } else if (type == ANN_TYPE_REDACT) {
        // Stands only where the record has no LINESTYLE of its own.
        obj->lineStyle = 5;
    } else if (type == ANN_TYPE_CROSSPRODUCT && obj->points && obj->pointCount == 6) {
        // Six points become five: old points 0, 5, 1, 2 and 3 in that order, with point 4 dropped.
        // They go through a copy because writing point 5 over point 1 directly would lose point 1
        // before it is moved.
        const AnnPointD p[5] = {obj->points[0], obj->points[5], obj->points[1], obj->points[2], obj->points[3]};
        std::memcpy(obj->points, p, sizeof p);
        obj->pointCount = 5;
    }
    return annReadObjectNative(s, obj, flags);
}
