// Annotation streams over memory and files, the line reader, the value codec
// and the scrambler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/stream.h"
#include "files_fixture.h"
#include "krn_guard.h"
#include "read_stream.h"
#include "zwkrn.h"

namespace {
// A memory stream that a test writes; frees the block it grew.
struct WriteStream {
    WriteStream() { annStreamInitMemory(&s, nullptr, 0); }
    ~WriteStream() {
        // The stream starts without a block, and handle stays 0 until a write has allocated one; a
        // stream in that state has nothing to free.
        if (s.handle) KRN_GFREEPTR(annStreamBlock(&s));
    }
    // Copies s.end bytes, not s.length: the length is the capacity, 32768 after a first write of
    // 100 bytes, while the end marks the data. NUL bytes inside the data are kept.
    std::string bytes() const { return std::string(reinterpret_cast<const char*>(annStreamBlock(&s)), s.end); }
    AnnStream s{};
};

std::string hexOf(const std::string& b) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned char keeps c >> 4 within 0 to 15; as a signed char, 0xFA would give a negative
    // index.
    for (unsigned char c : b) {
        out += d[c >> 4];
        out += d[c & 15];
        out += ' ';
    }
    return out;
}
}  // namespace

// --- memory streams -------------------------------------------------------------------

TEST(AnnStreamMemory, GrowsSeeksAndCuts) {
    KrnGuard guard;
    {
        WriteStream w;
        char bytes[100];
        for (int i = 0; i < 100; ++i) bytes[i] = char(i);
        EXPECT_EQ(100, w.s.write(&w.s, bytes, 100));
        EXPECT_EQ(32768u, w.s.length);
        EXPECT_EQ(100u, w.s.end);
        EXPECT_EQ(100u, w.s.position);
        EXPECT_EQ(40u, w.s.seek(&w.s, 40, ANN_SEEK_SET));
        EXPECT_EQ(10, w.s.write(&w.s, "abcdefghij", 10));
        EXPECT_EQ(100u, w.s.end);  // overwriting inside keeps the end
        // A null source with a count of 0 asks for a cut at the current position, 50 after the ten
        // letters; a null source with a count of 1 is refused with -1 below.
        EXPECT_EQ(0, w.s.write(&w.s, nullptr, 0));
        EXPECT_EQ(50u, w.s.end);  // the cut
        EXPECT_EQ(std::string("abcdefghij"), w.bytes().substr(40));

        // Reading at the end gives 0, past it -1.
        char buf[8];
        EXPECT_EQ(0, w.s.read(&w.s, buf, 8));
        // 50 + 10 = 60 lies past the end of 50: the seek is allowed, but the read there fails.
        // Five back from the end is 45, where 5 of the 8 bytes asked for are left.
        EXPECT_EQ(60u, w.s.seek(&w.s, 10, ANN_SEEK_CUR));
        EXPECT_EQ(-1, w.s.read(&w.s, buf, 8));
        EXPECT_EQ(45u, w.s.seek(&w.s, -5, ANN_SEEK_END));
        EXPECT_EQ(5, w.s.read(&w.s, buf, 8));
        EXPECT_EQ(0xFFFFFFFFu, w.s.seek(&w.s, 0, 3));
        EXPECT_EQ(-1, w.s.read(&w.s, nullptr, 1));
        EXPECT_EQ(-1, w.s.write(&w.s, nullptr, 1));

        // One byte past a granule takes the next one; bytes a seek skipped read as zeros.
        EXPECT_EQ(32768u, w.s.seek(&w.s, 32768, ANN_SEEK_SET));
        // The block is full at 32768, so byte 32769 makes it two granules, 65536. The first write
        // had filled places 50 to 99 before the cut, so the skipped range must not bring those old
        // bytes back.
        EXPECT_EQ(1, w.s.write(&w.s, "z", 1));
        EXPECT_EQ(65536u, w.s.length);
        EXPECT_EQ(32769u, w.s.end);
        EXPECT_EQ(std::string(32768 - 50, '\0'), w.bytes().substr(50, 32768 - 50));
    }
}

TEST(AnnStreamMemory, FailedGrowthIsAShortWriteAndKeepsTheBlock) {
    KrnGuard guard;
    WriteStream w;
    std::string full(32768, 'x');
    // Fills the first granule to its last byte, so that the next write must allocate and meets the
    // failure set below.
    EXPECT_EQ(ANN_SUCCESS, annStreamWriteAll(&w.s, full.data(), 32768));
    uint8_t* const block = annStreamBlock(&w.s);
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(0, w.s.write(&w.s, "abc", 3));  // the block is full and cannot grow
    Z_KrnDebugFailAt(0);
    // A failed growth leaves the old block, capacity and end as they were. The stream still owns
    // the block, and the WriteStream destructor frees it.
    EXPECT_EQ(block, annStreamBlock(&w.s));
    EXPECT_EQ(32768u, w.s.length);
    EXPECT_EQ(32768u, w.s.end);
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(ANN_ERR_FILE_WRITE, annWriteLine(&w.s, "more"));
    Z_KrnDebugFailAt(0);

    WriteStream empty;
    Z_KrnDebugFailAt(1);
    EXPECT_EQ(0, empty.s.write(&empty.s, "abc", 3));
    Z_KrnDebugFailAt(0);
    EXPECT_EQ(0u, empty.s.handle);
}

TEST(AnnStreamMemory, CutInsideACallersBlockDropsTheOldTail) {
    KrnGuard guard;
    auto* block = static_cast<char*>(KRN_GALLOCPTR(1, 1000));
    ASSERT_NE(nullptr, block);
    std::memset(block, 'o', 1000);
    AnnStream s;
    // A block handed over counts as full of data: its end is 1000 and the position is at the
    // start. The line of 3 letters and CR LF alone would leave 995 old bytes behind it; the cut
    // brings the end down to 5.
    annStreamInitMemory(&s, block, 1000);
    EXPECT_EQ(1000u, s.end);
    EXPECT_EQ(ANN_SUCCESS, annWriteLine(&s, "new"));
    EXPECT_EQ(ANN_SUCCESS, annStreamCut(&s));
    EXPECT_EQ(5u, s.end);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block), s.handle);  // no growth was needed
    KRN_GFREEPTR(block);
}

// --- file streams ----------------------------------------------------------------------

TEST(AnnStreamFile, WriteSeekReadAndTruncate) {
    KrnGuard guard;
    TempFile f{L"zst", false};
    const int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE);
    ASSERT_GE(fd, 0);
    std::string big(100000, '\0');
    // The pattern of 26 letters does not fit the largest kernel call: 32767 = 26 * 1260 + 7. A
    // chunk written twice or left out would shift the letters and fail the comparison after the
    // read.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
    AnnStream s;
    annStreamInitFile(&s, fd, 0, ANN_STREAM_NO_LIMIT);
    EXPECT_EQ(ANN_STREAM_NO_LIMIT, s.end);
    EXPECT_EQ(100000, s.write(&s, big.data(), 100000));  // in kernel calls of at most 32767 bytes
    EXPECT_EQ(100000u, s.position);
    EXPECT_EQ(40u, s.seek(&s, 40, ANN_SEEK_SET));
    std::string back(200000, '\0');
    EXPECT_EQ(100000 - 40, s.read(&s, &back[0], 200000));  // until the kernel gives no more
    EXPECT_EQ(big.substr(40), back.substr(0, 100000 - 40));
    // 100000 - 1000000 would lie before the start of the file, so the seek fails and the stream
    // must keep its old position.
    EXPECT_EQ(0xFFFFFFFFu, s.seek(&s, -1000000, ANN_SEEK_CUR));
    EXPECT_EQ(100000u, s.position);  // unchanged by the failed seek

    // The zero-byte write ends the file at the current position.
    EXPECT_EQ(40u, s.seek(&s, 40, ANN_SEEK_SET));
    EXPECT_EQ(ANN_SUCCESS, annStreamCut(&s));
    EXPECT_EQ(40, f.sizeOnDisk());
    EXPECT_EQ(0, Z_KrnFdClose(fd));
}

TEST(AnnStreamFile, WindowEndsTheReads) {
    KrnGuard guard;
    TempFile f{L"zst", false};
    const int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(26, Z_KrnFdWrite(fd, "abcdefghijklmnopqrstuvwxyz", 26));
    // The descriptor is moved to 10 before the stream is set up with base 10, so both agree on
    // where the first read starts. The window runs from 10 up to, but not including, 15: the
    // letters k to o.
    ASSERT_EQ(10, Z_KrnFdSeek(fd, 10, 0, 0));
    AnnStream s;
    annStreamInitFile(&s, fd, 10, 5);
    EXPECT_EQ(10u, s.base);
    EXPECT_EQ(10u, s.position);
    EXPECT_EQ(15u, s.end);
    char buf[32] = {};
    EXPECT_EQ(5, s.read(&s, buf, 32));
    EXPECT_EQ(std::string("klmno"), std::string(buf));
    EXPECT_EQ(0, s.read(&s, buf, 32));
    EXPECT_EQ(0, Z_KrnFdClose(fd));

    // An end beyond 32 bits means no limit.
    annStreamInitFile(&s, 99, 0xFFFFFFF0u, 0x20);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, which would wrap to 0x10 in 32 bits, an end before the
    // base. No read follows, so 99 need not be an open descriptor.
    EXPECT_EQ(ANN_STREAM_NO_LIMIT, s.end);
}

TEST(AnnStreamFile, RefusedWriteIsShort) {
    KrnGuard guard;
    TempFile f{L"zst", false};
    int fd = Z_KrnFdOpen(f.path(), ZWKRN_O_CREATE_RDWR, ZWKRN_S_READ | ZWKRN_S_WRITE);
    ASSERT_GE(fd, 0);
    // Closed and opened again for reading alone, so that the writes below are refused on a file
    // that exists. The cut is a write of no bytes and has to report the refusal as well.
    Z_KrnFdClose(fd);
    fd = Z_KrnFdOpen(f.path(), ZWKRN_O_READ, 0);
    ASSERT_GE(fd, 0);
    AnnStream s;
    annStreamInitFile(&s, fd, 0, ANN_STREAM_NO_LIMIT);
    EXPECT_EQ(ANN_ERR_FILE_WRITE, annWriteLine(&s, "abc"));
    EXPECT_EQ(ANN_ERR_FILE_WRITE, annStreamCut(&s));
    Z_KrnFdClose(fd);
}

// --- text lines -------------------------------------------------------------------------

TEST(AnnStreamLines, LineReader) {
    {
        ReadStream r(std::string("ABC\r\n\r\nDEF", 10));
        char line[ANN_LINE_BUFFER];
        ASSERT_EQ(ANN_SUCCESS, annStreamReadLine(&r.s, line));
        EXPECT_STREQ("ABC", line);
        EXPECT_EQ(7u, r.s.position);  // both line ends are consumed
        ASSERT_EQ(ANN_SUCCESS, annStreamReadLine(&r.s, line));
        EXPECT_STREQ("DEF", line);
        // The end of the stream is success with an empty line, so the status alone does not tell a
        // caller that the data is over. The blank line in the middle was not returned, so an empty
        // line here means the end.
        ASSERT_EQ(ANN_SUCCESS, annStreamReadLine(&r.s, line));
        EXPECT_STREQ("", line);  // the end
    }
    {
        std::string hundred;
        for (int i = 0; i < 100; ++i) hundred += char(i % 2 ? '\xE9' : 'x');  // bytes above 0x7F are printable
        ReadStream r(hundred);
        char line[ANN_LINE_BUFFER];
        // There is no line end in the data: a read stops after 80 characters and the next one goes
        // on with the other 20, so a long line comes in pieces and nothing is lost.
        ASSERT_EQ(ANN_SUCCESS, annStreamReadLine(&r.s, line));
        EXPECT_EQ(hundred.substr(0, 80), std::string(line));
        ASSERT_EQ(ANN_SUCCESS, annStreamReadLine(&r.s, line));
        EXPECT_EQ(hundred.substr(80), std::string(line));
    }
    {
        ReadStream r(std::string("AB\0CD", 5));
        char line[ANN_LINE_BUFFER];
        ASSERT_EQ(ANN_SUCCESS, annStreamReadLine(&r.s, line));
        EXPECT_STREQ("AB", line);
        EXPECT_EQ(2u, r.s.position);  // the NUL stays unread
    }
}

TEST(AnnStreamLines, UnsignedLines) {
    // Leading blanks and a sign are accepted, but nothing may stand between the last digit and the
    // line end. A minus wraps in 32 bits, so -1 becomes 4294967295; 4294967296 is held at that
    // same largest value and does not wrap to 0. An empty line, the end of the data and a sign
    // without digits are format errors.
    struct Case {
        const char* text;
        int status;
        uint32_t value;
    } cases[] = {
        {" 12\r\n", ANN_SUCCESS, 12},
        {"12 \r\n", ANN_ERR_FILE_FORMAT, 0},
        {"\r\n", ANN_ERR_FILE_FORMAT, 0},
        {"", ANN_ERR_FILE_FORMAT, 0},
        {"-1\r\n", ANN_SUCCESS, 4294967295u},
        {"+7\r\n", ANN_SUCCESS, 7},
        {"4294967296\r\n", ANN_SUCCESS, 4294967295u},
        {"0x10\r\n", ANN_ERR_FILE_FORMAT, 0},
        {"-\r\n", ANN_ERR_FILE_FORMAT, 0},
    };
    for (const Case& c : cases) {
        ReadStream r(c.text);
        uint32_t v = 0;
        EXPECT_EQ(c.status, annReadUIntLine(&r.s, &v)) << c.text;
        if (c.status == ANN_SUCCESS) {
            EXPECT_EQ(c.value, v) << c.text;
        }
    }
}

// --- values --------------------------------------------------------------------------------

TEST(ValueCodec, TextForms) {
    WriteStream w;
    // Flags of 0 select the text form, where only the keyword's name is written; its number 12 and
    // size 4 are left out.
    EXPECT_EQ(ANN_SUCCESS, annWriteKeyword(&w.s, "FORECOLOR", 12, 0, 4));
    EXPECT_EQ(ANN_SUCCESS, annWriteU32(&w.s, 4294967295u, 0));
    EXPECT_EQ(ANN_SUCCESS, annWriteULong(&w.s, 255, 0));
    EXPECT_EQ(ANN_SUCCESS, annWriteBool(&w.s, 7, 0));
    EXPECT_EQ(ANN_SUCCESS, annWriteDouble(&w.s, 1e21, 0));
    EXPECT_EQ(ANN_SUCCESS, annWriteDouble(&w.s, 2.5e-7, 0));
    EXPECT_EQ(ANN_SUCCESS, annWriteDouble(&w.s, 150, 0));
    EXPECT_EQ(ANN_SUCCESS, annWriteDouble(&w.s, 0.1, 0));
    EXPECT_EQ("FORECOLOR\r\n4294967295\r\n255\r\n1\r\n1E+21\r\n2.5E-07\r\n150\r\n0.1\r\n", w.bytes());
}

TEST(ValueCodec, CodedForms) {
    WriteStream w;
    // In the coded form the name is left out, and the 16-bit number and 32-bit size are written
    // low byte first. The 19 bytes expected are 2 + 4 for the keyword, 4 for the number, 1 for the
    // bool and 8 for the double.
    EXPECT_EQ(ANN_SUCCESS, annWriteKeyword(&w.s, "FORECOLOR", 0x1234, ANN_CODED, 0x01020304));
    EXPECT_EQ(ANN_SUCCESS, annWriteU32(&w.s, 0xAABBCCDD, ANN_CODED));
    EXPECT_EQ(ANN_SUCCESS, annWriteBool(&w.s, 9, ANN_CODED | 0x40));  // other bits do not matter
    EXPECT_EQ(ANN_SUCCESS, annWriteDouble(&w.s, 1.0, ANN_CODED));
    EXPECT_EQ("34 12 04 03 02 01 DD CC BB AA 01 00 00 00 00 00 00 F0 3F ", hexOf(w.bytes()));

    ReadStream r(w.bytes());
    int16_t id;
    uint32_t size, u, b;
    double d;
    EXPECT_EQ(ANN_SUCCESS, annReadCodedKeyword(&r.s, &id, &size));
    EXPECT_EQ(0x1234, id);
    EXPECT_EQ(0x01020304u, size);
    EXPECT_EQ(ANN_SUCCESS, annReadU32(&r.s, &u, ANN_CODED));
    EXPECT_EQ(0xAABBCCDDu, u);
    EXPECT_EQ(ANN_SUCCESS, annReadBool(&r.s, &b, ANN_CODED));
    EXPECT_EQ(1u, b);
    EXPECT_EQ(ANN_SUCCESS, annReadDouble(&r.s, &d, ANN_CODED));
    EXPECT_EQ(1.0, d);
    EXPECT_EQ(ANN_ERR_FILE_FORMAT, annReadU32(&r.s, &u, ANN_CODED));  // short at the end
}

TEST(ValueCodec, RoundTripsInBothForms) {
    KrnGuard guard;
    std::vector<uint8_t> blob(200);
    // 37 is odd, so i * 37 + 11 gives 200 different byte values, and a lost, repeated or swapped
    // byte shows in the comparison.
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = uint8_t(i * 37 + 11);
    const double doubles[] = {0.1, -1e-300, 123456.789, 1e21, 3.0};
    for (uint32_t flags : {0u, uint32_t(ANN_CODED)}) {
        WriteStream w;
        EXPECT_EQ(ANN_SUCCESS, annWriteU32(&w.s, 123456789, flags));
        EXPECT_EQ(ANN_SUCCESS, annWriteBool(&w.s, 0, flags));
        for (double d : doubles) EXPECT_EQ(ANN_SUCCESS, annWriteDouble(&w.s, d, flags));
        EXPECT_EQ(ANN_SUCCESS, annWriteBlob(&w.s, blob.data(), uint32_t(blob.size()), flags));
        // This blob is later read into 3 bytes. The 42 behind it comes out right only if all 7
        // bytes were taken from the stream, in text as well as coded.
        EXPECT_EQ(ANN_SUCCESS, annWriteBlob(&w.s, blob.data(), 7, flags));
        EXPECT_EQ(ANN_SUCCESS, annWriteU32(&w.s, 42, flags));

        ReadStream r(w.bytes());
        uint32_t u = 0, b = 9;
        EXPECT_EQ(ANN_SUCCESS, annReadU32(&r.s, &u, flags));
        EXPECT_EQ(123456789u, u);
        EXPECT_EQ(ANN_SUCCESS, annReadBool(&r.s, &b, flags));
        EXPECT_EQ(0u, b);
        for (double d : doubles) {
            double v = 0;
            EXPECT_EQ(ANN_SUCCESS, annReadDouble(&r.s, &v, flags));
            EXPECT_NEAR(d, v, std::abs(d) * 1e-8) << flags;  // nine digits in text
        }
        std::vector<uint8_t> back(blob.size());
        EXPECT_EQ(ANN_SUCCESS, annReadBlob(&r.s, back.data(), uint32_t(back.size()), flags));
        EXPECT_EQ(blob, back);
        // A blob longer than its destination: the head is kept, the rest consumed.
        uint8_t head[3] = {};
        EXPECT_EQ(ANN_SUCCESS, annReadBlobInto(&r.s, head, 3, 7, flags));
        EXPECT_EQ(0, std::memcmp(head, blob.data(), 3));
        EXPECT_EQ(ANN_SUCCESS, annReadU32(&r.s, &u, flags));
        EXPECT_EQ(42u, u);
    }
}

TEST(ValueCodec, TextBlobVectors) {
    // Each character carries 6 bits plus 0x20, so three bytes make four characters: 4D 61 6E
    // splits into 13 16 05 2E and gives 33 36 25 4E. A rest of one byte takes two characters and a
    // rest of two takes three, filled up with zero bits. No length is stored, so the reader has to
    // be given the size.
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"\x4D\x61\x6E", "\x33\x36\x25\x4E\r\n"},
        {"\x4D", "\x33\x30\r\n"},
        {"\x4D\x61", "\x33\x36\x24\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        WriteStream w;
        EXPECT_EQ(ANN_SUCCESS, annWriteBlobText(&w.s, c.bytes.data(), uint32_t(c.bytes.size())));
        EXPECT_EQ(hexOf(c.text), hexOf(w.bytes()));
    }
    WriteStream w45, w46;
    // 45 bytes are 15 groups of three, which give 60 characters and CR LF. The 46th byte opens a
    // second line of 2 characters: 62 + 2 + 2 = 66.
    const std::string bytes(46, '\x5A');
    EXPECT_EQ(ANN_SUCCESS, annWriteBlobText(&w45.s, bytes.data(), 45));
    EXPECT_EQ(62u, w45.s.end);  // one line of 60
    EXPECT_EQ(ANN_SUCCESS, annWriteBlobText(&w46.s, bytes.data(), 46));
    EXPECT_EQ(66u, w46.s.end);  // 60 and 2
    EXPECT_EQ("\r\n", w46.bytes().substr(60, 2));
}

TEST(ValueCodec, CraftedBlobsEndWithoutHangOrAllocation) {
    KrnGuard guard;
    // The count of kernel calls is taken before and after; if it is unchanged, the sizes claimed
    // below, up to 0xFFFFFFFF, never reached an allocation.
    const int before = Z_KrnDebugCalls();
    uint8_t dest[16];
    {
        // A text blob whose stream ends early: the line reader then gives empty lines.
        ReadStream r("\x33\x36\x25\x4E\r\n");
        // The 4 characters hold 3 bytes and 6 are asked for. The reader must stop at the first
        // empty line, or it would wait for the other 3 bytes forever.
        EXPECT_EQ(ANN_ERR_FILE_FORMAT, annReadBlob(&r.s, dest, 6, 0));
    }
    {
        ReadStream r("\x33\x36\x25\x4E\r\n");
        EXPECT_EQ(ANN_ERR_FILE_FORMAT, annReadBlobInto(&r.s, dest, 16, 0xFFFFFFFFu, 0));
    }
    {
        ReadStream r(std::string(10, 'q'));
        // A coded blob can be compared with the bytes left before any are read: 4294967295 of 10
        // is refused, and so is 11 of 10, although dest has room for 11.
        EXPECT_EQ(ANN_ERR_FILE_FORMAT, annReadBlobInto(&r.s, dest, 16, 0xFFFFFFFFu, ANN_CODED));
        EXPECT_EQ(0u, r.s.position);  // refused before reading
        EXPECT_EQ(ANN_ERR_FILE_FORMAT, annReadBlob(&r.s, dest, 11, ANN_CODED));
    }
    EXPECT_EQ(before, Z_KrnDebugCalls());  // no allocation was tried
}

// --- scrambler --------------------------------------------------------------------------------

TEST(Scrambler, RoundTripInOneCall) {
    const std::string plain = "The lock key, 0123456789";
    std::string s = plain;
    EXPECT_EQ(ANN_SUCCESS, annScrambleBytes(&s[0], uint32_t(s.size())));
    EXPECT_NE(plain, s);
    std::string whole = s, halves = s;
    EXPECT_EQ(ANN_SUCCESS, annUnscrambleBytes(&whole[0], uint32_t(whole.size())));
    EXPECT_EQ(plain, whole);
    const uint32_t half = uint32_t(halves.size() / 2);
    annUnscrambleBytes(&halves[0], half);
    // The second call starts a new chain in the middle of the data, so its 12 bytes come out wrong
    // while the first 12 are right. Data has to be unscrambled in the pieces it was scrambled in.
    annUnscrambleBytes(&halves[half], uint32_t(halves.size()) - half);
    EXPECT_NE(plain, halves);  // the chain restarts at every call
    EXPECT_EQ(plain.substr(0, half), halves.substr(0, half));

    EXPECT_EQ(ANN_SUCCESS, annScrambleBytes(nullptr, 0));
    EXPECT_EQ(ANN_SUCCESS, annUnscrambleBytes(nullptr, 0));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annScrambleBytes(nullptr, 1));
    EXPECT_EQ(ANN_ERR_INVALID_PARAMETER, annUnscrambleBytes(nullptr, 1));
}
