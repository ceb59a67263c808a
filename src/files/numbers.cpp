// Locale-free number forms of the annotation files, on std::to_chars and
// std::from_chars (which never consult the C locale).
#include "files/numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int finish(char* out, std::to_chars_result r) {
    *r.ptr = '\0';
    return int(r.ptr - out);
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// For a decimal text that from_chars found out of range: true when its
// magnitude is large (overflow), false when it is tiny (underflow).
bool isOverflow(const char* p) {
    long digitsBeforePoint = 0, zerosAfterPoint = 0;
    bool seenPoint = false, seenNonZero = false;
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (!seenNonZero) {
            if (*p != '0') {
                seenNonZero = true;
                if (!seenPoint) ++digitsBeforePoint;
            } else if (seenPoint) {
                ++zerosAfterPoint;
            }
        } else if (!seenPoint) {
            ++digitsBeforePoint;
        }
    }
    long exponent = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    const long magnitude = (digitsBeforePoint ? digitsBeforePoint : -zerosAfterPoint) + exponent;
    return magnitude > 0;
}
}  // namespace

int annFormatUInt(char* out, uint32_t value) {
    return finish(out, std::to_chars(out, out + ANN_NUMBER_BUFFER - 1, value));
}

int annFormatInt(char* out, int32_t value) {
    return finish(out, std::to_chars(out, out + ANN_NUMBER_BUFFER - 1, value));
}

int annFormatHex(char* out, uint32_t value) {
    const int n = finish(out, std::to_chars(out, out + ANN_NUMBER_BUFFER - 1, value, 16));
    for (int i = 0; i < n; ++i)
        if (out[i] >= 'a' && out[i] <= 'f') out[i] = char(out[i] - 'a' + 'A');
    return n;
}

int annFormatOctal(char* out, uint32_t value) {
    return finish(out, std::to_chars(out, out + ANN_NUMBER_BUFFER - 1, value, 8));
}

namespace {
// The decimal digits of v, most significant first; the count.
int putDigits(char* out, uint32_t v) {
    char tmp[12];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

// The six digits of 0 <= f < 1,000,000, leading zeros included, two at a time.
void putSixDigits(char* out, uint32_t f) {
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const uint32_t hi = f / 10000, mid = f / 100 % 100, lo = f % 100;
    out[0] = kPairs[2 * hi];
    out[1] = kPairs[2 * hi + 1];
    out[2] = kPairs[2 * mid];
    out[3] = kPairs[2 * mid + 1];
    out[4] = kPairs[2 * lo];
    out[5] = kPairs[2 * lo + 1];
}

// The nearest whole number of 0 <= x < 2^52, without a library call: adding
// 2^52 leaves no bits below the units (the build keeps strict IEEE
// arithmetic, so the sum is not folded away).
inline double nearestWhole(double x) {
    constexpr double kShift = 4503599627370496.0;
    return (x + kShift) - kShift;
}
}  // namespace

// to_chars in general form with a precision is %g; the file form is %G.
int annFormatDoubleG9(char* out, double value) {
    // Whole numbers of up to nine digits are written as they are, which is
    // what the general form gives them; the rest takes the general path.
    const double magnitude = std::fabs(value);
    if (magnitude < 1e9 && nearestWhole(magnitude) == magnitude && !(value == 0 && std::signbit(value))) {
        char* p = out;
        if (value < 0) *p++ = '-';
        p += putDigits(p, uint32_t(magnitude));
        *p = '\0';
        return int(p - out);
    }
    const int n = finish(out, std::to_chars(out, out + ANN_NUMBER_BUFFER - 1, value, std::chars_format::general, 9));
    for (int i = 0; i < n; ++i)
        if (out[i] >= 'a' && out[i] <= 'z') out[i] = char(out[i] - 'a' + 'A');
    return n;
}

int annFormatDoubleF6(char* out, double value) {
    // Below a million the scaled value is off from the exact one by far less
    // than 0.001, so when it is not near a half its nearest whole number is
    // the correctly rounded digits; near a half, and for large values, the
    // general path decides. The whole numbers involved are exact doubles.
    const double a = std::fabs(value);
    if (a < 1e6) {
        // A whole number needs no scaling and no division.
        const bool whole = nearestWhole(a) == a;
        const double scaled = whole ? 0 : a * 1e6;
        const double nearest = whole ? 0 : nearestWhole(scaled);
        if (whole || std::fabs(scaled - nearest) < 0.49) {
            double units = a;
            uint32_t fraction = 0;
            if (!whole) {
                const double q = nearest / 1e6;
                units = nearestWhole(q);
                if (units > q) units -= 1;
                fraction = uint32_t(nearest - units * 1e6);
            }
            char* p = out;
            if (std::signbit(value)) *p++ = '-';
            p += putDigits(p, uint32_t(units));
            *p++ = '.';
            putSixDigits(p, fraction);
            p += 6;
            *p = '\0';
            return int(p - out);
        }
    }
    return finish(out, std::to_chars(out, out + ANN_NUMBER_BUFFER - 1, value, std::chars_format::fixed, 6));
}

bool annParseUnsigned(const char* text, int base, uint32_t* value) {
    if (!text || !value || (base != 0 && base != 8 && base != 10 && base != 16)) return false;
    const char* p = text;
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16;
    if ((base == 0 || base == 16) && hexPrefix) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = *p == '0' ? 8 : 10;
    }
    uint64_t v = 0;
    bool overflow = false;
    const char* digits = p;
    for (int d; (d = digitValue(*p)) < base; ++p) {
        v = v * uint64_t(base) + uint64_t(d);
        if (v > 0xFFFFFFFFull) {
            overflow = true;
            v = 0xFFFFFFFFull;
        }
    }
    if (p == digits || *p) return false;
    uint32_t r = uint32_t(v);
    if (!overflow && negative) r = uint32_t(0u - r);
    *value = r;
    return true;
}

bool annParseDouble(const char* text, double* value) {
    if (!text || !value) return false;
    const char* p = text;
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p == '+' || *p == '-') return false;  // one sign only
    // Whole numbers and short decimals ("150", "12.5", "0.000000"): at most
    // 15 digits form an exact integer, and one division by an exact power of
    // ten rounds correctly, so the value is the one the general parser gives.
    {
        static const double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // The first nine digits in 32 bits, the next six in 32 bits of their
        // own; longer runs are left to the general parser below.
        const char* q = p;
        const char* point = nullptr;
        uint32_t lead = 0;
        int count = 0;
        for (;; ++q) {
            const unsigned d = unsigned(*q) - '0';
            if (d < 10) {
                if (count == 9) break;
                lead = lead * 10 + d;
                ++count;
            } else if (*q == '.' && !point) {
                point = q;
            } else {
                break;
            }
        }
        uint32_t tail = 0;
        int tailCount = 0;
        for (;; ++q) {
            const unsigned d = unsigned(*q) - '0';
            if (d < 10) {
                if (tailCount < 7) tail = tail * 10 + d;
                ++tailCount;
                ++count;
            } else if (*q == '.' && !point) {
                point = q;
            } else {
                break;
            }
        }
        const long decimals = point ? long(q - point) - 1 : -1;
        if (*q == '\0' && count > 0 && count <= 15 && decimals != 0) {
            // Below 10^15 every step is exact: the whole digit run as a double.
            double v = double(int32_t(lead));
            if (tailCount) v = v * kTens[tailCount] + double(int32_t(tail));
            if (decimals > 0) v /= kTens[decimals];
            *value = negative ? -v : v;
            return true;
        }
    }
    const char* end = p + std::strlen(p);
    double v = 0;
    const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ptr == p || r.ptr != end) return false;
    if (r.ec == std::errc::result_out_of_range) {
        if (isOverflow(p)) return false;  // beyond the largest double: no finite value
        v = 0.0;
    } else if (r.ec != std::errc()) {
        return false;
    }
    // NaN and the infinities are no numbers a drawing or a geometry can use.
    if (!std::isfinite(v)) return false;
    *value = negative ? -v : v;
    return true;
}

bool annParseNumberRule(const char* text, uint32_t* value) {
    if (!text || !value) return false;
    // Plain decimal digits, at most nine of them: no prefix, no sign, no
    // white space and no overflow, so the value is the digits' own.
    {
        uint32_t v = 0;
        int n = 0;
        for (; n < 10; ++n) {
            const unsigned d = unsigned(text[n]) - '0';
            if (d >= 10) break;
            v = v * 10 + d;
        }
        if (n > 0 && n < 10 && text[n] == '\0') {
            *value = v;
            return true;
        }
    }
    // Colours: 'x' or 'X' and one to eight hexadecimal digits, nothing else.
    if ((text[0] | 0x20) == 'x') {
        uint32_t v = 0;
        int n = 1;
        for (; n < 10; ++n) {
            const int d = digitValue(text[n]);
            if (d >= 16) break;
            v = v << 4 | uint32_t(d);
        }
        if (n > 1 && n < 10 && text[n] == '\0') {
            *value = v;
            return true;
        }
    }
    char cut[40];
    size_t n = 0;
    while (n < 39 && text[n]) {
        cut[n] = text[n];
        ++n;
    }
    cut[n] = '\0';
    int base = 10;
    const char* p = cut;
    switch (*p) {
    case 'x': case 'X': base = 16; ++p; break;
    case 'o': case 'O': base = 8; ++p; break;
    case 'd': case 'D': base = 0; ++p; break;
    default: break;
    }
    return annParseUnsigned(p, base, value);
}

int32_t annParseLeadingInt(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v <= 0x80000000ll) v = v * 10 + (*p - '0');
    if (negative) v = -v;
    if (v > 0x7FFFFFFFll) return 0x7FFFFFFF;
    if (v < -0x80000000ll) return int32_t(0x80000000u);
    return int32_t(v);
}
