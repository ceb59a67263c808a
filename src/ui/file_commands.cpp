/*
 * Carries out the file commands: a path comes from annRunOpenDialog, the file is loaded into a
 * local record, and the record is passed on or copied; audio and video objects take the path
 * itself as their text. annOpenFileCmd serves the current object, finding title and filter in
 * kRows by type and command, and pushes an undo step once a path is chosen. annOpenMetafileCmd
 * replaces a drawing held by the automation and pushes none. The dialog function is one pointer
 * shared by the process, so a replacement affects both commands.
 */
#include "ui/file_commands.h"

#include <commdlg.h>

#include "automation/gesture.h"
#include "automation/undo.h"
#include "core/companions.h"
#include "core/fields.h"
#include "core/library.h"
#include "core/properties.h"
#include "core/type_lists.h"
#include "render/text_properties.h"
#include "ui/choosers.h"
#include "ui/property_dialog.h"
#include "zwann/text_objects.h"
#include "zwkrn.h"

namespace {

// The open-file dialog the file commands run, one for the process (a test
// may put another in its place).
AnnOpenFileFn g_openFile = GetOpenFileNameW;

enum { kMenuMetafile = 70, kMenuSecondaryMetafile = 71, kMenuSecondaryBitmap = 72 };
constexpr DWORD kPathChars = 264;
// Drawing files larger than this are refused rather than read into memory.
constexpr DWORD kMaxDrawingBytes = 64u << 20;

struct FileRow {
    uint32_t type;
    UINT command;  // 0: any command
    int title, filter;
};
// The first match wins, so the stamp's metafile row must stand before its catch-all row; the other
// way round, ANN_CMD_METAFILE on a stamp would get title 156 and filter 157 instead of 256 and
// 257.
const FileRow kRows[] = {
    {ANN_TYPE_AUDIO, ANN_CMD_FILE, 154, 155},
    {ANN_TYPE_VIDEO, ANN_CMD_FILE, 160, 161},
    {ANN_TYPE_HOTSPOT, ANN_CMD_METAFILE, 258, 259},
    {ANN_TYPE_FREEHANDHOTSPOT, ANN_CMD_METAFILE, 258, 259},
    {ANN_TYPE_STAMP, ANN_CMD_METAFILE, 256, 257},
    {ANN_TYPE_STAMP, 0, 156, 157},
    {ANN_TYPE_POINT, 0, 158, 159},
    {ANN_TYPE_PUSHPIN, ANN_CMD_FILE, 162, 163},
    {ANN_TYPE_PUSHPIN, ANN_CMD_SECONDARY_BITMAP, 164, 165},
    {ANN_TYPE_ENCRYPT, ANN_CMD_METAFILE, 270, 271},
    {ANN_TYPE_ENCRYPT, ANN_CMD_SECONDARY_METAFILE, 272, 273},
};

const FileRow* findRow(const AnnObject* current, UINT command) {
    if (!current) return nullptr;
    for (const FileRow& r : kRows)
        if (r.type == current->type && (r.command == command || r.command == 0)) return &r;
    return nullptr;
}

}  // namespace

void annSetOpenFileDialog(AnnOpenFileFn fn) { g_openFile = fn ? fn : GetOpenFileNameW; }

int annRunOpenDialog(HWND owner, AnnObject* automation, int titleEntry, int filterEntry, wchar_t* path,
                     DWORD capacity) {
    if (!path || !capacity) return 0;
    // The dialog reads this buffer as the initial file name, so it must hold a terminated string
    // before the call.
    path[0] = 0;
    wchar_t* filter = filterEntry ? annFilterToOfnList(annPageText(automation, filterEntry)) : nullptr;
    OPENFILENAMEW ofn{};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.hwndOwner = owner;
    ofn.hInstance = annModuleInstance();
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = capacity;
    ofn.lpstrTitle = titleEntry ? annPageText(automation, titleEntry) : nullptr;
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    // The dialog pumps messages, so other code can run before it returns. loop is created first
    // and asked afterwards; when lives() is false, even a chosen path is reported as 0.
    const AnnModalLoop loop(owner, automation);
    const BOOL ok = g_openFile(&ofn);
    // ofn only points at the filter, so the list is released after the dialog has returned.
    if (filter) KRN_FREE(filter);
    return ok && path[0] && loop.lives() ? 1 : 0;
}

int annLoadDrawingFile(const wchar_t* path, AnnDrawing* drawing) {
    const AnnDisplayApi* dis = annDisplay();
    if (!dis) return ANN_ERR_DISPLAY_UNAVAILABLE;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ANN_ERR_INVALID_PARAMETER;
    LARGE_INTEGER size{};
    // An empty or oversized file, a failed read and a short read keep this status. The size test
    // also makes the cast to DWORD lossless.
    int rc = ANN_ERR_INVALID_PARAMETER;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxDrawingBytes) {
        const DWORD n = DWORD(size.QuadPart);
        auto* bytes = static_cast<uint8_t*>(KRN_ALLOC(n, 1));
        DWORD got = 0;
        if (!bytes) rc = ANN_ERR_NO_MEMORY;
        else if (ReadFile(file, bytes, n, &got, nullptr) && got == n)
            rc = dis->loadDrawingMemory(bytes, n, reinterpret_cast<ZwDrawing*>(drawing), 0);
        if (bytes) KRN_FREE(bytes);
    }
    CloseHandle(file);
    return rc;
}

int annLoadPointBitmapFile(const wchar_t* path, AnnBitmap* bitmap, HANDLE) {
    // The file library has no format whose loaded size follows the load
    // resolution, so every image is loaded as stored.
    const AnnFileApi* fil = annFileLibrary();
    if (!fil) return ANN_ERR_FILE_LIB_UNAVAILABLE;
    return fil->loadFile(path, reinterpret_cast<ZwBitmap*>(bitmap), sizeof(AnnBitmap), 0);
}

int annOpenFileCmd(HWND owner, AnnObject* automation, UINT command) {
    if (!annIsPageAutomation(automation)) return 0;
    AnnObject* current = annPageCurrent(automation);
    const FileRow* row = findRow(current, command);
    wchar_t path[kPathChars];
    if (!annRunOpenDialog(owner, automation, row ? row->title : 0, row ? row->filter : 0, path, kPathChars)) return 0;
    annAutoPushUndo(automation);
    // findRow gives a row only for a non-null object, so current can be dereferenced from here on.
    if (!row) return 1;
    // Cases that break go on to the metafile load below the switch; the others return inside it. A
    // stamp takes either way, depending on the command.
    switch (current->type) {
    case ANN_TYPE_AUDIO:
    case ANN_TYPE_VIDEO: annSetText(HANDLE(current), path, 0); return 1;
    case ANN_TYPE_HOTSPOT:
    case ANN_TYPE_FREEHANDHOTSPOT:
    case ANN_TYPE_ENCRYPT:
        break;
    case ANN_TYPE_STAMP:
        if (command == ANN_CMD_METAFILE) break;
        [[fallthrough]];
    default: {
        AnnBitmap picture{};
        Z_KrnInitBitmap(reinterpret_cast<ZwBitmap*>(&picture), sizeof picture);
        if (annLoadPointBitmapFile(path, &picture, HANDLE(current)) != ANN_SUCCESS) {
            // Nothing was loaded: nothing to announce.
            MessageBeep(0);
            return 0;
        }
        if (command == ANN_CMD_SECONDARY_BITMAP)
            annSetField(current, ANN_TYPES_BITMAP, ANN_FIELD_OF(secondaryBitmap), uintptr_t(&picture),
                        ANN_FIELD_BITMAP, 0, 0, kMenuSecondaryBitmap, nullptr, 0);
        else
            annSetBitmap(current, &picture, 0);
        Z_KrnFreeBitmap(reinterpret_cast<ZwBitmap*>(&picture), sizeof picture);
        return 1;
    }
    }
    AnnDrawing drawing{};
    const int rc = annLoadDrawingFile(path, &drawing);
    if (rc != ANN_SUCCESS) {
        MessageBeep(0);
        return 0;
    }
    // Only an encrypt object arrives here with the secondary command, as the hotspot and stamp
    // cases reach this point with ANN_CMD_METAFILE alone.
    if (command == ANN_CMD_SECONDARY_METAFILE)
        annSetSecondaryMetafile(current, &drawing, 0, kMenuSecondaryMetafile);
    else
        annSetPrimaryMetafile(current, &drawing, 0, kMenuMetafile);
    if (const AnnDisplayApi* dis = annDisplay()) dis->freeDrawing(reinterpret_cast<ZwDrawing*>(&drawing));
    return 1;
}

int annOpenMetafileCmd(HWND owner, AnnObject* automation, UINT command) {
    if (!annIsPageAutomation(automation)) return 0;
    AnnAutomationData* a = automation->autoData;
    // The hotspot picture is the starting choice, so any command other than the encrypt and
    // decrypt ones replaces hotspotMetafile.
    int title = 258, filter = 259;
    AnnDrawing* target = &a->hotspotMetafile;
    if (command == ANN_CMD_ENCRYPT_METAFILE) {
        title = 270, filter = 271, target = &a->encryptMetafile;
    } else if (command == ANN_CMD_DECRYPT_METAFILE) {
        title = 272, filter = 273, target = &a->decryptMetafile;
    }
    wchar_t path[kPathChars];
    if (!annRunOpenDialog(owner, automation, title, filter, path, kPathChars)) return 0;
    // Loading into a local record first leaves the automation's picture as it was when the file is
    // refused.
    AnnDrawing drawing{};
    if (annLoadDrawingFile(path, &drawing) != ANN_SUCCESS) {
        MessageBeep(0);
        return 0;
    }
    const AnnDisplayApi* dis = annDisplay();
    // The old contents must be freed before the copy overwrites the record. dis is used without a
    // null test, since annLoadDrawingFile succeeds only with a display library.
    dis->freeDrawing(reinterpret_cast<ZwDrawing*>(target));
    dis->copyDrawing(reinterpret_cast<ZwDrawing*>(target), reinterpret_cast<ZwDrawing*>(&drawing));
    dis->freeDrawing(reinterpret_cast<ZwDrawing*>(&drawing));
    return 1;
}
