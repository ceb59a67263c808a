// Number forms of the annotation files, and their independence from the locale.
#include <gtest/gtest.h>

#include <clocale>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "files/numbers.h"

namespace {
std::string g9(double v) {
    char b[ANN_NUMBER_BUFFER];
    annFormatDoubleG9(b, v);
    return b;
}
std::string f6(double v) {
    char b[ANN_NUMBER_BUFFER];
    annFormatDoubleF6(b, v);
    return b;
}
}  // namespace

TEST(NumberForms, DoubleG9) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},       {1e21, "1E+21"},          {2.5e-7, "2.5E-07"},
        {150, "150"},       {1.0, "1"},               {0.25, "0.25"},
        {1e10, "1E+10"},    {0.0, "0"},               {-0.5, "-0.5"},
        {1e-5, "1E-05"},    {0.0001, "0.0001"},       {123456789, "123456789"},
        {1e9, "1E+09"},     {3.14159265358979, "3.14159265"},
        {123456789012.0, "1.23456789E+11"},           {1.5e-300, "1.5E-300"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, g9(c.value)) << c.text;
    EXPECT_EQ("NAN", g9(std::numeric_limits<double>::quiet_NaN()));
}

TEST(NumberForms, DoubleF6AndIntegers) {
    EXPECT_EQ("0.500000", f6(0.5));
    EXPECT_EQ("-1.250000", f6(-1.25));
    EXPECT_EQ("1000000000000000000000.000000", f6(1e21));
    const std::string huge = f6(1e308);  // every digit, as %lf gives them: the buffer holds them
    EXPECT_EQ(309u + 7u, huge.size());
    EXPECT_EQ("100000000000000001", huge.substr(0, 18));
    EXPECT_EQ(".000000", huge.substr(309));

    char b[ANN_NUMBER_BUFFER];
    EXPECT_EQ(10, annFormatUInt(b, 4294967295u));
    EXPECT_STREQ("4294967295", b);
    annFormatInt(b, int32_t(0x80000000u));
    EXPECT_STREQ("-2147483648", b);
    annFormatHex(b, 0xFF00ABu);
    EXPECT_STREQ("FF00AB", b);
    annFormatOctal(b, 8);
    EXPECT_STREQ("10", b);
}

// The short cuts for whole and small numbers write exactly what the general
// conversion writes, at halves, near halves, signs and zero included.
TEST(NumberForms, ShortCutsAgreeWithTheGeneralConversion) {
    auto general = [](double v, std::chars_format f, int precision) {
        char b[ANN_NUMBER_BUFFER];
        *std::to_chars(b, b + sizeof b - 1, v, f, precision).ptr = 0;
        std::string s = b;
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return s;
    };
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 0.0000005, 0.0000015, -0.0000005, 0.0000004999999,
                                  999999.9999995, 999999.9999994, 1e6, 1e6 - 1e-7, 0.1, 0.3, 2.675, 1e-7, -1e-7,
                                  123456789.0, 999999999.0, 1e9, 12.5, 100.125, -3.0000005};
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> wide(-2e6, 2e6), narrow(-10, 10);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(wide(rng));
        values.push_back(narrow(rng));
        values.push_back(std::round(wide(rng) * 1e6) / 1e6);  // six decimals, as saved coordinates are
        values.push_back(std::round(narrow(rng) * 2e6) / 2e6);  // halves of the last place
        values.push_back(std::round(wide(rng)));
    }
    for (double v : values) {
        ASSERT_EQ(general(v, std::chars_format::fixed, 6), f6(v)) << v;
        ASSERT_EQ(general(v, std::chars_format::general, 9), g9(v)) << v;
    }
}

TEST(NumberForms, Unsigned) {
    struct Case {
        const char* text;
        int base;
        bool ok;
        uint32_t value;
    } cases[] = {
        {" 12", 10, true, 12},           {"12 ", 10, false, 0},       {"", 10, false, 0},
        {"-1", 10, true, 4294967295u},   {"+5", 10, true, 5},         {"-", 10, false, 0},
        {"99999999999", 10, true, 4294967295u},                       {"-99999999999", 10, true, 4294967295u},
        {"ff", 16, true, 255},           {"0xFF", 16, true, 255},     {"0x", 16, false, 0},
        {"17", 8, true, 15},             {"8", 8, false, 0},          {"0x10", 0, true, 16},
        {"010", 0, true, 8},             {"10", 0, true, 10},         {"\t\n 7", 10, true, 7},
        {"1 2", 10, false, 0},           {"--1", 10, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t v = 77;
        EXPECT_EQ(c.ok, annParseUnsigned(c.text, c.base, &v)) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(c.value, v) << c.text;
        }
    }
}

TEST(NumberForms, NumberRule) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"xFF", true, 255},    {"XfF", true, 255},  {"o17", true, 15},  {"d0x10", true, 16},
        {"d010", true, 8},     {"D12", true, 12},   {"12", true, 12},   {"12a", false, 0},
        {"", false, 0},        {"x", false, 0},     {"-3", true, 4294967293u},
        // cut to 39 characters before parsing: the junk behind them does not count
        {"000000000000000000000000000000000000005junk", true, 5},
    };
    for (const Case& c : cases) {
        uint32_t v = 77;
        EXPECT_EQ(c.ok, annParseNumberRule(c.text, &v)) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(c.value, v) << c.text;
        }
    }
    // Runs of decimal digits of every length around the 32-bit range read as
    // the base-10 conversion reads them, overflow included.
    std::mt19937 rng(39);
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        const int n = 1 + int(rng() % 12);
        for (int k = 0; k < n; ++k) t += char('0' + rng() % 10);
        if (i % 7 == 0) t += char("x .-"[rng() % 4]);
        uint32_t want = 1, got = 2;
        const bool ok = annParseUnsigned(t.c_str(), 10, &want);
        ASSERT_EQ(ok, annParseNumberRule(t.c_str(), &got)) << t;
        if (ok) {
            ASSERT_EQ(want, got) << t;
        }
    }
    // The same for hexadecimal runs behind x or X, as colours are written.
    for (int i = 0; i < 20000; ++i) {
        std::string t(1, "xX"[rng() % 2]);
        const int n = int(rng() % 11);
        for (int k = 0; k < n; ++k) t += "0123456789abcdefABCDEFgx"[rng() % 24];
        if (i % 7 == 0) t += char(" .-\t"[rng() % 4]);
        uint32_t want = 1, got = 2;
        const bool ok = annParseUnsigned(t.c_str() + 1, 16, &want);
        ASSERT_EQ(ok, annParseNumberRule(t.c_str(), &got)) << t;
        if (ok) {
            ASSERT_EQ(want, got) << t;
        }
    }
    EXPECT_EQ(16, annParseLeadingInt("16.0"));
    EXPECT_EQ(-3, annParseLeadingInt(" -3x"));
    EXPECT_EQ(0, annParseLeadingInt("abc"));
    EXPECT_EQ(0x7FFFFFFF, annParseLeadingInt("99999999999"));
}

TEST(NumberForms, ParseDouble) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0.1", true, 0.1},          {" 1E+21", true, 1e21},     {"-2.5E-07", true, -2.5e-7},
        {"+150", true, 150},         {"1.", true, 1},            {".5", true, 0.5},
        {"1e-400", true, 0.0},       {"abc", false, 0},          {"1.5x", false, 0},
        {"", false, 0},              {"+-1", false, 0},          {"1.5 ", false, 0},
        {"0,5", false, 0},
    };
    for (const Case& c : cases) {
        double v = 77;
        EXPECT_EQ(c.ok, annParseDouble(c.text, &v)) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(c.value, v) << c.text;
        }
    }
    // No value that is not finite is read: beyond the largest double, the
    // infinities and NaN are malformed numbers.
    for (const char* text : {"1e400", "-1e400", "INF", "-INF", "inf", "Infinity", "NaN", "-nan", "nan(1)"}) {
        double v = 77;
        EXPECT_FALSE(annParseDouble(text, &v)) << text;
        EXPECT_EQ(77, v) << text;
    }
    double v = 77;
    EXPECT_TRUE(annParseDouble("1e-400", &v));  // below the smallest: 0
    EXPECT_EQ(0.0, v);
    EXPECT_TRUE(annParseDouble("-1e308", &v));
    EXPECT_EQ(-1e308, v);
}

// Every text of digits with an optional point and sign, and every text the
// writers make, reads as the same double, bit for bit, as the general
// conversion gives it: whole numbers, short and long decimals, long digit runs.
TEST(NumberForms, ParsedDoublesMatchTheGeneralConversion) {
    auto reference = [](const std::string& text, double* out) {
        const char* p = text.c_str();
        const char* end = p + text.size();
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        double v = 0;
        const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ptr == p || r.ptr != end || r.ec != std::errc()) return false;
        *out = negative ? -v : v;
        return true;
    };
    std::mt19937 rng(2024);
    std::vector<std::string> texts;
    const char* const signs[] = {"", "-", "+"};
    for (int i = 0; i < 60000; ++i) {
        std::string t = signs[rng() % 3];
        const int whole = int(rng() % 19), decimals = int(rng() % 19) - 2;  // below 0: no point
        for (int k = 0; k < whole; ++k) t += char('0' + rng() % 10);
        if (decimals >= -1) t += '.';
        for (int k = 0; k < decimals; ++k) t += char('0' + rng() % 10);
        texts.push_back(t);
    }
    std::uniform_real_distribution<double> wide(-1e7, 1e7);
    for (int i = 0; i < 20000; ++i) {
        const double v = i % 2 ? wide(rng) : std::ldexp(double(rng()), -int(rng() % 40));
        texts.push_back(g9(v));
        texts.push_back(f6(v));
        texts.push_back(std::to_string(int64_t(v)));
    }
    for (const std::string& t : texts) {
        double want = 0, got = 0;
        const bool ok = reference(t, &want);
        ASSERT_EQ(ok, annParseDouble(t.c_str(), &got)) << '"' << t << '"';
        if (ok) {
            ASSERT_EQ(0, std::memcmp(&want, &got, sizeof got)) << '"' << t << "\" " << want << " " << got;
        }
    }
}

// A host that runs with a comma for decimals still gets and reads full stops,
// and its locale is left as it was.
TEST(NumberForms, IndependentOfTheHostLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "German")) GTEST_SKIP() << "no German locale";
    const std::string german = std::setlocale(LC_ALL, nullptr);
    EXPECT_EQ("0.25", g9(0.25));
    EXPECT_EQ("0.500000", f6(0.5));
    double v = 0;
    EXPECT_TRUE(annParseDouble("0.25", &v));
    EXPECT_EQ(0.25, v);
    EXPECT_FALSE(annParseDouble("0,25", &v));
    EXPECT_EQ(german, std::setlocale(LC_ALL, nullptr));
    std::setlocale(LC_ALL, saved.c_str());
}
