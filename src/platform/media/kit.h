// Inside the multimedia kit: the objects' constructors and the module's count
// of live objects and locks, which DllCanUnloadNow reads.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "zwmedia.h"

extern HINSTANCE g_kitModule;
void kitAddRef();
void kitRelease();

HRESULT kitCreatePlayer(REFIID iid, void** out);
HRESULT kitCreateCapture(REFIID iid, void** out);

// A list of named entries (devices, compressors) or of sizes, with a selection.
struct KitEntry {
    std::wstring name;
    LONG width = 0, height = 0;
    bool sized = false;
};
IZwMediaList* kitCreateList(std::vector<KitEntry> entries, LONG* selection, IUnknown* owner);
bool kitIsPlayerIid(REFIID iid);
bool kitIsCaptureIid(REFIID iid);
