// Capture settings: groups of settings copied between an automation's record
// and the kit's capture control by a mask.
#include <cwchar>

#include "core/library.h"
#include "ui/capture.h"
#include "zwkrn.h"
#include "zwmedia.h"

namespace {
// The control is borrowed: no reference is added here, so none is released. A null record and a
// null control both give null, on which the two settings functions return without doing anything.
IZwMediaCapture* controlOf(AnnCaptureSettings* s) {
    return s ? reinterpret_cast<IZwMediaCapture*>(s->control) : nullptr;
}
// VARIANT_TRUE is -1, not 1, so a flag of 1 cannot be passed on as it stands. Any nonzero value
// becomes -1.
VARIANT_BOOL vb(uint32_t flag) { return flag ? VARIANT_TRUE : VARIANT_FALSE; }

// Count and selection of one of the control's lists; the list is released.
bool readList(HRESULT (STDMETHODCALLTYPE IZwMediaCapture::*get)(IZwMediaList**), IZwMediaCapture* c, int32_t* count,
              int32_t* selection) {
    IZwMediaList* list = nullptr;
    // When the list cannot be had, both outputs keep their old values.
    if (FAILED((c->*get)(&list)) || !list) return false;
    LONG n, sel;
    // A null pointer skips that output, as the compressor groups do with the count. n and sel are
    // uninitialised until their getter succeeds, so they are copied only then.
    if (count && SUCCEEDED(list->GetCount(&n))) *count = n;
    if (selection && SUCCEEDED(list->GetSelection(&sel))) *selection = sel;
    list->Release();
    return true;
}

void writeList(HRESULT (STDMETHODCALLTYPE IZwMediaCapture::*get)(IZwMediaList**), IZwMediaCapture* c,
               int32_t selection, int32_t* count = nullptr) {
    IZwMediaList* list = nullptr;
    if (FAILED((c->*get)(&list)) || !list) return;
    LONG n;
    // The count is optional: only the video sizes group asks for it, through the same list that
    // takes the selection.
    if (count && SUCCEEDED(list->GetCount(&n))) *count = n;
    list->SetSelection(selection);
    list->Release();
}
}  // namespace

uint64_t annGetFileSize64(const wchar_t* path) {
    if (!path || !*path) return 0;
    HANDLE f = Z_KrnCreateFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, __LINE__, __FILE__);
    if (f == INVALID_HANDLE_VALUE || !f) return 0;
    DWORD high = 0;
    const DWORD low = GetFileSize(f, &high);
    // 0xFFFFFFFF is both the error value and a possible low half of a real size, so only the last
    // error tells them apart. It is read before the handle is closed, since closing may change it.
    const bool ok = !(low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR);
    if (!Z_KrnCloseHandle(f) || !ok) return 0;
    // The high half counts units of 4 GB: high 1 and low 5 give 4294967301.
    return (uint64_t(high) << 32) | low;
}

// Each mask bit picks one group and bits combine: 0x21 reads the video devices and the preview
// settings. A getter that fails leaves its field as it was.
void annCaptureReadSettings(AnnCaptureSettings* s, uint32_t mask) {
    IZwMediaCapture* c = controlOf(s);
    if (!c) return;
    if (mask & 0x1) readList(&IZwMediaCapture::GetVideoDevices, c, &s->videoDeviceCount, &s->videoDevice);
    if (mask & 0x2) readList(&IZwMediaCapture::GetAudioDevices, c, &s->audioDeviceCount, &s->audioDevice);
    if (mask & 0x4) readList(&IZwMediaCapture::GetVideoCompressors, c, nullptr, &s->videoCompressor);
    if (mask & 0x8) readList(&IZwMediaCapture::GetAudioCompressors, c, nullptr, &s->audioCompressor);
    if (mask & 0x10) readList(&IZwMediaCapture::GetVideoSizes, c, &s->sizeCount, &s->videoSize);
    if (mask & 0x20) {
        VARIANT_BOOL on;
        if (SUCCEEDED(c->GetPreview(&on))) s->preview = on == VARIANT_TRUE;
        LONG mode;
        if (SUCCEEDED(c->GetDisplayMode(&mode))) {
            // The control's single mode is split into two flags. BOTH sets the two of them, and a
            // mode that is none of the three clears them both.
            s->previewVideo = mode == ZWMEDIA_DISPLAY_BOTH || mode == ZWMEDIA_DISPLAY_VIDEO;
            s->previewAudio = mode == ZWMEDIA_DISPLAY_BOTH || mode == ZWMEDIA_DISPLAY_AUDIO;
        }
    }
    if (mask & 0x40) {
        VARIANT_BOOL on;
        if (SUCCEEDED(c->GetPreviewInDialog(&on))) s->previewOnDialog = on == VARIANT_TRUE;
    }
    if (mask & 0x80) {
        double r;
        if (SUCCEEDED(c->GetFrameRate(&r))) s->frameRate = r;
        s->useFrameRate = uint32_t(-1);
    }
    if (mask & 0x100) {
        double t;
        VARIANT_BOOL on;
        if (SUCCEEDED(c->GetTimeLimit(&t))) s->timeLimit = t;
        if (SUCCEEDED(c->GetUseTimeLimit(&on))) s->useTimeLimit = on == VARIANT_TRUE;
    }
    if (mask & 0x200) {
        BSTR file = nullptr;
        // A name that does not fit the record (or none) leaves it unchanged.
        if (SUCCEEDED(c->GetFile(&file)) && file) {
            const size_t n = SysStringLen(file);
            // At most 259 characters fit, because the terminator needs the last place.
            if (n < 260) {
                wmemcpy(s->fileName, file, n);
                s->fileName[n] = 0;
            }
        }
        // The string returned by the control belongs to the caller, so it is freed even when it
        // was too long to copy.
        if (file && annLoadOleAut32()) annSysFreeString()(file);
    }
}

void annCaptureWriteSettings(AnnCaptureSettings* s, uint32_t mask) {
    IZwMediaCapture* c = controlOf(s);
    if (!c) return;
    bool refitted = false;
    // Several groups ask for a refit, but the window is fitted at most once per call, at the first
    // group that asks, and only while the dialog window exists.
    auto refit = [&]() {
        if (s->dialog && IsWindow(s->dialog) && !refitted) {
            annCaptureFitWindow(s->dialog, s);
            refitted = true;
        }
    };
    if (mask & 0x1) {
        writeList(&IZwMediaCapture::GetVideoDevices, c, s->videoDevice);
        if (s->dialog && IsWindow(s->dialog)) {
            refit();
            annCaptureDlgShowPreview(s->dialog, s);
        }
    }
    if (mask & 0x2) writeList(&IZwMediaCapture::GetAudioDevices, c, s->audioDevice);
    if (mask & 0x4) writeList(&IZwMediaCapture::GetVideoCompressors, c, s->videoCompressor);
    if (mask & 0x8) writeList(&IZwMediaCapture::GetAudioCompressors, c, s->audioCompressor);
    if (mask & 0x10) {
        writeList(&IZwMediaCapture::GetVideoSizes, c, s->videoSize, &s->sizeCount);
        refit();
    }
    if (mask & 0x20) {
        c->SetPreview(vb(s->preview));
        // Video is also the mode when neither flag is set, so a record with both clear reads back
        // with previewVideo set.
        LONG mode = ZWMEDIA_DISPLAY_VIDEO;
        if (s->previewVideo && s->previewAudio)
            mode = ZWMEDIA_DISPLAY_BOTH;
        else if (s->previewAudio)
            mode = ZWMEDIA_DISPLAY_AUDIO;
        c->SetDisplayMode(mode);
        refit();
    }
    if (mask & 0x40) c->SetPreviewInDialog(vb(s->previewOnDialog));
    if (mask & 0x80) {
        c->SetFrameRate(s->frameRate);
        c->SetUseFrameRate(vb(s->useFrameRate));
    }
    if (mask & 0x100) {
        c->SetTimeLimit(s->timeLimit);
        c->SetUseTimeLimit(vb(s->useTimeLimit));
    }
    if ((mask & 0x200) && annLoadOleAut32()) {
        // SysAllocString copies up to the first null, so the terminator is forced first to keep it
        // inside the array.
        s->fileName[259] = 0;
        BSTR file = annSysAllocString()(s->fileName);
        if (file) {
            c->SetFile(file);
            annSysFreeString()(file);
        }
    }
    // The shift rounds down to whole megabytes: a file of 10.5 MB counts as 10, so a request for
    // 10 does nothing and one for 11 allocates. A missing file counts as 0. This follows the 0x200
    // group, which may have just terminated the name.
    if ((mask & 0x400) && (annGetFileSize64(s->fileName) >> 20) < s->fileMegabytes) {
        s->changed = 1;
        c->AllocateFile(LONG(s->fileMegabytes));
    }
}
