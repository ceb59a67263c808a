// Writing Wang annotation data: every object as its nearest mark with its
// named blocks and, in format ANN_FMT_WANG, its private XML description.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/bounds.h"
#include "core/companions.h"
#include "core/geometry.h"
#include "core/library.h"
#include "core/menu_items.h"
#include "core/rich_text.h"
#include "render/curves.h"
#include "render/dashes.h"
#include "files/wang.h"
#include "files/xml_document.h"
#include "files/xml_writer.h"
#include "render/draw.h"
#include "zwkrn.h"

namespace {
// Stores the value lowest byte first, one byte at a time, so the result depends neither on the
// host's byte order nor on how p is aligned. 1000 becomes E8 03 00 00.
void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// A COLORREF keeps red in its lowest byte, while the mark stores blue first and a zero fourth
// byte. RGB(255, 128, 0) is written as 0, 128, 255, 0.
void toMarkColor(COLORREF c, uint8_t out[4]) {
    out[0] = GetBValue(c);
    out[1] = GetGValue(c);
    out[2] = GetRValue(c);
    out[3] = 0;
}

uint32_t roundedWidth(const AnnObject* obj) {
    const int w = annRound(obj->lineWidth);
    return uint32_t(w);
}

// Types with no Wang form: left out of format ANN_FMT_WANG_ONLY.
bool hasNoWangForm(uint32_t type) {
    switch (type) {
    case ANN_TYPE_CONTAINER: case ANN_TYPE_AUDIO: case ANN_TYPE_BUTTON: case ANN_TYPE_HOTSPOT:
    case ANN_TYPE_AUTOMATION: case ANN_TYPE_VIDEO: case ANN_TYPE_FREEHANDHOTSPOT: case ANN_TYPE_CURVE:
    case ANN_TYPE_CLOSEDCURVE: case ANN_TYPE_ENCRYPT:
        return true;
    default:
        return false;
    }
}

// p1 is the corner shared by the two edges that are tested. Either edge may be the horizontal one,
// so a rectangle turned by 90 degrees still counts as aligned. The tolerance absorbs
// floating-point noise only.
bool rectIsAxisAligned(const AnnRect3& r) {
    const bool a = std::fabs(r.p0.x - r.p1.x) < 1e-9 && std::fabs(r.p1.y - r.p2.y) < 1e-9;
    const bool b = std::fabs(r.p0.y - r.p1.y) < 1e-9 && std::fabs(r.p1.x - r.p2.x) < 1e-9;
    return a || b;
}

bool hasImage(const AnnBitmap& b) { return (b.flags & 1) != 0; }

// The text a host reads from the object: a ruler's measurement, rich text's
// plain text, else its text; never null. ok is false when the rich text
// cannot be read.
struct ObjectText {
    // Points at a literal, into the object or at owned. The object must outlive this helper and
    // keep its text unchanged meanwhile.
    const wchar_t* text = L"";
    // Set only for rich text, and released by the destructor. Copying is deleted because two
    // copies would free the same buffer.
    wchar_t* owned = nullptr;
    bool ok = true;
    explicit ObjectText(AnnObject* obj) {
        switch (obj->type) {
        case ANN_TYPE_RULER: case ANN_TYPE_CROSSPRODUCT: case ANN_TYPE_PROTRACTOR: case ANN_TYPE_POLYRULER:
            // Objects of these four types must have their measure set before they are saved. A
            // measure without lengthText leaves the empty string in place.
            if (obj->measure->lengthText) text = obj->measure->lengthText;
            break;
        case ANN_TYPE_RTF: {
            uint32_t chars = 0;
            ok = annRichTextPlainCopy(obj, &owned, &chars) == ANN_SUCCESS;
            if (owned) text = owned;
            break;
        }
        default:
            if (obj->text) text = obj->text;
            break;
        }
    }
    ~ObjectText() {
        if (owned) KRN_FREE(owned);
    }
    ObjectText(const ObjectText&) = delete;
    ObjectText& operator=(const ObjectText&) = delete;
};

// The character set of a code page (DEFAULT_CHARSET where the system knows none).
uint8_t charSetOf(UINT cp) {
    CHARSETINFO info{};
    // With TCI_SRCCODEPAGE the first argument is the code page number itself, not an address,
    // hence the cast from integer to pointer.
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t(cp)), &info, TCI_SRCCODEPAGE)) return DEFAULT_CHARSET;
    return uint8_t(info.ciCharset);
}

COLORREF textColorOf(const AnnObject* obj) {
    return (annGetOptions() & ANN_OPT_TEXT_OPTIONS) ? obj->textColor : obj->foreColor;
}

int writeU32(AnnStream* s, uint32_t v) {
    uint8_t b[4];
    put32(b, v);
    return annStreamWriteAll(s, b, 4);
}

// Writes a 20-byte head and then the data: block type, the length 12, eight name bytes and the
// data size. The 12 covers the name and the size field that follow it. data may be null when size
// is 0, which writePrivate uses to reserve a head.
int writeBlock(AnnStream* s, const char* name, const void* data, uint32_t size) {
    uint8_t head[20] = {};
    put32(head, ANN_WANG_BLOCK);
    put32(head + 4, 12);
    const size_t n = std::strlen(name);
    // Shorter names are padded by the zeroed head: "OiDIB" is followed by three zero bytes. An
    // eight-character name such as "OiAnoDat" fills the field and has no terminator.
    std::memcpy(head + 8, name, n < 8 ? n : 8);
    put32(head + 16, size);
    int rc = annStreamWriteAll(s, head, sizeof head);
    if (rc == ANN_SUCCESS && size) rc = annStreamWriteAll(s, data, size);
    return rc;
}

// The two resolutions are stored twice, as two consecutive x/y pairs, and the bytes after them
// stay zero.
int writeImageInfo(AnnStream* s, const AnnBitmap& b) {
    uint8_t data[56] = {};
    put32(data, 1);
    put32(data + 4, 1000);
    put32(data + 8, uint32_t(b.xResolution));
    put32(data + 12, uint32_t(b.yResolution));
    put32(data + 16, uint32_t(b.xResolution));
    put32(data + 20, uint32_t(b.yResolution));
    return writeBlock(s, "OiAnoDat", data, sizeof data);
}

// "OiDIB": the bitmap as a packed DIB with its rows bottom-up, the order
// every reader of packed DIBs takes.
int writeDib(AnnStream* s, const AnnBitmap& b) {
    if (!hasImage(b)) return ANN_ERR_NO_IMAGE;
    HGLOBAL dib = nullptr;
    if (Z_KrnBitmapToPackedDib(reinterpret_cast<const ZwBitmap*>(&b), sizeof(AnnBitmap), &dib) != ZWKRN_OK || !dib)
        return ANN_ERR_NO_MEMORY;
    // This stays the result when locking, the size check or the allocation below fails, as only
    // writeBlock replaces it.
    int rc = ANN_ERR_NO_MEMORY;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(dib))) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, p, sizeof h);
        // DIB rows are padded to a multiple of four bytes. Five pixels at 24 bits are 120 bits:
        // (120 + 31) / 32 is 4, times 4 gives 16 bytes.
        const uint32_t row = (uint32_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
        uint32_t colors = 0;
        // Only depths up to 8 bits have a colour table here. A biClrUsed of 0 means the full
        // table, so 4 bits give 16 entries and 8 bits give 256.
        if (h.biBitCount <= 8) colors = h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
        // A negative height marks a DIB whose first stored row is the top one. The sign selects
        // the row order of the copy and must be gone from the header that is written.
        const bool topDown = h.biHeight < 0;
        const uint32_t rows = uint32_t(topDown ? -h.biHeight : h.biHeight);
        const uint32_t head = 40 + 4 * colors;
        // Computed in 64 bits so that large dimensions cannot wrap before the comparison with the
        // real size of the memory block. That comparison keeps the copies below from reading past
        // its end.
        const uint64_t size = uint64_t(head) + uint64_t(row) * rows;
        if (size <= GlobalSize(dib) && size < 0x7FFFFFFF) {
            auto* out = static_cast<uint8_t*>(KRN_ALLOC(1, uint32_t(size)));
            if (out) {
                h.biHeight = int32_t(rows);
                std::memcpy(out, &h, 40);
                std::memcpy(out + 40, p + 40, head - 40);
                // Fills the output from the bottom row up. For a top-down source of three rows,
                // output rows 0, 1 and 2 come from source rows 2, 1 and 0; a bottom-up source is
                // copied in order.
                for (uint32_t y = 0; y < rows; ++y)
                    std::memcpy(out + head + uint64_t(row) * y, p + head + uint64_t(row) * (topDown ? rows - 1 - y : y), row);
                rc = writeBlock(s, "OiDIB", out, uint32_t(size));
                KRN_FREE(out);
            }
        }
        GlobalUnlock(dib);
    }
    Z_KrnGlobalFree(dib, __LINE__, __FILE__);
    return rc;
}

// The picture blocks of a mark: for an embedded image the image block and
// an empty file name (readers expect both with the DIB), then the DIB.
int writePicture(AnnStream* s, const AnnBitmap& b, const AnnWangMark& mark) {
    int rc = ANN_SUCCESS;
    // A pushpin with an image has an attached-note mark, so it skips these two blocks and gets the
    // DIB alone.
    if (mark.type == ANN_WANG_IMAGE_EMBEDDED) {
        rc = writeImageInfo(s, b);
        if (rc == ANN_SUCCESS) rc = writeBlock(s, "OiFilNam", "", 1);
    }
    return rc == ANN_SUCCESS ? writeDib(s, b) : rc;
}

// A picture for objects without image data: the object's metafile or the
// default picture of its type, played into a white 24-bit bitmap of the
// mark's size. Nothing is written when there is no picture.
int writeRenderedPicture(AnnStream* s, const AnnObject* obj, const AnnWangMark& mark) {
    // Zeroed so that a non-null metafile later means a resource was loaded here and must be freed.
    // The object's own metafile is only borrowed.
    AnnDrawing resource = {};
    const AnnDrawing* drawing = nullptr;
    // Audio and video are not in this list: they are written with the default picture of their
    // type even if the object holds a metafile.
    const bool own = obj->type == ANN_TYPE_STAMP || obj->type == ANN_TYPE_HOTSPOT ||
                     obj->type == ANN_TYPE_FREEHANDHOTSPOT || obj->type == ANN_TYPE_ENCRYPT;
    if (own && obj->metafile.metafile) {
        drawing = &obj->metafile;
    } else {
        int id = 0;
        switch (obj->type) {
        case ANN_TYPE_AUDIO: id = 26171; break;
        case ANN_TYPE_VIDEO: id = 26174; break;
        case ANN_TYPE_HOTSPOT: case ANN_TYPE_FREEHANDHOTSPOT: id = 26203; break;
        case ANN_TYPE_ENCRYPT: id = 26204; break;
        default: break;
        }
        if (id && annLoadResMetafile(id, &resource) == ANN_SUCCESS) drawing = &resource;
    }
    const AnnDisplayApi* dis = annDisplay();
    // No drawing or no display module is not an error: the object keeps its mark and its other
    // blocks, and the save goes on.
    if (!drawing || !drawing->metafile || !dis) {
        if (resource.metafile && dis) dis->freeDrawing(reinterpret_cast<ZwDrawing*>(&resource));
        return ANN_SUCCESS;
    }
    int dw = drawing->viewportWidth ? drawing->viewportWidth : drawing->windowWidth;
    int dh = drawing->viewportHeight ? drawing->viewportHeight : drawing->windowHeight;
    int w = mark.right - mark.left, h = mark.bottom - mark.top;
    // An empty side of the mark is derived from the drawing. With both sides empty the drawing's
    // own size is used; with one empty, its proportions are. For a 200 x 100 drawing and a mark 50
    // high without width, w is MulDiv(50, 200, 100) = 100. If the drawing's side used as divisor
    // is 0, the picture becomes square.
    if (w <= 0 && h <= 0) {
        w = dw;
        h = dh;
    } else if (w <= 0) {
        w = dh ? MulDiv(h, dw, dh) : h;
    } else if (h <= 0) {
        h = dw ? MulDiv(w, dh, dw) : w;
    }
    int rc = ANN_SUCCESS;
    // Sides above 8192 pixels get no picture. In that case, and when the bitmap or its DC cannot
    // be created, rc remains ANN_SUCCESS and the object is saved without one.
    if (w > 0 && h > 0 && w <= 8192 && h <= 8192) {
        AnnBitmap bmp;
        Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(&bmp), sizeof bmp);
        if (Z_KrnAllocBitmap(reinterpret_cast<ZwBitmap*>(&bmp), sizeof bmp, w, h, 24, ZWKRN_ORDER_BGR, nullptr,
                             ZWKRN_VIEW_TOPDOWN) == ZWKRN_OK) {
            if (HDC dc = Z_KrnCreateBitmapDC(reinterpret_cast<ZwBitmap*>(&bmp), sizeof bmp)) {
                RECT r{0, 0, w, h};
                // The new bitmap is painted white first, since a metafile need not cover its whole
                // area.
                FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                dis->playDrawing(dc, reinterpret_cast<const ZwDrawing*>(drawing), &r);
                Z_KrnDeleteBitmapDC(reinterpret_cast<ZwBitmap*>(&bmp), sizeof bmp);
                rc = writePicture(s, bmp, mark);
            }
            Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&bmp), sizeof bmp);
        }
    }
    if (resource.metafile) dis->freeDrawing(reinterpret_cast<ZwDrawing*>(&resource));
    return rc;
}

// The outline of a curve: the Bezier chain through its points, each piece
// flattened into short straight segments. Null with *count 0 when the curve
// has no chain; -1 through *status when memory runs out.
AnnPointD* curveOutline(AnnObject* obj, int closed, uint32_t* count, int* status) {
    *count = 0;
    *status = ANN_SUCCESS;
    POINT* chain = nullptr;
    uint32_t n = 0;
    RECT bounds;
    // One Bezier piece needs four points, so a shorter chain counts as none. status stays
    // ANN_SUCCESS here, which lets writePoints write an empty point block instead of failing the
    // save.
    if (annComputeCurveDoc(nullptr, nullptr, obj->points, obj->pointCount, closed, &chain, &n, &bounds, nullptr,
                           nullptr) != 1 || !chain || n < 4) {
        if (chain) KRN_FREE(chain);
        return nullptr;
    }
    // Each piece of the chain: its start, two control points, its end.
    const uint32_t pieces = (n - 1) / 3;
    // Neighbouring pieces share an end point: a chain of 7 points has (7 - 1) / 3 = 2 pieces,
    // points 0 to 3 and 3 to 6. The buffer holds the largest possible number of points for each
    // piece plus the chain's start, and the limit keeps that count from overflowing.
    auto* out = pieces < 0x00FFFFFF / ANN_FLAT_PIECE_MAX
                    ? static_cast<AnnPointD*>(KRN_ALLOC(pieces * ANN_FLAT_PIECE_MAX + 1, sizeof(AnnPointD)))
                    : nullptr;
    if (!out) {
        KRN_FREE(chain);
        *status = ANN_ERR_NO_MEMORY;
        return nullptr;
    }
    uint32_t k = 0;
    // The start is stored once. Each later piece continues from the last point already in the
    // output.
    out[k++] = AnnPointD{double(chain[0].x), double(chain[0].y)};
    for (uint32_t i = 0; i < pieces; ++i) {
        POINT flat[ANN_FLAT_PIECE_MAX];
        // steps must not exceed ANN_FLAT_PIECE_MAX, because both flat and the space reserved in
        // out are sized by it.
        const uint32_t steps = annFlattenBezier(chain[3 * i], chain + 3 * i + 1, flat);
        for (uint32_t j = 0; j < steps; ++j) out[k++] = AnnPointD{double(flat[j].x), double(flat[j].y)};
    }
    KRN_FREE(chain);
    *count = k;
    return out;
}

// The points of a line or freehand mark, as offsets from the mark's origin.
int writePoints(AnnStream* s, AnnObject* obj, int32_t ox, int32_t oy) {
    AnnPointD* own = nullptr;
    const AnnPointD* src = nullptr;
    uint32_t n = 0;
    bool closed = false;
    AnnPointD buf[6];
    switch (obj->type) {
    case ANN_TYPE_POINTER:
    case ANN_TYPE_RULER:
        if (obj->type == ANN_TYPE_POINTER) {
            src = obj->pointerPoints;
            n = 2;
        } else {
            src = obj->points;
            n = obj->pointCount;
        }
        break;
    case ANN_TYPE_ELLIPSE: {
        uint32_t count = 0;
        POINT* p = annEllipseToPoints(nullptr, &obj->rect3, &count);
        if (!p) return ANN_ERR_NO_MEMORY;
        // The integer points are converted into a second buffer. The two come from different
        // allocators, so p goes back through Z_KrnFree and own through KRN_FREE. An empty result
        // still allocates one element, so null can only mean a lack of memory.
        own = static_cast<AnnPointD*>(KRN_ALLOC(count ? count : 1, sizeof(AnnPointD)));
        if (!own) {
            Z_KrnFree(p, __LINE__, __FILE__);
            return ANN_ERR_NO_MEMORY;
        }
        for (uint32_t i = 0; i < count; ++i) own[i] = AnnPointD{double(p[i].x), double(p[i].y)};
        Z_KrnFree(p, __LINE__, __FILE__);
        src = own;
        n = count;
        closed = true;
        break;
    }
    case ANN_TYPE_RECTANGLE: {
        const AnnRect3& r = obj->rect3;
        buf[0] = r.p0;
        buf[1] = r.p1;
        buf[2] = r.p2;
        // The object stores three corners, and the fourth completes the parallelogram, which also
        // holds for rotated rectangles. From (0,0), (10,0) and (10,5) it is (0 + 10 - 10, 0 + 5 -
        // 0) = (0,5).
        buf[3] = AnnPointD{r.p0.x + r.p2.x - r.p1.x, r.p0.y + r.p2.y - r.p1.y};
        src = buf;
        n = 4;
        closed = true;
        break;
    }
    case ANN_TYPE_CROSSPRODUCT:
        // With fewer than five points src stays null, and the object gets an empty point block.
        if (obj->points && obj->pointCount >= 5) {
            // The mark holds a single unbroken stroke, so the path passes through point 2 twice:
            // from 0 to 2, round by 3 and 4 back to 2, then on to 1.
            static const int order[6] = {0, 2, 3, 4, 2, 1};
            for (int i = 0; i < 6; ++i) buf[i] = obj->points[order[i]];
            src = buf;
            n = 6;
        }
        break;
    case ANN_TYPE_CURVE:
    case ANN_TYPE_CLOSEDCURVE: {
        // Other readers join the points with straight lines: the curve's outline.
        int rc = ANN_SUCCESS;
        own = curveOutline(obj, obj->type == ANN_TYPE_CLOSEDCURVE, &n, &rc);
        // curveOutline returns null whenever it reports an error, so there is nothing to free
        // here. Null with success means no outline and falls through to the empty block.
        if (rc != ANN_SUCCESS) return rc;
        src = own;  // a closed curve's chain ends where it starts
        break;
    }
    case ANN_TYPE_POLYGON:
        // A polygon differs from the types below only in needing its first point repeated.
        closed = true;
        [[fallthrough]];
    case ANN_TYPE_FREEHAND: case ANN_TYPE_LINE: case ANN_TYPE_POLYLINE: case ANN_TYPE_POINT:
    case ANN_TYPE_PROTRACTOR: case ANN_TYPE_FREEHANDHOTSPOT: case ANN_TYPE_TEXTPOINTER:
    case ANN_TYPE_POLYRULER:
        src = obj->points;
        n = obj->pointCount;
        break;
    default:
        return ANN_ERR_INVALID_PARAMETER;
    }
    if (!src) n = 0;
    // An object without points gets an empty point block, not a failed save.
    const uint32_t k = n + (closed && n ? 1 : 0);
    if (k > 0x0FFFFFFF) return ANN_ERR_NO_MEMORY;
    // Two counts of four bytes each, then eight bytes per point. A rectangle has 4 corners and the
    // repeated first one, so k is 5 and the block takes 48 bytes.
    const uint32_t size = 8 + 8 * k;
    auto* data = static_cast<uint8_t*>(KRN_ALLOC(1, size));
    if (!data) {
        if (own) KRN_FREE(own);
        return ANN_ERR_NO_MEMORY;
    }
    put32(data, k);
    put32(data + 4, k);
    for (uint32_t i = 0; i < k; ++i) {
        // For a closed shape the last pass has i equal to n and takes point 0 again, which draws
        // the closing edge.
        const AnnPointD& p = src[i < n ? i : 0];
        // Rounding comes before the subtraction because the origin is already a whole number. With
        // ox = 100, a point at 103 is stored as 3; one at 98 gives -2, stored in two's complement.
        put32(data + 8 + 8 * i, uint32_t(annRound(p.x) - ox));
        put32(data + 12 + 8 * i, uint32_t(annRound(p.y) - oy));
    }
    const int rc = writeBlock(s, "OiAnoDat", data, size);
    KRN_FREE(data);
    if (own) KRN_FREE(own);
    return rc;
}

// "OiAnText": orientation 0, two scales of 1000, the multibyte length with
// its terminator, then the text in the code page the mark's character set
// names.
int writeText(AnnStream* s, AnnObject* obj) {
    const ObjectText text(obj);
    // Unreadable rich text ends the whole save, since writeObject and writeTree pass the error on.
    if (!text.ok) return ANN_ERR_FILE_WRITE;
    // The first call has no output buffer and only measures the text. The added byte is for the
    // terminator: two single-byte characters give n = 3 and a block of 19 bytes.
    const uint32_t n = annWideToMultiByteLocale(nullptr, text.text, 0, nullptr) + 1;
    if (n > 0x0FFFFFFF) return ANN_ERR_NO_MEMORY;
    auto* data = static_cast<uint8_t*>(KRN_ALLOCZ(1, 16 + n));
    if (!data) return ANN_ERR_NO_MEMORY;
    put32(data, 0);
    put32(data + 4, 1000);
    put32(data + 8, 1000);
    put32(data + 12, n);
    // Empty text needs no conversion, as the buffer is already zeroed and holds just the
    // terminator.
    if (text.text[0]) annWideToMultiByteLocale(reinterpret_cast<char*>(data + 16), text.text, n, nullptr);
    data[16 + n - 1] = 0;
    const int rc = writeBlock(s, "OiAnText", data, 16 + n);
    KRN_FREE(data);
    return rc;
}

// "ZelkDat": the byte-order mark and the object's Object element; the size
// is patched once the element is written.
int writePrivate(AnnStream* s, const AnnObject* obj, uint32_t extended) {
    // The start of the block is remembered because its size field, 16 bytes further on, can only
    // be filled in when the end is known. The stream must therefore be able to seek backwards.
    const uint32_t p = s->position;
    int rc = writeBlock(s, "ZelkDat", nullptr, 0);
    if (rc != ANN_SUCCESS) return rc;
    {
        AnnXmlStreamSink out(4096);
        // If the description cannot be built, nothing follows the head, the patched size is 0 and
        // the save continues. A failure to write to the stream does end it.
        if (annXmlWriteObject(out.document(), obj, extended) == ANN_SUCCESS) {
            rc = out.finish(s, false);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    const uint32_t e = s->position;
    if (s->seek(s, int32_t(p + 16), ANN_SEEK_SET) == 0xFFFFFFFFu) return ANN_ERR_FILE_SEEK;
    // The data begins after the four-byte size field, at p + 20. With p = 1000 and e = 1520 the
    // size is 1520 - 1016 - 4 = 500.
    rc = writeU32(s, e - (p + 16) - 4);
    if (rc != ANN_SUCCESS) return rc;
    // Back to the end of the block, or the next object would overwrite this description.
    if (s->seek(s, int32_t(e), ANN_SEEK_SET) == 0xFFFFFFFFu) return ANN_ERR_FILE_SEEK;
    return ANN_SUCCESS;
}

// Writes the mark first, then its named blocks: group, index, picture, points, text and the
// private description. Which of the optional ones appear depends on both the object's type and the
// mark type chosen by annObjectToWangMark.
int writeObject(AnnStream* s, AnnObject* obj, uint32_t* counter, int wangOnly, uint32_t extended) {
    AnnWangMark mark;
    // An object without a mark is skipped, not treated as an error, and uses up no index.
    if (!annObjectToWangMark(obj, &mark, wangOnly)) return ANN_SUCCESS;
    uint8_t bytes[8 + ANN_WANG_MARK_SIZE];
    put32(bytes, ANN_WANG_MARK);
    put32(bytes + 4, ANN_WANG_MARK_SIZE);
    annWangEncodeMark(mark, bytes + 8);
    int rc = annStreamWriteAll(s, bytes, sizeof bytes);
    if (rc == ANN_SUCCESS) rc = writeBlock(s, "OiGroup", "[Untitled]", 11);
    if (rc != ANN_SUCCESS) return rc;
    // Saving changes the object: it records its number in writing order, so a container is
    // numbered before its children. It is set before writePrivate runs on the same object.
    obj->saveIndex = (*counter)++;
    char index[10] = {};
    std::snprintf(index, sizeof index, "%d", int(obj->saveIndex));
    // The block has a fixed size of 10 bytes, zero-filled after the digits. Index 12 is written as
    // "12" and eight zero bytes.
    rc = writeBlock(s, "OiIndex", index, 10);
    if (rc != ANN_SUCCESS) return rc;

    const uint32_t t = obj->type;
    // Image data comes before a metafile: a stamp with both is written from its bitmap. A stamp
    // with neither has a text-stamp mark and gets no picture.
    if ((t == ANN_TYPE_STAMP || t == ANN_TYPE_POINT || t == ANN_TYPE_PUSHPIN) && hasImage(obj->bitmap)) {
        rc = writePicture(s, obj->bitmap, mark);
    } else if ((t == ANN_TYPE_STAMP && obj->metafile.metafile) || t == ANN_TYPE_AUDIO || t == ANN_TYPE_HOTSPOT ||
               t == ANN_TYPE_FREEHANDHOTSPOT || t == ANN_TYPE_ENCRYPT || t == ANN_TYPE_VIDEO) {
        rc = writeRenderedPicture(s, obj, mark);
    }
    if (rc != ANN_SUCCESS) return rc;
    // The mark type decides here, not the object type. A rotated rectangle has become a freehand
    // line and needs its points, while an aligned one is fully described by the mark's bounds.
    if (mark.type == ANN_WANG_STRAIGHT_LINE || mark.type == ANN_WANG_FREEHAND_LINE)
        rc = writePoints(s, obj, mark.left, mark.top);
    if (rc != ANN_SUCCESS) return rc;
    // The range test relies on the numeric order of the mark constants between typed text and
    // attached note. Audio and video have picture marks, so their text is asked for separately,
    // and only when private data is written too.
    if ((mark.type >= ANN_WANG_TYPED_TEXT && mark.type <= ANN_WANG_ATTACHED_NOTE) ||
        (!wangOnly && (t == ANN_TYPE_AUDIO || t == ANN_TYPE_VIDEO)))
        rc = writeText(s, obj);
    if (rc == ANN_SUCCESS && !wangOnly) rc = writePrivate(s, obj, extended);
    return rc;
}

int writeTree(AnnStream* s, AnnObject* obj, uint32_t selectedOnly, int level, uint32_t* counter, int wangOnly,
              uint32_t menuFilter, int menuItem, uint32_t extended) {
    // At level 0 only obj itself is written, not its siblings. Below that the loop runs through
    // the whole sibling list.
    for (; obj; obj = level ? obj->nextSibling : nullptr) {
        int rc = ANN_SUCCESS;
        // A container with children is written without testing the selection or the menu filter,
        // so it appears even if none of its children pass. For a selected container the recursion
        // gets 0 as selectedOnly and takes in unselected children as well; the menu filter still
        // applies to them. An empty container is filtered like any other object.
        if (obj->type == ANN_TYPE_CONTAINER && obj->firstChild) {
            rc = writeObject(s, obj, counter, wangOnly, extended);
            if (rc == ANN_SUCCESS)
                rc = writeTree(s, obj->firstChild, obj->selected ? 0 : selectedOnly, level + 1, counter, wangOnly,
                               menuFilter, menuItem, extended);
        } else if (!(selectedOnly && !obj->selected) && !(menuFilter && !annIsAutoItemEnabled(obj, menuItem))) {
            rc = writeObject(s, obj, counter, wangOnly, extended);
        }
        if (rc != ANN_SUCCESS) return rc;
    }
    return ANN_SUCCESS;
}
}  // namespace

// Lays the mark out at fixed offsets instead of copying the struct, so compiler padding cannot
// reach the file. p must have room for ANN_WANG_MARK_SIZE bytes. Offsets not assigned below, such
// as 40 to 47 and 108 to 115, stay zero.
void annWangEncodeMark(const AnnWangMark& m, uint8_t* p) {
    std::memset(p, 0, ANN_WANG_MARK_SIZE);
    put32(p, m.type);
    put32(p + 4, uint32_t(m.left));
    put32(p + 8, uint32_t(m.top));
    put32(p + 12, uint32_t(m.right));
    put32(p + 16, uint32_t(m.bottom));
    std::memcpy(p + 20, m.color1, 4);
    std::memcpy(p + 24, m.color2, 4);
    put32(p + 28, m.highlighting);
    put32(p + 32, m.transparent);
    put32(p + 36, m.lineSize);
    put32(p + 48, uint32_t(m.fontHeight));
    put32(p + 52, uint32_t(m.fontWidth));
    put32(p + 56, uint32_t(m.escapement));
    put32(p + 60, uint32_t(m.orientation));
    put32(p + 64, uint32_t(m.weight));
    p[68] = m.italic;
    p[69] = m.underline;
    p[70] = m.strikeOut;
    p[71] = m.charSet;
    p[72] = m.outPrecision;
    p[73] = m.clipPrecision;
    p[74] = m.quality;
    p[75] = m.pitchAndFamily;
    std::memcpy(p + 76, m.face, 32);
    // The face name takes bytes 76 to 107. Clearing the last one guarantees a terminator whatever
    // m.face contains.
    p[107] = 0;
    put32(p + 116, m.visible);
    put32(p + 120, m.permissions);
}

// Returns 1 with *m filled in, or 0 if the object has no mark in the requested format. *m is
// cleared in either case, so fields not set below are zero.
int annObjectToWangMark(AnnObject* obj, AnnWangMark* m, int wangOnly) {
    std::memset(m, 0, sizeof *m);
    const uint32_t t = obj->type;
    if (wangOnly && hasNoWangForm(t)) return 0;
    // The object's own width is the default, and the cases below replace it with 0 or 1 where the
    // mark does not use it.
    uint32_t line = roundedWidth(obj);
    switch (t) {
    // Containers and the automation object carry their description in the
    // private block only: a mark that other readers do not show.
    case ANN_TYPE_CONTAINER: case ANN_TYPE_AUTOMATION: m->type = ANN_WANG_HOLLOW_RECT; line = 1; break;
    case ANN_TYPE_POINTER: case ANN_TYPE_LINE: case ANN_TYPE_RULER: m->type = ANN_WANG_STRAIGHT_LINE; break;
    case ANN_TYPE_AUDIO: case ANN_TYPE_HOTSPOT: case ANN_TYPE_VIDEO:
    case ANN_TYPE_FREEHANDHOTSPOT: case ANN_TYPE_ENCRYPT:
        m->type = ANN_WANG_IMAGE_EMBEDDED;
        line = 1;
        break;
    case ANN_TYPE_BUTTON: case ANN_TYPE_NOTE: case ANN_TYPE_PUSHPIN: m->type = ANN_WANG_ATTACHED_NOTE; line = 0; break;
    case ANN_TYPE_ELLIPSE: case ANN_TYPE_FREEHAND: case ANN_TYPE_POLYGON: case ANN_TYPE_POLYLINE:
    case ANN_TYPE_CROSSPRODUCT: case ANN_TYPE_PROTRACTOR: case ANN_TYPE_CURVE: case ANN_TYPE_CLOSEDCURVE:
    case ANN_TYPE_POLYRULER:
        m->type = ANN_WANG_FREEHAND_LINE;
        break;
    case ANN_TYPE_HILITE: m->type = ANN_WANG_FILLED_RECT; break;
    case ANN_TYPE_RECTANGLE:
        // A straight rectangle mark can only express upright sides, so any other rectangle becomes
        // a freehand line, and writePoints supplies its corners.
        if (!rectIsAxisAligned(obj->rect3)) m->type = ANN_WANG_FREEHAND_LINE;
        else if (obj->fillPattern || obj->fillMode) m->type = ANN_WANG_FILLED_RECT;
        else m->type = ANN_WANG_HOLLOW_RECT;
        break;
    case ANN_TYPE_REDACT: m->type = ANN_WANG_FILLED_RECT; line = 0; break;
    case ANN_TYPE_STAMP:
        if (!hasImage(obj->bitmap) && !obj->metafile.metafile) {
            m->type = ANN_WANG_TEXT_STAMP;
        } else {
            m->type = ANN_WANG_IMAGE_EMBEDDED;
            line = 0;
        }
        break;
    case ANN_TYPE_TEXT: m->type = ANN_WANG_TYPED_TEXT; line = 0; break;
    case ANN_TYPE_POINT: m->type = ANN_WANG_IMAGE_EMBEDDED; line = 0; break;
    case ANN_TYPE_TEXTPOINTER: case ANN_TYPE_RTF: m->type = ANN_WANG_TYPED_TEXT; break;
    default: return 0;
    }
    m->lineSize = line;

    // The usual order is foreground, then background. Filled rectangles and notes take the fill as
    // the first colour, so the two are swapped for them.
    COLORREF c1 = obj->foreColor, c2 = obj->backColor;
    if (m->type == ANN_WANG_FILLED_RECT || m->type == ANN_WANG_ATTACHED_NOTE) {
        c1 = obj->backColor;
        c2 = obj->foreColor;
        // Both colours of a redaction are its fill colour.
        if (t == ANN_TYPE_REDACT) c2 = obj->backColor;
        if (t == ANN_TYPE_BUTTON) {
            c1 = GetSysColor(COLOR_BTNFACE);
            c2 = textColorOf(obj);
        } else if (t == ANN_TYPE_NOTE || t == ANN_TYPE_PUSHPIN) {
            c2 = textColorOf(obj);
        }
    } else if (t == ANN_TYPE_STAMP || t == ANN_TYPE_TEXT || t == ANN_TYPE_TEXTPOINTER) {
        c1 = textColorOf(obj);
        c2 = obj->backColor;
    }
    toMarkColor(c1, m->color1);
    toMarkColor(c2, m->color2);

    // The bounds leave out labels. Their left and top are also the origin that writeObject hands
    // to writePoints, so the points and the mark must use the same rectangle.
    RECT b{0, 0, 0, 0};
    annGetObjectClientRect(obj, nullptr, &b, nullptr, ANN_BOUNDS_NO_LABELS);
    m->left = b.left;
    m->top = b.top;
    m->right = b.right;
    m->bottom = b.bottom;
    m->highlighting = obj->rop2 == 1 ? 1 : 0;
    m->transparent = (t == ANN_TYPE_AUDIO || t == ANN_TYPE_STAMP || t == ANN_TYPE_VIDEO || t == ANN_TYPE_ENCRYPT)
                         ? 1
                         : (obj->transparent ? 1 : 0);
    // Containers and automation objects are always marked invisible, whatever their own setting
    // is.
    m->visible = (t == ANN_TYPE_CONTAINER || t == ANN_TYPE_AUTOMATION) ? 0 : obj->visible;
    m->permissions = ANN_WANG_PERMISSIONS;
    // Without a face name the font fields all stay zero, and containers never get them.
    if (t != ANN_TYPE_CONTAINER && obj->font.face[0]) {
        m->fontHeight = int32_t(obj->font.fontSize);
        m->weight = obj->font.bold ? 700 : 400;
        m->italic = obj->font.italic ? 1 : 0;
        m->underline = obj->font.underline ? 1 : 0;
        m->strikeOut = obj->font.strikeOut ? 1 : 0;
        // The text decides the character set; the face is written in the same code page.
        const ObjectText text(obj);
        // Rich text that cannot be read acts as empty text here; the error is reported later by
        // writeText.
        const UINT cp = annTextCodePage(text.text, nullptr);
        m->charSet = charSetOf(cp);
        // The size passed is one less than the array, which keeps its last byte free for the
        // terminator set below.
        WideCharToMultiByte(cp, 0, obj->font.face, -1, m->face, sizeof m->face - 1, nullptr, nullptr);
        m->face[31] = 0;
    }
    return 1;
}

// Level 0 starts a new data set: it writes the eight-byte header and resets the counter. With any
// other level the caller continues an existing one, so its counter runs on and the siblings of obj
// are written too.
int annWriteWangTree(AnnStream* s, AnnObject* obj, uint32_t selectedOnly, int level, uint32_t* counter,
                     int wangOnly, uint32_t menuFilter, int menuItem, uint32_t extended) {
    if (!s || !obj || !counter) return ANN_ERR_INVALID_PARAMETER;
    if (level == 0) {
        const uint8_t header[8] = {0, 0, 0, 0, 1, 0, 0, 0};
        const int rc = annStreamWriteAll(s, header, 8);
        if (rc != ANN_SUCCESS) return rc;
        *counter = 0;
    }
    // Taken after the header, so that the comparison below sees only what the objects added.
    const uint32_t start = s->position;
    const int rc = writeTree(s, obj, selectedOnly, level, counter, wangOnly, menuFilter, menuItem, extended);
    if (rc != ANN_SUCCESS) return rc;
    // The result 2 tells the caller that no object was written, for instance because the selection
    // or the format left out every one. The header is already in the stream by then.
    if (level == 0 && s->position == start) return 2;
    return ANN_SUCCESS;
}
