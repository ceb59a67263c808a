// The file commands of the context menu: a media file, a metafile or a
// picture for the current object, or a default picture of the automation,
// each chosen with the system's open dialog.
#pragma once
#include <windows.h>

#include "core/object.h"
#include "zwann/commands.h"

// The open dialog with the title and "|" filter of two text-table entries
// (0: none): 1 and the chosen path (capacity 264 or more), 0 when cancelled.
// The system's dialog is the default; tests may put their own in its place.
using AnnOpenFileFn = BOOL(WINAPI*)(OPENFILENAMEW*);
int annRunOpenDialog(HWND owner, AnnObject* automation, int titleEntry, int filterEntry, wchar_t* path,
                     DWORD capacity);
void annSetOpenFileDialog(AnnOpenFileFn fn);
// ANN_CMD_FILE, ANN_CMD_METAFILE, ANN_CMD_SECONDARY_METAFILE and
// ANN_CMD_SECONDARY_BITMAP: 0 when cancelled or when the picture could not
// be loaded (a beep, nothing changed), 1 otherwise.
int annOpenFileCmd(HWND owner, AnnObject* automation, UINT command);
// ANN_CMD_HOTSPOT_METAFILE, _ENCRYPT_ and _DECRYPT_: the automation's
// default picture; 0 when cancelled or not loaded, else 1.
int annOpenMetafileCmd(HWND owner, AnnObject* automation, UINT command);
// Loads an image file into a bitmap record: 1, or the file library's status.
int annLoadPointBitmapFile(const wchar_t* path, AnnBitmap* bitmap, HANDLE object);
// Reads a WMF or EMF file into a drawing record: 1 or a negative status.
int annLoadDrawingFile(const wchar_t* path, AnnDrawing* drawing);
