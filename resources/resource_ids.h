/* Ids of the library's resources. Included by zwann.rc (through the generated
   resources.rc2), by the library's sources and by make_resources.py, which
   reads the names used in art/ from here. Only #define lines of numbers. */
#pragma once

/* Pictures kept as image files (RCDATA), loaded through the file library. */
#define IDR_PIN_OPEN 26101          /* pushpin, open */
#define IDR_PIN_CLOSED 26102        /* pushpin, closed */
#define IDR_POINT 26106             /* point object */

/* Tool bar strips (BITMAP). */
#define IDB_TOOLBAR_CLASSIC 26104   /* 584 x 15, 16 x 15 cells, 4 bits per pixel */
#define IDB_RTF_TOOLBAR 26107       /* 260 x 20, 20 x 20 cells: the rich-text editor's tool bar */
#define IDB_TOOLBAR_FLAT 26108      /* 720 x 24, 24 x 24 cells, 32 bits per pixel with alpha */
#define IDB_TOOLBAR_FLAT_CHECKED 26109 /* the same, checked look */
#define IDB_LOCK 26105              /* 13 x 20, 24 bits per pixel: the lock mark of locked objects */

/* Cursors of the automation. */
#define IDC_ANN_DRAW 26120
#define IDC_ANN_HANDLE 26121
#define IDC_ANN_RUN_ACTIVE 26122
#define IDC_ANN_MOVE 26123
#define IDC_ANN_SELECT 26124
#define IDC_ANN_ROTATE_GRIP 26125
#define IDC_ANN_ROTATE_CENTER 26126
#define IDC_ANN_SELECT_RECT 26127
/* Tool t (1 to 28) uses IDC_ANN_TOOL_BASE + t; the rubber-stamp tools use IDC_ANN_STAMP_TOOL. */
#define IDC_ANN_TOOL_BASE 27000
#define IDC_ANN_TOOL_LINE 27001
#define IDC_ANN_TOOL_RECT 27002
#define IDC_ANN_TOOL_ELLIPSE 27003
#define IDC_ANN_TOOL_POLYLINE 27004
#define IDC_ANN_TOOL_POLYGON 27005
#define IDC_ANN_TOOL_POINTER 27006
#define IDC_ANN_TOOL_FREEHAND 27007
#define IDC_ANN_TOOL_HILITE 27008
#define IDC_ANN_TOOL_REDACT 27009
#define IDC_ANN_TOOL_TEXT 27010
#define IDC_ANN_TOOL_NOTE 27011
#define IDC_ANN_TOOL_STAMP 27012
#define IDC_ANN_TOOL_BUTTON 27013
#define IDC_ANN_TOOL_HOTSPOT 27014
#define IDC_ANN_TOOL_AUDIO 27015
#define IDC_ANN_TOOL_RULER 27016
#define IDC_ANN_TOOL_CROSSPRODUCT 27017
#define IDC_ANN_TOOL_POINT 27018
#define IDC_ANN_TOOL_PROTRACTOR 27019
#define IDC_ANN_TOOL_VIDEO 27020
#define IDC_ANN_TOOL_PUSHPIN 27021
#define IDC_ANN_TOOL_FREEHAND_HOTSPOT 27022
#define IDC_ANN_TOOL_CURVE 27023
#define IDC_ANN_TOOL_CLOSED_CURVE 27024
#define IDC_ANN_TOOL_ENCRYPT 27025
#define IDC_ANN_TOOL_TEXT_POINTER 27026
#define IDC_ANN_TOOL_POLYRULER 27027
#define IDC_ANN_TOOL_RICH_TEXT 27028
#define IDC_ANN_STAMP_TOOL 27029

/* Icons of the video playback and capture dialogs. */
#define IDI_ANN_STOP 26150
#define IDI_ANN_PAUSE 26151
#define IDI_ANN_RECORD 26152
#define IDI_ANN_PLAY 26153
#define IDI_ANN_GOTO_SEL_START 26154
#define IDI_ANN_REWIND 26155
#define IDI_ANN_FORWARD 26156
#define IDI_ANN_SET_SEL_END 26157
#define IDI_ANN_GOTO_SEL_END 26158
#define IDI_ANN_SET_SEL_START 26159
#define IDI_ANN_NEXT_FRAME 26160
#define IDI_ANN_PREV_FRAME 26161
#define IDI_ANN_PLAYING_1 26162
#define IDI_ANN_IDLE 26163
#define IDI_ANN_PLAYING_2 26164

/* Pictures kept as placeable metafiles (RCDATA), made from the art/ text files. */
#define IDR_AUDIO_ACTIVE 26170      /* audio object, playing */
#define IDR_AUDIO_INACTIVE 26171    /* audio object, idle */
#define IDR_AUDIO_MASK 26172        /* image file: the hit mask of the audio picture */
#define IDR_VIDEO_ACTIVE 26173      /* video object, playing */
#define IDR_VIDEO_INACTIVE 26174    /* video object, idle */
#define IDR_VIDEO_MASK 26175        /* image file: the hit mask of the video picture */
#define IDR_HOTSPOT_PICTURE 26203   /* built-in picture of hotspots */
#define IDR_ENCRYPTOR_PICTURE 26204 /* built-in picture of encryptors */
#define IDR_DECRYPTOR_PICTURE 26205 /* built-in picture of decryptors */
#define IDR_RTF_PLACEHOLDER 26206   /* rich-text object without RichEdit */
/* Predefined stamps 0 to 25, and the alternative set (ANN_OPT_ALT_STAMPS). */
#define IDR_STAMP_00 26176
#define IDR_STAMP_01 26177
#define IDR_STAMP_02 26179
#define IDR_STAMP_03 26180
#define IDR_STAMP_04 26178
#define IDR_STAMP_05 26181
#define IDR_STAMP_06 26182
#define IDR_STAMP_07 26183
#define IDR_STAMP_08 26184
#define IDR_STAMP_09 26185
#define IDR_STAMP_10 26186
#define IDR_STAMP_11 26187
#define IDR_STAMP_12 26188
#define IDR_STAMP_13 26189
#define IDR_STAMP_14 26190
#define IDR_STAMP_15 26191
#define IDR_STAMP_16 26192
#define IDR_STAMP_17 26193
#define IDR_STAMP_18 26194
#define IDR_STAMP_19 26195
#define IDR_STAMP_20 26196
#define IDR_STAMP_21 26197
#define IDR_STAMP_22 26198
#define IDR_STAMP_23 26200
#define IDR_STAMP_24 26201
#define IDR_STAMP_25 26202
#define IDR_STAMP_ALT_00 26207
#define IDR_STAMP_ALT_01 26208
#define IDR_STAMP_ALT_02 26210
#define IDR_STAMP_ALT_03 26211
#define IDR_STAMP_ALT_04 26209
#define IDR_STAMP_ALT_05 26212
#define IDR_STAMP_ALT_06 26213
#define IDR_STAMP_ALT_07 26214
#define IDR_STAMP_ALT_08 26215
#define IDR_STAMP_ALT_09 26216
#define IDR_STAMP_ALT_10 26217
#define IDR_STAMP_ALT_11 26218
#define IDR_STAMP_ALT_12 26219
#define IDR_STAMP_ALT_13 26220
#define IDR_STAMP_ALT_14 26221
#define IDR_STAMP_ALT_15 26222
#define IDR_STAMP_ALT_16 26223
#define IDR_STAMP_ALT_17 26224
#define IDR_STAMP_ALT_18 26225
#define IDR_STAMP_ALT_19 26226
#define IDR_STAMP_ALT_20 26227
#define IDR_STAMP_ALT_21 26228
#define IDR_STAMP_ALT_22 26229
#define IDR_STAMP_ALT_23 26230
#define IDR_STAMP_ALT_24 26231
#define IDR_STAMP_ALT_25 26232
