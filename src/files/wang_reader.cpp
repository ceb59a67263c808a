// Reading Wang annotation data: marks into objects, their named blocks, and
// the container tree rebuilt from the saved indices.
#include <cmath>
#include <cstring>

#include "core/companions.h"
#include "core/finish.h"
#include "core/finite.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/points.h"
#include "core/selection.h"
#include "core/handles.h"
#include "core/transform.h"
#include "core/type_lists.h"
#include "core/update.h"
#include "files/native_reader.h"
#include "files/tiff_tags.h"
#include "files/wang.h"
#include "files/xml_document.h"
#include "files/xml_reader.h"
#include "zwkrn.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Data held in a block are read into memory first; a block larger than this
// in a stream of unknown length is refused rather than allocated.
constexpr uint32_t kMaxUnboundedBlock = 0x04000000u;
// Containers nested deeper than this (through the saved indices) are refused.
constexpr int kMaxNesting = ANN_XML_MAX_DEPTH;

uint32_t u32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The record stores blue first, while RGB takes red first.
COLORREF toColorRef(const uint8_t c[4]) { return RGB(c[2], c[1], c[0]); }

// The object's block being applied: its bytes in a tracked buffer.
struct Block {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // Owning the buffer here lets applyBlock return from any branch, and readBlock fail halfway,
    // without freeing it by hand.
    ~Block() {
        if (data) KRN_FREE(data);
    }
};

// Reads the size bytes of a block; -7 when the stream holds fewer, -1 no memory.
int readBlock(AnnStream* s, uint32_t size, Block* b) {
    const uint32_t left = annStreamRemaining(s);
    // The size comes from the data, so it is checked before the allocation: against the bytes left
    // where they are known, otherwise against a limit of 64 MiB.
    if (left == ANN_STREAM_NO_LIMIT ? size > kMaxUnboundedBlock : size > left) return ANN_ERR_FILE_FORMAT;
    b->size = size;
    // An empty block still gets one byte, so that a null pointer means only that memory ran out.
    b->data = static_cast<uint8_t*>(KRN_ALLOC(1, size ? size : 1));
    if (!b->data) return ANN_ERR_NO_MEMORY;
    return annStreamReadAll(s, b->data, size);
}

int skipBytes(AnnStream* s, uint32_t size) {
    const uint32_t left = annStreamRemaining(s);
    if (left != ANN_STREAM_NO_LIMIT && size > left) return ANN_ERR_FILE_FORMAT;
    // The seek offset is a signed 32-bit number; a larger size would turn negative and move the
    // stream backwards.
    if (size > 0x7FFFFFFFu) return ANN_ERR_FILE_FORMAT;
    if (size && s->seek(s, int32_t(size), ANN_SEEK_CUR) == 0xFFFFFFFFu) return ANN_ERR_FILE_FORMAT;
    return ANN_SUCCESS;
}

bool isPointReadType(uint32_t type) {
    return type == ANN_TYPE_LINE || type == ANN_TYPE_POLYLINE || type == ANN_TYPE_FREEHAND ||
           type == ANN_TYPE_FREEHANDHOTSPOT || type == ANN_TYPE_POLYGON;
}

// The locale whose code page decodes a mark's ANSI text: the one its
// character set names (Shift-JIS, Arabic); for the default character set, and
// for marks without a font, that of the file's locale hint; else none (the
// ANSI code page).
const char* localeOfMark(const AnnWangMark& m) {
    if (m.charSet == SHIFTJIS_CHARSET) return "Japanese";
    if (m.charSet == ARABIC_CHARSET) return "Arabic";
    if (m.charSet == DEFAULT_CHARSET || (m.charSet == ANSI_CHARSET && !m.face[0])) return annTagLocaleHint;
    return nullptr;
}

// Rotation by the transform walk's rotate step (pictures turn with their frame).
int rotateObject(AnnObject* obj, double radians) {
    annRecalcObjects(obj, 0);
    AnnTransformContext ctx{radians, 0, nullptr, ANN_FLAG_NOREPAINT};
    return annRotateObjectProc(obj, &ctx);
}

// "OiAnoDat" of a stamp: the image's orientation.
int readOrientation(AnnObject* obj, const Block& b, int is16) {
    // The value is the first field of the block, 2 bytes wide in the 16-bit layout and 4 in the
    // other.
    if (b.size < uint32_t(is16 ? 2 : 4)) return ANN_ERR_FILE_FORMAT;
    uint32_t v = is16 ? u16At(b.data) : u32At(b.data);
    // Values outside 1 to 8 are taken as 1, the upright picture, rather than as an error.
    if (v < 1 || v > 8) v = 1;
    // Values 5 to 8 are the mirrored counterparts of 1 to 4. The mirroring is only noted here,
    // because the picture may arrive in a later block; finishObject carries it out.
    if (v >= 5) {
        obj->wangMirrorPending = 1;
        v -= 4;
    }
    if (v == 1) return ANN_SUCCESS;
    // Each step above 1 is a quarter turn. A stored 7 sets the mirror flag, becomes 3 and turns
    // the object by (3 - 1) * pi / 2, half a turn.
    return rotateObject(obj, double(v - 1) * kPi / 2);
}

// "OiAnoDat" of a line: the maximum count, the count and the points, offsets
// from the mark's origin.
int readPoints(AnnObject* obj, const Block& b, int is16) {
    // Width in bytes of one number; a point takes two of them, and so do the two leading counts.
    const uint32_t w = is16 ? 2 : 4;
    if (b.size < 2 * w) return ANN_ERR_FILE_FORMAT;
    const uint32_t m = is16 ? u16At(b.data) : u32At(b.data);
    const uint32_t n = is16 ? u16At(b.data + w) : u32At(b.data + w);
    // The products below are formed in 64 bits, since a count taken from the data could overflow
    // 32 bits and pass the size test.
    const uint64_t after = b.size - 2 * w;
    uint32_t k;
    // The array may be stored at its maximum size m or cut to the n points in use. With 32-bit
    // numbers, m = 5 and n = 3, 40 bytes after the counts give k = 5 and 24 bytes give k = 3; 32
    // bytes fit neither and are refused. Either way k points lie inside the block.
    if (after >= uint64_t(2) * w * m) k = m;
    else if (after == uint64_t(2) * w * n) k = n;
    else return ANN_ERR_FILE_FORMAT;
    // The origin is the mark's top-left corner; offsets may be negative.
    const int32_t ox = int32_t(obj->rect3.p0.x), oy = int32_t(obj->rect3.p0.y);
    AnnPointD* pts = nullptr;
    if (k) {
        pts = static_cast<AnnPointD*>(KRN_ALLOC(k, sizeof(AnnPointD)));
        if (!pts) return ANN_ERR_NO_MEMORY;
    }
    const uint8_t* p = b.data + 2 * w;
    for (uint32_t i = 0; i < k; ++i, p += 2 * w) {
        // The 16-bit offsets are sign-extended, so 0xFFFF means -1 and not 65535.
        const int32_t dx = is16 ? int16_t(u16At(p)) : int32_t(u32At(p));
        const int32_t dy = is16 ? int16_t(u16At(p + w)) : int32_t(u32At(p + w));
        // The sum is made in 64 bits because origin and offset together can leave the 32-bit
        // range.
        pts[i] = AnnPointD{double(int64_t(ox) + dx), double(int64_t(oy) + dy)};
    }
    uint32_t count = n < k ? n : k;  // the count never exceeds the points actually held
    // A polygon is closed by drawing: a stored copy of its first point at the end is dropped.
    if (obj->type == ANN_TYPE_POLYGON && count > 3 && pts[count - 1].x == pts[0].x && pts[count - 1].y == pts[0].y)
        k = --count;
    // The arrays are made for all k stored points; the count set afterwards can be lower when the
    // data held spare ones.
    const int rc = annSetPointArrays(obj, pts, k, k);
    if (pts) KRN_FREE(pts);
    if (rc != ANN_SUCCESS) return rc;
    obj->pointCount = count;
    return ANN_SUCCESS;
}

// "OiAnText": orientation, a scale, the creation scale, the length; then the
// ANSI text, decoded under the locale. The creation scale (72000 divided by
// the vertical resolution the text was made at, 1000 for 72 dpi) scales the
// font height.
int readText(AnnObject* obj, const Block& b, int is16, const char* locale) {
    // The header is four numbers of 2 or 4 bytes. The second and the fourth are not used: the
    // text's length follows from the block size and the first zero byte.
    const uint32_t head = is16 ? 8 : 16;
    if (b.size < head) return ANN_ERR_FILE_FORMAT;
    const int32_t orientation = is16 ? int16_t(u16At(b.data)) : int32_t(u32At(b.data));
    const uint32_t scale = is16 ? u16At(b.data + 4) : u32At(b.data + 8);
    // Values outside 10 to 72000 leave the font alone, which also keeps 0 out of the division.
    // Text made at 144 dpi has scale 500, so a font size of 12 becomes 24.
    if (scale >= 10 && scale <= 72000) obj->font.fontSize = obj->font.fontSize * 1000.0 / scale;
    const char* bytes = reinterpret_cast<const char*>(b.data + head);
    uint32_t count = b.size - head;
    for (uint32_t i = 0; i < count; ++i)
        if (!bytes[i]) {
            count = i;
            break;
        }
    wchar_t* text = nullptr;
    // Empty text skips the conversion and leaves the object with a null text.
    if (count && !annMultiByteToWideAlloc(ANN_XMLENC_ANSI, &text, bytes, count, locale))
        return ANN_ERR_NO_MEMORY;
    // The old text is released only after the new one exists, so a failed conversion leaves the
    // object unchanged. From here on the object owns the new string.
    annFreeString(&obj->text);
    obj->text = text;
    if (orientation == 0) return ANN_SUCCESS;
    annRecalcObjects(obj, 0);
    // The box before the turn is kept because the mark's rectangle already encloses the turned
    // text; the object has to end up in that same box.
    const AnnRectD before = obj->docRect;
    // The angle is in tenths of a degree and is applied with the opposite sign: 900 gives -pi / 2.
    int rc = rotateObject(obj, -double(orientation) * kPi / 1800);
    if (rc != ANN_SUCCESS) return rc;
    annRecalcObjects(obj, 0);
    const AnnRectD after = obj->docRect;
    const double nw = after.right - after.left, nh = after.bottom - after.top;
    // Scales the turned object about its centre back to the earlier width and height. A box of 200
    // by 50 that became 50 by 200 gets the factors 4 and 0.25. A box without width or height would
    // divide by zero and is left as it is.
    if (nw != 0 && nh != 0) {
        const AnnPointD c{(after.left + after.right) / 2, (after.top + after.bottom) / 2};
        AnnMatrix m;
        annScaleMatrix(&m, &c, (before.right - before.left) / nw, (before.bottom - before.top) / nh);
        rc = annTransformObject(&m, obj, 0, 0);
    }
    return rc;
}

// "OiDIB": a packed DIB into the object's picture.
int readDib(AnnObject* obj, const Block& b) {
    // The conversion takes a global memory handle, so the block's bytes are copied into one that
    // lives only until the conversion has returned.
    HGLOBAL h = Z_KrnGlobalAlloc(GMEM_MOVEABLE, b.size ? b.size : 1, __LINE__, __FILE__);
    if (!h) return ANN_ERR_NO_MEMORY;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, b.data, b.size);
        GlobalUnlock(h);
    }
    // The picture goes straight into the object. Whether its type may keep one is settled later,
    // in finishObject.
    const int rc = Z_KrnPackedDibToBitmap(reinterpret_cast<ZwBitmap*>(&obj->bitmap), sizeof(AnnBitmap), h);
    Z_KrnGlobalFree(h, __LINE__, __FILE__);
    return rc == ZWKRN_OK ? ANN_SUCCESS : ANN_ERR_FILE_FORMAT;
}

// "OiFilNam": the image file of a referenced image, opened only when its name
// is a local path (resolved against the annotation file's folder).
int readImageName(AnnObject* obj, const Block& b, const char* locale) {
    char name[ANN_WANG_NAME_MAX + 1];
    // A longer name is cut to ANN_WANG_NAME_MAX bytes; the buffer has one more for the terminator.
    const uint32_t n = b.size < uint32_t(ANN_WANG_NAME_MAX) ? b.size : uint32_t(ANN_WANG_NAME_MAX);
    std::memcpy(name, b.data, n);
    name[n] = 0;
    if (!name[0]) return ANN_SUCCESS;
    wchar_t* wide = nullptr;
    if (!annMultiByteToWideAlloc(ANN_XMLENC_ANSI, &wide, name, uint32_t(std::strlen(name)), locale))
        return ANN_SUCCESS;
    wchar_t path[MAX_PATH];
    const bool allowed = annWangResolveImageName(wide, annWangSourceFolder(), path);
    KRN_FREE(wide);
    // A refused name is not an error: the object stays without this picture and reading goes on.
    if (!allowed) return ANN_SUCCESS;
    const AnnFileApi* fil = annFileLibrary();
    // Unlike a refused name or an image that fails to load, a missing file library ends the whole
    // read.
    if (!fil) return ANN_ERR_FILE_LIB_UNAVAILABLE;
    ZwBitmap tmp;
    Z_KrnInitBitmap(&tmp, sizeof tmp);
    if (fil->loadFile(path, &tmp, sizeof tmp, 0) == ZWFIL_OK) {
        // The image is loaded into a temporary bitmap first, so a failed load leaves the object's
        // own bitmap as it was.
        Z_KrnCopyBitmap(reinterpret_cast<ZwBitmap*>(&obj->bitmap), &tmp, sizeof tmp);
        Z_KrnFreeBitmap(&tmp, sizeof tmp);
    }
    return ANN_SUCCESS;
}

// The private description: an XML Object fragment, or a native record (text
// or coded). Read inside the block's bytes only.
int readPrivate(AnnObject* obj, const Block& b, int coded) {
    // The readers below work on a stream of their own over the block, so a description that is cut
    // short or wrong can't run on into the next record.
    AnnStream sub;
    annStreamInitMemory(&sub, b.data, b.size);
    if (coded) {
        int16_t id;
        uint32_t size;
        // A coded record has to open with keyword 0, the counterpart of the text form's
        // BEGINOBJECT line.
        if (annReadCodedKeyword(&sub, &id, &size) != ANN_SUCCESS || id != 0) return ANN_ERR_FILE_FORMAT;
    } else {
        char line[ANN_LINE_BUFFER];
        int rc = annStreamReadLine(&sub, line);
        if (rc != ANN_SUCCESS) return rc;
        if (std::strlen(line) > 4 && std::strcmp(line, "\xEF\xBB\xBF<Object>") == 0) {
            // A picture that an earlier block gave the stamp is dropped before the XML description
            // is laid over it.
            if (obj->type == ANN_TYPE_STAMP && (obj->bitmap.flags & 1))
                Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&obj->bitmap), sizeof(AnnBitmap));
            // The line just read belongs to the fragment, so the XML reader has to start again
            // from the first byte.
            sub.seek(&sub, 0, ANN_SEEK_SET);
            return annXmlLoadObject(&sub, obj);
        }
        if (std::strcmp(line, "BEGINOBJECT") != 0) return ANN_ERR_FILE_FORMAT;
    }
    uint32_t type;
    int rc = coded ? annStreamReadAll(&sub, &type, 4) : annReadUIntLine(&sub, &type);
    if (rc != ANN_SUCCESS) return ANN_ERR_FILE_FORMAT;
    // The type comes from the data and is checked against the known types before the native reader
    // is told to use it.
    if (type >= ANN_TYPE_COUNT) return ANN_ERR_FILE_FORMAT;
    return annReadNativePrivate(&sub, obj, type, coded ? ANN_CODED : 0);
}

// Applies one named block to the current object. The stream stands after the
// block's header; afterwards it stands after the block. ANSI text decodes
// under the locale.
int applyBlock(AnnStream* s, AnnObject* obj, const char name[9], uint32_t size, int is16, const char* locale) {
    const bool points = std::strcmp(name, "OiAnoDat") == 0;
    const bool known = std::strcmp(name, "OiIndex") == 0 || points || std::strcmp(name, "OiFilNam") == 0 ||
                       std::strcmp(name, "OiDIB") == 0 || std::strcmp(name, "OiDib") == 0 ||
                       std::strcmp(name, "OiAnText") == 0 || std::strcmp(name, "ZelkDat") == 0 ||
                       std::strcmp(name, "ZelkDAT") == 0;
    // Blocks with other names are stepped over unread, so unfamiliar data do not stop the load.
    if (!known) return skipBytes(s, size);
    if (std::strcmp(name, "OiIndex") == 0 && size > 30) return ANN_ERR_FILE_FORMAT;
    Block b;
    int rc = readBlock(s, size, &b);
    if (rc != ANN_SUCCESS) return rc;
    if (std::strcmp(name, "OiIndex") == 0) {
        // Decimal digits up to the first other character; a block without leading digits gives
        // index 0. regroup compares this index with the father indices of other objects.
        uint32_t v = 0;
        for (uint32_t i = 0; i < b.size && b.data[i] >= '0' && b.data[i] <= '9'; ++i) v = v * 10 + (b.data[i] - '0');
        obj->saveIndex = v;
        return ANN_SUCCESS;
    }
    if (points) {
        // The same block name carries an orientation for stamps and a point list for line-like
        // types; for other types its bytes are read and ignored.
        if (obj->type == ANN_TYPE_STAMP) return readOrientation(obj, b, is16);
        if (isPointReadType(obj->type)) return readPoints(obj, b, is16);
        return ANN_SUCCESS;
    }
    if (std::strcmp(name, "OiFilNam") == 0)
        return obj->type == ANN_TYPE_STAMP ? readImageName(obj, b, locale) : ANN_SUCCESS;
    if (std::strcmp(name, "OiDIB") == 0 || std::strcmp(name, "OiDib") == 0) return readDib(obj, b);
    if (std::strcmp(name, "OiAnText") == 0) return readText(obj, b, is16, locale);
    // The private blocks: a failure leaves the object as it stands.
    const bool coded = std::strcmp(name, "ZelkDAT") == 0;
    // The status is dropped on purpose: the block has already been read in full, so the stream
    // stands at the next record whatever the description held.
    readPrivate(obj, b, coded);
    if (!coded) {
        // Both steps use the line's points, so they run only when at least 4 are present.
        if (obj->type == ANN_TYPE_TEXTPOINTER && obj->points && obj->pointCount >= 4) {
            annSetRectFromLine(obj);
            annTextPointerNearestCorner(obj->points);
        }
        annFixupLoadedObject(obj);
    }
    return ANN_SUCCESS;
}

// Runs once per object, when the next mark begins or the data end, because its blocks may come in
// any order and change its type, picture or text.
void finishObject(AnnObject* obj, bool first) {
    // Private blocks of several types may have fallen on one mark: it keeps
    // only the pictures its final type holds.
    if (!annIsTypeInList(obj, ANN_TYPES_BITMAP))
        Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&obj->bitmap), sizeof(AnnBitmap));
    if (!annIsTypeInList(obj, ANN_TYPES_SECONDARY_BITMAP))
        if (annOwnsSecondaryBitmap(obj)) Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(obj->secondaryBitmap), sizeof(AnnBitmap));
    // A stamp shows either a picture or text; once it has a picture the text is dropped.
    if (obj->type == ANN_TYPE_STAMP && (obj->bitmap.flags & 1)) annFreeString(&obj->text);
    if (obj->type == ANN_TYPE_POINTER) {
        if (obj->pointerArrowFactor == 0) obj->pointerArrowFactor = 3;
        if (obj->pointerArrowOffset == 0) obj->pointerArrowOffset = 2;
    }
    // The flag is cleared only when the picture was really reversed, so a stamp whose picture
    // could not be reversed keeps it set.
    if (obj->wangMirrorPending && annReversePicture(&obj->bitmap) == ANN_SUCCESS) obj->wangMirrorPending = 0;
    // The value 0xFFFFFFFF comes from annWangMarkToObject and means that no block has set the
    // grouping. The first object of the data then gets 0 and later ones 1.
    if (obj->grouping == 0xFFFFFFFFu) obj->grouping = first ? 0 : 1;
    annFixupLoadedObject(obj);
}

// The head is taken by reference so that removing the first object updates the caller's list. Both
// links are cleared because appendChild sets only the one to the previous sibling.
void unlink(AnnObject*& head, AnnObject* o) {
    if (o->prevSibling) o->prevSibling->nextSibling = o->nextSibling;
    else head = o->nextSibling;
    if (o->nextSibling) o->nextSibling->prevSibling = o->prevSibling;
    o->prevSibling = o->nextSibling = nullptr;
}

void appendChild(AnnObject* container, AnnObject* o) {
    // Children go to the end of the list, which keeps them in the order of the data.
    AnnObject* last = container->firstChild;
    while (last && last->nextSibling) last = last->nextSibling;
    if (last) {
        last->nextSibling = o;
        o->prevSibling = last;
    } else {
        container->firstChild = o;
    }
    o->parent = container;
    annSelectionChanged();
}

// Moves into each container of the list the following siblings whose
// father index is its save index, then does the same inside it.
int regroup(AnnObject*& head, bool backwards, int depth) {
    // The nesting depends on indices from the data, so the recursion is bounded; the failure
    // travels up to buildTree, which destroys the tree.
    if (depth > kMaxNesting) return ANN_ERR_FILE_FORMAT;
    AnnObject* c = head;
    // The top level is walked from the end so that inner containers fill before an outer one takes
    // them. With container 1, container 2 of father 1 and a line of father 2, the line moves into
    // 2 and then 2 into 1. Walking forwards, 1 would take 2 away and leave the line outside.
    if (backwards)
        while (c && c->nextSibling) c = c->nextSibling;
    while (c) {
        // Read before anything moves. Going backwards it stays valid, since only objects after c
        // are taken out of the list.
        AnnObject* step = backwards ? c->prevSibling : c->nextSibling;
        if (c->type == ANN_TYPE_CONTAINER) {
            for (AnnObject* o = c->nextSibling; o;) {
                // Saved first, because unlink clears the object's links.
                AnnObject* next = o->nextSibling;
                // If several containers share an index, the backward walk gives the object to the
                // nearest one before it.
                if (o->fatherIndex == c->saveIndex) {
                    unlink(head, o);
                    appendChild(c, o);
                }
                o = next;
            }
            if (c->firstChild) {
                const int rc = regroup(c->firstChild, false, depth + 1);
                if (rc != ANN_SUCCESS) return rc;
            }
            // Going forwards, the sibling noted above may just have moved into c, so the next one
            // is read again.
            if (!backwards) step = c->nextSibling;
        }
        c = step;
    }
    return ANN_SUCCESS;
}

int buildTree(AnnObject** root, AnnObject* first, int32_t width, int32_t height) {
    *root = nullptr;
    // Data without a single usable mark are a success with a null root.
    if (!first) return ANN_SUCCESS;
    AnnObject* head = first;
    // Only objects that follow a container move, so the first object stays the head and the whole
    // tree can be reached from it, also for the cleanup.
    int rc = regroup(head, true, 0);
    if (rc != ANN_SUCCESS) {
        annDestroyTree(head);
        return rc;
    }
    // A lone container at the top already is the saved root; several objects, or a single one of
    // another type, get a new container around them.
    if (!head->nextSibling && head->type == ANN_TYPE_CONTAINER) {
        head->parent = nullptr;
        *root = head;
        return ANN_SUCCESS;
    }
    AnnObject* r;
    rc = annAllocObject(ANN_TYPE_CONTAINER, &r);
    if (rc != ANN_SUCCESS) {
        annDestroyTree(head);
        return rc;
    }
    // A size below 1 or above 32000 counts as unknown, for each direction on its own.
    const double w = (width < 1 || width > 32000) ? 32000 : width;
    const double h = (height < 1 || height > 32000) ? 32000 : height;
    r->rect3.p0 = AnnPointD{0, 0};
    // The corners are the last pixels inside the image: for 640 by 480 they are (0, 0), (0, 479)
    // and (639, 479).
    r->rect3.p1 = AnnPointD{0, h - 1};
    r->rect3.p2 = AnnPointD{w - 1, h - 1};
    r->visible = 1;
    r->firstChild = head;
    for (AnnObject* o = head; o; o = o->nextSibling) o->parent = r;
    annBuildRotateHandles(r, 1);
    *root = r;
    return ANN_SUCCESS;
}
}  // namespace

void annWangDecodeMark(const uint8_t* p, int is16, AnnWangMark* m) {
    // Fields without a place in the 16-bit layout, such as the permissions, stay 0.
    std::memset(m, 0, sizeof *m);
    if (is16) {
        m->type = u16At(p);
        m->left = int32_t(u32At(p + 2));
        m->top = int32_t(u32At(p + 6));
        m->right = int32_t(u32At(p + 10));
        m->bottom = int32_t(u32At(p + 14));
        std::memcpy(m->color1, p + 18, 4);
        std::memcpy(m->color2, p + 22, 4);
        m->highlighting = u16At(p + 26);
        m->transparent = u16At(p + 28);
        m->lineSize = u16At(p + 30);
        // The font numbers are signed and are widened with their sign, while the flags and the
        // line size above are unsigned.
        m->fontHeight = int16_t(u16At(p + 36));
        m->fontWidth = int16_t(u16At(p + 38));
        m->escapement = int16_t(u16At(p + 40));
        m->orientation = int16_t(u16At(p + 42));
        m->weight = int16_t(u16At(p + 44));
        // From here both layouts agree: 8 single bytes and 32 bytes of face name. The pointer is
        // moved to them so that the code below serves both.
        p += 46;
        // The 16-bit layout supplies no visibility here, so its marks count as visible.
        m->visible = 1;
    } else {
        m->type = u32At(p);
        m->left = int32_t(u32At(p + 4));
        m->top = int32_t(u32At(p + 8));
        m->right = int32_t(u32At(p + 12));
        m->bottom = int32_t(u32At(p + 16));
        std::memcpy(m->color1, p + 20, 4);
        std::memcpy(m->color2, p + 24, 4);
        m->highlighting = u32At(p + 28);
        m->transparent = u32At(p + 32);
        m->lineSize = u32At(p + 36);
        m->fontHeight = int32_t(u32At(p + 48));
        m->fontWidth = int32_t(u32At(p + 52));
        m->escapement = int32_t(u32At(p + 56));
        m->orientation = int32_t(u32At(p + 60));
        m->weight = int32_t(u32At(p + 64));
        // These two lie behind the face name and have to be read before p moves on.
        m->visible = u32At(p + 116);
        m->permissions = u32At(p + 120);
        p += 68;
    }
    m->italic = p[0];
    m->underline = p[1];
    m->strikeOut = p[2];
    m->charSet = p[3];
    m->outPrecision = p[4];
    m->clipPrecision = p[5];
    m->quality = p[6];
    m->pitchAndFamily = p[7];
    std::memcpy(m->face, p + 8, 32);
    // The last byte is overwritten because a name that fills all 32 bytes has no terminator; 31
    // characters remain.
    m->face[31] = 0;
}

int annWangMarkToObject(AnnObject** out, const AnnWangMark& mark) {
    *out = nullptr;
    // The line width is checked before anything is allocated, so a refused mark needs no cleanup.
    if (!annIsFileLineWidth(double(mark.lineSize))) return ANN_ERR_FILE_FORMAT;
    uint32_t type;
    switch (mark.type) {
    case ANN_WANG_IMAGE_EMBEDDED: case ANN_WANG_IMAGE_REFERENCE: case ANN_WANG_TEXT_STAMP: case ANN_WANG_FORM:
        type = ANN_TYPE_STAMP;
        break;
    case ANN_WANG_STRAIGHT_LINE: type = ANN_TYPE_LINE; break;
    case ANN_WANG_FREEHAND_LINE: type = ANN_TYPE_FREEHAND; break;
    case ANN_WANG_HOLLOW_RECT: type = ANN_TYPE_RECTANGLE; break;
    case ANN_WANG_FILLED_RECT: type = mark.highlighting ? ANN_TYPE_HILITE : ANN_TYPE_RECTANGLE; break;
    case ANN_WANG_TYPED_TEXT: case ANN_WANG_TEXT_FROM_FILE: type = ANN_TYPE_TEXT; break;
    case ANN_WANG_ATTACHED_NOTE: type = ANN_TYPE_NOTE; break;
    case ANN_WANG_HOLLOW_POLYGON: case ANN_WANG_FILLED_POLYGON: type = ANN_TYPE_POLYGON; break;
    // An unknown mark type is a success without an object; annReadWang then skips the blocks that
    // belong to it.
    default: return ANN_SUCCESS;
    }
    AnnObject* obj;
    int rc = annAllocObject(type, &obj);
    if (rc != ANN_SUCCESS) return rc;
    if (type == ANN_TYPE_TEXT) obj->textShowBorder = 0;
    // Marks that no block has grouped yet; finishObject replaces the value.
    obj->grouping = 0xFFFFFFFFu;

    const COLORREF c1 = toColorRef(mark.color1), c2 = toColorRef(mark.color2);
    switch (mark.type) {
    case ANN_WANG_HOLLOW_RECT:
    case ANN_WANG_HOLLOW_POLYGON:
        obj->fillMode = 0;
        obj->foreColor = c1;
        obj->backColor = c2;
        break;
    case ANN_WANG_FILLED_RECT:
    case ANN_WANG_FILLED_POLYGON:
        // Filled shapes have no outline: colour 2 is not used by them.
        obj->fillMode = mark.highlighting ? 1 : 2;
        obj->backColor = c1;
        obj->foreColor = c2;
        if (!mark.highlighting) obj->lineStyle = ANN_LINESTYLE_NONE;
        break;
    case ANN_WANG_TEXT_STAMP:
        // Only the text is drawn: no frame, no background.
        obj->foreColor = c1;
        obj->backColor = c2;
        obj->fillMode = ANN_FILLMODE_TRANSPARENT;
        obj->lineStyle = ANN_LINESTYLE_NONE;
        break;
    case ANN_WANG_ATTACHED_NOTE:
        // For a note the first colour is the paper and the second the text, the reverse of the
        // default case.
        obj->backColor = c1;
        obj->foreColor = c2;
        break;
    default:
        obj->foreColor = c1;
        obj->backColor = c2;
        break;
    }
    // Has to follow the switch, which decides which of the two colours is the foreground.
    obj->textColor = obj->foreColor;
    obj->transparentColor = 0xFFFFFF;
    obj->rop2 = mark.highlighting ? 1 : 0;
    obj->transparent = mark.transparent ? 1 : 0;

    // Font: the height is in points; none means the default 10 points.
    const char* face = mark.face[0] ? mark.face : "Arial";
    wchar_t wface[32] = {};
    // At most 31 characters go into the zeroed array of 32, so the name stays terminated.
    annMultiByteToWide(ANN_XMLENC_ANSI, face, uint32_t(std::strlen(face)), wface, 31, localeOfMark(mark));
    std::memcpy(obj->font.face, wface, sizeof wface);
    obj->font.face[31] = 0;
    obj->font.italic = mark.italic ? 1 : 0;
    // The weight becomes a plain yes or no: 400 is normal, 700 is bold.
    obj->font.bold = mark.weight > 550 ? 1 : 0;
    obj->font.strikeOut = mark.strikeOut ? 1 : 0;
    obj->font.underline = mark.underline ? 1 : 0;
    // Points become screen pixels: 12 points at 96 dpi are 12 / 72 * 96 = 16.
    obj->font.fontSize = mark.fontHeight ? double(mark.fontHeight) / 72.0 * annScreenDpi() : annDefaultFontSize();

    // Three corners describe the rectangle: top left, bottom left and bottom right. The fourth
    // follows from them, and rotated objects fit the same form.
    obj->rect3.p0 = AnnPointD{double(mark.left), double(mark.top)};
    obj->rect3.p1 = AnnPointD{double(mark.left), double(mark.bottom)};
    obj->rect3.p2 = AnnPointD{double(mark.right), double(mark.bottom)};
    const AnnPointD three[3] = {obj->rect3.p0, obj->rect3.p1, obj->rect3.p2};
    rc = annSetPointArrays(obj, three, 3, 8);
    if (rc != ANN_SUCCESS) {
        // *out is still null here, so the caller has nothing to free.
        annFreeObject(obj);
        return rc;
    }
    obj->visible = 1;
    obj->lineWidth = double(mark.lineSize);
    *out = obj;
    return ANN_SUCCESS;
}

int annReadWang(AnnStream* s, AnnObject** root, int is16, int32_t imageWidth, int32_t imageHeight) {
    if (!s || !root) return ANN_ERR_INVALID_PARAMETER;
    uint8_t header[8];
    // The header is consumed but its contents are not looked at: the caller has already chosen the
    // layout and passes it as is16.
    int rc = annStreamReadAll(s, header, 8);
    if (rc != ANN_SUCCESS) return rc;
    AnnObject* first = nullptr;
    AnnObject* last = nullptr;
    AnnObject* current = nullptr;
    const char* locale = nullptr;  // of the current mark's text
    const uint32_t markSize = is16 ? ANN_WANG_MARK16_SIZE : ANN_WANG_MARK_SIZE;
    const int dpi = int(annScreenDpi());
    for (;;) {
        uint8_t four[4];
        const int32_t got = s->read(s, four, 4);
        // Fewer than 4 bytes mean the end of the data, not an error; rc is still a success and the
        // objects read so far are kept.
        if (got < 4) break;
        const uint32_t kind = u32At(four);
        if (kind == ANN_WANG_MARK) {
            // A new mark closes the object before it, as no more blocks can belong to that one.
            if (current) finishObject(current, current == first);
            // Stays null when the mark makes no object, which sends its blocks to skipBytes.
            current = nullptr;
            uint32_t size;
            uint8_t bytes[ANN_WANG_MARK_SIZE];
            rc = annStreamReadAll(s, &size, 4);
            // The size has to match the layout exactly; a 16-bit record in data taken as 32-bit
            // would shift every field.
            if (rc == ANN_SUCCESS && size != markSize) rc = ANN_ERR_FILE_FORMAT;
            if (rc == ANN_SUCCESS) rc = annStreamReadAll(s, bytes, markSize);
            if (rc != ANN_SUCCESS) break;
            AnnWangMark mark;
            annWangDecodeMark(bytes, is16, &mark);
            // The 32-bit layout stores the height in screen pixels, while annWangMarkToObject
            // expects points. At 96 dpi 16 becomes 12 here and 16 again there.
            if (!is16 && dpi > 0) mark.fontHeight = MulDiv(mark.fontHeight, 72, dpi);
            AnnObject* obj;
            rc = annWangMarkToObject(&obj, mark);
            if (rc != ANN_SUCCESS) break;
            locale = localeOfMark(mark);
            if (obj) {
                if (last) {
                    last->nextSibling = obj;
                    obj->prevSibling = last;
                } else {
                    first = obj;
                }
                last = obj;
                current = obj;
            }
        } else if (kind == ANN_WANG_BLOCK || kind == ANN_WANG_DEFAULT_BLOCK) {
            uint8_t head[16];
            rc = annStreamReadAll(s, head, 16);
            // The 16-bit block header is 4 bytes longer. They have to be read all the same, or the
            // block's data would start 4 bytes too early.
            if (rc == ANN_SUCCESS && is16) rc = annStreamReadAll(s, four, 4);  // not used
            if (rc != ANN_SUCCESS) break;
            char name[9];
            // The name field is 8 bytes without a sure terminator, so one is added for the
            // comparisons in applyBlock.
            std::memcpy(name, head + 4, 8);
            name[8] = 0;
            const uint32_t size = u32At(head + 12);
            // Default blocks belong to no single mark, and blocks after a mark without an object
            // have nothing to apply to; both are only stepped over.
            if (kind == ANN_WANG_DEFAULT_BLOCK || !current) rc = skipBytes(s, size);
            else rc = applyBlock(s, current, name, size, is16, locale);
            if (rc != ANN_SUCCESS) break;
        } else {
            rc = ANN_ERR_FILE_FORMAT;
            break;
        }
    }
    if (rc != ANN_SUCCESS) {
        // The objects are still one flat list here, so destroying from the first releases them
        // all.
        annDestroyTree(first);
        return rc;
    }
    // No further mark follows to close the last object, so it is finished here, before regroup
    // relies on its final type and indices.
    if (current) finishObject(current, current == first);
    return buildTree(root, first, imageWidth, imageHeight);
}
