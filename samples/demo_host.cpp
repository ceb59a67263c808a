// A sample host: starts the library, makes one annotation of each type,
// copies each, reports what it made and shuts down.
#include <cstdio>

#include "zwann.h"

namespace {
const wchar_t* const kTypeNames[ANN_TYPE_COUNT] = {
    L"container", L"pointer", L"audio", L"button", L"ellipse", L"freehand", L"hilite", L"hotspot",
    L"line", L"note", L"polygon", L"polyline", L"rectangle", L"redact", L"stamp", L"text",
    L"automation", L"ruler", L"cross-product", L"point", L"protractor", L"video", L"pushpin",
    L"freehand hotspot", L"curve", L"closed curve", L"encryptor", L"text pointer", L"poly-ruler", L"rich text"};
}

int wmain(int argc, wchar_t** argv) {
    uint32_t options = 0;
    Z_AnnGetOptions(&options);
    std::printf("library started, options 0x%04X\n", unsigned(options));

    HANDLE root = nullptr;
    AnnRectD page = {0, 0, 800, 600};
    if (Z_AnnCreateContainer(nullptr, &page, 1, &root) != ANN_SUCCESS) {
        std::printf("cannot create the root container\n");
        return 1;
    }
    int made = 0;
    for (uint32_t type = 0; type < ANN_TYPE_COUNT; ++type) {
        HANDLE obj = nullptr;
        int rc = Z_AnnCreateItem(root, type, 1, &obj);
        if (rc != ANN_SUCCESS) {
            std::printf("%2u %-17ls not created: status %d\n", unsigned(type), kTypeNames[type], rc);
            continue;
        }
        HANDLE copy = nullptr;
        int crc = Z_AnnCopy(obj, &copy);
        std::printf("%2u %-17ls created and copied (status %d)\n", unsigned(type), kTypeNames[type], crc);
        if (copy) Z_AnnDestroy(copy, 0);
        ++made;
    }
    std::printf("%d objects made in one container\n", made);
    Z_AnnDestroy(root, 0);
    std::printf("destroyed, shutting down\n");
    return 0;
}
