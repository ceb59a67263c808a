// Annotations in TIFF tags: Z_AnnSaveTag queues the Wang data (and the
// locale its text needs) for the file library's next image save; loads of
// TIFF files and TIFF bytes read them back from tag 32932.
#include "files/tiff_tags.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "core/companions.h"
#include "files/save_load.h"
#include "files/wang.h"
#include "files/xml_document.h"
#include "zwkrn.h"
#include "zwann/files.h"

namespace {
int filStatus(int rc) { return rc == ZWFIL_OK ? ANN_SUCCESS : rc; }

// Reads a whole tag into a new tracked buffer: the byte count, 0 when the
// tag is missing, or a negative status.
int readTagAlloc(const AnnFileApi* fil, const wchar_t* name, uint32_t tag, uint8_t** out, uint32_t* type,
                 const AnnLoadOptions* options) {
    *out = nullptr;
    uint32_t count = 0;
    const int size = fil->readTag(name, tag, type, &count, nullptr, options);
    if (size <= 0) return size;
    auto* buf = static_cast<uint8_t*>(KRN_ALLOCZ(1, uint32_t(size) + 2));
    if (!buf) return ANN_ERR_NO_MEMORY;
    const int got = fil->readTag(name, tag, type, &count, buf, options);
    if (got <= 0) {
        KRN_FREE(buf);
        return got < 0 ? got : ANN_ERR_FILE_FORMAT;
    }
    *out = buf;
    return got;
}

// Width and height (1 to 4 bytes: SHORT or LONG) and the vertical
// resolution (8 bytes: RATIONAL or SRATIONAL); missing or odd tags give 0.
void readImageInfo(const AnnFileApi* fil, const wchar_t* name, const AnnLoadOptions* options, int32_t* width,
                   int32_t* height, int32_t* yres) {
    int32_t* outs[2] = {width, height};
    const uint32_t tags[2] = {256, 257};
    for (int i = 0; i < 2; ++i) {
        *outs[i] = 0;
        uint32_t type = 0, count = 0;
        const int size = fil->readTag(name, tags[i], &type, &count, nullptr, options);
        if (size < 1 || size > 4) continue;
        uint8_t v[4] = {};
        if (fil->readTag(name, tags[i], &type, &count, v, options) <= 0) continue;
        if (type == 3 || type == 8) *outs[i] = int32_t(uint16_t(v[0] | v[1] << 8));
        else if (type == 4 || type == 9) *outs[i] = int32_t(uint32_t(v[0] | v[1] << 8 | v[2] << 16 | uint32_t(v[3]) << 24));
    }
    *yres = 0;
    uint32_t type = 0, count = 0;
    if (fil->readTag(name, 283, &type, &count, nullptr, options) != 8) return;
    uint32_t v[2] = {};
    if (fil->readTag(name, 283, &type, &count, v, options) != 8) return;
    if (type == 5 && v[1]) *yres = int32_t(v[0] / v[1]);
    else if (type == 10 && v[1]) *yres = int32_t(v[0]) / int32_t(v[1]);
}

// The locale named by tag 32933 (UTF-16 text), or null.
int readLanguageHint(const AnnFileApi* fil, const wchar_t* name, const AnnLoadOptions* options, const char** hint) {
    *hint = nullptr;
    uint8_t* buf;
    uint32_t type = 0;
    const int size = readTagAlloc(fil, name, ANN_TIFFTAG_LOCALE, &buf, &type, options);
    if (size == ANN_ERR_NO_MEMORY) return size;
    if (size <= 0) return ANN_SUCCESS;
    // ASCII text, or the UTF-16 text of earlier saves: the letters of the name
    // are looked for with the zero bytes between them left out.
    std::string letters;
    for (int i = 0; i < size; ++i)
        if (buf[i]) letters += char(buf[i]);
    if (letters.find("Arabic") != std::string::npos) *hint = "Arabic";
    else if (letters.find("Japanese") != std::string::npos) *hint = "Japanese";
    KRN_FREE(buf);
    return ANN_SUCCESS;
}

// The folder of a file name (with its last separator), or empty.
void folderOf(const wchar_t* fileName, wchar_t* out) {
    out[0] = 0;
    const wchar_t* cut = nullptr;
    for (const wchar_t* p = fileName; *p; ++p)
        if (*p == L'\\' || *p == L'/') cut = p;
    if (!cut || size_t(cut - fileName) + 2 > MAX_PATH) return;
    const size_t n = size_t(cut - fileName) + 1;
    std::wmemcpy(out, fileName, n);
    out[n] = 0;
}

const char* localeOfObject(const AnnObject* obj) {
    const char* locale = nullptr;
    if (obj->nameText && obj->nameText[0]) annWideToMultiByteLocale(nullptr, obj->nameText, 0, &locale);
    if (!locale && obj->text && obj->text[0]) annWideToMultiByteLocale(nullptr, obj->text, 0, &locale);
    return locale;
}

const char* findLocale(const AnnObject* first, int depth) {
    for (const AnnObject* o = first; o && depth < 512; o = o->nextSibling) {
        const char* l = o->type == ANN_TYPE_CONTAINER ? findLocale(o->firstChild, depth + 1) : localeOfObject(o);
        if (l) return l;
    }
    return nullptr;
}
}  // namespace

const char* annFindTagLocale(const AnnObject* obj) {
    if (!obj) return nullptr;
    return obj->type == ANN_TYPE_CONTAINER ? findLocale(obj->firstChild, 0) : localeOfObject(obj);
}

int annLoadTiffTags(const wchar_t* fileName, HANDLE* object, const AnnLoadOptions* options) {
    if (!fileName || !object) return ANN_ERR_INVALID_PARAMETER;
    const AnnFileApi* fil = annFileLibrary();
    if (!fil) return ANN_ERR_FILE_LIB_UNAVAILABLE;
    uint8_t* data;
    uint32_t type = 0;
    const int size = readTagAlloc(fil, fileName, ANN_TIFFTAG_WANG, &data, &type, options);
    if (size < 0) return size;
    if (size == 0) {
        *object = nullptr;
        return ANN_SUCCESS;
    }
    const char* hint = nullptr;
    int rc = readLanguageHint(fil, fileName, options, &hint);
    if (rc != ANN_SUCCESS) {
        KRN_FREE(data);
        return rc;
    }
    int32_t width, height, yres;
    readImageInfo(fil, fileName, options, &width, &height, &yres);
    wchar_t folder[MAX_PATH];
    folderOf(fileName, folder);
    const char* previousHint = annTagLocaleHint;
    const wchar_t* previousFolder = annWangSourceFolder();
    if (hint) annTagLocaleHint = hint;
    annWangSetSourceFolder(folder[0] ? folder : nullptr);
    // The options' page chose the image's directory; the annotations of one
    // image are one page.
    rc = annLoadMemoryCore(data, uint32_t(size), object, width, height, yres, nullptr);
    annWangSetSourceFolder(previousFolder);
    annTagLocaleHint = previousHint;
    KRN_FREE(data);
    return rc;
}

int annLoadTiffMemory(const void* bytes, uint32_t count, HANDLE* object, const AnnLoadOptions* options) {
    if (!bytes || !object) return ANN_ERR_INVALID_PARAMETER;
    const AnnFileApi* fil = annFileLibrary();
    if (!fil) return ANN_ERR_FILE_LIB_UNAVAILABLE;
    ZwRedirect state;
    int rc = filStatus(fil->redirectToMemory(&state, bytes, count));
    if (rc != ANN_SUCCESS) return rc;
    // Memory has no folder: names of referenced images are opened only when absolute.
    rc = annLoadTiffTags(L"DUMMY", object, options);
    return fil->endRedirect(&state, 0, 0, rc);
}

extern "C" int ZWANN_API Z_AnnSaveTag(HANDLE object, uint32_t format, uint32_t selectedOnly) {
    AnnObject* obj;
    if (annLockObject(object, &obj) != ANN_SUCCESS) return ANN_ERR_INVALID_PARAMETER;
    HGLOBAL mem = nullptr;
    uint32_t size = 0;
    int rc = annSaveMemoryCore(object, format, selectedOnly, &mem, &size, 0, 0, nullptr);
    if (rc != ANN_SUCCESS) return rc;
    if (!mem) return ANN_ERR_NO_MEMORY;  // nothing was written
    const void* bytes = GlobalLock(mem);
    if (!bytes) {
        GlobalFree(mem);
        return ANN_ERR_NO_MEMORY;
    }
    const AnnFileApi* fil = annFileLibrary();
    if (!fil) {
        rc = ANN_ERR_FILE_LIB_UNAVAILABLE;
    } else {
        rc = filStatus(fil->setTag(ANN_TIFFTAG_WANG, 1, size, bytes));
        // The locale tag says how the ANSI text converts; a tree that needs
        // none leaves no hint of an earlier save behind. The name is ASCII
        // text with its terminator, as the tag's type says.
        const char* locale = annFindTagLocale(obj);
        const uint32_t n = locale ? uint32_t(std::strlen(locale)) + 1 : 0;
        if (rc == ANN_SUCCESS || locale) {
            const int r2 = filStatus(fil->setTag(ANN_TIFFTAG_LOCALE, 2, n, locale));
            if (locale) rc = r2;
        }
    }
    GlobalUnlock(mem);
    GlobalFree(mem);
    return rc;
}
