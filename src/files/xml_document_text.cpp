// Text of XML annotation documents: recognising a stream, detecting its
// encoding, reading it into wide text, the code-page conversions and the five
// entities.
//
// ANSI text is converted in explicit code pages (the user's ANSI code page, or
// that of a named locale) with the system's conversions, so that reading and
// writing never change the C run-time's locale of the host.
#include <cstring>
#include <cwchar>
#include <emmintrin.h>

#include "files/xml_document.h"
#include "zwkrn.h"

int32_t annXmlSourceKind = ANN_XMLENC_ANSI;

namespace {
constexpr uint32_t kSeekFail = 0xFFFFFFFFu;
constexpr uint32_t kMaxTextBytes = 0x3FFFFFF0u;  // its wide form must stay addressable

bool startsWith(const char* p, const char* end, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return size_t(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// The first occurrence of needle in [p, end), or null; any case when fold is set.
const char* findIn(const char* p, const char* end, const char* needle, bool fold) {
    const size_t n = std::strlen(needle);
    for (; size_t(end - p) >= n; ++p) {
        size_t i = 0;
        for (; i < n; ++i) {
            char a = p[i], b = needle[i];
            if (fold) {
                if (a >= 'a' && a <= 'z') a = char(a - 32);
                if (b >= 'a' && b <= 'z') b = char(b - 32);
            }
            if (a != b) break;
        }
        if (i == n) return p;
    }
    return nullptr;
}

UINT codePageOf(int32_t kind, const char* locale) {
    if (kind == ANN_XMLENC_UTF8) return CP_UTF8;
    if (locale && std::strcmp(locale, "Japanese") == 0) return 932;
    if (locale && std::strcmp(locale, "Arabic") == 0) return 1256;
    return CP_ACP;  // the user's default locale
}

// Wide to multibyte in one code page. Characters it cannot hold are refused
// (false) unless lossy is set, when they become the code page's replacement
// character. Else *count is the bytes written (or needed, without a buffer),
// without the NUL.
bool wideToCodePage(UINT cp, const wchar_t* text, char* buffer, uint32_t size, uint32_t* count, bool lossyOk = false) {
    const size_t len = std::wcslen(text);
    if (len > 0x7FFFFFF) return false;
    const bool utf8 = cp == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    const int need = len ? WideCharToMultiByte(cp, flags, text, int(len), nullptr, 0, nullptr, utf8 ? nullptr : &lossy) : 0;
    if ((len && need <= 0) || (lossy && !lossyOk)) return false;
    if (!buffer) {
        *count = uint32_t(need);
        return true;
    }
    if (uint32_t(need) <= size) {
        if (need) WideCharToMultiByte(cp, flags, text, int(len), buffer, need, nullptr, nullptr);
        if (uint32_t(need) < size) buffer[need] = '\0';
        *count = uint32_t(need);
        return true;
    }
    // Too small: as many whole characters as fit.
    uint32_t done = 0;
    for (size_t i = 0; i < len;) {
        const int units = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < len) ? 2 : 1;
        char one[8];
        const int n = WideCharToMultiByte(cp, flags, text + i, units, one, sizeof one, nullptr, nullptr);
        if (n <= 0 || done + uint32_t(n) > size) break;
        std::memcpy(buffer + done, one, size_t(n));
        done += uint32_t(n);
        i += size_t(units);
    }
    *count = done;
    return true;
}

// The bytes before the first NUL of a block of count bytes (its last one a NUL),
// sixteen at a time: documents are megabytes long. *ascii: whether none of
// them is beyond U+007F, found in the same pass.
uint32_t textLength(const char* block, uint32_t count, bool* ascii) {
    const __m128i zero = _mm_setzero_si128();
    __m128i seen = zero;
    uint32_t i = 0;
    for (; count - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) break;
        seen = _mm_or_si128(seen, v);
    }
    unsigned rest = 0;
    for (; block[i]; ++i) rest |= uint8_t(block[i]);
    *ascii = !_mm_movemask_epi8(seen) && rest < 0x80;
    return i;
}

bool isSpaceByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool sameLetters(wchar_t a, char b) {
    if (a >= L'A' && a <= L'Z') a = wchar_t(a + 32);
    if (b >= 'A' && b <= 'Z') b = char(b + 32);
    return a == wchar_t(b);
}

struct Entity {
    const char* name;  // with the ';'
    wchar_t ch;
};
const Entity kEntities[] = {{"&amp;", L'&'}, {"&gt;", L'>'}, {"&lt;", L'<'}, {"&quot;", L'"'}, {"&apos;", L'\''}};

// Control characters XML cannot hold travel as "_xHHHH_" (their code in four
// hexadecimal digits); an underscore that would start such a form in the text
// itself travels as "_x005F_". Plain text, so that it survives any other
// parser and serialiser.
bool isUnwritableControl(wchar_t c) { return c >= 1 && c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r'; }

int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// The character of an "_xHHHH_" form at p that the writer makes, or 0.
wchar_t controlFormAt(const wchar_t* p) {
    if (p[0] != L'_' || p[1] != L'x') return 0;
    unsigned v = 0;
    for (int i = 2; i < 6; ++i) {
        const int d = hexDigit(p[i]);
        if (d < 0) return 0;
        v = v * 16 + unsigned(d);
    }
    if (p[6] != L'_') return 0;
    return (v == L'_' || isUnwritableControl(wchar_t(v))) ? wchar_t(v) : 0;
}

// The length of the entity or character reference that starts at p (0 when
// none), and its character.
size_t matchEntity(const wchar_t* p, int32_t version, wchar_t* ch) {
    if (p[1] == L'#') {
        const bool hex = p[2] == L'x';
        uint32_t v = 0;
        size_t i = hex ? 3 : 2;
        const size_t first = i;
        for (; i - first < 6; ++i) {
            const int d = hexDigit(p[i]);
            if (d < 0 || (!hex && d > 9)) break;
            v = v * (hex ? 16 : 10) + uint32_t(d);
        }
        // One UTF-16 unit, not a surrogate; anything else stays as written.
        if (i == first || p[i] != L';' || v == 0 || v > 0xFFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
        *ch = wchar_t(v);
        return i + 1;
    }
    for (const Entity& e : kEntities) {
        size_t n = std::strlen(e.name);
        if (version < 16) --n;  // older texts wrote them without the ';'
        size_t i = 0;
        while (i < n && p[i] && sameLetters(p[i], e.name[i])) ++i;
        if (i == n) {
            *ch = e.ch;
            return n;
        }
    }
    return 0;
}

// One character of a text being unescaped at p: *ch and the units it takes (0 when
// the character stands for itself).
size_t decodeAt(const wchar_t* p, int32_t version, wchar_t* ch) {
    if (*p == L'&') return matchEntity(p, version, ch);
    if (*p == L'_' && (*ch = controlFormAt(p)) != 0) return 7;
    return 0;
}
}  // namespace

// --- recognition and encoding ------------------------------------------------------

int annXmlDetectEncoding(const char* bytes, uint32_t count, int32_t* kind) {
    if (!bytes) return 0;
    const char* p = bytes;
    const char* end = bytes + count;
    int32_t k = ANN_XMLENC_ANSI;
    if (startsWith(p, end, "\xEF\xBB\xBF")) {
        k = ANN_XMLENC_UTF8;
        p += 3;
    }
    if (!startsWith(p, end, "<?xml")) {
        if (kind) *kind = k;
        return 0;
    }
    const char* close = findIn(p, end, "?>", false);
    const char* declEnd = close ? close : end;
    if (findIn(p, declEnd, "US-ASCII", true)) k = ANN_XMLENC_ASCII;
    else if (findIn(p, declEnd, "UTF-8", true)) k = ANN_XMLENC_UTF8;  // XML's own default, also without a mark
    if (kind) *kind = k;
    return 1;
}

namespace {
// The bytes of a stream read ahead through a small window, for the first
// tokens of a document (no allocation: a load that runs out of memory must
// still tell what it reads).
class TokenScanner {
public:
    explicit TokenScanner(AnnStream* s) : s_(s) {}
    // True when the text at the scan position begins with the prefix (at most 16 bytes).
    bool at(const char* prefix) {
        const uint32_t n = uint32_t(std::strlen(prefix));
        return fill(n) && std::memcmp(buf_ + pos_, prefix, n) == 0;
    }
    bool atSpace() { return fill(1) && isSpaceByte(buf_[pos_]); }
    void skip(uint32_t n) {
        pos_ += n;
        scanned_ += n;
    }
    // Past the next occurrence of the terminator, within the first kLimit bytes.
    bool skipPast(const char* terminator) {
        while (scanned_ < kLimit) {
            if (at(terminator)) {
                skip(uint32_t(std::strlen(terminator)));
                return true;
            }
            if (!fill(1)) return false;
            skip(1);
        }
        return false;
    }

private:
    static constexpr uint32_t kLimit = 65536;
    bool fill(uint32_t n) {
        if (have_ - pos_ >= n) return true;
        std::memmove(buf_, buf_ + pos_, have_ - pos_);
        have_ -= pos_;
        pos_ = 0;
        while (!ended_ && have_ < n) {
            const int32_t got = s_->read(s_, buf_ + have_, sizeof buf_ - have_);
            if (got <= 0) ended_ = true;
            else have_ += uint32_t(got);
        }
        return have_ >= n;
    }
    AnnStream* s_;
    char buf_[512];
    uint32_t have_ = 0, pos_ = 0, scanned_ = 0;
    bool ended_ = false;
};
}  // namespace

int annXmlIsAnnotationStream(AnnStream* s) {
    if (!s) return 0;
    const uint32_t start = s->position;
    if (s->seek(s, int32_t(s->base), ANN_SEEK_SET) == kSeekFail) return 0;
    // The document's first tokens: a declaration (required after a
    // byte-order mark), comments and white space, then the root's start tag.
    TokenScanner scan(s);
    const bool bom = scan.at("\xEF\xBB\xBF");
    if (bom) scan.skip(3);
    bool declared = false;
    int answer = 0;
    for (;;) {
        while (scan.atSpace()) scan.skip(1);
        bool closed;
        if (!declared && scan.at("<?xml")) {
            closed = scan.skipPast("?>");
            declared = true;
        } else if (scan.at("<!--")) {
            scan.skip(4);
            closed = scan.skipPast("-->");
        } else {
            answer = scan.at("<ZWANN") && (declared || !bom) ? 1 : 0;
            break;
        }
        if (!closed) break;
    }
    s->seek(s, int32_t(start), ANN_SEEK_SET);
    return answer;
}

int annXmlReadStreamBytes(AnnStream* s, char** bytes, uint32_t* length, int32_t* kind, const char** locale,
                          bool* ascii) {
    if (!s || !bytes || !length) return ANN_ERR_INVALID_PARAMETER;
    *bytes = nullptr;
    *length = 0;
    if (ascii) *ascii = true;
    if (kind) *kind = ANN_XMLENC_ANSI;
    if (locale) *locale = nullptr;
    const uint32_t start = s->position;
    uint32_t end = s->seek(s, 0, ANN_SEEK_END);
    if (end == kSeekFail || s->seek(s, int32_t(start), ANN_SEEK_SET) == kSeekFail) return ANN_ERR_FILE_SEEK;
    if (end > s->end) end = s->end;  // a file window ends before the file does
    const uint32_t count = end > start ? end - start : 0;
    if (count > kMaxTextBytes) return ANN_ERR_NO_MEMORY;
    auto* block = static_cast<char*>(KRN_ALLOC(count + 1, 1));
    if (!block) return ANN_ERR_NO_MEMORY;
    uint32_t got = 0;
    while (got < count) {
        const int32_t n = s->read(s, block + got, count - got);
        if (n <= 0) break;
        got += uint32_t(n);
    }
    block[got] = '\0';
    if (got == 0) {
        KRN_FREE(block);
        return ANN_SUCCESS;
    }
    // The document is a zero-terminated text: slack behind a NUL is not part of it.
    bool plain = true;
    const uint32_t len = textLength(block, got, &plain);
    int32_t k = ANN_XMLENC_ANSI;
    annXmlDetectEncoding(block, len, &k);
    const char* named = nullptr;
    if (const char* root = findIn(block, block + len, "<ZWANN", false)) {
        const char* close = findIn(root, block + len, ">", false);
        const char* tagEnd = close ? close : block + len;
        if (findIn(root, tagEnd, "Locale", false)) {
            if (findIn(root, tagEnd, "Arabic", false)) named = "Arabic";
            else if (findIn(root, tagEnd, "Japanese", false)) named = "Japanese";
        }
    }
    *bytes = block;
    *length = len;
    if (kind) *kind = k;
    if (locale) *locale = named;
    if (ascii) *ascii = plain;
    return ANN_SUCCESS;
}

int annXmlReadStream(AnnStream* s, wchar_t** text, int32_t* kind) {
    if (!s || !text) return ANN_ERR_INVALID_PARAMETER;
    if (*text) {
        KRN_FREE(*text);
        *text = nullptr;
    }
    char* bytes;
    uint32_t length;
    int32_t k;
    const char* locale;
    const int rc = annXmlReadStreamBytes(s, &bytes, &length, &k, &locale);
    if (rc != ANN_SUCCESS) return rc;
    if (!bytes) {
        if (kind) *kind = ANN_XMLENC_ANSI;
        return ANN_SUCCESS;
    }
    // Counted first, so that text which does not convert (-13) is told apart
    // from memory running out (-1).
    const uint32_t n = annMultiByteToWideAlloc(k, nullptr, bytes, length, locale);
    auto* wide = n ? static_cast<wchar_t*>(KRN_ALLOCZ(n + 1, sizeof(wchar_t))) : nullptr;
    const bool converted = wide && annMultiByteToWide(k, bytes, length, wide, n, locale) == n;
    KRN_FREE(bytes);
    if (!converted) {
        if (wide) KRN_FREE(wide);
        return n ? ANN_ERR_NO_MEMORY : ANN_ERR_INVALID_PARAMETER;
    }
    *text = wide;
    if (kind) *kind = k;
    return ANN_SUCCESS;
}

bool annXmlIsSameInUtf8(int32_t kind, const char* bytes, uint32_t length) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + length;
    // Whole words of ASCII first: the common case of a document without
    // any character beyond U+007F.
    while (end - p >= 16) {
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))) break;
        p += 16;
    }
    while (p < end) {
        const uint8_t c = *p;
        if (c < 0x80) {
            ++p;
            // Back to whole blocks of ASCII after a character beyond it.
            while (end - p >= 16 && !_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))) p += 16;
            continue;
        }
        if (kind != ANN_XMLENC_UTF8) return false;  // a code page of the locale decodes it
        // Well-formed UTF-8 only: no overlong forms, no surrogates, nothing
        // beyond U+10FFFF. Anything else the system decoder replaces.
        size_t n;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1Fu; }
        else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0Fu; }
        else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07u; }
        else return false;
        if (size_t(end - p) <= n) return false;
        for (size_t i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3Fu);
        }
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += n + 1;
    }
    return true;
}

// --- conversions -------------------------------------------------------------------

uint32_t annMultiByteToWideAlloc(int32_t kind, wchar_t** out, const char* bytes, uint32_t count,
                                 const char* locale) {
    if (out) *out = nullptr;
    if (!bytes || count == 0 || count > 0x7FFFFFFFu) return 0;
    const UINT cp = codePageOf(kind, locale);
    const DWORD flags = cp == CP_UTF8 ? 0 : MB_ERR_INVALID_CHARS;
    const int n = MultiByteToWideChar(cp, flags, bytes, int(count), nullptr, 0);
    if (n <= 0) return 0;
    if (out) {
        auto* wide = static_cast<wchar_t*>(KRN_ALLOCZ(uint32_t(n) + 1, sizeof(wchar_t)));
        if (!wide) return 0;
        if (!annMultiByteToWide(kind, bytes, count, wide, uint32_t(n), locale)) {
            KRN_FREE(wide);
            return 0;
        }
        *out = wide;
    }
    return uint32_t(n);
}

uint32_t annMultiByteToWide(int32_t kind, const char* bytes, uint32_t count, wchar_t* buffer, uint32_t capacity,
                            const char* locale) {
    if (!bytes || !buffer || count == 0 || count > 0x7FFFFFFFu || capacity > 0x7FFFFFFFu) return 0;
    const UINT cp = codePageOf(kind, locale);
    const int n = MultiByteToWideChar(cp, cp == CP_UTF8 ? 0 : MB_ERR_INVALID_CHARS, bytes, int(count), buffer,
                                      int(capacity));
    return n > 0 ? uint32_t(n) : 0;
}

UINT annTextCodePage(const wchar_t* text, const char** locale) {
    if (locale) *locale = nullptr;
    const UINT ansi = GetACP();
    uint32_t count = 0;
    if (!text || wideToCodePage(ansi, text, nullptr, 0, &count)) return ansi;
    static const struct {
        const char* name;
        UINT cp;
    } kFallbacks[] = {{"Japanese", 932}, {"Arabic", 1256}};
    for (const auto& f : kFallbacks) {
        if (wideToCodePage(f.cp, text, nullptr, 0, &count)) {
            if (locale) *locale = f.name;
            return f.cp;
        }
    }
    return ansi;
}

uint32_t annWideToMultiByteLocale(char* buffer, const wchar_t* text, uint32_t size, const char** locale) {
    if (locale) *locale = nullptr;
    if (!text) return 0;
    const UINT cp = annTextCodePage(text, locale);
    uint32_t count = 0;
    return wideToCodePage(cp, text, buffer, size, &count, true) ? count : 0;
}

char* annXmlWideToUtf8(const wchar_t* text, uint32_t* length) {
    if (length) *length = 0;
    if (!text) return nullptr;
    const size_t len = std::wcslen(text);
    if (len > 0x1FFFFFFF) return nullptr;
    const int n = len ? WideCharToMultiByte(CP_UTF8, 0, text, int(len), nullptr, 0, nullptr, nullptr) : 0;
    if (len && n <= 0) return nullptr;
    auto* out = static_cast<char*>(KRN_ALLOC(uint32_t(n) + 1, 1));
    if (!out) return nullptr;
    if (n) WideCharToMultiByte(CP_UTF8, 0, text, int(len), out, n, nullptr, nullptr);
    out[n] = '\0';
    if (length) *length = uint32_t(n);
    return out;
}

wchar_t* annXmlUtf8ToWide(const char* text, uint32_t* length) {
    if (length) *length = 0;
    if (!text) return nullptr;
    const size_t len = std::strlen(text);
    if (len > 0x3FFFFFFF) return nullptr;
    const int n = len ? MultiByteToWideChar(CP_UTF8, 0, text, int(len), nullptr, 0) : 0;
    if (len && n <= 0) return nullptr;
    auto* out = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(n) + 1, sizeof(wchar_t)));
    if (!out) return nullptr;
    if (n) MultiByteToWideChar(CP_UTF8, 0, text, int(len), out, n);
    out[n] = L'\0';
    if (length) *length = uint32_t(n);
    return out;
}

// --- entities ----------------------------------------------------------------------

int annXmlEscape(const wchar_t* text, wchar_t** out) {
    if (!out) return ANN_ERR_INVALID_PARAMETER;
    *out = nullptr;
    if (!text) return ANN_SUCCESS;
    uint64_t len = 0, grown = 0;
    for (const wchar_t* p = text; *p; ++p, ++len) {
        switch (*p) {
        case L'"': case L'\'': grown += 6; break;
        case L'&': case L'\r': grown += 5; break;
        case L'<': case L'>': grown += 4; break;
        default: grown += (isUnwritableControl(*p) || controlFormAt(p)) ? 7 : 1; break;
        }
    }
    if (grown == len) return ANN_SUCCESS;
    if (grown >= 0x3FFFFFFF) return ANN_ERR_NO_MEMORY;
    auto* w = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(grown) + 1, sizeof(wchar_t)));
    if (!w) return ANN_ERR_NO_MEMORY;
    wchar_t* q = w;
    auto put = [&q](const wchar_t* s) {
        while (*s) *q++ = *s++;
    };
    for (const wchar_t* p = text; *p; ++p) {
        switch (*p) {
        case L'"': put(L"&quot;"); break;
        case L'\'': put(L"&apos;"); break;
        case L'&': put(L"&amp;"); break;
        case L'<': put(L"&lt;"); break;
        case L'>': put(L"&gt;"); break;
        // XML parsers turn a raw CR into LF; a reference keeps it.
        case L'\r': put(L"&#13;"); break;
        default:
            if (isUnwritableControl(*p) || controlFormAt(p)) {
                static const wchar_t kHex[] = L"0123456789ABCDEF";
                put(L"_x00");
                *q++ = kHex[(*p >> 4) & 0xF];
                *q++ = kHex[*p & 0xF];
                *q++ = L'_';
            } else {
                *q++ = *p;
            }
            break;
        }
    }
    *q = L'\0';
    *out = w;
    return ANN_SUCCESS;
}

int annXmlUnescape(const wchar_t* text, int32_t version, wchar_t** out) {
    if (!out) return ANN_ERR_INVALID_PARAMETER;
    *out = nullptr;
    if (!text) return ANN_SUCCESS;
    wchar_t ch;
    bool any = false;
    size_t len = 0;
    for (const wchar_t* p = text; *p; ++p, ++len)
        if (!any && decodeAt(p, version, &ch)) any = true;
    if (!any) return ANN_SUCCESS;
    if (len >= 0x3FFFFFFF) return ANN_ERR_NO_MEMORY;
    auto* w = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(len) + 1, sizeof(wchar_t)));
    if (!w) return ANN_ERR_NO_MEMORY;
    wchar_t* q = w;
    for (const wchar_t* p = text; *p;) {
        const size_t n = decodeAt(p, version, &ch);
        if (n) {
            *q++ = ch;
            p += n;
        } else {
            *q++ = *p++;
        }
    }
    *q = L'\0';
    *out = w;
    return ANN_SUCCESS;
}

void annXmlUnescapeInPlace(wchar_t* text, int32_t version) {
    if (!text) return;
    wchar_t* p = text;
    wchar_t ch;
    while (*p && *p != L'&' && *p != L'_') ++p;
    // An escape is never shorter than its character, so the writing end
    // stays behind the reading end.
    wchar_t* q = p;
    while (*p) {
        const size_t n = decodeAt(p, version, &ch);
        if (n) {
            *q++ = ch;
            p += n;
        } else {
            *q++ = *p++;
        }
    }
    *q = L'\0';
}
