// Numbers of the property dialogs, written and read in the "C" conventions
// whatever the locale: the "%.9G" form for display, and a parse that must
// use the whole text.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

// Nine significant digits, trailing zeros dropped, an upper-case exponent
// only when needed ("0.75", "1.33333333", "1E+21").
void annFormatG9(double v, wchar_t* out, size_t capacity);
// A finite number filling the whole text (blanks before it allowed): true
// and the value; false for an empty text, trailing characters, inf or nan.
bool annParseWholeDouble(const wchar_t* text, double* out);
// A resolution of dpiX x dpiY: their geometric mean; a resolution of 0 (not
// set yet) reads as the screen's logical pixels per inch.
double annDialogResolution(double dpiX, double dpiY);
double annDialogDpi(double dpi);

// A number of 0 or more typed into a dialog control, read from its first 31
// characters with annParseWholeDouble: 1 and the value (when value is not
// null); on failure 0 after a beep, with the focus on the control (its text
// is not selected).
int annGetDlgItemDoubleChecked(HWND dialog, int id, double* value);
// Decimal digits only, blanks before them allowed, at most `max`: true and
// the value.
bool annParseWholeUnsigned(const wchar_t* text, uint32_t max, uint32_t* out);
// v rounded half away from zero into 0 .. UINT32_MAX (a NaN gives 0).
uint32_t annRoundToUnsigned(double v);
// A whole integer text: blanks before it allowed, a sign only when signed,
// then decimal digits to the end. The value must fit 32 bits (int32 when
// signed, uint32 when not). False for anything else.
bool annParseWholeInt(const wchar_t* text, bool isSigned, long long* out);
