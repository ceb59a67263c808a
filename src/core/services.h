// Operations of the floors above the object model that it sets off: the
// media player, the drawing of a tree and the editor's define operations. Each floor
// installs its own at start-up; until then every entry does what a library
// without that floor does, so the object model works on its own.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include "core/object.h"

struct AnnServices {
    // Makes the multimedia kit's player control in the slot: 0 or more on
    // success, negative (the slot cleared) when no version of it can be had.
    int (*createMediaPlayer)(IUnknown** slot);
    // Draws the object's tree onto the DC, clipped to the area.
    int (*drawTree)(HDC dc, const RECT* area, AnnObject* obj);
    // Ends the definition the automation has in progress on the root
    // container (a pending select rectangle whose view changed).
    void (*defineEnd)(AnnObject* automation, AnnObject* root);
};

AnnServices& annServices();
// Puts back the entries of a library without its upper floors.
void annResetServices();
