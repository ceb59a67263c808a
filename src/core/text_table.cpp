// The process-wide text table and its exports.
#include "core/text_table.h"

#include <array>
#include <cwchar>

#include "core/ansi.h"
#include "core/dialog_font.h"
#include "zwann/text.h"
#include "zwkrn.h"

namespace {
// The cast only fits the defaults into the entry's non-const pointer. They are not heap blocks,
// and owned 0 is what keeps them from being passed to KRN_FREE.
constexpr std::array<AnnAutoTextEntry, ANN_TEXT_ENTRIES> defaultTable() {
    std::array<AnnAutoTextEntry, ANN_TEXT_ENTRIES> t{};
    for (int i = 0; i < ANN_TEXT_ENTRIES; ++i) t[i] = {const_cast<wchar_t*>(annDefaultAutoTexts[i]), 0};
    return t;
}
// Filled before any code runs: every entry points to its default, not owned.
std::array<AnnAutoTextEntry, ANN_TEXT_ENTRIES> g_table = defaultTable();

// Every export checks this before the index is narrowed to int, because annSetAutoText indexes the
// tables without a check of its own.
bool validIndex(uint32_t index) {
    return index < uint32_t(ANN_TEXT_ENTRIES);
}

// A null handle gives a null record; any other handle must lock to an
// automation object. 1 or -13.
int lockAutomation(HANDLE handle, AnnObject** out) {
    *out = nullptr;
    if (!handle) return ANN_SUCCESS;
    AnnObject* obj = nullptr;
    // Checking autoData here lets annSetAutoText write an override without testing the pointer
    // again.
    if (annLockObject(handle, &obj) != ANN_SUCCESS || !obj || obj->type != ANN_TYPE_AUTOMATION || !obj->autoData)
        return ANN_ERR_INVALID_PARAMETER;
    *out = obj;
    return ANN_SUCCESS;
}

}  // namespace

AnnAutoTextEntry* annAutoTextTable() {
    return g_table.data();
}

// The test is for a null override, not an empty one: an empty override is returned as it is and
// hides the process-wide text, while a null one falls through to g_table.
const wchar_t* annEffectiveAutoText(const AnnObject* automation, int index) {
    if (index < 0 || index >= ANN_TEXT_ENTRIES) return L"";
    if (automation && automation->autoData && automation->autoData->autoText[index])
        return automation->autoData->autoText[index];
    const wchar_t* text = g_table[index].text;
    return text ? text : L"";
}

int annSetAutoText(AnnObject* automation, int index, const wchar_t* text) {
    // The new text is copied first, so that a failed copy keeps the old one.
    // Process-wide, an empty text leaves the entry absent; an automation
    // keeps an empty override, which hides the item.
    wchar_t* copy = nullptr;
    if (text) {
        const size_t length = std::wcslen(text);
        // A null text leaves copy null in both cases. For an automation that removes the override,
        // so the process-wide text shows again; process-wide it makes the entry absent and does
        // not bring the default back.
        if (automation || length > 0) {
            copy = static_cast<wchar_t*>(KRN_ALLOC(uint32_t(length + 1), sizeof(wchar_t)));
            if (!copy) return ANN_ERR_NO_MEMORY;
            std::wmemcpy(copy, text, length + 1);
        }
    }
    if (automation) {
        wchar_t*& slot = automation->autoData->autoText[index];
        if (slot) KRN_FREE(slot);
        slot = copy;
    } else {
        AnnAutoTextEntry& e = g_table[index];
        if (e.owned && e.text) KRN_FREE(e.text);
        // owned follows copy, so an absent entry is never marked for freeing.
        e = {copy, copy ? 1u : 0u};
    }
    // Only an override reaches the font; entry 377 set process-wide rebuilds no automation's font
    // here.
    if (index == 377 && automation) annOnAutoDialogFontText(automation, text);
    return ANN_SUCCESS;
}

// Resetting each entry right after freeing it leaves the table usable and the call repeatable.
void annFreeTextTable() {
    for (int i = 0; i < ANN_TEXT_ENTRIES; ++i) {
        AnnAutoTextEntry& e = g_table[i];
        if (e.owned && e.text) KRN_FREE(e.text);
        e = {const_cast<wchar_t*>(annDefaultAutoTexts[i]), 0};
    }
}

void annOnAutoDialogFontText(AnnObject* automation, const wchar_t* text) {
    // The face of the dialog font is entry 377: the font follows it.
    if (!automation->autoData) return;
    wchar_t* name = nullptr;
    // The new name is duplicated before the old one is freed, so a failed copy leaves both the old
    // name and the old font in place.
    if (!annDupString(text, &name)) return;
    annFreeString(&automation->autoData->dialogFontName);
    automation->autoData->dialogFontName = name;
    annCreateAutoDialogFont(automation);
}

extern "C" {
int ZWANN_API Z_AnnSetAutoText(HANDLE automation, uint32_t index, const wchar_t* text) {
    AnnObject* a = nullptr;
    if (lockAutomation(automation, &a) != ANN_SUCCESS || !validIndex(index)) return ANN_ERR_INVALID_PARAMETER;
    return annSetAutoText(a, int(index), text);
}

int ZWANN_API Z_AnnGetAutoText(HANDLE automation, uint32_t index, wchar_t* buffer, uint32_t* length) {
    if (!length) return ANN_ERR_INVALID_PARAMETER;
    AnnObject* a = nullptr;
    if (lockAutomation(automation, &a) != ANN_SUCCESS || !validIndex(index)) return ANN_ERR_INVALID_PARAMETER;
    const wchar_t* text = annEffectiveAutoText(a, int(index));
    const size_t n = std::wcslen(text);
    // A null buffer asks for the size in characters with the terminator, or 0 for an empty text:
    // "Open" gives 5.
    if (!buffer) {
        *length = n ? uint32_t(n + 1) : 0;
        return ANN_SUCCESS;
    }
    // Bounded by the caller's length: a longer text is cut, always terminated.
    if (*length == 0) return ANN_SUCCESS;
    // With "Open" and a length of 4, n is not below 4, so 3 characters and the terminator are
    // written; a length of 5 takes the whole text. The caller's length is not changed on this
    // path.
    const size_t copy = n < *length ? n : *length - 1;
    std::wmemcpy(buffer, text, copy);
    buffer[copy] = 0;
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnGetAutoTextLen(HANDLE automation, uint32_t index, uint32_t* length) {
    AnnObject* a = nullptr;
    if (lockAutomation(automation, &a) != ANN_SUCCESS || !validIndex(index) || !length)
        return ANN_ERR_INVALID_PARAMETER;
    const size_t n = std::wcslen(annEffectiveAutoText(a, int(index)));
    *length = n ? uint32_t(n + 1) : 0;
    return ANN_SUCCESS;
}

int ZWANN_API Z_AnnSetAutoTextA(HANDLE automation, uint32_t index, const char* text) {
    AnnObject* a = nullptr;
    // Handle and index are checked before the conversion, so a rejected call allocates nothing.
    if (lockAutomation(automation, &a) != ANN_SUCCESS || !validIndex(index)) return ANN_ERR_INVALID_PARAMETER;
    wchar_t* wide = nullptr;
    if (text) {
        wide = Z_KrnAnsiToWide(text, __LINE__, __FILE__);
        if (!wide) return ANN_ERR_NO_MEMORY;
    }
    // annSetAutoText keeps a copy of its own, so the converted text is freed here whatever the
    // status.
    const int rc = annSetAutoText(a, int(index), wide);
    if (wide) Z_KrnFreeWide(wide);
    return rc;
}

int ZWANN_API Z_AnnGetAutoTextA(HANDLE automation, uint32_t index, char* buffer, uint32_t* length) {
    if (!length) return ANN_ERR_INVALID_PARAMETER;
    // The size reported is that of the wide text, counted in characters.
    if (!buffer) return Z_AnnGetAutoText(automation, index, nullptr, length);
    // A length of 0 still allocates one element, so the request is never for zero elements.
    auto* wide = static_cast<wchar_t*>(KRN_ALLOC(*length ? *length : 1, sizeof(wchar_t)));
    if (!wide) return ANN_ERR_NO_MEMORY;
    const int rc = Z_AnnGetAutoText(automation, index, wide, length);
    // With a length of 0 the wide call succeeds without writing to the block, so the length test
    // keeps the unfilled block from being read; the caller's buffer then stays untouched.
    if (rc == ANN_SUCCESS && *length) annWideToAnsi(wide, buffer, *length);  // its status is not passed on
    KRN_FREE(wide);
    return rc;
}
}
