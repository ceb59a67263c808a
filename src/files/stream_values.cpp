// The value codec of annotation streams: 32-bit numbers, flags, doubles and
// byte blobs, each in a coded form (little-endian raw bytes) and a text form
// (one printable line per value, blobs in lines of 6-bit characters).
#include <cstring>

#include "files/numbers.h"
#include "files/stream.h"

namespace {
constexpr uint32_t kBlobLineBytes = ANN_BLOB_LINE_CHARS / 4 * 3;  // 45

// Characters of a text blob, read line by line; a line that comes empty means
// the stream ended inside the blob.
class BlobCharReader {
public:
    explicit BlobCharReader(AnnStream* s) : s_(s) {}
    // Hands out one 6-bit value per call. The buffer starts zeroed, so the first call already
    // reads a line, and a new line is fetched only when the current one is used up.
    int next(uint8_t* value) {
        if (!line_[pos_]) {
            const int rc = annStreamReadLine(s_, line_);
            if (rc != ANN_SUCCESS) return rc;
            pos_ = 0;
            // Without this check the position would stand on the terminator again and the next
            // character would be taken from an empty line.
            if (!line_[0]) return ANN_ERR_FILE_FORMAT;
        }
        *value = uint8_t((uint8_t(line_[pos_++]) - 0x20) & 0x3F);
        return ANN_SUCCESS;
    }

private:
    AnnStream* s_;
    char line_[ANN_LINE_BUFFER] = {};
    int pos_ = 0;
};

// Decodes a count-byte text blob, keeping the first keep bytes in dest.
int readBlobText(AnnStream* s, uint8_t* dest, uint32_t keep, uint32_t count) {
    BlobCharReader chars(s);
    uint32_t done = 0;
    while (done < count) {
        const uint32_t n = count - done < 3 ? count - done : 3;
        uint8_t v[4] = {};
        // A group of n bytes takes n + 1 characters, so a short last group of 1 or 2 bytes reads 2
        // or 3 characters, as annWriteBlobText writes them. The unread entries of v stay 0.
        for (uint32_t k = 0; k <= n; ++k) {
            const int rc = chars.next(&v[k]);
            if (rc != ANN_SUCCESS) return rc;
        }
        // For a single byte 0x41 the text is "00": both characters give 0x10, and 0x10 << 2 | 0x10
        // >> 4 is 0x41 again.
        const uint8_t b[3] = {uint8_t(v[0] << 2 | v[1] >> 4), uint8_t((v[1] & 0x0F) << 4 | v[2] >> 2),
                              uint8_t((v[2] & 0x03) << 6 | v[3])};
        // done counts the bytes beyond keep as well, so the whole blob is consumed while dest
        // receives at most keep bytes.
        for (uint32_t k = 0; k < n; ++k, ++done)
            if (done < keep) dest[done] = b[k];
    }
    return ANN_SUCCESS;
}

int writeTextLine(AnnStream* s, int (*format)(char*, uint32_t), uint32_t value) {
    char text[ANN_NUMBER_BUFFER];
    format(text, value);
    return annWriteLine(s, text);
}

// Gives the number formatter the exact signature that the function pointer of writeTextLine asks
// for.
int formatUnsigned(char* out, uint32_t v) { return annFormatUInt(out, v); }
}  // namespace

// --- text-only members -------------------------------------------------------------

int annWriteUIntLine(AnnStream* s, uint32_t value) { return writeTextLine(s, formatUnsigned, value); }
int annWriteULongLine(AnnStream* s, uint32_t value) { return writeTextLine(s, formatUnsigned, value); }

int annWriteDoubleLine(AnnStream* s, double value) {
    char text[ANN_NUMBER_BUFFER];
    annFormatDoubleG9(text, value);
    return annWriteLine(s, text);
}

int annReadUIntLine(AnnStream* s, uint32_t* value) {
    char line[ANN_LINE_BUFFER];
    // On a text line, a failed read and a malformed number both come back as ANN_ERR_FILE_FORMAT,
    // and *value is assigned only after a successful parse.
    if (annStreamReadLine(s, line) != ANN_SUCCESS) return ANN_ERR_FILE_FORMAT;
    uint32_t v;
    if (!annParseUnsigned(line, 10, &v)) return ANN_ERR_FILE_FORMAT;
    *value = v;
    return ANN_SUCCESS;
}

int annReadDoubleLine(AnnStream* s, double* value) {
    char line[ANN_LINE_BUFFER];
    if (annStreamReadLine(s, line) != ANN_SUCCESS) return ANN_ERR_FILE_FORMAT;
    double v;
    if (!annParseDouble(line, &v)) return ANN_ERR_FILE_FORMAT;
    *value = v;
    return ANN_SUCCESS;
}

// A count of 0 writes no line at all. That matches readBlobText, which reads none for it, so the
// two stay in step.
int annWriteBlobText(AnnStream* s, const void* bytes, uint32_t count) {
    if (count && !bytes) return ANN_ERR_INVALID_PARAMETER;
    auto* p = static_cast<const uint8_t*>(bytes);
    char line[ANN_BLOB_LINE_CHARS + 1];
    // Each full line holds 45 bytes in 60 characters. A blob of 46 bytes gives one such line and a
    // second line of 2 characters for the last byte.
    for (uint32_t at = 0; at < count; at += kBlobLineBytes) {
        const uint32_t lineBytes = count - at < kBlobLineBytes ? count - at : kBlobLineBytes;
        int n = 0;
        for (uint32_t g = 0; g < lineBytes; g += 3) {
            const uint32_t left = lineBytes - g;
            const uint8_t b0 = p[at + g];
            // Bytes past the end count as 0, so the last character of a short group carries zero
            // bits in its unused places.
            const uint8_t b1 = left > 1 ? p[at + g + 1] : 0;
            const uint8_t b2 = left > 2 ? p[at + g + 2] : 0;
            line[n++] = char(0x20 + (b0 >> 2));
            line[n++] = char(0x20 + ((b0 & 0x03) << 4 | b1 >> 4));
            if (left > 1) line[n++] = char(0x20 + ((b1 & 0x0F) << 2 | b2 >> 6));
            if (left > 2) line[n++] = char(0x20 + (b2 & 0x3F));
        }
        line[n] = '\0';
        const int rc = annWriteLine(s, line);
        if (rc != ANN_SUCCESS) return rc;
    }
    return ANN_SUCCESS;
}

int annReadBlobText(AnnStream* s, void* bytes, uint32_t count) {
    if (count && !bytes) return ANN_ERR_INVALID_PARAMETER;
    return readBlobText(s, static_cast<uint8_t*>(bytes), count, count);
}

// --- both forms ------------------------------------------------------------------------

int annWriteU32(AnnStream* s, uint32_t value, uint32_t flags) {
    // The coded form is the value's own memory, so the byte order in the stream is that of the
    // processor, little-endian on Windows.
    if (flags & ANN_CODED) return annStreamWriteAll(s, &value, 4);
    return annWriteUIntLine(s, value);
}

int annWriteULong(AnnStream* s, uint32_t value, uint32_t flags) {
    if (flags & ANN_CODED) return annStreamWriteAll(s, &value, 4);
    return annWriteULongLine(s, value);
}

int annReadU32(AnnStream* s, uint32_t* value, uint32_t flags) {
    if (flags & ANN_CODED) return annStreamReadAll(s, value, 4);
    return annReadUIntLine(s, value);
}

int annWriteBool(AnnStream* s, uint32_t value, uint32_t flags) {
    // Reduced to 0 or 1 before the narrowing: a plain cast to one byte would turn 256 into 0.
    const uint8_t b = value ? 1 : 0;
    if (flags & ANN_CODED) return annStreamWriteAll(s, &b, 1);
    return annWriteLine(s, b ? "1" : "0");
}

int annReadBool(AnnStream* s, uint32_t* value, uint32_t flags) {
    // Both forms are read into v first, and any nonzero stored number is returned as 1.
    uint32_t v = 0;
    if (flags & ANN_CODED) {
        uint8_t b;
        const int rc = annStreamReadAll(s, &b, 1);
        if (rc != ANN_SUCCESS) return rc;
        v = b;
    } else {
        const int rc = annReadUIntLine(s, &v);
        if (rc != ANN_SUCCESS) return rc;
    }
    *value = v ? 1 : 0;
    return ANN_SUCCESS;
}

int annWriteDouble(AnnStream* s, double value, uint32_t flags) {
    if (flags & ANN_CODED) return annStreamWriteAll(s, &value, 8);
    return annWriteDoubleLine(s, value);
}

int annReadDouble(AnnStream* s, double* value, uint32_t flags) {
    if (flags & ANN_CODED) return annStreamReadAll(s, value, 8);
    return annReadDoubleLine(s, value);
}

int annWriteBlob(AnnStream* s, const void* bytes, uint32_t count, uint32_t flags) {
    if (count && !bytes) return ANN_ERR_INVALID_PARAMETER;
    if (flags & ANN_CODED) return annStreamWriteAll(s, bytes, count);
    return annWriteBlobText(s, bytes, count);
}

int annReadBlob(AnnStream* s, void* bytes, uint32_t count, uint32_t flags) {
    if (count && !bytes) return ANN_ERR_INVALID_PARAMETER;
    if (flags & ANN_CODED) {
        // A byte count larger than the rest of a limited stream is refused before anything is read
        // into the caller's memory.
        const uint32_t left = annStreamRemaining(s);
        if (left != ANN_STREAM_NO_LIMIT && count > left) return ANN_ERR_FILE_FORMAT;
        return annStreamReadAll(s, bytes, count);
    }
    return annReadBlobText(s, bytes, count);
}

// The part of the blob beyond the destination is consumed, not stored, so a
// crafted byte count never turns into an allocation.
int annReadBlobInto(AnnStream* s, void* dest, uint32_t destSize, uint32_t count, uint32_t flags) {
    // A blob that fits goes through the ordinary reader; below this line count is larger than
    // destSize.
    if (count <= destSize) return annReadBlob(s, dest, count, flags);
    // A null dest is accepted with a destSize of 0, which skips the blob without storing any of
    // it.
    if (destSize && !dest) return ANN_ERR_INVALID_PARAMETER;
    if (!(flags & ANN_CODED)) return readBlobText(s, static_cast<uint8_t*>(dest), destSize, count);
    const uint32_t left = annStreamRemaining(s);
    if (left != ANN_STREAM_NO_LIMIT && count > left) return ANN_ERR_FILE_FORMAT;
    int rc = annStreamReadAll(s, dest, destSize);
    uint8_t scratch[4096];
    // The rest is read in pieces of up to 4096 bytes so that the stream ends up right after the
    // blob. With count 10000 and destSize 100 the pieces are 4096, 4096 and 1708 bytes.
    for (uint32_t rest = count - destSize; rc == ANN_SUCCESS && rest;) {
        const uint32_t n = rest < sizeof scratch ? rest : uint32_t(sizeof scratch);
        rc = annStreamReadAll(s, scratch, n);
        rest -= n;
    }
    return rc;
}
