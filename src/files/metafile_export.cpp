// Metafile export: the tree's enhanced metafile written as it is (EMF) or
// converted to a Windows metafile behind a placeable header (WMF).
#include "files/metafile_export.h"

#include <cstring>
#include <optional>

#include "render/dashes.h"
#include "render/print.h"
#include "zwkrn.h"

namespace {

// Stores the low byte first whatever the alignment of p, so fields can sit at any offset of a
// header: 0x9AC6 becomes C6 9A.
void putU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The low half goes first, so 0x9AC6CDD7 is stored as D7 CD C6 9A.
void putU32(uint8_t* p, uint32_t v) {
    putU16(p, uint16_t(v));
    putU16(p + 2, uint16_t(v >> 16));
}

// Each byte is widened to 32 bits before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Written in pieces no larger than a 16-bit size can describe.
constexpr uint32_t kPiece = 65534;

// Stops at the first piece that fails and returns its code; pieces already written stay in the
// stream. 150000 bytes go out as 65534, 65534 and 18932; a count of 0 writes nothing and succeeds.
int writePieces(AnnStream* s, const uint8_t* bytes, uint32_t count) {
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = count - done < kPiece ? count - done : kPiece;
        const int rc = annStreamWriteAll(s, bytes + done, n);
        if (rc != ANN_SUCCESS) return rc;
        done += n;
    }
    return ANN_SUCCESS;
}

// The resolution of the page, 96 where the container gives none.
int pageDpi(double dpi) {
    // The fraction is cut off before the test, so 0.5 also counts as no resolution and gives 96.
    // The result is above zero, which the divisions in annRewriteEmfHeader rely on.
    const int v = int(dpi);
    return v > 0 ? v : 96;
}

}  // namespace

// The fields that are not set below, at bytes 4 and 16 to 19, stay zero from the memset. Bounds
// keep only their low 16 bits.
void annBuildPlaceableHeader(const RECT* bounds, uint8_t out[ANN_WMF_HEADER_SIZE]) {
    std::memset(out, 0, ANN_WMF_HEADER_SIZE);
    putU32(out, 0x9AC6CDD7u);
    putU16(out + 6, uint16_t(int16_t(bounds->left)));
    putU16(out + 8, uint16_t(int16_t(bounds->top)));
    putU16(out + 10, uint16_t(int16_t(bounds->right)));
    putU16(out + 12, uint16_t(int16_t(bounds->bottom)));
    putU16(out + 14, 96);
    // Must come after all other fields are in place, since it covers bytes 0 to 19; the sum itself
    // goes to bytes 20 and 21.
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= uint16_t(out[i] | out[i + 1] << 8);
    putU16(out + 20, sum);
}

// Renders the tree, takes the metafile's bits into memory and only then writes, so a failure to
// render or convert leaves the stream untouched.
int annWriteMetafile(AnnStream* s, AnnObject* obj, uint32_t selectedOnly, uint32_t menuFilter, int menuItem,
                     uint32_t format) {
    const bool wmf = format == 1;
    HENHMETAFILE emf = nullptr;
    {
        // What a Windows metafile cannot hold is recorded in forms it can.
        std::optional<AnnWmfRecordingScope> recording;
        // The scope ends with the block, so the special recording covers the rendering alone and
        // not the conversion below.
        if (wmf) recording.emplace();
        emf = annRenderEnhMetaFile(obj, int(selectedOnly), int(menuFilter), menuItem);
    }
    if (!emf) return ANN_ERR_NO_MEMORY;
    const AnnObject* top = annTopObject(obj);
    // The conversion to a Windows metafile needs a reference device. Both formats depend on this
    // context: without it size stays 0 and the call ends in ANN_ERR_NO_MEMORY.
    HDC screen = Z_KrnGetDC(nullptr, __LINE__, __FILE__);
    UINT size = 0;
    // With no buffer the call returns the bytes needed; the second call must then deliver exactly
    // that many.
    if (screen) size = wmf ? GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, screen)
                           : GetEnhMetaFileBits(emf, 0, nullptr);
    uint8_t* bits = size ? static_cast<uint8_t*>(KRN_ALLOC(size, 1)) : nullptr;
    UINT got = 0;
    if (bits) got = wmf ? GetWinMetaFileBits(emf, size, bits, MM_ANISOTROPIC, screen)
                        : GetEnhMetaFileBits(emf, size, bits);
    if (screen) Z_KrnReleaseDC(nullptr, screen);
    Z_KrnDeleteEnhMetaFile(emf);
    if (!bits || got != size) {
        if (bits) KRN_FREE(bits);
        return ANN_ERR_NO_MEMORY;
    }
    int rc = ANN_SUCCESS;
    // The placeable header must precede the bits. An enhanced metafile carries its own header as
    // its first record, so nothing is put before it.
    if (wmf) {
        uint8_t header[ANN_WMF_HEADER_SIZE];
        annBuildPlaceableHeader(&top->clientBounds, header);
        rc = annStreamWriteAll(s, header, sizeof header);
    }
    if (rc == ANN_SUCCESS) rc = writePieces(s, bits, size);
    KRN_FREE(bits);
    // Saved over a longer old content, nothing of its tail may remain.
    if (rc == ANN_SUCCESS) rc = annStreamCut(s);
    return rc;
}

// Once the file is open, each step runs only while rc is still success, and all paths meet at the
// end, where the buffer is freed and the descriptor closed.
int annRewriteEmfHeader(const wchar_t* fileName, AnnObject* obj) {
    if (!fileName || !obj) return ANN_ERR_INVALID_PARAMETER;
    const int fd = Z_KrnFdOpen(fileName, ZWKRN_O_RDWR | 0x0100, ZWKRN_S_READ | ZWKRN_S_WRITE);
    if (fd < 0) return ANN_ERR_FILE_OPEN;
    int rc = ANN_SUCCESS;
    uint8_t first[ANN_EMF_HEADER_MIN];
    uint8_t* header = nullptr;
    uint32_t headerSize = 0;
    const int64_t fileSize = Z_KrnFdSeek(fd, 0, 0, 2);
    if (fileSize < ANN_EMF_HEADER_MIN || Z_KrnFdSeek(fd, 0, 0, 0) != 0 ||
        Z_KrnFdRead(fd, first, sizeof first) != int(sizeof first)) {
        rc = ANN_ERR_FILE_FORMAT;
    } else {
        // The header's own size must hold the fields rewritten and lie within the file.
        headerSize = getU32(first + 4);
        if (headerSize < ANN_EMF_HEADER_MIN || headerSize > uint64_t(fileSize) || headerSize > ANN_FILE_CHUNK)
            rc = ANN_ERR_FILE_FORMAT;
    }
    if (rc == ANN_SUCCESS) {
        // The whole header is read again from byte 0, so that the fields not set below are written
        // back as they were.
        header = static_cast<uint8_t*>(KRN_ALLOC(headerSize, 1));
        if (!header) rc = ANN_ERR_NO_MEMORY;
    }
    if (rc == ANN_SUCCESS && (Z_KrnFdSeek(fd, 0, 0, 0) != 0 ||
                              Z_KrnFdRead(fd, header, int(headerSize)) != int(headerSize)))
        rc = ANN_ERR_FILE_FORMAT;
    if (rc == ANN_SUCCESS) {
        const AnnObject* top = annTopObject(obj);
        const RECT& cb = top->clientBounds;
        const int dpiX = pageDpi(top->bitmapDpiX), dpiY = pageDpi(top->bitmapDpiY);
        putU32(header + 8, uint32_t(cb.left));
        putU32(header + 12, uint32_t(cb.top));
        putU32(header + 16, uint32_t(cb.right));
        putU32(header + 20, uint32_t(cb.bottom));
        putU32(header + 24, 0);
        putU32(header + 28, 0);
        // The frame is in hundredths of a millimetre, 2540 to the inch, rounded by adding half the
        // divisor: 960 pixels at 96 per inch give (2438400 + 48) / 96 = 25400, which is 254 mm.
        putU32(header + 32, uint32_t((cb.right * 2540 + dpiX / 2) / dpiX));
        putU32(header + 36, uint32_t((cb.bottom * 2540 + dpiY / 2) / dpiY));
        putU32(header + 40, 0x464D4520u);
        putU32(header + 44, 0x10000u);
        // The device is described as ten inches each way: 10 * dpi pixels over 254 mm. At 96 that
        // is 960 pixels, the same density the frame was computed with.
        putU32(header + 72, uint32_t(10 * dpiX));
        putU32(header + 76, uint32_t(10 * dpiY));
        putU32(header + 80, 254);
        putU32(header + 84, 254);
        putU32(header + 96, 0);
        // The device's size in micrometres, where the header has the field.
        if (headerSize >= 108) {
            putU32(header + 100, 254000);
            putU32(header + 104, 254000);
        }
        // Only the header's bytes are overwritten; the records behind it keep their place because
        // the size does not change.
        if (Z_KrnFdSeek(fd, 0, 0, 0) != 0 || Z_KrnFdWrite(fd, header, int(headerSize)) != int(headerSize))
            rc = ANN_ERR_FILE_WRITE;
    }
    if (header) KRN_FREE(header);
    Z_KrnFdClose(fd);
    return rc;
}
