// Process-wide state of the library: what start-up records, the
// option word, the run-time modules, the resource loaders and the pictures
// that are loaded on first use. Everything here is used from the host's
// thread, without locks.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "zwann/values.h"

struct AnnObject;

// --- start and stop ---------------------------------------------------------------
// Starts the object model's process-wide state (run-time modules, caches,
// resources, the screen's resolution, common controls, the locale and the
// options): 1, or 0 when it was already started.
int annStartCore(HINSTANCE instance);
// Releases what annStartCore made and the process-wide texts; a library that
// was not started only frees the texts.
void annStopCore();

// --- start-up state ------------------------------------------------------------
// The module instance given to Z_AnnInitLibrary; null while not initialised.
HINSTANCE annModuleInstance();
bool annIsLibraryInitialised();
// The option word (ANN_OPT_ bits) and the number of resize handles of
// rectangle-based objects (8 with ANN_OPT_EIGHT_HANDLES, else 4).
uint32_t annGetOptions();
uint32_t annHandleCount();
// The screen's vertical logical pixels per inch, and a 10-point font in pixels
// (dpi * 10 / 72).
double annScreenDpi();
double annDefaultFontSize();
// Colour of the automation's feedback pen when no automation gives one.
COLORREF annHighlightColor();
void annSetHighlightColor(COLORREF color);
// The atom of "ZWANN11NOBJECT", the window property of an attached automation.
ATOM annPropertyAtom();
// The four clipboard formats, in this order (0 when i is out of range).
enum {
    ANN_CF_XML = 0,      // "ZELKWORKS XML Annotation"
    ANN_CF_V11 = 1,      // "ZELKWORKS 11.0 Annotation"
    ANN_CF_V10 = 2,      // "ZELKWORKS 10.0 Annotation"
    ANN_CF_V9 = 3,       // "ZELKWORKS 9.0 Annotation"
    ANN_CF_COUNT = 4
};
UINT annClipboardFormat(int i);
// The registered "commdlg_FindReplace" message.
UINT annFindReplaceMessage();
// The multimedia kit is available (set by object creation, cleared at start-up).
bool annMediaKitAvailable();
void annSetMediaKitAvailable(bool available);
// The tool bar strips loaded at start-up as device bitmaps (null when missing).
enum {
    ANN_STRIP_CLASSIC = 0,        // 26104, 16 x 15 cells
    ANN_STRIP_FLAT = 1,           // 26108, 24 x 24 cells
    ANN_STRIP_FLAT_CHECKED = 2,   // 26109
    ANN_STRIP_RTF = 3,            // 26107, 20 x 20 cells of the rich-text editor
    ANN_STRIP_COUNT = 4
};
HBITMAP annToolBarStrip(int i);
// The icons of the video dialogs, by resource id 26150 to 26164 (null otherwise).
HICON annLibraryIcon(int id);
// The hidden RichEdit window of the rich-text conversions: its
// maker records it here, and shut-down destroys it.
HWND annHiddenRichEditWindow();
void annSetHiddenRichEditWindow(HWND wnd);
// CTL3D's "Ctl3dSubclassDlgEx", null on Windows 4 and later.
FARPROC annCtl3dSubclassDlgEx();

// Caches of the other floors (stamp drawings, default pictures, cached bitmap and
// drawing records, the TIFF locale hint) register what start-up, shut-down and
// a change of ANN_OPT_ALT_STAMPS must do to them; procedures run in the order
// they were registered. Registering a procedure again only adds the new
// occasions to it; false when the table of 32 procedures is full.
enum {
    ANN_HOOK_STARTUP = 1,         // start-up: reset to the initial state
    ANN_HOOK_SHUTDOWN = 2,        // shut-down and last detach: release and clear
    ANN_HOOK_STAMP_SET = 4        // ANN_OPT_ALT_STAMPS changed: release the stamp pictures
};
typedef void (*AnnLibraryHook)(void);
bool annRegisterLibraryHook(uint32_t when, AnnLibraryHook hook);
void annRunLibraryHooks(uint32_t when);

// --- pictures loaded on first use ------------------------------------------------
// The point picture (RCDATA 26106) and the pushpin's open and closed pictures
// (RCDATA 26101 and 26102, converted to 24 bits per pixel), loaded through
// annLoadResBitmap at their first use and kept until shut-down; null when
// they cannot be loaded (a later call tries again). Callers copy them.
const AnnBitmap* annGetPointPicture();
const AnnBitmap* annGetPinOpenPicture();
const AnnBitmap* annGetPinClosedPicture();
// The point picture as it was first loaded (null when it cannot be loaded);
// replacing the point picture never changes it.
const AnnBitmap* annGetFirstLoadedPointPicture();
// Replaces the point picture that new point objects copy by a copy of the
// record (-13 when it holds no image), or with null by a copy of the
// first-loaded picture; 1 or the kernel's copy error (the current picture
// is kept then).
int annSetPointPicture(const AnnBitmap* picture);
// Releases those three at once (start-up does, so that it begins without them).
void annFreeCachedPictures();

// --- resource loaders (resource_loaders.cpp) --------------------------------------
// An RCDATA resource of the module holding a metafile, into a drawing record:
// 1, -13 resource missing or no record, -200 display library missing, or the
// display library's error.
int annLoadResMetafile(int id, AnnDrawing* out);
// An RCDATA resource of the module holding an image file, into a bitmap record:
// 1, -13 resource missing or no record, -201 file library missing, or the file
// library's error. The file library's load resolution is restored on every path.
int annLoadResBitmap(int id, AnnBitmap* out);
// The bytes of an RCDATA resource of the module, or null.
const void* annFindResData(int id, uint32_t* size);

// --- run-time modules (runtime_modules.cpp) ----------------------------------------
// The system's version (GetVersionExW), read once.
const OSVERSIONINFOW& annWindowsVersion();
bool annIsWindows9x();
// "CTL3D32.DLL" from the system folder or this library's own folder, or null.
HMODULE annLoadCtl3d();
// ole32: loaded once, CoInitialize(null) on the first call (never undone);
// true when CoCreateInstance and CoUninitialize are there.
bool annLoadOle32();
typedef HRESULT(WINAPI* AnnCoCreateInstanceProc)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
AnnCoCreateInstanceProc annCoCreateInstance();
// oleaut32: true when SysAllocString and SysFreeString are there.
bool annLoadOleAut32();
typedef BSTR(WINAPI* AnnSysAllocStringProc)(const OLECHAR*);
typedef void(WINAPI* AnnSysFreeStringProc)(BSTR);
AnnSysAllocStringProc annSysAllocString();
AnnSysFreeStringProc annSysFreeString();
// "Riched20.dll", loaded once and kept for the process; true when loaded.
bool annLoadRichEdit();
// "WinMM.dll", loaded on first use, freed at shut-down; null when missing.
HMODULE annLoadWinMM();
// AlphaBlend of msimg32, loaded on first use, freed at shut-down; null when missing.
typedef BOOL(WINAPI* AnnAlphaBlendProc)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
AnnAlphaBlendProc annAlphaBlend();
// A system library by name, from the system folder only (never the current directory).
HMODULE annLoadSystemLibrary(const wchar_t* name);
// Start-up and shut-down of the run-time modules (CTL3D below Windows 4 included).
void annStartRuntimeModules(HINSTANCE instance);
void annStopRuntimeModules(HINSTANCE instance);

// --- locale (locale.cpp) -----------------------------------------------------------
// Sets all categories to the name (null only asks) and returns a tracked copy
// of the resulting name (free it with Z_KrnFree), null on failure. Per thread
// where the run-time supports it, else for the process.
wchar_t* annSetLocaleCopy(const wchar_t* name);
// True when the run-time keeps the calling thread's locale apart.
bool annLocaleIsPerThread();
// At start-up: the calling thread's locale per thread and "C". Where the
// run-time has no per-thread locale the process's locale is left as the host set it.
void annSelectStartupLocale();

// --- options (options.cpp) ---------------------------------------------------------
// Start-up: option word ANN_OPT_DEFAULT, handle count 4, then Z_AnnSetOptions.
void annResetOptions();
// Later work: the repaint of an automation's container (update mode 1)
// and the refresh of its multi-selection frame (annMultiSelUpdate, mode 8) after
// Z_AnnSetOptions. Does nothing yet.
void annRefreshAfterOptions(AnnObject* automation);
