// Start and stop of the whole library: each floor is started in order and
// installs the operations the floors below it set off; the window classes of
// the tool bar, the rich-text editor and the video window are registered last.
#include "automation/services.h"
#include "core/library.h"
#include "render/services.h"
#include "ui/services.h"
#include "ui/window_procs.h"
#include "zwann/library.h"
#include "zwkrn.h"

namespace {
struct ClassDef {
    const wchar_t* name;
    UINT style;
    WNDPROC proc;
    int windowExtra;
    int stockBrush;  // -1: the flat tool bar's own brush
};
const ClassDef kClasses[] = {
    {L"ZWANN12NTOOLBAR", 0, annToolBarWndProc, 4, LTGRAY_BRUSH},
    {L"ZWANN14NTOOLBAR2", 0, annToolBarWndProc, 4, -1},
    {L"ZWANN14RICHMENU", CS_HREDRAW | CS_VREDRAW, annRtfEditFrameWndProc, 0, LTGRAY_BRUSH},
    {L"ZWANN14RICHPARENT", CS_HREDRAW | CS_VREDRAW, annRtfEditParentWndProc, 0, LTGRAY_BRUSH},
    {L"ZWANN13MM", CS_HREDRAW | CS_VREDRAW, annMediaWndProc, 0, BLACK_BRUSH},
};
constexpr COLORREF kFlatToolBarColor = 0xEBF1F1;

void registerClasses(HINSTANCE instance) {
    for (const ClassDef& c : kClasses) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = c.windowExtra;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        HBRUSH own = nullptr;
        if (c.stockBrush >= 0) {
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(c.stockBrush));
        } else {
            // The class keeps this brush and the system deletes it with the
            // class, so the kernel library no longer tracks it.
            own = Z_KrnCreateSolidBrush(kFlatToolBarColor, __LINE__, __FILE__);
            if (own) Z_KrnUntrack(ZWKRN_KIND_OBJECT, own);
            wc.hbrBackground = own;
        }
        wc.lpszClassName = c.name;
        if (!RegisterClassExW(&wc) && own) DeleteObject(own);  // failures are not reported
    }
}

void unregisterClasses(HINSTANCE instance) {
    for (const ClassDef& c : kClasses) UnregisterClassW(c.name, instance);
}
}  // namespace

extern "C" int ZWANN_API Z_AnnInitLibrary(HINSTANCE instance) {
    if (annIsLibraryInitialised()) return 0;
    annInstallRenderServices();
    annInstallAutomationServices();
    annInstallUiServices();
    const int rc = annStartCore(instance);
    registerClasses(instance);
    return rc;
}

extern "C" int ZWANN_API Z_AnnTermLibrary(void) {
    if (HINSTANCE instance = annModuleInstance()) unregisterClasses(instance);
    annStopCore();
    return ANN_SUCCESS;
}
