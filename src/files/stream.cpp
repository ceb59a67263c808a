// File and memory streams and the text-line layer.
#include "files/stream.h"

#include <cstring>

#include "zwkrn.h"

namespace {
constexpr uint32_t kFail = 0xFFFFFFFFu;
// Larger counts are cut or refused, since as an int32_t they would turn negative and look like the
// -1 of a failed call.
constexpr uint32_t kMaxCount = 0x7FFFFFFFu;  // a count the i32 results can report
}  // namespace

// --- building ------------------------------------------------------------------

void annStreamInitFile(AnnStream* s, int fd, uint32_t start, uint32_t length) {
    s->read = annFileStreamRead;
    s->write = annFileStreamWrite;
    s->seek = annFileStreamSeek;
    // Going through uint32_t keeps the upper half of a 64-bit handle zero; int(s->handle) gives
    // the descriptor back.
    s->handle = uintptr_t(uint32_t(fd));
    s->base = start;
    s->position = start;
    s->length = length;
    // The sum is made in 64 bits: start 0xFFFFFF00 with length 0x200 gives 0x100000100, which no
    // 32-bit end can hold, so the stream counts as unlimited instead of wrapping to 0x100.
    const uint64_t end = uint64_t(start) + length;
    s->end = (length == ANN_STREAM_NO_LIMIT || end > 0xFFFFFFFFull) ? ANN_STREAM_NO_LIMIT : uint32_t(end);
}

void annStreamInitMemory(AnnStream* s, void* block, uint32_t size) {
    s->read = annMemStreamRead;
    s->write = annMemStreamWrite;
    s->seek = annMemStreamSeek;
    s->handle = reinterpret_cast<uintptr_t>(block);
    // Without a block the capacity is forced to 0, so that the first write allocates one.
    s->length = block ? size : 0;
    s->end = s->length;
    s->position = 0;
    s->base = 0;
}

bool annStreamAdoptBlock(AnnStream* s, void* block, uint32_t capacity, uint32_t used) {
    // The read function tells which kind of stream this is. Only one with no block, still at
    // position 0, may take the block, as an existing block would otherwise be lost.
    if (!s || !block || used > capacity || s->read != annMemStreamRead || s->handle || s->position || s->base)
        return false;
    s->handle = reinterpret_cast<uintptr_t>(block);
    s->length = capacity;
    s->end = s->position = used;
    return true;
}

// --- file streams ----------------------------------------------------------------

int32_t annFileStreamRead(AnnStream* s, void* buffer, uint32_t count) {
    if (!buffer && count) return -1;
    if (s->position >= s->end) return 0;
    // The window limits the read: with base 100, length 50 and position 140 the end is 150, so a
    // request for 80 bytes is cut to 10.
    uint32_t want = s->end - s->position;
    if (count < want) want = count;
    if (want > kMaxCount) want = kMaxCount;
    auto* p = static_cast<uint8_t*>(buffer);
    const int fd = int(s->handle);
    uint32_t total = 0;
    while (total < want) {
        uint32_t chunk = want - total;
        if (chunk > ANN_FILE_CHUNK) chunk = ANN_FILE_CHUNK;
        const int got = Z_KrnFdRead(fd, p + total, int(chunk));
        // The end of the file and a failed read both stop the loop. The bytes that came before
        // still count, so a failure shows only as a short total.
        if (got < 1) break;
        total += uint32_t(got);
    }
    s->position += total;
    return int32_t(total);
}

int32_t annFileStreamWrite(AnnStream* s, const void* buffer, uint32_t count) {
    const int fd = int(s->handle);
    // Zero bytes go to the kernel as they are: with a null buffer the file ends here.
    if (count == 0) return Z_KrnFdWrite(fd, buffer, 0);
    if (!buffer || count > kMaxCount) return -1;
    auto* p = static_cast<const uint8_t*>(buffer);
    uint32_t total = 0;
    while (total < count) {
        uint32_t chunk = count - total;
        if (chunk > ANN_FILE_CHUNK) chunk = ANN_FILE_CHUNK;
        const int put = Z_KrnFdWrite(fd, p + total, int(chunk));
        // A refused piece ends the loop and the short total tells the caller. The window's end
        // limits reads only; it is neither tested nor moved here.
        if (put < 1) break;
        total += uint32_t(put);
    }
    s->position += total;
    return int32_t(total);
}

uint32_t annFileStreamSeek(AnnStream* s, int32_t offset, int origin) {
    // The 32-bit offset is sign-extended into the high half, so -10 is passed as the pair (-10,
    // -1).
    const int64_t r = Z_KrnFdSeek(int(s->handle), offset, offset < 0 ? -1 : 0, origin);
    // A position of 0xFFFFFFFF or more is refused, because the result could not be told from a
    // failure. s->position then keeps its old value.
    if (r < 0 || r >= int64_t(kFail)) return kFail;
    s->position = uint32_t(r);
    return s->position;
}

// --- memory streams --------------------------------------------------------------

int32_t annMemStreamRead(AnnStream* s, void* buffer, uint32_t count) {
    // Standing at the end gives 0, but a position beyond it, which a seek can produce, is a bad
    // call.
    if (!buffer || s->position > s->end) return -1;
    // The bytes in use never lie beyond the block.
    const uint32_t limit = s->end < s->length ? s->end : s->length;
    uint32_t n = s->position < limit ? limit - s->position : 0;
    if (count < n) n = count;
    if (n > kMaxCount) n = kMaxCount;
    if (n) std::memcpy(buffer, annStreamBlock(s) + s->position, n);
    s->position += n;
    return int32_t(n);
}

int32_t annMemStreamWrite(AnnStream* s, const void* buffer, uint32_t count) {
    if (!buffer && count) return -1;
    if (count > kMaxCount) return -1;
    // Added in 64 bits, so a position near the 32-bit limit cannot wrap to a small need and skip
    // the growth.
    const uint64_t need = uint64_t(s->position) + count;
    if (need > s->length) {
        // Whole granules, at least doubling the block, so that a long write
        // of many small pieces copies the block a logarithmic number of times.
        uint64_t capacity = (need + ANN_MEMSTREAM_STEP - 1) / ANN_MEMSTREAM_STEP * ANN_MEMSTREAM_STEP;
        // Example: capacity 98304 and a need of 98404 round up to 131072, but doubling gives
        // 196608, which is taken.
        const uint64_t doubled = uint64_t(s->length) * 2;
        if (doubled > capacity && doubled <= kMaxCount) capacity = doubled;
        if (capacity <= kMaxCount) {
            // Reallocation can move the block, so an address taken before a write may no longer
            // hold; s->handle has the current one.
            void* block = s->handle ? KRN_GREALLOCPTR(annStreamBlock(s), uint32_t(capacity))
                                    : KRN_GALLOCPTR(1, uint32_t(capacity));
            if (block) {  // on failure the old block stays and the write comes out short
                s->handle = reinterpret_cast<uintptr_t>(block);
                s->length = uint32_t(capacity);
            }
        }
    }
    // If growth failed after a seek beyond the capacity, this stops the write before the
    // subtraction further down could wrap.
    if (s->position > s->length) return -1;
    uint8_t* block = annStreamBlock(s);
    // Bytes skipped by a seek past the end read as zeros, never as old memory.
    if (s->position > s->end && block) {
        // With end 100 and position 160, bytes 100 to 159 are cleared. This comes before the cut,
        // which can also move the end forward over such a gap.
        const uint32_t from = s->end < s->length ? s->end : s->length;
        std::memset(block + from, 0, s->position - from);
    }
    // A null buffer gets this far only with count 0. A real buffer with count 0 does not cut a
    // memory stream.
    if (!buffer) {  // the cut: the stream ends here
        s->end = s->position;
        return 0;
    }
    uint32_t n = s->length - s->position;
    if (count < n) n = count;
    if (n) std::memcpy(block + s->position, buffer, n);
    s->position += n;
    // The end only grows here: writing 50 bytes at the start of a stream of 200 leaves the end at
    // 200. Dropping the old tail takes annStreamCut.
    if (s->position > s->end) s->end = s->position;
    return int32_t(n);
}

uint32_t annMemStreamSeek(AnnStream* s, int32_t offset, int origin) {
    // Negative offsets work through unsigned wrap-around: position 100 with offset -20 gives 80.
    // There is no range check, so a position past the end is accepted; the next read then returns
    // -1 and the next write fills the gap.
    switch (origin) {
    case ANN_SEEK_SET: s->position = uint32_t(offset); break;
    case ANN_SEEK_CUR: s->position += uint32_t(offset); break;
    case ANN_SEEK_END: s->position = s->end + uint32_t(offset); break;
    default: return kFail;
    }
    return s->position;
}

// --- helpers -----------------------------------------------------------------------

int annStreamCut(AnnStream* s) {
    return s->write(s, nullptr, 0) < 0 ? ANN_ERR_FILE_WRITE : ANN_SUCCESS;
}

int annStreamWriteAll(AnnStream* s, const void* buffer, uint32_t count) {
    // This return is required: passing a null buffer with count 0 on to the stream would cut it at
    // the current position.
    if (count == 0) return ANN_SUCCESS;
    const int32_t put = s->write(s, buffer, count);
    // The sign is tested first, since -1 converted to unsigned would equal a count of 0xFFFFFFFF.
    return put >= 0 && uint32_t(put) == count ? ANN_SUCCESS : ANN_ERR_FILE_WRITE;
}

int annStreamReadAll(AnnStream* s, void* buffer, uint32_t count) {
    if (count == 0) return ANN_SUCCESS;
    // After a short read the position stays behind the bytes that did come; nothing is put back.
    const int32_t got = s->read(s, buffer, count);
    return got >= 0 && uint32_t(got) == count ? ANN_SUCCESS : ANN_ERR_FILE_FORMAT;
}

uint32_t annStreamRemaining(const AnnStream* s) {
    // Only a file stream uses this value as a marker; in a memory stream the end is always a real
    // number of bytes.
    if (s->end == ANN_STREAM_NO_LIMIT && s->read == annFileStreamRead) return ANN_STREAM_NO_LIMIT;
    return s->position < s->end ? s->end - s->position : 0;
}

// --- text lines and keywords -------------------------------------------------------

int annWriteLine(AnnStream* s, const char* text) {
    char line[84];
    size_t n = text ? std::strlen(text) : 0;
    // Longer text is cut without an error. With CR and LF the line takes at most 83 of the 84
    // bytes.
    if (n > 81) n = 81;
    std::memcpy(line, text, n);
    line[n] = '\r';
    line[n + 1] = '\n';
    return annStreamWriteAll(s, line, uint32_t(n + 2));
}

int annStreamReadLine(AnnStream* s, char* line) {
    uint8_t buf[ANN_LINE_MAX];
    // A full 80 bytes are read ahead and the surplus is given back. From "12", CR LF, "7", CR LF,
    // 7 bytes come in: i stops at 2, j at 4, and a seek of -3 puts the next read on the "7".
    const int32_t got = s->read(s, buf, ANN_LINE_MAX);
    if (got < 0) return ANN_ERR_FILE_FORMAT;
    const int32_t n = got;
    int32_t i = 0;
    while (i < n && buf[i] >= 0x20) {
        line[i] = char(buf[i]);
        ++i;
    }
    line[i] = '\0';
    int32_t j = i;
    while (j < n && buf[j] < 0x20 && buf[j] != 0) ++j;  // CR, LF and other control bytes between lines
    // No seek is made when the bytes were used up, so reading the last line needs none.
    if (j < n && s->seek(s, -(n - j), ANN_SEEK_CUR) == 0xFFFFFFFFu) return ANN_ERR_FILE_FORMAT;
    return ANN_SUCCESS;
}

int annWriteKeyword(AnnStream* s, const char* keyword, uint16_t id, uint32_t flags, uint32_t size) {
    // The text form stores only the keyword; id and size are dropped.
    if (!(flags & ANN_CODED)) return annWriteLine(s, keyword);
    uint8_t head[6];
    // The header is packed by hand, since a structure of these two members would normally be
    // padded to 8 bytes. On Windows' little-endian processors id 0x0102 is stored as 02 01.
    std::memcpy(head, &id, 2);
    std::memcpy(head + 2, &size, 4);
    return annStreamWriteAll(s, head, 6);
}

int annReadCodedKeyword(AnnStream* s, int16_t* id, uint32_t* size) {
    int16_t i;
    uint32_t n;
    if (annStreamReadAll(s, &i, 2) != ANN_SUCCESS || annStreamReadAll(s, &n, 4) != ANN_SUCCESS)
        return ANN_ERR_FILE_FORMAT;
    // Both outputs are set only after both reads succeeded, and either may be null if the caller
    // doesn't need it.
    if (id) *id = i;
    if (size) *size = n;
    return ANN_SUCCESS;
}
