// Expansion of text tokens at drawing time: a number sign and one character
// become the local date or time in a fixed form, or a host's text. Numbers
// are formed by hand, so the result does not depend on any locale.
#include <cstring>
#include <cwchar>

#include "render/text_expand.h"
#include "zwann/text_objects.h"
#include "zwkrn.h"

namespace {

// Null until annSetTokenClock sets it. readClock tests it at every expansion, so a change takes
// effect with the next annExpandTextTokens call.
void (*g_clock)(SYSTEMTIME*) = nullptr;

// Indexed by wMonth - 1, so annExpandToken must reject months outside 1 to 12 first. kDays is
// indexed by wDayOfWeek directly, with 0 for Sunday.
const wchar_t* const kMonths[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                    L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const kDays[7] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};

// The value in decimal with at least `digits` digits.
int formatNumber(unsigned value, int digits, wchar_t* out) {
    // Digits are collected lowest first, padded with zeros and then reversed: 7 with two digits
    // gives "7", "70", then "07". A 32-bit value has at most ten digits, so tmp has room.
    wchar_t tmp[12];
    int n = 0;
    do {
        tmp[n++] = wchar_t(L'0' + value % 10);
        value /= 10;
    } while (value);
    while (n < digits) tmp[n++] = L'0';
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    out[n] = 0;
    return n;
}

int copyText(const wchar_t* text, wchar_t* out) {
    size_t n = std::wcslen(text);
    if (n > ANN_TOKEN_OUTPUT_SIZE - 1) n = ANN_TOKEN_OUTPUT_SIZE - 1;
    std::wmemcpy(out, text, n);
    out[n] = 0;
    return int(n);
}

// A number sign followed by a character other than a number sign.
bool holdsToken(const wchar_t* text) {
    // Steps one character at a time, while the expansion steps by pairs. "##a" therefore counts as
    // holding a token although a pass reads it as "##" and "a"; the cost is only an extra pass.
    for (const wchar_t* p = text; p[0] && p[1]; ++p)
        if (p[0] == L'#' && p[1] != L'#') return true;
    return false;
}

void readClock(SYSTEMTIME* t) {
    if (g_clock) g_clock(t);
    else GetLocalTime(t);
}

// One counted pass into a new string; -1 when out of memory or past the limit.
int runPass(const AnnTextTokenTable* table, const wchar_t* source, const SYSTEMTIME* time, int finalPass,
            wchar_t** out) {
    // Measures first, then writes. Both calls need the same table, time and finalPass, or the
    // buffer would not match the output.
    const int n = annExpandTokensInString(table, source, nullptr, 0, time, finalPass);
    if (n < 0) return ANN_ERR_NO_MEMORY;
    auto* buffer = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(n) + 1, sizeof(wchar_t)));
    if (!buffer) return ANN_ERR_NO_MEMORY;
    annExpandTokensInString(table, source, buffer, size_t(n) + 1, time, finalPass);
    *out = buffer;
    return ANN_SUCCESS;
}

}  // namespace

void annSetTokenClock(void (*clock)(SYSTEMTIME*)) { g_clock = clock; }

int annExpandToken(const AnnTextTokenTable* table, wchar_t token, const SYSTEMTIME* time, wchar_t* out,
                   int finalPass) {
    // The token as typed is put in out first, so every later "return 2" leaves it unexpanded
    // without writing again.
    out[0] = L'#';
    out[1] = token;
    out[2] = 0;
    if (finalPass && token == L'#') {
        out[1] = 0;
        return 1;
    }
    // The limit of 0xFF keeps the uint8_t cast below from folding a wider character onto another
    // character's entry.
    if (!table || !time || token > 0xFF) return 2;
    const AnnTextTokenEntry& e = table->entries[uint8_t(token)];
    const unsigned year = time->wYear, month = time->wMonth, day = time->wDay, hour = time->wHour;
    switch (e.kind) {
    case ANN_TOKEN_KIND_TEXT:
        return e.replacement ? copyText(e.replacement, out) : 2;
    case ANN_TOKEN_KIND_YEAR4:
        return year < 1601 ? 2 : formatNumber(year, 4, out);
    case ANN_TOKEN_KIND_YEAR2:
        return year < 1601 ? 2 : formatNumber(year % 100, 2, out);
    case ANN_TOKEN_KIND_MONTH:
        return month < 1 || month > 12 ? 2 : formatNumber(month, 2, out);
    case ANN_TOKEN_KIND_DAY:
        return day < 1 || day > 31 ? 2 : formatNumber(day, 2, out);
    case ANN_TOKEN_KIND_MONTH_NAME:
        return month < 1 || month > 12 ? 2 : copyText(kMonths[month - 1], out);
    case ANN_TOKEN_KIND_DAY_NAME:
        return time->wDayOfWeek > 6 ? 2 : copyText(kDays[time->wDayOfWeek], out);
    case ANN_TOKEN_KIND_HOUR12:
        // Hours 0 and 12 both show as 12; 15 becomes "03".
        return formatNumber(hour % 12 == 0 ? 12 : hour % 12, 2, out);
    case ANN_TOKEN_KIND_HOUR24:
        return formatNumber(hour, 2, out);
    case ANN_TOKEN_KIND_MINUTE:
        return formatNumber(time->wMinute, 2, out);
    case ANN_TOKEN_KIND_SECOND:
        return formatNumber(time->wSecond, 2, out);
    case ANN_TOKEN_KIND_MILLISECOND:
        return formatNumber(time->wMilliseconds, 3, out);
    case ANN_TOKEN_KIND_AMPM:
        return copyText(hour < 12 ? L"AM" : L"PM", out);
    default:
        return 2;
    }
}

int annExpandTokensInString(const AnnTextTokenTable* table, const wchar_t* source, wchar_t* destination,
                            size_t size, const SYSTEMTIME* time, int finalPass) {
    if (!source || !time) return -1;
    size_t length = 0;
    wchar_t piece[ANN_TOKEN_OUTPUT_SIZE];
    // Length grows by the full n even when nothing or only a part is copied, so the return value
    // is the uncut length. With size 4 and length 2, "ab" has room for one character, yet length
    // becomes 4. Testing length < size first keeps size - 1 - length from wrapping.
    auto append = [&](const wchar_t* s, size_t n) {
        if (destination && length < size) {
            const size_t room = size - 1 - length;
            std::wmemcpy(destination + length, s, n < room ? n : room);
        }
        length += n;
    };
    for (const wchar_t* p = source; *p; ++p) {
        if (*p == L'#') {
            if (!p[1]) break;  // a sign at the very end is dropped
            const int n = annExpandToken(table, p[1], time, piece, finalPass);
            append(piece, size_t(n));
            // Skips the token character too, so "###Y" is read as "##" and then "#Y".
            ++p;
        } else {
            append(p, 1);
        }
        // Tested after each piece, so length passes the limit by at most one piece before the loop
        // stops, and the cast to int cannot overflow.
        if (length > ANN_TOKEN_EXPANSION_LIMIT) return -1;
    }
    if (destination && size) destination[length < size ? length : size - 1] = 0;
    return int(length);
}

// The table returned still belongs to the automation's autoData; callers must not free it. Any
// missing link in the chain gives null, which annExpandTextTokens treats as no table.
AnnTextTokenTable* annTokenTableOf(const AnnObject* obj) {
    if (!obj || !obj->parent) return nullptr;
    AnnObject* automation = nullptr;
    if (!obj->parent->automation || annLockObject(obj->parent->automation, &automation) != ANN_SUCCESS)
        return nullptr;
    if (automation->type != ANN_TYPE_AUTOMATION || !automation->autoData) return nullptr;
    return automation->autoData->tokenTable;
}

int annExpandTextTokens(AnnObject* obj, const wchar_t* text, wchar_t** out) {
    if (!out) return ANN_SUCCESS;
    *out = nullptr;
    if (!text) return ANN_SUCCESS;
    const AnnTextTokenTable* table = annTokenTableOf(obj);
    SYSTEMTIME now{};
    // Read once for all passes, so a text shows a single moment and the measured length still
    // holds when the text is written.
    readClock(&now);
    if (!table) {
        const size_t n = std::wcslen(text);
        auto* copy = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(n + 1), sizeof(wchar_t)));
        if (!copy) return ANN_ERR_NO_MEMORY;
        std::wmemcpy(copy, text, n + 1);
        *out = copy;
        return ANN_SUCCESS;
    }
    // Replacements may hold tokens: up to four passes while any are left,
    // then a final one that also turns "##" into "#".
    wchar_t* current = nullptr;
    const wchar_t* source = text;
    // If #A stands for "x#A", four passes give "xxxx#A" and the final one "xxxxx#A", where
    // expansion ends.
    for (int pass = 0; pass < 4; ++pass) {
        if (pass > 0 && !holdsToken(source)) break;
        wchar_t* next = nullptr;
        const int rc = runPass(table, source, &now, 0, &next);
        // Freed only after runPass, since source points into current from the second pass on, and
        // before the error return, so a failure leaks nothing.
        if (current) KRN_FREE(current);
        if (rc != ANN_SUCCESS) return rc;
        current = next;
        source = current;
    }
    wchar_t* result = nullptr;
    // Turning "##" into "#" waits until here because an earlier pass would make "##Y" into "#Y",
    // which the next pass would expand.
    const int rc = runPass(table, source, &now, 1, &result);
    if (current) KRN_FREE(current);
    if (rc != ANN_SUCCESS) return rc;
    *out = result;
    return ANN_SUCCESS;
}
