#include "ui/services.h"

#include "core/services.h"
#include "ui/capture.h"
#include "ui/media.h"

void annInstallUiServices() {
    annServices().createMediaPlayer = annCreateMediaPlayer;
    annServices().playVideo = annSetVideoActiveState;
    annRegisterCaptureCommand();
}
