// Numbers as annotation files hold them, formatted and parsed without any
// locale: the decimal point is always '.', whatever the host's locale, and
// the C run-time's printf/strtod are never involved.
//
// Every formatter writes a NUL-terminated text into out, which must hold at
// least ANN_NUMBER_BUFFER characters, and returns the number of characters
// written (without the NUL).
#pragma once
#include <stdint.h>

enum { ANN_NUMBER_BUFFER = 352 };  // room for "%lf" of the largest double

// "%u": 4294967295.
int annFormatUInt(char* out, uint32_t value);
// "%ld": -2147483648.
int annFormatInt(char* out, int32_t value);
// "%X": upper-case hexadecimal digits, no prefix (the caller writes "x").
int annFormatHex(char* out, uint32_t value);
// "%o": octal digits, no prefix.
int annFormatOctal(char* out, uint32_t value);
// "%.9G": nine significant digits, no trailing zeros, exponent form with an
// upper-case E and at least two exponent digits where %G chooses it:
// 1 -> "1", 0.25 -> "0.25", 1e21 -> "1E+21", 2.5e-7 -> "2.5E-07", 150 -> "150";
// infinities and NaN as "INF", "-INF", "NAN".
int annFormatDoubleG9(char* out, double value);
// "%lf": six decimals: 0.5 -> "0.500000".
int annFormatDoubleF6(char* out, double value);

// Parsing. Each takes a NUL-terminated text and succeeds only when the whole
// text was used and at least one digit was read.

// An unsigned 32-bit value in base 8, 10 or 16, or 0 for the automatic base
// ("0x" hexadecimal, a leading 0 octal, else decimal), by the rules of the C
// run-time's strtoul: white space (blank, TAB, LF, VT, FF, CR) and one '+' or
// '-' may come first; a minus negates modulo 2^32; a value beyond 2^32 - 1
// gives 0xFFFFFFFF. Examples: " 12" -> 12, "-1" -> 4294967295; "12 ", "" and
// "-" are refused.
bool annParseUnsigned(const char* text, int base, uint32_t* value);
// A double by the rules of the C run-time's strtod in the "C" locale: white
// space, an optional sign, digits with an optional '.', an optional exponent
// (e or E, optional sign, digits); "inf", "infinity" and "nan" in any case.
// A value too large gives +-HUGE_VAL, one too small 0.
bool annParseDouble(const char* text, double* value);
// The number rule of the XML elements: the text is cut to 39 characters; a
// first character x/X selects base 16, o/O base 8, d/D the automatic base (the
// prefix is dropped), anything else base 10; then annParseUnsigned.
bool annParseNumberRule(const char* text, uint32_t* value);
// The leading integer of a text, as the C run-time's atol reads it: white
// space, a sign, digits, stopping at the first other character ("16.0" -> 16);
// 0 when there are no digits; clamped to the 32-bit range.
int32_t annParseLeadingInt(const char* text);
