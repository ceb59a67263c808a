// The multimedia kit's contract, shared by the kit (Zwmedu.dll) and the
// library: class and interface identifiers, one (class, interface) pair per
// kit version, and the player, capture control, list and item interfaces in
// their slot order. Results: S_OK or another value >= 0 on success, a
// negative HRESULT on failure. Flags are VARIANT_BOOL (-1 true, 0 false).
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>
#include "zwann/media_kit.h"

// Messages the kit posts to the notify windows it is given.
#define ZWMEDIA_MSG_PLAYER_NOTIFY 0x602   // wParam 0 state, 2 position (0..10000), 3 selection
// Both numbers lie above WM_USER, in the range private to a window class, so they have a meaning
// only for windows that expect them.
#define ZWMEDIA_MSG_CAPTURE_NOTIFY 0x603  // wParam 0 started, 1 done, 2 ended, 3 counters

// The values rise from closed to playing, and zero is closed, so a zeroed state variable reads as
// no open file.
enum {
    ZWMEDIA_STATE_CLOSED = 0,
    ZWMEDIA_STATE_STOPPED = 1,
    ZWMEDIA_STATE_PAUSED = 2,
    ZWMEDIA_STATE_PLAYING = 3
};
// These are the wParam values of the player message. The value 1 is not used here, so the list
// must not be renumbered to close the gap.
enum { ZWMEDIA_NOTIFY_STATE = 0, ZWMEDIA_NOTIFY_POSITION = 2, ZWMEDIA_NOTIFY_SELECTION = 3 };
// Bits to be combined and tested with a mask: 5 is 1 + 4, forward and next without rewind or
// previous.
enum { ZWMEDIA_CAN_FORWARD = 1, ZWMEDIA_CAN_REWIND = 2, ZWMEDIA_CAN_NEXT = 4, ZWMEDIA_CAN_PREVIOUS = 8 };
// The wParam values of the capture message. They overlap the player's, 2 being ended here and
// position there, so a handler must look at the message number first.
enum {
    ZWMEDIA_CAPTURE_STARTED = 0,
    ZWMEDIA_CAPTURE_DONE = 1,
    ZWMEDIA_CAPTURE_ENDED = 2,
    ZWMEDIA_CAPTURE_PROGRESS = 3
};
// Capture start modes and display modes.
enum { ZWMEDIA_START_BOTH = 1, ZWMEDIA_START_VIDEO = 2, ZWMEDIA_START_AUDIO = 3 };
// Not interchangeable with the start modes: video alone is 1 here but 2 there, and both together
// is 0 here but 1 there.
enum { ZWMEDIA_DISPLAY_BOTH = 0, ZWMEDIA_DISPLAY_VIDEO = 1, ZWMEDIA_DISPLAY_AUDIO = 2 };
// Property pages of the capture control.
enum {
    // The numbers are passed as they are to HasPropertyPage and ShowPropertyPage, so the gaps
    // between them matter and new pages must not shift the existing values.
    ZWMEDIA_PAGE_AUDIO_FORMAT = 3,
    ZWMEDIA_PAGE_VIDEO_COMPRESSOR = 14,
    ZWMEDIA_PAGE_AUDIO_COMPRESSOR = 15,
    ZWMEDIA_PAGE_VIDEO_DEVICE = 16,
    ZWMEDIA_PAGE_AUDIO_PROCESSOR = 19,
    ZWMEDIA_PAGE_VIDEO_PROCESSOR = 20
};

// Kit versions, newest first: the creator tries each pair in this order (the
// class identifiers are in the public zwann/media_kit.h).
static const IID ZWMEDIA_IID_PLAYER[ZWMEDIA_VERSIONS] = {
    {0x9b4cb915, 0x498d, 0x41d7, {0xa1, 0xd0, 0x3a, 0xe7, 0xa8, 0x91, 0xa4, 0x79}},
    {0x8b42f898, 0xda5d, 0x4959, {0xbb, 0x4d, 0x72, 0xed, 0x9d, 0x14, 0xa4, 0xe8}},
    {0x0030eada, 0xa11c, 0x4a1c, {0x99, 0xde, 0x14, 0xfb, 0x2c, 0x8b, 0x57, 0x44}},
    {0x435ae969, 0x35c9, 0x4a0f, {0xa7, 0x2b, 0x89, 0x68, 0x23, 0xc1, 0x3a, 0x9c}},
    {0x86469108, 0xc2ee, 0x4fe9, {0x96, 0x58, 0x0d, 0x6b, 0xf1, 0x4b, 0xd8, 0x1f}},
    {0xb0b822fc, 0x1b29, 0x4b89, {0xb8, 0x20, 0x49, 0x73, 0x93, 0x1b, 0xc7, 0xde}},
    {0x0f35bad3, 0x77c7, 0x480f, {0x85, 0x88, 0xcc, 0x62, 0x2f, 0x39, 0x23, 0x74}},
    {0x05fa5487, 0x004f, 0x41fc, {0x9a, 0xfc, 0x47, 0xa7, 0xa9, 0x15, 0x7b, 0xa9}},
    {0x34e13ed4, 0x2d2c, 0x4133, {0x80, 0xa5, 0xc2, 0xf1, 0x98, 0xea, 0xb0, 0x60}},
    {0xbf951419, 0x324c, 0x4027, {0x8c, 0xfb, 0xa1, 0xc7, 0x63, 0xaa, 0x60, 0x7c}}};
// Entry i belongs with entry i of the class list, so a version has to be added at the same place
// in all the lists. An initializer with too few entries still compiles and leaves the rest zero,
// which matches no real interface.
static const IID ZWMEDIA_IID_CAPTURE[ZWMEDIA_VERSIONS] = {
    {0x79e2c434, 0x014c, 0x4c52, {0x97, 0x2f, 0x9b, 0xee, 0x57, 0x68, 0x73, 0x60}},
    {0xa15bb91e, 0xf0b8, 0x4704, {0xb7, 0x42, 0xca, 0xf1, 0x7c, 0x72, 0x06, 0xfa}},
    {0x3181a189, 0x27e7, 0x4142, {0x95, 0xff, 0x9e, 0xc7, 0xd8, 0x27, 0xc7, 0x41}},
    {0xa8ef627c, 0x4cc3, 0x4204, {0xa6, 0x23, 0x1c, 0x5a, 0xfa, 0x05, 0x17, 0x49}},
    {0xcd384b2f, 0x9347, 0x4e4b, {0x9c, 0x46, 0xea, 0x00, 0xf9, 0x10, 0xcf, 0x98}},
    {0x47fe9c5f, 0x2cbb, 0x4e95, {0xa7, 0xa6, 0x1c, 0xca, 0x13, 0x7c, 0xba, 0xd3}},
    {0xe16c09c0, 0xa4f2, 0x42e9, {0xba, 0x78, 0x04, 0x37, 0x56, 0x74, 0x18, 0xd6}},
    {0x122ccf5d, 0x6444, 0x4bb5, {0x8d, 0x7f, 0xb9, 0x90, 0x4c, 0x99, 0x73, 0x70}},
    {0xc786242e, 0x8ff0, 0x4398, {0xa0, 0xe0, 0xeb, 0x6a, 0x50, 0x57, 0x90, 0xbf}},
    {0x5420e4c4, 0xcb91, 0x4cbd, {0x97, 0x95, 0xea, 0x12, 0x17, 0xb2, 0x91, 0xd1}}};

// An item of a list: devices and compressors have a name, frame sizes a
// width and a height; what an item does not carry gives E_NOTIMPL.
struct IZwMediaItem : public IUnknown {
    // By the COM rule for returned strings the caller owns the BSTR and frees it with
    // SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWidth(LONG* width) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHeight(LONG* height) = 0;
};

// One list type serves devices, compressors and frame sizes, so the caller must know from the
// getter it used which of the item's values to ask for.
struct IZwMediaList : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCount(LONG* count) = 0;
    // The item comes back as a reference the caller releases, by the usual COM rule for interfaces
    // returned through a pointer.
    virtual HRESULT STDMETHODCALLTYPE GetItem(LONG index, IZwMediaItem** item) = 0;
    // Test for a negative value, not for zero, to find out that nothing is selected.
    virtual HRESULT STDMETHODCALLTYPE GetSelection(LONG* index) = 0;  // -1 none
    virtual HRESULT STDMETHODCALLTYPE SetSelection(LONG index) = 0;
};

// Calls go through the vtable by slot number, after the three slots of IUnknown: Open is slot 3,
// Play slot 4. Inserting, removing or reordering a method, or changing a signature, breaks every
// binary built against the old layout, and no identifier check would notice it.
struct IZwMediaPlayer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Open(BSTR file) = 0;
    virtual HRESULT STDMETHODCALLTYPE Play() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRate(double* rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRate(double rate) = 0;  // 1.0 normal
    virtual HRESULT STDMETHODCALLTYPE GetVolume(LONG* volume) = 0;  // -4000..0
    virtual HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBalance(LONG* balance) = 0;  // -5000..5000
    virtual HRESULT STDMETHODCALLTYPE SetBalance(LONG balance) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetState(LONG* state) = 0;
    // Position exists in three units: seconds here, frames in GetCurrentFrame, and 0 to 10000 in
    // Seek and the position notification. Values must not be passed from one to another
    // unconverted.
    virtual HRESULT STDMETHODCALLTYPE GetTimePosition(double* seconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDuration(double* seconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVideoWindow(HWND window) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentFrame(LONG* frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrameCount(LONG* count) = 0;
    // The caller picks the message number that is posted, so a window that serves both player and
    // capture needs two different ones.
    virtual HRESULT STDMETHODCALLTYPE SetNotifyWindow(HWND window, UINT message) = 0;
    virtual HRESULT STDMETHODCALLTYPE Seek(LONG position) = 0;  // 0..10000
    virtual HRESULT STDMETHODCALLTYPE GetVideoSize(LONG* width, LONG* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetShowDisplay(VARIANT_BOOL show) = 0;
    // This takes a 32-bit BOOL, unlike the 16-bit VARIANT_BOOL of SetShowDisplay just above, so
    // the two argument types must not be swapped.
    virtual HRESULT STDMETHODCALLTYPE SetAutoSize(BOOL autoSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE NextFrame() = 0;
    virtual HRESULT STDMETHODCALLTYPE PreviousFrame() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCapabilities(LONG query, LONG* capabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSelectionStart() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSelectionEnd() = 0;
    virtual HRESULT STDMETHODCALLTYPE Rewind() = 0;
    virtual HRESULT STDMETHODCALLTYPE Forward() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

// The slot order is fixed here as well, and it has nothing in common with the player's: slot 3 is
// Start here and Open there. A pointer of one kind must never be used as the other.
struct IZwMediaCapture : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Start(LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPreview(VARIANT_BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPreview(VARIANT_BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUseFrameRate(VARIANT_BOOL* on) = 0;
    // Switch and value are separate settings, for the frame rate as for the time limit below:
    // setting one does not pass the other.
    virtual HRESULT STDMETHODCALLTYPE SetUseFrameRate(VARIANT_BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrameRate(double* perSecond) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFrameRate(double perSecond) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUseTimeLimit(VARIANT_BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetUseTimeLimit(VARIANT_BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTimeLimit(double* seconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTimeLimit(double seconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFile(BSTR* file) = 0;
    // An input BSTR stays the caller's, who frees it after the call.
    virtual HRESULT STDMETHODCALLTYPE SetFile(BSTR file) = 0;
    virtual HRESULT STDMETHODCALLTYPE HasPropertyPage(LONG page, VARIANT_BOOL* has) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowPropertyPage(LONG page, HWND owner) = 0;
    // Each list getter hands out an interface reference that the caller releases once done with
    // it.
    virtual HRESULT STDMETHODCALLTYPE GetAudioDevices(IZwMediaList** list) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVideoDevices(IZwMediaList** list) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCaptureWindow(HWND window) = 0;
    virtual HRESULT STDMETHODCALLTYPE AllocateFile(LONG megabytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAudioCompressors(IZwMediaList** list) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVideoCompressors(IZwMediaList** list) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFramesDropped(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFramesCaptured(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDisplayMode(LONG* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDisplayMode(LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetNotifyWindow(HWND window, UINT message) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVideoWidth(LONG* width) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVideoHeight(LONG* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPreviewInDialog(VARIANT_BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPreviewInDialog(VARIANT_BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVideoSizes(IZwMediaList** list) = 0;
};
