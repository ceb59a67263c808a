// Annotation streams: one byte-stream abstraction over a window of a file
// (a kernel file descriptor) or over a growable block of movable global
// memory, with the text-line layer and the value codec on which the
// annotation formats are built.
//
// A stream is owned by the function that builds it, usually on its stack. It
// neither closes its descriptor nor frees its memory block: the builder closes
// the descriptor, takes the block a writer has grown (stream.handle, freed with
// KRN_GFREEPTR), or gives the block back to its owner.
//
// Forms: every codec call takes a flags word whose bit 0 (ANN_CODED) selects
// the coded form (raw little-endian values); without it values are printable
// lines ending with CR LF. The other bits are ignored.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "zwann/values.h"
#include "files/scrambler.h"

enum {
    ANN_FILE_CHUNK = 32767,       // bytes per kernel read or write call
    ANN_MEMSTREAM_STEP = 32768,   // capacity granule of memory streams
    ANN_LINE_MAX = 80,            // bytes read for one text line
    ANN_LINE_BUFFER = 81,         // size of a line buffer (80 bytes and the NUL)
    ANN_BLOB_LINE_CHARS = 60,     // characters per line of a text blob (45 bytes)
};
enum { ANN_CODED = 1 };           // flags bit 0: the coded form
enum { ANN_SEEK_SET = 0, ANN_SEEK_CUR = 1, ANN_SEEK_END = 2 };
enum : uint32_t { ANN_STREAM_NO_LIMIT = 0xFFFFFFFFu };  // file stream length/end: to the end of the file

struct AnnStream;
// Bytes copied into the buffer, 0 at the end, -1 on a bad call.
typedef int32_t (*AnnStreamReadProc)(AnnStream* s, void* buffer, uint32_t count);
// Bytes taken from the buffer, -1 on a bad call. A null buffer with a count of
// 0 ends the stream at its current position (memory: end = position; file: the
// file is truncated there) and returns 0, or -1 when that fails.
typedef int32_t (*AnnStreamWriteProc)(AnnStream* s, const void* buffer, uint32_t count);
// New position, or 0xFFFFFFFF on failure; origin ANN_SEEK_*.
typedef uint32_t (*AnnStreamSeekProc)(AnnStream* s, int32_t offset, int origin);

struct AnnStream {
    AnnStreamReadProc read;
    AnnStreamWriteProc write;
    AnnStreamSeekProc seek;
    uint32_t base;      // first byte of the annotation data: the file offset, 0 in memory
    uintptr_t handle;   // file: the kernel descriptor; memory: the block's address (0 until the first write)
    uint32_t length;    // file: the caller's length (ANN_STREAM_NO_LIMIT: to the end); memory: capacity
    uint32_t end;       // one past the last readable byte (file: base + length or ANN_STREAM_NO_LIMIT;
                        // memory: bytes in use)
    uint32_t position;  // file: absolute position (starts at base); memory: offset in the block
};

// The memory block of a memory stream (null before its first write).
inline uint8_t* annStreamBlock(const AnnStream* s) { return reinterpret_cast<uint8_t*>(s->handle); }

// Building. Neither seeks: the caller seeks the descriptor to the start offset first.
void annStreamInitFile(AnnStream* s, int fd, uint32_t start, uint32_t length);
// A reader passes the bytes to read; a writer passes null and 0, or an existing
// global block (from KRN_GALLOCPTR) and its size to work on an existing stream.
void annStreamInitMemory(AnnStream* s, void* block, uint32_t size);
// A memory stream that has no block yet takes the given global block (from
// KRN_GALLOCPTR, capacity bytes) holding used bytes, and stands at its end:
// the bytes are the stream's without a copy. False (nothing taken) for any
// other stream.
bool annStreamAdoptBlock(AnnStream* s, void* block, uint32_t capacity, uint32_t used);

// The stream operations (called through the stream's fields).
int32_t annFileStreamRead(AnnStream* s, void* buffer, uint32_t count);
int32_t annFileStreamWrite(AnnStream* s, const void* buffer, uint32_t count);
uint32_t annFileStreamSeek(AnnStream* s, int32_t offset, int origin);
int32_t annMemStreamRead(AnnStream* s, void* buffer, uint32_t count);
int32_t annMemStreamWrite(AnnStream* s, const void* buffer, uint32_t count);
uint32_t annMemStreamSeek(AnnStream* s, int32_t offset, int origin);

// Ends the stream at its current position (the zero-byte write). 1, or -5 when
// the stream refused (the old tail would survive).
int annStreamCut(AnnStream* s);
// Writes all count bytes: 1, or -5 when the stream took fewer.
int annStreamWriteAll(AnnStream* s, const void* buffer, uint32_t count);
// Reads exactly count bytes: 1, or -7 when fewer came.
int annStreamReadAll(AnnStream* s, void* buffer, uint32_t count);
// Bytes left between position and end; ANN_STREAM_NO_LIMIT when the end is not known.
uint32_t annStreamRemaining(const AnnStream* s);

// Text lines.
// Writes the text and CR LF; 1 or -5. A line holds at most 81 characters.
int annWriteLine(AnnStream* s, const char* text);
// Reads one line of at most 80 bytes into line (ANN_LINE_BUFFER bytes), ending
// with NUL: the bytes from 0x20 up (0x80..0xFF included), stopping at the first
// control byte; the control bytes after it (CR, LF, ...; not NUL) are passed
// over. 1, or -7 when the stream's read fails. At the end: 1 with an empty line.
int annStreamReadLine(AnnStream* s, char* line);

// Keyword headers. Coded: the id as 16 bits, then the size as 32 bits (6 bytes);
// text: the keyword as one line. 1 or -5.
int annWriteKeyword(AnnStream* s, const char* keyword, uint16_t id, uint32_t flags, uint32_t size);
// The coded reading side: 2 bytes of id (signed) and 4 of size; 1 or -7.
int annReadCodedKeyword(AnnStream* s, int16_t* id, uint32_t* size);

// Values. Writers return 1 or -5; readers 1 or -7 (a short coded read, a line
// that does not parse, a failing read).
int annWriteU32(AnnStream* s, uint32_t value, uint32_t flags);     // coded 4 bytes; text "%u"
int annWriteULong(AnnStream* s, uint32_t value, uint32_t flags);   // colours, tags, keys, counts; same forms
int annReadU32(AnnStream* s, uint32_t* value, uint32_t flags);
int annWriteBool(AnnStream* s, uint32_t value, uint32_t flags);    // coded 1 byte 0/1; text "0"/"1"
int annReadBool(AnnStream* s, uint32_t* value, uint32_t flags);    // stores 1 for non-zero, else 0
int annWriteDouble(AnnStream* s, double value, uint32_t flags);    // coded 8 bytes; text "%.9G"
int annReadDouble(AnnStream* s, double* value, uint32_t flags);
int annWriteBlob(AnnStream* s, const void* bytes, uint32_t count, uint32_t flags);  // coded raw; text blob lines
int annReadBlob(AnnStream* s, void* bytes, uint32_t count, uint32_t flags);

// Text-only members.
int annWriteUIntLine(AnnStream* s, uint32_t value);
int annWriteULongLine(AnnStream* s, uint32_t value);
int annWriteDoubleLine(AnnStream* s, double value);
// A whole line as an unsigned decimal (white space and one sign in front; a
// minus negates modulo 2^32; too large gives 0xFFFFFFFF); nothing may follow.
int annReadUIntLine(AnnStream* s, uint32_t* value);
int annReadDoubleLine(AnnStream* s, double* value);
// Text blob: groups of 3 bytes as 4 characters 0x20 + 6-bit value, 60 a line,
// each line ending with CR LF; no padding; 0 bytes give no line.
int annWriteBlobText(AnnStream* s, const void* bytes, uint32_t count);
// Reads a blob of exactly count bytes; -7 when the stream ends first.
int annReadBlobText(AnnStream* s, void* bytes, uint32_t count);
// Reads a count-byte blob and keeps its first destSize bytes (the rest is
// consumed). A coded blob longer than what the stream still holds gives -7
// before anything is read.
int annReadBlobInto(AnnStream* s, void* dest, uint32_t destSize, uint32_t count, uint32_t flags);
