// Base64 of the XML elements that carry bytes: the standard alphabet, no '='
// padding, and a CR LF after every line of 76 characters.
#include <cstring>

#include "files/xml_elements.h"
#include "zwkrn.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t kGroupsPerLine = 19;  // 76 characters

// Characters outside the alphabet, '=' and line breaks among them, give -1, and annBase64Decode
// passes over them.
int valueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

uint32_t annBase64EncodedSize(uint32_t count) {
    // An upper bound, worked in 64 bits so that four times the count cannot overflow. For 57 bytes
    // q is 76 and the size is 76 + 2 + 2 = 80, where 78 characters are written; for 1 byte q is 1,
    // rounded up to 4, and the size is 6, where 2 are written.
    const uint64_t q = uint64_t(count) * 4 / 3;
    const uint64_t lines = q / 76;
    uint64_t size;
    if (q % 76 == 0 || q % 4 == 0)
        size = q + 2 + 2 * lines;
    else
        size = (q + 3) / 4 * 4 + 2 * (lines + 1);
    return size > 0xFFFFFFF0u ? 0xFFFFFFF0u : uint32_t(size);
}

int annBase64Encode(const uint8_t* bytes, uint32_t count, char* out, uint32_t* length) {
    if (!bytes || !out || !length) return 0;
    // On entry *length is the room in out, on success the characters written; no terminator is
    // added.
    const uint32_t capacity = *length;
    if (capacity < annBase64EncodedSize(count)) return 0;
    uint32_t n = 0;
    auto put = [&](char c) {
        if (n < capacity) out[n] = c;
        ++n;
    };
    const uint32_t groups = count / 3;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint8_t* p = bytes + 3 * g;
        const uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        put(kAlphabet[v >> 18 & 63]);
        put(kAlphabet[v >> 12 & 63]);
        put(kAlphabet[v >> 6 & 63]);
        put(kAlphabet[v & 63]);
        if ((g + 1) % kGroupsPerLine == 0) {
            put('\r');
            put('\n');
        }
    }
    // One byte left over gives two characters and two bytes give three, with the missing low bits
    // zero.
    const uint32_t rest = count - 3 * groups;
    if (rest) {
        const uint8_t* p = bytes + 3 * groups;
        const uint32_t v = uint32_t(p[0]) << 16 | (rest == 2 ? uint32_t(p[1]) << 8 : 0);
        put(kAlphabet[v >> 18 & 63]);
        put(kAlphabet[v >> 12 & 63]);
        if (rest == 2) put(kAlphabet[v >> 6 & 63]);
    }
    if (n > capacity) return 0;  // never: the encoded size covers every line break
    *length = n;
    return 1;
}

int annBase64Decode(const char* text, uint8_t** out, uint32_t* length) {
    if (!out || !length) return 0;
    *out = nullptr;
    *length = 0;
    if (!text) text = "";
    const size_t chars = std::strlen(text);
    // Every four characters give at most three bytes.
    const uint64_t room = uint64_t(chars) / 4 * 3 + 3;
    // The room is at least 3, so empty text still gets a block of its own, which the caller must
    // free even when *length is 0.
    if (room > 0x7FFFFFFF) return 0;
    auto* block = static_cast<uint8_t*>(KRN_ALLOC(1, uint32_t(room)));
    if (!block) return 0;
    uint32_t n = 0;
    uint32_t acc = 0;
    int have = 0;
    auto flush = [&]() {
        // 4, 3 or 2 values give 3, 2 or 1 bytes, taken from the top of the bits.
        if (have < 2) return;
        // Moves a short group up to where a full one would lie. "QQ" is 16 and 16, so acc is 1040;
        // shifted by 12 it is 4259840, whose top byte is 65.
        const uint32_t bits = acc << (6 * (4 - have));
        block[n++] = uint8_t(bits >> 16);
        if (have >= 3) block[n++] = uint8_t(bits >> 8);
        if (have == 4) block[n++] = uint8_t(bits);
    };
    for (size_t i = 0; i < chars; ++i) {
        const int v = valueOf(static_cast<unsigned char>(text[i]));
        if (v < 0) continue;
        acc = acc << 6 | uint32_t(v);
        if (++have == 4) {
            flush();
            acc = 0;
            have = 0;
        }
    }
    // Writes the unpadded end of the text. A single character left over holds only six bits and
    // gives no byte.
    flush();
    *out = block;
    *length = n;
    return 1;
}
