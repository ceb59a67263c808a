// A host that plays media annotations: it registers the multimedia kit's
// class objects for its own process (no registry writes), writes a small WAV
// and AVI, plays the audio object to its end and the video object in the
// playback dialog, prints every notification, and saves a picture of the
// dialog.
//
//   media_demo.exe OUTPUT_FOLDER
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <string>
#include <vector>

#include "zwann.h"
#include "zwann/media_kit.h"

namespace {
std::wstring g_out;
// The audio object's handle, kept global so that hostProc can switch the object off when the MCI
// notice arrives.
HANDLE g_audio = nullptr;
// Set by hostProc and polled by the wait loop in wmain. Both run on the same thread, because that
// loop dispatches the messages itself.
bool g_soundEnded = false;

// A growing RIFF image. Numbers are appended low byte first, as RIFF requires, whatever the
// compiler's struct packing.
struct Bytes {
    std::vector<unsigned char> b;
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
    }
    void u16(uint16_t v) {
        b.push_back((unsigned char)v);
        b.push_back((unsigned char)(v >> 8));
    }
    // Takes exactly four characters and no terminator, so a three-letter code needs its trailing
    // space, as in "fmt ".
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back((unsigned char)t[i]);
    }
    // Writes the tag with a zero size and returns the offset just past the size field. The caller
    // keeps that offset for close, which lets chunks nest.
    size_t open(const char* t) {
        tag(t);
        u32(0);
        return b.size();
    }
    // Call this right after the chunk's last byte, since the size is whatever has been appended
    // since open. The four bytes before the offset are overwritten; the tag and the size field are
    // not counted, so the WAV's data chunk gets 2400.
    void close(size_t at) {
        const uint32_t n = uint32_t(b.size() - at);
        for (int i = 0; i < 4; ++i) b[at - 4 + i] = (unsigned char)(n >> (8 * i));
    }
};

// 0.3 s of a 440 Hz square wave, 8-bit mono PCM at 8000 samples a second.
std::vector<unsigned char> makeWav() {
    Bytes a;
    size_t riff = a.open("RIFF");
    a.tag("WAVE");
    a.tag("fmt ");
    a.u32(16);
    a.u16(1);
    a.u16(1);
    a.u32(8000);
    a.u32(8000);
    a.u16(1);
    a.u16(8);
    size_t data = a.open("data");
    // 2400 samples at 8000 a second last 0.3 s. The level flips every 9 samples, so a period is 18
    // samples, about 444 Hz. 96 and 160 lie 32 either side of 128, the silent level of 8-bit PCM.
    for (int i = 0; i < 2400; ++i) a.b.push_back((i / 9) % 2 ? 160 : 96);
    a.close(data);
    a.close(riff);
    return a.b;
}

// 20 uncompressed 32-bit frames of 160 x 120 at 10 a second: a bar that moves
// (Wine's player shows 24-bit frames garbled).
std::vector<unsigned char> makeAvi() {
    const int w = 160, h = 120, frames = 20;
    // 160 * 4 * 120 = 76800 bytes. Four bytes a pixel keep each row a multiple of four, so no row
    // padding is written.
    const uint32_t frameBytes = uint32_t(w * 4 * h);
    Bytes a;
    size_t riff = a.open("RIFF");
    a.tag("AVI ");
    size_t hdrl = a.open("LIST");
    a.tag("hdrl");
    a.tag("avih");
    a.u32(56);
    // The 14 values fill the 56 bytes announced above: 100000 microseconds a frame is 10 frames a
    // second, 0x10 says the file has an index, and 1 is the number of streams.
    for (uint32_t v : {100000u, frameBytes * 10, 0u, 0x10u, uint32_t(frames), 0u, 1u, frameBytes, uint32_t(w),
                       uint32_t(h), 0u, 0u, 0u, 0u})
        a.u32(v);
    size_t strl = a.open("LIST");
    a.tag("strl");
    a.tag("strh");
    a.u32(56);
    a.tag("vids");
    a.u32(0);  // no handler: the frames are plain DIBs
    a.u32(0);
    a.u16(0);
    a.u16(0);
    // Scale 1 and rate 10 give 10 frames a second, which must agree with the 100000 microseconds
    // in the main header. 0xFFFFFFFF asks for the default quality.
    for (uint32_t v : {0u, 1u, 10u, 0u, uint32_t(frames), frameBytes, 0xFFFFFFFFu, 0u}) a.u32(v);
    a.u16(0);
    a.u16(0);
    a.u16(uint16_t(w));
    a.u16(uint16_t(h));
    a.tag("strf");
    a.u32(40);
    a.u32(40);
    a.u32(uint32_t(w));
    a.u32(uint32_t(h));
    a.u16(1);
    a.u16(32);
    for (uint32_t v : {0u, frameBytes, 0u, 0u, 0u, 0u}) a.u32(v);
    a.close(strl);
    a.close(hdrl);
    size_t movi = a.open("LIST");
    // Index offsets count from the "movi" tag itself, which is where open left off, so the first
    // frame's offset is 4.
    const size_t base = movi;
    a.tag("movi");
    std::vector<uint32_t> offsets;
    for (int f = 0; f < frames; ++f) {
        offsets.push_back(uint32_t(a.b.size() - base));
        a.tag("00db");
        a.u32(frameBytes);
        // The positive height in the format header makes the rows run bottom-up, so y = 0 is the
        // lowest row of the picture.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The bar is 8 pixels wide and moves by its own width each frame: frame 0 covers x
                // 0 to 7, frame 19 covers 152 to 159, so 20 frames cross the picture exactly.
                const bool bar = x / 8 == f;
                a.b.push_back(bar ? 0 : (unsigned char)(200 - y));  // blue
                a.b.push_back(bar ? 0 : (unsigned char)(x));        // green
                a.b.push_back(bar ? 255 : 40);                      // red
                a.b.push_back(0);
            }
    }
    a.close(movi);
    a.tag("idx1");
    a.u32(uint32_t(16 * frames));
    // One 16-byte entry per frame: tag, key frame flag, offset and size. The size leaves out the
    // frame's 8-byte chunk header.
    for (int f = 0; f < frames; ++f) {
        a.tag("00db");
        a.u32(0x10);
        a.u32(offsets[size_t(f)]);
        a.u32(frameBytes);
    }
    a.close(riff);
    return a.b;
}

// False when the file can't be opened or fewer bytes than asked were accepted.
bool writeFile(const std::wstring& path, const std::vector<unsigned char>& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    fclose(f);
    return ok;
}

// The window's picture as a 24-bit BMP file.
void saveWindow(HWND w, const std::wstring& path) {
    RECT r;
    GetWindowRect(w, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    // The dialog is on top: its pixels are read from the screen.
    BitBlt(mem, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // GDI may batch drawing calls; the flush makes sure the blit has reached the section's memory
    // before the bits are read directly.
    GdiFlush();
    // BMP rows are padded to four bytes: a width of 101 gives 303 bytes, rounded up to 304. The
    // DIB section uses the same stride and bottom-up order, so its memory can be written as it
    // stands.
    const uint32_t stride = uint32_t((width * 3 + 3) & ~3), size = stride * uint32_t(height);
    BITMAPFILEHEADER fh = {0x4D42, DWORD(sizeof fh + sizeof bi.bmiHeader + size), 0, 0,
                           DWORD(sizeof fh + sizeof bi.bmiHeader)};
    if (FILE* f = _wfopen(path.c_str(), L"wb")) {
        fwrite(&fh, sizeof fh, 1, f);
        fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
        fwrite(bits, 1, size, f);
        fclose(f);
    }
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

const char* codeName(WPARAM code) {
    switch (code) {
    case ANN_NOTIFY_ACTIVATED: return "ACTIVATED";
    case ANN_NOTIFY_DEACTIVATED: return "DEACTIVATED";
    default: return "other";
    }
}

LRESULT CALLBACK hostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == ANN_MSG_NOTIFY && (wp == ANN_NOTIFY_ACTIVATED || wp == ANN_NOTIFY_DEACTIVATED)) {
        uint32_t type = 0;
        Z_AnnGetType(HANDLE(lp), &type);
        printf("notification %s for the %s object\n", codeName(wp), type == ANN_TYPE_AUDIO ? "audio" : "video");
        return 0;
    }
    if (m == MM_MCINOTIFY) {
        printf("the sound ended (MCI notice %u)\n", unsigned(wp));
        // Any notice ends the wait in wmain, but only a successful or failed end switches the
        // object off; superseded and aborted notices leave its state alone.
        g_soundEnded = true;
        // This host has no editor on its window: it switches the object off itself.
        if (wp == MCI_NOTIFY_SUCCESSFUL || wp == MCI_NOTIFY_FAILURE) Z_AnnSetActiveState(g_audio, 0);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

// Finds the playback dialog, lets it play, takes its picture and closes it.
void CALLBACK driveDialog(HWND, UINT, UINT_PTR id, DWORD) {
    static int ticks = 0;
    HWND dialog = FindWindowW(L"#32770", nullptr);
    // Ticks count only while a dialog exists, so at 100 ms a tick the picture is taken about 1.1 s
    // after the dialog is first seen.
    if (!dialog || ++ticks < 12) return;
    // The timer has no window, so it is known only by the id passed in. Stopping it here keeps the
    // picture and the close to one time.
    KillTimer(nullptr, id);
    saveWindow(dialog, g_out + L"\\playback_dialog.bmp");
    printf("picture of the playback dialog written\n");
    // Acts like the Cancel button. Posting lets this callback return before the dialog handles the
    // command.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    g_out = argc > 1 ? argv[1] : L".";
    // Unbuffered output keeps the printed lines in step with the events, even if a later step
    // hangs or ends the process.
    setvbuf(stdout, nullptr, _IONBF, 0);
    CoInitialize(nullptr);
    HMODULE kit = LoadLibraryW(L"Zwmedu.dll");
    auto get = kit ? reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
                         reinterpret_cast<void*>(GetProcAddress(kit, "DllGetClassObject")))
                   : nullptr;
    DWORD cookies[2] = {};
    const CLSID* classes[2] = {&ZWMEDIA_CLSID_PLAYER[0], &ZWMEDIA_CLSID_CAPTURE[0]};
    // Without the DLL or its export the loop does nothing and both cookies stay 0, which the
    // message and the cleanup below rely on.
    for (int i = 0; get && i < 2; ++i) {
        IUnknown* factory = nullptr;
        if (SUCCEEDED(get(*classes[i], IID_IUnknown, reinterpret_cast<void**>(&factory)))) {
            CoRegisterClassObject(*classes[i], factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookies[i]);
            // COM holds its own reference while the class is registered, so this one can go at
            // once.
            factory->Release();
        }
    }
    printf("multimedia kit %s\n", cookies[0] ? "registered for this process" : "missing");

    WNDCLASSW wc = {};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MediaDemoHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"MediaDemoHost", L"Media demo", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                nullptr, wc.hInstance, nullptr);
    const std::wstring wav = g_out + L"\\demo.wav", avi = g_out + L"\\demo.avi";
    writeFile(wav, makeWav());
    writeFile(avi, makeAvi());

    HANDLE root = nullptr, video = nullptr;
    AnnRectD rc{0, 0, 400, 300};
    Z_AnnCreateContainer(host, &rc, 1, &root);
    Z_AnnCreateItem(root, ANN_TYPE_AUDIO, 1, &g_audio);
    Z_AnnSetText(g_audio, wav.c_str(), 0);
    printf("audio: Z_AnnSetActiveState gives %d\n", Z_AnnSetActiveState(g_audio, 1));
    // A limit of 3 s for a 0.3 s sound, so that the demo goes on even if no notice comes.
    const DWORD end = GetTickCount() + 3000;
    while (!g_soundEnded && GetTickCount() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }

    const int made = Z_AnnCreateItem(root, ANN_TYPE_VIDEO, 1, &video);
    printf("video: Z_AnnCreateItem gives %d\n", made);
    if (made == ANN_SUCCESS) {
        Z_AnnSetText(video, avi.c_str(), 0);
        // Must be set before the activation: wmain has no message loop after this point, so
        // driveDialog depends on messages being dispatched during the call below.
        SetTimer(nullptr, 0, 100, driveDialog);
        printf("video: Z_AnnSetActiveState gives %d\n", Z_AnnSetActiveState(video, 1));
    }
    Z_AnnDestroy(root, 0);
    DestroyWindow(host);
    // A zero cookie marks a class that was never registered.
    for (DWORD c : cookies)
        if (c) CoRevokeClassObject(c);
    return 0;
}
