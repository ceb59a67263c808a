/*
 * Builds the automation's dialog font from its stored size and an automation text used as the face
 * name. The previous font is deleted first, so a failed creation leaves the automation with none.
 */
#include "core/dialog_font.h"

#include "core/text_table.h"
#include "zwkrn.h"

bool annCreateAutoDialogFont(AnnObject* automation) {
    if (!automation || !automation->autoData) return false;
    AnnAutomationData* a = automation->autoData;
    if (a->dialogFont) {
        Z_KrnDeleteObject(a->dialogFont);
        a->dialogFont = nullptr;
    }
    LOGFONTW lf = {};
    lf.lfHeight = LONG(a->dialogFontSize);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, annEffectiveAutoText(automation, 377), LF_FACESIZE);
    a->dialogFont = Z_KrnCreateFont(&lf, __LINE__, __FILE__);
    return a->dialogFont != nullptr;
}
