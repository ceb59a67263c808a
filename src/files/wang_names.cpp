// The image files that Wang data name: only local files are opened, and a
// relative name is taken from the folder of the annotation file.
#include <windows.h>

#include "core/file_names.h"
#include "files/tiff_tags.h"
#include "files/wang.h"

const char* annTagLocaleHint = nullptr;

namespace {
const wchar_t* g_sourceFolder = nullptr;
}  // namespace

void annWangSetSourceFolder(const wchar_t* folder) { g_sourceFolder = folder; }
const wchar_t* annWangSourceFolder() { return g_sourceFolder; }

bool annWangResolveImageName(const wchar_t* name, const wchar_t* folder, wchar_t* out) {
    return annResolveFileName(name, folder, out, MAX_PATH);
}
