// Debugging exports and the forwarding export.
#include <cwchar>

#include "core/library.h"
#include "core/object.h"
#include "zwkrn.h"
#include "zwann/library.h"

extern "C" void ZWANN_API Z_AnnDebugMemory(uint32_t) {}

// Writes one line about the object to the debugger.
extern "C" int ZWANN_API Z_AnnDumpObject(HANDLE handle) {
    AnnObject* obj = nullptr;
    if (annLockObject(handle, &obj) != ANN_SUCCESS || !obj) return ANN_ERR_INVALID_PARAMETER;
    wchar_t line[200];
    std::swprintf(line, sizeof line / sizeof line[0],
                  L"Zwannu: object %p type %u tag %u visible %u selected %u rect (%g, %g, %g, %g)\n", handle,
                  obj->type, obj->tag, obj->visible, obj->selected, obj->docRect.left, obj->docRect.top,
                  obj->docRect.right, obj->docRect.bottom);
    OutputDebugStringW(line);
    return ANN_SUCCESS;
}

extern "C" int ZWANN_API Z_AnnDebug2(void) {
    return ANN_SUCCESS;
}

// Exported as "_ZELK_Load@0": registers this very export with the kernel library.
extern "C" int ZWANN_API _ZELK_Load(void) {
    return Z_KrnRegisterModule(reinterpret_cast<void*>(&_ZELK_Load));
}
