// The lists of object types that each property or operation accepts. A list is
// an array of object types ended by -1.
#pragma once
#include <stdint.h>

struct AnnObject;

typedef const int32_t* AnnTypeList;

// True when the object's type occurs in the list; a null or empty list
// matches nothing.
bool annIsTypeInList(const AnnObject* obj, AnnTypeList list);
bool annIsTypeInList(uint32_t type, AnnTypeList list);

extern const AnnTypeList ANN_TYPES_ALL;               // 0..29: generic properties
extern const AnnTypeList ANN_TYPES_USERDATA;          // 0..29
extern const AnnTypeList ANN_TYPES_NAME;              // all but 0
extern const AnnTypeList ANN_TYPES_RESTRICT;          // all but 0
extern const AnnTypeList ANN_TYPES_USERHANDLES;       // all but 0
extern const AnnTypeList ANN_TYPES_FIXED;             // all but 0, 13, 26
extern const AnnTypeList ANN_TYPES_ROTATE_HANDLES;
extern const AnnTypeList ANN_TYPES_LINE;
extern const AnnTypeList ANN_TYPES_FORECOLOR;
extern const AnnTypeList ANN_TYPES_BACKCOLOR;
extern const AnnTypeList ANN_TYPES_ROP2;
extern const AnnTypeList ANN_TYPES_FILLMODE;
extern const AnnTypeList ANN_TYPES_ALPHA;
extern const AnnTypeList ANN_TYPES_FILLPATTERN;
extern const AnnTypeList ANN_TYPES_POLYFILLMODE;
extern const AnnTypeList ANN_TYPES_BITMAP;
extern const AnnTypeList ANN_TYPES_SECONDARY_BITMAP;
extern const AnnTypeList ANN_TYPES_METAFILE;
extern const AnnTypeList ANN_TYPES_SECONDARY_METAFILE;
extern const AnnTypeList ANN_TYPES_TRANSPARENT;
extern const AnnTypeList ANN_TYPES_ACTIVESTATE;
extern const AnnTypeList ANN_TYPES_CONTAINER;
extern const AnnTypeList ANN_TYPES_AUTOMATION;
extern const AnnTypeList ANN_TYPES_VIDEO;
extern const AnnTypeList ANN_TYPES_TEXT;
extern const AnnTypeList ANN_TYPES_TEXT_GET;
extern const AnnTypeList ANN_TYPES_TEXT_SAVE;
extern const AnnTypeList ANN_TYPES_TEXT_KEYWORDS;
extern const AnnTypeList ANN_TYPES_TEXT_ALIGN;
extern const AnnTypeList ANN_TYPES_TEXT_ROTATE;
extern const AnnTypeList ANN_TYPES_TEXT_TOKENS;
extern const AnnTypeList ANN_TYPES_TEXT_FIXED_SIZE;
extern const AnnTypeList ANN_TYPES_TEXTPOINTER;
extern const AnnTypeList ANN_TYPES_TEXTPOINTER_FIXED;
extern const AnnTypeList ANN_TYPES_RTF;
extern const AnnTypeList ANN_TYPES_RTF_TEXT;
extern const AnnTypeList ANN_TYPES_FONT_MENU;
extern const AnnTypeList ANN_TYPES_STAMP_BORDER;
extern const AnnTypeList ANN_TYPES_POINT;
extern const AnnTypeList ANN_TYPES_POINTER_OPTIONS;
extern const AnnTypeList ANN_TYPES_ENCRYPT;
extern const AnnTypeList ANN_TYPES_ENCRYPT_ONLY;
extern const AnnTypeList ANN_TYPES_NODES;
extern const AnnTypeList ANN_TYPES_MEASURE;
extern const AnnTypeList ANN_TYPES_GAUGE;
extern const AnnTypeList ANN_TYPES_SHOWFLAGS;
extern const AnnTypeList ANN_TYPES_CALIBRATE;
extern const AnnTypeList ANN_TYPES_PROTRACTOR;
extern const AnnTypeList ANN_TYPES_DPI;

// Every list by name, for walks over all of them.
struct AnnTypeListEntry {
    const char* name;
    AnnTypeList list;
};
extern const AnnTypeListEntry annTypeListTable[];
extern const int annTypeListCount;
