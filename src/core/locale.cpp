// The locale exports. The C run-time's per-thread locale is used
// where the run-time offers it; msvcrt under Wine does not, and
// then the setters act on the process's locale, as that run-time can only do.
// The library's own numbers never depend on the locale (they are converted with to_chars).
#include <clocale>
#include <cwchar>
#include <locale.h>

#include "core/library.h"
#include "zwkrn.h"
#include "zwann/library.h"

namespace {
// Asks for per-thread mode once per thread call; true when the run-time has it.
bool enablePerThread() {
    return _configthreadlocale(_ENABLE_PER_THREAD_LOCALE) != -1;
}
}  // namespace

bool annLocaleIsPerThread() {
    const int mode = _configthreadlocale(0);  // 0 only asks
    return mode == _ENABLE_PER_THREAD_LOCALE;
}

void annSelectStartupLocale() {
    if (enablePerThread()) _wsetlocale(LC_ALL, L"C");
}

wchar_t* annSetLocaleCopy(const wchar_t* name) {
    enablePerThread();
    const wchar_t* result = _wsetlocale(LC_ALL, name);
    if (!result) return nullptr;
    const size_t n = std::wcslen(result);
    auto* copy = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(n + 1), sizeof(wchar_t)));
    if (copy) std::wmemcpy(copy, result, n + 1);
    return copy;
}

extern "C" wchar_t* ZWANN_API Z_AnnSetlocale(int category, const wchar_t* locale) {
    enablePerThread();
    return _wsetlocale(category, locale);
}

extern "C" char* ZWANN_API Z_AnnSetlocaleA(int category, const char* locale) {
    enablePerThread();
    return std::setlocale(category, locale);
}
