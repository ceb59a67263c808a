// Operations of the floors above the object model that it sets off: the
// media player, the drawing of a tree, the editor's window and define
// operations, video playback and the rich-text editor. Each floor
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
    // Attaches the automation to its container's window (attach 1) or gives
    // the window back (attach 0): a status.
    int (*attachAutomation)(AnnObject* automation, uint32_t attach);
    // Plays a video object in the playback dialog (state 1) or stops it
    // (state 0): a status.
    int (*playVideo)(AnnObject* video, uint32_t state);
    // Tells the user that the multimedia kit is not installed (the run-mode
    // click of a video, the video tool), owned by the window; the automation
    // (or null) gives the texts.
    void (*showMediaNotInstalled)(HWND owner, const AnnObject* automation);
    // Opens the rich-text editor of the automation over a rich-text object:
    // a status.
    int (*openRtfEditor)(AnnObject* automation, AnnObject* obj);
    // Begins a corner move of a rectangle-based object at a document point
    // (Z_AnnDefine2): a status.
    int (*beginCornerMove)(AnnObject* obj, const AnnPointD* documentPoint);
    // Closes the in-place text editor open over the object, keeping nothing:
    // the object is about to be freed.
    void (*endTextEdit)(AnnObject* obj);
    // The automation is being freed: an attached one lets go of its window
    // (the window keeps working for the host whatever subclass lies above).
    void (*releaseAutomation)(AnnObject* automation);
    // The root container the automation is bound to is being freed: the
    // automation ends what it was doing in it, gives back its window and is
    // left unbound, as the host's unbinding would leave it.
    void (*unbindAutomation)(AnnObject* automation);
    // The warning box of the rich-text tool when no rich-edit control can be
    // had (the video tool warns with showMediaNotInstalled).
    void (*warnNoRichEdit)(HWND owner, AnnObject* automation);
    // The automation is being freed: its rich-text editor closes at once,
    // writing nothing, and releases what it keeps for the automation's life
    // (its windows, menus and font); the editor state is cleared afterwards.
    void (*releaseRtfEditor)(AnnObject* automation);
    // The rich-text object is being freed: an editor open over it closes at once.
    void (*closeRtfObjectEditor)(AnnObject* obj);
    // The container is being freed: what a floor keeps made from its tree
    // (the hit test's flat copy of its bounds) is let go.
    void (*releaseTreeCopies)(AnnObject* container);
};

AnnServices& annServices();
// Puts back the entries of a library without its upper floors.
void annResetServices();
