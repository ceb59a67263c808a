/*
 * Fills the shared service table with the media functions and has the property dialogs, RTF editor
 * and capture command install themselves.
 */
#include "ui/services.h"

#include "core/services.h"
#include "ui/capture.h"
#include "ui/media.h"
#include "ui/property_dialog.h"
#include "ui/rtf_editor.h"

void annInstallUiServices() {
    annServices().createMediaPlayer = annCreateMediaPlayer;
    annInstallPropertyDialogs();
    annInstallRtfEditorService();
    annServices().playVideo = annSetVideoActiveState;
    annServices().showMediaNotInstalled = annShowMediaNotInstalled;
    annRegisterCaptureCommand();
}
