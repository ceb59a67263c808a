/* Ids of the rich-text editor's menus and of the message shown when the font
   box can take no more faces. The command ids are those of src/ui/rtf_editor.h. */
#pragma once

#define IDM_RTF_BUTTONS 121    /* one pop-up: shows or hides the tool bar buttons */
#define IDM_RTF_FRAME 122      /* the frame's menu bar */
#define IDS_RTF_FONTS_FULL 110 /* the font box is full */
