// Metafile bytes: the enhanced header and record chain, the Windows metafile
// header and record chain, and the placeable header in front of it.
#include <cstring>

#include "metafile_format.h"

namespace {
constexpr uint32_t kEmrHeader = 1, kEmrEof = 14;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// The last header field read below starts at offset 84 and ends at byte 88.
constexpr uint32_t kEmfMinHeader = 88;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kPlaceableSize = 22;
constexpr uint32_t kWmfHeader = 18;
constexpr uint16_t kMetaEof = 0x0000, kMetaSetWindowOrg = 0x020B, kMetaSetWindowExt = 0x020C;
constexpr int kScreenDpi = 96;

uint32_t u32(const uint8_t* p) {
    uint32_t v;
    // Copied rather than dereferenced because the address may be unaligned, as after the 22-byte
    // placeable header.
    std::memcpy(&v, p, 4);
    return v;
}
int32_t i32(const uint8_t* p) {
    return int32_t(u32(p));
}
uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
int16_t i16(const uint8_t* p) {
    return int16_t(u16(p));
}

// Computes v * num / den, rounded to nearest with halves away from zero for a positive den, then
// clamped to 32 bits. 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3; a zero den gives 0.
int32_t scale(int64_t v, int64_t num, int64_t den) {
    if (den == 0) return 0;
    int64_t r = (v * num + (v >= 0 ? den / 2 : -den / 2)) / den;
    if (r > INT32_MAX) r = INT32_MAX;
    if (r < INT32_MIN) r = INT32_MIN;
    return int32_t(r);
}

bool looksEnhanced(const uint8_t* b, uint32_t size) {
    // 44 bytes is just enough to read the signature at offset 40.
    return size >= 44 && u32(b) == kEmrHeader && u32(b + 40) == kEmfSignature;
}

int parseEnhanced(const uint8_t* b, uint32_t size, dis::MetafileBytes* out) {
    if (size < kEmfMinHeader) return ZWDIS_ERR_FORMAT;
    const uint32_t headerSize = u32(b + 4);
    const uint32_t total = u32(b + 48);
    const uint32_t records = u32(b + 52);
    if (headerSize < kEmfMinHeader || headerSize % 4 || headerSize > size) return ZWDIS_ERR_FORMAT;
    // The 20 bytes beyond the header leave room for an end record. The buffer may be longer than
    // the stated total; the excess is ignored.
    if (total < headerSize + 20 || total % 4 || total > size) return ZWDIS_ERR_FORMAT;
    const uint32_t descChars = u32(b + 60), descOffset = u32(b + 64);
    // The offset is checked first so that the subtraction can't wrap, and the count of 16-bit
    // characters is doubled in 64 bits for the same reason.
    if (descChars && (descOffset < kEmfMinHeader || descOffset > headerSize ||
                      uint64_t(descChars) * 2 > headerSize - descOffset))
        return ZWDIS_ERR_FORMAT;
    // The record chain: each at least 8 bytes, a multiple of 4, inside the
    // stated total, the last one the end record, their number as stated.
    uint32_t at = 0, count = 0;
    bool ended = false;
    while (at < total) {
        if (total - at < 8) return ZWDIS_ERR_FORMAT;
        const uint32_t type = u32(b + at), len = u32(b + at + 4);
        // Comparing with what is left, rather than adding to the position, avoids overflow; the
        // minimum of 8 guarantees that the walk advances.
        if (len < 8 || len % 4 || len > total - at) return ZWDIS_ERR_FORMAT;
        // The first record must be the header, and no later record may be one.
        if ((count == 0) != (type == kEmrHeader)) return ZWDIS_ERR_FORMAT;
        ++count;
        at += len;
        if (type == kEmrEof) {
            ended = true;
            break;
        }
    }
    // Since the walk stops at the end record, a position short of the total means bytes after it,
    // which are refused.
    if (!ended || at != total || count != records) return ZWDIS_ERR_FORMAT;

    const int32_t bl = i32(b + 8), bt = i32(b + 12), br = i32(b + 16), bb = i32(b + 20);
    const int32_t fl = i32(b + 24), ft = i32(b + 28), fr = i32(b + 32), fb = i32(b + 36);
    const int32_t devX = i32(b + 72), devY = i32(b + 76), mmX = i32(b + 80), mmY = i32(b + 84);
    // Pixels per inch from the device's size in pixels and millimetres, with 25.4 written as 254 /
    // 10: 1920 pixels over 508 mm give 96.
    const int32_t dpiX = devX > 0 && mmX > 0 ? scale(devX, 254, int64_t(mmX) * 10) : kScreenDpi;
    const int32_t dpiY = devY > 0 && mmY > 0 ? scale(devY, 254, int64_t(mmY) * 10) : kScreenDpi;
    out->enhanced = true;
    out->bits = b;
    out->size = total;
    // A tiny quotient can round to 0; the fallback keeps the resolution positive, as the divisions
    // below need.
    out->xResolution = dpiX > 0 ? dpiX : kScreenDpi;
    out->yResolution = dpiY > 0 ? dpiY : kScreenDpi;
    // An inch is 2540 frame units. A frame from 0 to 5080 at 120 pixels per inch gives a window
    // width of 240 and, at the screen's 96, a viewport width of 192.
    if (fr > fl && fb > ft) {
        // The frame, in 0.01 mm, in pixels of the reference device.
        out->windowLeft = scale(fl, out->xResolution, 2540);
        out->windowTop = scale(ft, out->yResolution, 2540);
        // Widened before subtracting, because the difference of two 32-bit values may not fit in
        // 32 bits.
        out->windowWidth = scale(int64_t(fr) - fl, out->xResolution, 2540);
        out->windowHeight = scale(int64_t(fb) - ft, out->yResolution, 2540);
        out->viewportWidth = scale(int64_t(fr) - fl, kScreenDpi, 2540);
        out->viewportHeight = scale(int64_t(fb) - ft, kScreenDpi, 2540);
    } else {
        // No frame: the bounds (inclusive), in reference pixels.
        out->windowLeft = bl;
        out->windowTop = bt;
        // Bounds 0 to 99 are 100 pixels wide; reversed bounds give 0.
        out->windowWidth = br >= bl ? int32_t(int64_t(br) - bl + 1) : 0;
        out->windowHeight = bb >= bt ? int32_t(int64_t(bb) - bt + 1) : 0;
        out->viewportWidth = scale(out->windowWidth, kScreenDpi, out->xResolution);
        out->viewportHeight = scale(out->windowHeight, kScreenDpi, out->yResolution);
    }
    return ZWDIS_OK;
}

bool looksWindows(const uint8_t* b, uint32_t size) {
    // The third test is the header's length in words, 9, which matches the 18 bytes of kWmfHeader.
    return size >= kWmfHeader && (u16(b) == 1 || u16(b) == 2) && u16(b + 2) == 9 &&
           (u16(b + 4) == 0x0100 || u16(b + 4) == 0x0300);
}

// A Windows metafile without placeable header; the window comes from its first
// SetWindowOrg and SetWindowExt records, the rest is left to the caller.
int parseWindows(const uint8_t* b, uint32_t size, dis::MetafileBytes* out) {
    if (!looksWindows(b, size)) return ZWDIS_ERR_FORMAT;
    const uint64_t total = uint64_t(u32(b + 6)) * 2;  // in 16-bit words
    const uint32_t maxRecord = u32(b + 12);           // in words
    // The smallest record takes 6 bytes, a 32-bit length and a 16-bit function, so a header with
    // no record after it is refused.
    if (total < kWmfHeader + 6 || total > size) return ZWDIS_ERR_FORMAT;
    bool haveOrg = false, haveExt = false, ended = false;
    uint64_t at = kWmfHeader;
    while (at < total) {
        if (total - at < 6) return ZWDIS_ERR_FORMAT;
        const uint32_t words = u32(b + at);
        const uint16_t function = u16(b + at + 4);
        // Lengths are in words and include the record's own 3-word head; a length of 0 would
        // otherwise keep the loop in place. No record may exceed the largest size stated in the
        // header.
        if (words < 3 || uint64_t(words) * 2 > total - at || words > maxRecord) return ZWDIS_ERR_FORMAT;
        // Five words are the head plus two parameters, so the reads at 6 and 8 stay inside the
        // record. Later records of the same kind are ignored.
        if (function == kMetaSetWindowOrg && words >= 5 && !haveOrg) {
            // The parameters are stored with y before x.
            out->windowTop = i16(b + at + 6);
            out->windowLeft = i16(b + at + 8);
            haveOrg = true;
        } else if (function == kMetaSetWindowExt && words >= 5 && !haveExt) {
            out->windowHeight = i16(b + at + 6);
            out->windowWidth = i16(b + at + 8);
            haveExt = true;
        }
        at += uint64_t(words) * 2;
        if (function == kMetaEof) {
            ended = true;
            break;
        }
    }
    if (!ended || at != total) return ZWDIS_ERR_FORMAT;
    out->enhanced = false;
    out->bits = b;
    // Bytes after the stated total are left out of the size handed on.
    out->size = uint32_t(total);
    return ZWDIS_OK;
}
}  // namespace

namespace dis {
// Tries the enhanced signature, then the placeable key, then a bare Windows header. The result
// points into the caller's bytes, which must outlive it. After an error the output may be partly
// filled and must not be used.
int parseMetafile(const uint8_t* bytes, uint32_t size, MetafileBytes* out) {
    if (!bytes || !out) return ZWDIS_ERR_PARAM;
    *out = MetafileBytes{};
    if (looksEnhanced(bytes, size)) return parseEnhanced(bytes, size, out);
    if (size >= 4 && u32(bytes) == kPlaceableKey) {
        if (size < kPlaceableSize) return ZWDIS_ERR_FORMAT;
        const int16_t l = i16(bytes + 6), t = i16(bytes + 8), r = i16(bytes + 10), bt = i16(bytes + 12);
        int inch = u16(bytes + 14);
        // Zero units per inch would make the viewport sizes 0, so the screen resolution stands in.
        if (inch == 0) inch = kScreenDpi;
        // The result's bytes start after the placeable header, which SetMetaFileBitsEx does not
        // take.
        const int rc = parseWindows(bytes + kPlaceableSize, size - kPlaceableSize, out);
        if (rc != ZWDIS_OK) return rc;
        // The placeable header's box and units per inch describe the picture.
        out->windowLeft = l;
        out->windowTop = t;
        // These replace any window found in the records. The subtraction is done in int, so a span
        // beyond 16 bits, such as -30000 to 30000, is kept.
        out->windowWidth = r - l;
        out->windowHeight = bt - t;
        out->xResolution = out->yResolution = inch;
        // The same physical size at screen resolution: a width of 1440 at 1440 units per inch
        // gives 96.
        out->viewportWidth = scale(out->windowWidth, kScreenDpi, inch);
        out->viewportHeight = scale(out->windowHeight, kScreenDpi, inch);
        return ZWDIS_OK;
    }
    if (looksWindows(bytes, size)) {
        const int rc = parseWindows(bytes, size, out);
        if (rc != ZWDIS_OK) return rc;
        // No physical size: no viewport; the screen resolution.
        out->xResolution = out->yResolution = kScreenDpi;
        // The viewport stays at the zeros set on entry, as does the window when the records set
        // none.
        return ZWDIS_OK;
    }
    return ZWDIS_ERR_WRONG_FORMAT;
}
}  // namespace dis
