#include "ui/services.h"

#include "core/services.h"
#include "ui/media.h"
#include "ui/rtf_editor.h"

void annInstallUiServices() {
    annServices().createMediaPlayer = annCreateMediaPlayer;
    annInstallRtfEditorService();
}
