// Library start-up and shut-down: the process-wide state that
// Z_AnnInitLibrary makes and Z_AnnTermLibrary releases.
#include "core/library.h"

#include <commctrl.h>

#include "core/companions.h"
#include "core/cursors.h"
#include "core/gdi.h"
#include "core/text_table.h"
#include "resource_ids.h"
#include "zwkrn.h"

namespace {
// Also serves as the "library is started" mark: non-null from the beginning of annStartCore until
// annStopCore clears it.
HINSTANCE g_instance = nullptr;
double g_screenDpi = 96.0;
// 10 points at 96 dots per inch, about 13.33 pixels; readScreenResolution replaces it with the
// value for the real screen.
double g_defaultFontSize = 96.0 * 10.0 / 72.0;
COLORREF g_highlightColor = 0xFFFFFF;
ATOM g_atom = 0;
UINT g_clipboardFormats[ANN_CF_COUNT] = {};
UINT g_findReplaceMessage = 0;
bool g_mediaKit = false;
HBITMAP g_strips[ANN_STRIP_COUNT] = {};
HWND g_hiddenRichEdit = nullptr;

// The position in this table is the index that annToolBarStrip takes.
const int kStripIds[ANN_STRIP_COUNT] = {IDB_TOOLBAR_CLASSIC, IDB_TOOLBAR_FLAT, IDB_TOOLBAR_FLAT_CHECKED,
                                        IDB_RTF_TOOLBAR};
// The order in which start-up loads the icons.
const int kIconOrder[] = {26157, 26156, 26160, 26158, 26163, 26162, 26164, 26151,
                          26153, 26161, 26154, 26152, 26155, 26159, 26150};
// g_icons is indexed by id - kFirstIcon and not by load order, so the ids in kIconOrder must form
// one unbroken run of kIconCount starting at kFirstIcon.
constexpr int kFirstIcon = IDI_ANN_STOP, kIconCount = 15;
static_assert(sizeof kIconOrder / sizeof kIconOrder[0] == kIconCount, "15 icons");
HICON g_icons[kIconCount] = {};

const wchar_t* const kClipboardFormatNames[ANN_CF_COUNT] = {
    L"ZELKWORKS XML Annotation", L"ZELKWORKS 11.0 Annotation", L"ZELKWORKS 10.0 Annotation",
    L"ZELKWORKS 9.0 Annotation"};

// when is a set of ANN_HOOK_ bits, so one procedure can serve both start-up and shut-down.
struct Hook {
    uint32_t when;
    AnnLibraryHook proc;
};
constexpr int kMaxHooks = 32;
Hook g_hooks[kMaxHooks] = {};
int g_hookCount = 0;

// The resources made at start-up, with the kernel library's two process-wide
// values set to 0 meanwhile.
void annLoadLibraryResources(HINSTANCE instance) {
    uint32_t oldA = 0, oldB = 0;
    // The old values are put back on the function's last line, so an early return in between would
    // leave both at 0.
    Z_KrnSwapGlobalFlags(0, 0, &oldA, &oldB);
    for (int i = 0; i < ANN_STRIP_COUNT; ++i)
        g_strips[i] = Z_KrnLoadBitmap(instance, MAKEINTRESOURCEW(kStripIds[i]), __LINE__, __FILE__);
    annLoadAutoCursors(instance);
    for (int id : kIconOrder) {
        // Loaded without LR_SHARED, in the size the resource has, so that
        // shut-down may destroy it.
        auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0));
        // An icon that fails to load leaves null in its slot and start-up goes on; only a real
        // handle is tracked.
        if (icon) Z_KrnTrack(ZWKRN_KIND_HANDLE, icon, __LINE__, __FILE__);
        g_icons[id - kFirstIcon] = icon;
    }
    g_atom = GlobalAddAtomW(L"ZWANN11NOBJECT");
    // Windows gives the same number for the same name in every process, which lets separate
    // programs exchange these formats. There is no call to unregister them.
    for (int i = 0; i < ANN_CF_COUNT; ++i) g_clipboardFormats[i] = RegisterClipboardFormatW(kClipboardFormatNames[i]);
    g_highlightColor = 0xFFFFFF;
    Z_KrnSwapGlobalFlags(oldA, oldB, nullptr, nullptr);
}

// Every handle is cleared as it is released, so that a later pass frees nothing twice.
void annFreeLibraryResources() {
    for (HICON& icon : g_icons) {
        if (icon) {
            Z_KrnUntrack(ZWKRN_KIND_HANDLE, icon);
            DestroyIcon(icon);
        }
        icon = nullptr;
    }
    for (HBITMAP& strip : g_strips) {
        if (strip) Z_KrnDeleteObject(strip);
        strip = nullptr;
    }
    annFreeAutoCursors();
    // Global atoms are not released when a process ends, so the one added at start-up has to be
    // deleted here.
    if (g_atom) GlobalDeleteAtom(g_atom);
    g_atom = 0;
    // The picture caches (core/picture_cache.h), the predefined stamps and the
    // default pictures.
    annRunLibraryHooks(ANN_HOOK_SHUTDOWN);
    if (g_hiddenRichEdit) {
        // The window may already be gone, so only a live one is destroyed; the tracking entry and
        // the global are cleared either way.
        if (IsWindow(g_hiddenRichEdit)) {
            Z_KrnDestroyWindow(g_hiddenRichEdit);
        }
        Z_KrnUntrack(ZWKRN_KIND_WINDOW, g_hiddenRichEdit);
        g_hiddenRichEdit = nullptr;
    }
}

// The screen's vertical resolution and the default font size.
void readScreenResolution() {
    double dpi = 96.0;
    // Without a device context, or with a resolution of 0, the 96 set above stands.
    if (AnnWindowDC dc{nullptr}) {
        const int y = GetDeviceCaps(dc.get(), LOGPIXELSY);
        if (y > 0) dpi = y;
    }
    g_screenDpi = dpi;
    // 10 points again: at 120 dots per inch this is about 16.67 pixels.
    g_defaultFontSize = dpi * 10.0 / 72.0;
}
}  // namespace

// --- accessors -------------------------------------------------------------------
HINSTANCE annModuleInstance() { return g_instance; }
bool annIsLibraryInitialised() { return g_instance != nullptr; }
double annScreenDpi() { return g_screenDpi; }
double annDefaultFontSize() { return g_defaultFontSize; }
COLORREF annHighlightColor() { return g_highlightColor; }
void annSetHighlightColor(COLORREF color) { g_highlightColor = color; }
ATOM annPropertyAtom() { return g_atom; }
// An index out of range gives 0, the same answer as before start-up and after shut-down.
UINT annClipboardFormat(int i) { return i >= 0 && i < ANN_CF_COUNT ? g_clipboardFormats[i] : 0; }
UINT annFindReplaceMessage() { return g_findReplaceMessage; }
bool annMediaKitAvailable() { return g_mediaKit; }
void annSetMediaKitAvailable(bool available) { g_mediaKit = available; }
HBITMAP annToolBarStrip(int i) { return i >= 0 && i < ANN_STRIP_COUNT ? g_strips[i] : nullptr; }
HICON annLibraryIcon(int id) {
    return id >= kFirstIcon && id < kFirstIcon + kIconCount ? g_icons[id - kFirstIcon] : nullptr;
}
HWND annHiddenRichEditWindow() { return g_hiddenRichEdit; }
void annSetHiddenRichEditWindow(HWND wnd) { g_hiddenRichEdit = wnd; }

// A procedure is held once; registering it again only adds its bits, which works even when the
// table is full. Shut-down does not empty the table, so hooks stay registered for a later start.
bool annRegisterLibraryHook(uint32_t when, AnnLibraryHook hook) {
    if (!hook || !when) return false;
    for (int i = 0; i < g_hookCount; ++i) {
        if (g_hooks[i].proc == hook) {
            g_hooks[i].when |= when;
            return true;
        }
    }
    if (g_hookCount == kMaxHooks) return false;
    g_hooks[g_hookCount++] = Hook{when, hook};
    return true;
}

// Runs in order of registration, at shut-down as well as at start-up. The count is read again on
// each pass, so a hook registered by a running hook is still reached.
void annRunLibraryHooks(uint32_t when) {
    for (int i = 0; i < g_hookCount; ++i)
        if (g_hooks[i].when & when) g_hooks[i].proc();
}

// --- start and stop ------------------------------------------------------------------
int annStartCore(HINSTANCE instance) {
    // Starts are not counted: a second call changes nothing and returns 0, and a single
    // annStopCore ends the library however many calls were made.
    if (g_instance) return 0;
    g_instance = instance;
    // CTL3D below Windows 4; the run-time modules are cleared too.
    annStartRuntimeModules(instance);
    // The caches are empty (shut-down leaves them so); the registered caches reset theirs.
    annFreeCachedPictures();
    // These hooks run before the strips, icons, clipboard formats and screen resolution are set
    // up, so they must not rely on them.
    annRunLibraryHooks(ANN_HOOK_STARTUP);
    annLoadLibraryResources(instance);
    readScreenResolution();
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    // The name under which the common Find and Replace dialogs register their message, so the
    // number equals the one they send.
    g_findReplaceMessage = RegisterWindowMessageW(L"commdlg_FindReplace");
    g_mediaKit = false;
    annSelectStartupLocale();
    annResetOptions();
    return ANN_SUCCESS;
}

void annStopCore() {
    if (g_instance) {
        const HINSTANCE instance = g_instance;
        // Cleared first, hence the local copy for annStopRuntimeModules. The shut-down hooks
        // therefore already see the library as not initialised, and by then the icons, strips and
        // cursors are gone.
        g_instance = nullptr;
        annFreeLibraryResources();
        annStopRuntimeModules(instance);
        annUnloadCompanions();
        g_findReplaceMessage = 0;
        for (UINT& f : g_clipboardFormats) f = 0;
        g_mediaKit = false;
    }
    // Outside the test, so these two run even when the library was never started or is already
    // stopped.
    annFreeTextTable();
    annFreeRetiredBlocks();
}
