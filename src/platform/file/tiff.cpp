// TIFF tags: reading a tag of an image file directory, the queue of tags for
// the next image save, and the save of an uncompressed RGB TIFF file.
#include <cstdlib>
#include <cstring>

#include "source.h"
#include "zwpixels.h"

namespace {
// Upper limit of one tag's value, 64 MiB, for reading and for queueing alike.
constexpr uint32_t kMaxTagBytes = 64u << 20;
constexpr uint32_t kMaxDirectories = 4096;

// Bytes per element of a TIFF field type; 0 marks an unknown type, which callers refuse.
uint32_t typeSize(uint32_t type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
    }
}

struct Reader {
    fil::Source src;
    // Must be set from the file's first two bytes before any number is decoded, since u16 and u32
    // depend on it.
    bool big = false;  // "MM"
    uint16_t u16(const uint8_t* p) const { return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[0] | p[1] << 8); }
    uint32_t u32(const uint8_t* p) const {
        return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                   : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};

// Puts the value's elements into the machine's (little-endian) order.
void toMachineOrder(uint8_t* v, uint32_t bytes, uint32_t type) {
    uint32_t w = typeSize(type);
    // A rational is two 32-bit numbers, each turned round by itself: 00 00 00 48 00 00 00 01
    // becomes 48 00 00 00 01 00 00 00. Reversing all eight bytes would also swap numerator and
    // denominator.
    if (type == 5 || type == 10) w = 4;  // two LONGs each
    if (w < 2) return;
    for (uint32_t i = 0; i + w <= bytes; i += w)
        for (uint32_t a = 0, b = w - 1; a < b; ++a, --b) {
            const uint8_t t = v[i + a];
            v[i + a] = v[i + b];
            v[i + b] = t;
        }
}

// Page number from a load option record, counted from 1. A missing record, one of another size or
// a page below 1 gives the first page. The fields are read with memcpy, so the record needs no
// alignment.
int32_t pageOf(const void* loadOptions) {
    if (!loadOptions) return 1;
    uint32_t size;
    std::memcpy(&size, loadOptions, 4);
    if (size != ZWFIL_LOAD_OPTIONS_SIZE) return 1;
    int32_t page;
    std::memcpy(&page, static_cast<const uint8_t*>(loadOptions) + 20, 4);
    return page < 1 ? 1 : page;
}

// --- the queue ---------------------------------------------------------------------
struct Queued {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    // Owned by the queue: allocated in Z_FilSetTag and freed in dropAt.
    uint8_t* data;
    uint32_t bytes;
};
// Entries 0 to g_queued - 1 are in use without gaps, and no two have the same tag.
Queued g_queue[32];
int g_queued = 0;

void dropAt(int i) {
    Z_KrnFree(g_queue[i].data, __LINE__, __FILE__);
    // Closes the gap by moving the later entries down, which keeps their order.
    for (int j = i; j + 1 < g_queued; ++j) g_queue[j] = g_queue[j + 1];
    --g_queued;
}

// --- writing -----------------------------------------------------------------------
struct Out {
    uint8_t* p = nullptr;
    uint32_t n = 0, cap = 0;
    // Once an allocation fails this stays false and every later put does nothing, so the writer
    // can check it once at the end. Offsets taken from n are meaningless after that.
    bool ok = true;
    ~Out() {
        if (p) Z_KrnFree(p, __LINE__, __FILE__);
    }
    void put(const void* b, uint32_t count) {
        if (!ok) return;
        if (n + count > cap) {
            // Doubles from 4096 until the data fits: 10000 bytes need 16384. Growing this way
            // keeps the number of reallocations small.
            uint32_t c = cap ? cap : 4096;
            while (c < n + count) c *= 2;
            // Kept apart from p, so that on failure the old block is still known and the
            // destructor frees it.
            auto* q = static_cast<uint8_t*>(Z_KrnRealloc(p, c, __LINE__, __FILE__));
            if (!q) {
                ok = false;
                return;
            }
            p = q;
            cap = c;
        }
        std::memcpy(p + n, b, count);
        n += count;
    }
    // Numbers go out in the machine's little-endian order, which is what the "II" mark of the file
    // promises.
    void u16(uint16_t v) { put(&v, 2); }
    void u32(uint32_t v) { put(&v, 4); }
    void pad() {
        // TIFF wants values and directories at even offsets, so an odd length gets one filler
        // byte.
        if (n & 1) put("", 1);
    }
};

struct Entry {
    uint16_t tag, type;
    uint32_t count;
    const uint8_t* data;  // count * size bytes
    uint32_t bytes;
    // Without data this is the value itself or the offset of a value already written; with data
    // longer than 4 bytes the save sets it to their offset.
    uint32_t inlineValue;
};
}  // namespace

extern "C" {
// Returns the value's length in bytes, 0 when the page or tag is not there, or a negative status.
// With a null buffer only type, count and length are given, so a caller can ask first and allocate
// then; the buffer must hold the full length, as no size is passed in.
int ZWFIL_API Z_FilReadTag(LPCWSTR path, uint32_t tag, uint32_t* type, uint32_t* count, void* buffer,
                           const void* loadOptions) {
    if (!path) return ZWFIL_ERR_PARAM;
    Reader r;
    int rc = r.src.open(path);
    if (rc != ZWFIL_OK) return rc;
    uint8_t head[8];
    if (!r.src.read(0, head, 8)) return ZWFIL_ERR_FORMAT;
    if (head[0] == 'I' && head[1] == 'I') r.big = false;
    else if (head[0] == 'M' && head[1] == 'M') r.big = true;
    else return ZWFIL_ERR_FORMAT;
    if (r.u16(head + 2) != 42) return ZWFIL_ERR_FORMAT;
    uint32_t ifd = r.u32(head + 4);
    // The directory of the page; the chain is followed at most so far, and a
    // directory that points back at itself or earlier ends it.
    for (int32_t page = pageOf(loadOptions); page > 1; --page) {
        uint8_t two[2];
        if (!r.src.read(ifd, two, 2)) return ZWFIL_ERR_FORMAT;
        // The link to the next directory follows the 2-byte entry count and the 12-byte entries: a
        // directory at 8 with 12 entries has it at 8 + 2 + 144 = 154.
        const uint64_t next = uint64_t(ifd) + 2 + 12ull * r.u16(two);
        uint8_t four[4];
        if (!r.src.read(next, four, 4)) return ZWFIL_ERR_FORMAT;
        const uint32_t n = r.u32(four);
        if (n == 0) return 0;  // no such page: no tag
        // Offsets must rise from one directory to the next, which rules out endless loops.
        if (n <= ifd || uint32_t(pageOf(loadOptions)) > kMaxDirectories) return ZWFIL_ERR_FORMAT;
        ifd = n;
    }
    uint8_t two[2];
    if (!r.src.read(ifd, two, 2)) return ZWFIL_ERR_FORMAT;
    const uint32_t entries = r.u16(two);
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t e[12];
        if (!r.src.read(uint64_t(ifd) + 2 + 12ull * i, e, 12)) return ZWFIL_ERR_FORMAT;
        // Looks through the entries one by one and takes the first match, so it does not depend on
        // their being sorted.
        if (r.u16(e) != tag) continue;
        const uint32_t t = r.u16(e + 2), n = r.u32(e + 4);
        const uint64_t bytes = uint64_t(typeSize(t)) * n;
        // Checked before anything is reported, so a caller does not allocate for a length that the
        // file could not hold.
        if (!typeSize(t) || bytes > kMaxTagBytes || bytes > r.src.size()) return ZWFIL_ERR_FORMAT;
        if (type) *type = t;
        if (count) *count = n;
        // A tag with no elements also returns 0, but type and count have been set by then, unlike
        // for a missing tag.
        if (!buffer || bytes == 0) return int(bytes);
        auto* out = static_cast<uint8_t*>(buffer);
        // Values of up to 4 bytes, such as two SHORTs, sit in the entry itself from its first byte
        // on; for longer ones the same field holds their offset in the file.
        if (bytes <= 4) std::memcpy(out, e + 8, size_t(bytes));
        else if (!r.src.read(r.u32(e + 8), out, uint32_t(bytes))) return ZWFIL_ERR_FORMAT;
        // Both branches copy raw file bytes, so an "MM" file needs its elements swapped here.
        if (r.big) toMachineOrder(out, uint32_t(bytes), t);
        return int(bytes);
    }
    return 0;
}

int ZWFIL_API Z_FilSetTag(uint32_t tag, uint32_t type, uint32_t count, const void* data) {
    if (tag > 0xFFFF || !typeSize(type)) return ZWFIL_ERR_PARAM;
    // The old value is dropped first, so a tag is queued at most once and can be replaced even
    // when the queue is full.
    for (int i = 0; i < g_queued; ++i)
        if (g_queue[i].tag == tag) {
            dropAt(i);
            break;
        }
    // No data means that the call only removes the tag.
    if (!count || !data) return ZWFIL_OK;
    const uint64_t bytes = uint64_t(typeSize(type)) * count;
    if (bytes > kMaxTagBytes) return ZWFIL_ERR_PARAM;
    if (g_queued == int(sizeof g_queue / sizeof g_queue[0])) return ZWFIL_ERR_NO_MEMORY;
    // A private copy, since the value is used only at the next save and the caller's memory may be
    // gone by then.
    auto* copy = static_cast<uint8_t*>(Z_KrnAlloc(1, uint32_t(bytes), __LINE__, __FILE__));
    if (!copy) return ZWFIL_ERR_NO_MEMORY;
    std::memcpy(copy, data, size_t(bytes));
    g_queue[g_queued++] = Queued{uint16_t(tag), uint16_t(type), count, copy, uint32_t(bytes)};
    return ZWFIL_OK;
}

int ZWFIL_API Z_FilQueuedTagCount(void) { return g_queued; }

void ZWFIL_API Z_FilClearTags(void) {
    while (g_queued) dropAt(g_queued - 1);
}

// Builds the complete file in memory, in the order header, pixels, longer values, directory, and
// only then writes it to disk. The redirection name is refused because a redirection serves reads
// only.
int ZWFIL_API Z_FilSaveFile(LPCWSTR path, const ZwBitmap* bmp, uint32_t bmpSize, const void* saveOptions) {
    if (!path || !bmp || bmpSize != ZWKRN_BITMAP_SIZE || !zwpix::hasData(bmp) || fil::isRedirectName(path))
        return ZWFIL_ERR_PARAM;
    // The picture as displayed, 24-bit BGR rows, top to bottom.
    ZwBitmap rgb;
    Z_KrnInitBitmap(&rgb, sizeof rgb);
    // The depth change works in place, so it is done on a copy and the caller's picture stays
    // unchanged.
    int rc = Z_KrnCopyBitmap(&rgb, bmp, sizeof rgb);
    if (rc == ZWKRN_OK && rgb.bitsPerPixel != 24) rc = Z_KrnChangeBitmapColorRes(&rgb, sizeof rgb, 24);
    if (rc != ZWKRN_OK) {
        Z_KrnFreeBitmap(&rgb, sizeof rgb);
        // A positive code other than success would look like no error to callers that test for
        // negative values, so it is turned into one.
        return rc < 0 ? rc : ZWFIL_ERR_NO_MEMORY;
    }
    const uint32_t w = uint32_t(zwpix::displayWidth(&rgb)), h = uint32_t(zwpix::displayHeight(&rgb)), row = w * 3;
    // The exported rows are padded to 4 bytes, the rows in the file are not: a width of 5 gives 15
    // bytes of pixels in a 16-byte row.
    const uint32_t rowBytes = (row + 3) & ~3u;
    const uint32_t xres = uint32_t(rgb.xResolution > 0 ? rgb.xResolution : 96);
    const uint32_t yres = uint32_t(rgb.yResolution > 0 ? rgb.yResolution : 96);

    Out o;
    o.put("II", 2);
    o.u16(42);
    o.u32(0);  // directory offset, patched
    // Pixel data first, RGB.
    const uint32_t pixels = o.n;
    // In 64 bits, so the size cannot wrap. An empty picture or one of 1 GiB or more gets no block
    // and ends as an out-of-memory error through o.ok.
    const uint64_t all = uint64_t(rowBytes) * h;
    auto* rows = all && all < 0x40000000u ? static_cast<uint8_t*>(Z_KrnAlloc(1, uint32_t(all), __LINE__, __FILE__))
                                          : nullptr;
    if (!rows) o.ok = false;
    else zwpix::exportDisplayRows(&rgb, rows, rowBytes);
    for (uint32_t y = 0; o.ok && y < h; ++y) {
        uint8_t* line = rows + size_t(y) * rowBytes;
        for (uint32_t x = 0; x < w; ++x) {  // BGR to RGB
            const uint8_t t = line[3 * x];
            line[3 * x] = line[3 * x + 2];
            line[3 * x + 2] = t;
        }
        // Only the pixel bytes are written; the strip's byte count, row * h, relies on that.
        o.put(line, row);
    }
    if (rows) Z_KrnFree(rows, __LINE__, __FILE__);
    Z_KrnFreeBitmap(&rgb, sizeof rgb);
    o.pad();
    // Three SHORTs take 6 bytes and do not fit into the 4-byte field of an entry, so they are
    // stored here and referred to by offset.
    const uint32_t bitsAt = o.n;
    o.u16(8), o.u16(8), o.u16(8);
    o.pad();
    const uint32_t resAt = o.n;
    // Two rationals of 8 bytes each, horizontal then vertical, over a denominator of 1; the
    // vertical one therefore starts at resAt + 8.
    o.u32(xres), o.u32(1), o.u32(yres), o.u32(1);

    // Room enough: 12 entries of its own and at most 32 queued ones make 44.
    Entry list[64];
    int n = 0;
    auto add = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        list[n++] = Entry{tag, type, count, nullptr, 0, value};
    };
    // The entries of a baseline RGB picture: uncompressed, three samples per pixel, resolution per
    // inch, and all rows in a single strip, so that one offset and one byte count describe the
    // pixels.
    add(256, 4, 1, w);
    add(257, 4, 1, h);
    add(258, 3, 3, bitsAt);
    add(259, 3, 1, 1);
    add(262, 3, 1, 2);
    add(273, 4, 1, pixels);
    add(277, 3, 1, 3);
    add(278, 4, 1, h);
    add(279, 4, 1, row * h);
    add(282, 5, 1, resAt);
    add(283, 5, 1, resAt + 8);
    add(296, 3, 1, 2);
    // The queued tags, their values after the directory's own.
    for (int i = 0; i < g_queued; ++i) {
        bool replaced = false;
        for (int j = 0; j < n; ++j)
            if (list[j].tag == g_queue[i].tag) replaced = true;
        // The directory's own entries win: a queued tag 256, for example, is left out, so it
        // cannot contradict the pixels written.
        if (replaced) continue;
        list[n++] = Entry{g_queue[i].tag, g_queue[i].type, g_queue[i].count, g_queue[i].data, g_queue[i].bytes, 0};
    }
    // TIFF requires the entries in ascending order of tag; an insertion sort is enough for so few.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && list[j - 1].tag > list[j].tag; --j) {
            const Entry t = list[j];
            list[j] = list[j - 1];
            list[j - 1] = t;
        }
    for (int i = 0; i < n; ++i) {
        // Longer values must be written before the directory, whose entries need their offsets.
        if (!list[i].data || list[i].bytes <= 4) continue;
        o.pad();
        list[i].inlineValue = o.n;
        o.put(list[i].data, list[i].bytes);
    }
    o.pad();
    const uint32_t ifd = o.n;
    o.u16(uint16_t(n));
    for (int i = 0; i < n; ++i) {
        const Entry& e = list[i];
        o.u16(e.tag);
        o.u16(e.type);
        o.u32(e.count);
        // Short values go into the entry itself, filled up with zeros so that each entry keeps its
        // 12 bytes.
        if (e.data && e.bytes <= 4) {
            uint8_t v[4] = {};
            std::memcpy(v, e.data, e.bytes);
            o.put(v, 4);
        } else if (!e.data && e.type == 3 && e.count == 1) {
            // A single SHORT fills the first two bytes of the field, and the other two are zero.
            o.u16(uint16_t(e.inlineValue));
            o.u16(0);
        } else {
            o.u32(e.inlineValue);
        }
    }
    // A zero link ends the chain of directories: the file has one page.
    o.u32(0);
    // The one check for all the puts above; it must come before the patch below, which needs the
    // buffer to be there.
    if (!o.ok) return ZWFIL_ERR_NO_MEMORY;
    // The directory comes last, so its offset is known only now and goes into the 4 bytes left at
    // offset 4.
    std::memcpy(o.p + 4, &ifd, 4);

    // Written beside the old file, which it replaces only once whole.
    ZwKrnReplace r;
    if (Z_KrnFdBeginReplace(path, &r) != 1) return ZWFIL_ERR_FILE_OPEN;
    uint32_t done = 0;
    while (done < o.n) {
        const uint32_t want = o.n - done < 32767 ? o.n - done : 32767;
        const int put = Z_KrnFdWrite(r.fd, o.p + done, int(want));
        if (put <= 0) break;
        done += uint32_t(put);
    }
    // The end call comes first in the condition so that it runs after a failed write too, and is
    // told whether all bytes went out.
    if (Z_KrnFdEndReplace(&r, done == o.n) != 1 || done != o.n) return ZWFIL_ERR_FILE_OPEN;
    // The queue is emptied only after a successful save, so a failed one can be repeated with the
    // same tags.
    Z_FilClearTags();
    return ZWFIL_OK;
}
}
