// The generic property setter and getter. Almost every property change of the
// library goes through annSetField, which walks the objects the walk flags
// select, gates them by a type list, asks the host before and tells it after
// the change, keeps coupled fields together, stores by value kind and repaints.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "core/object.h"
#include "core/type_lists.h"
#include "core/walk.h"

// A field is named by its byte offset in AnnObject, or, with ANN_FIELD_AUTO_BIT,
// by its offset in the automation's own block (obj->autoData).
typedef uint32_t AnnFieldId;
enum : uint32_t { ANN_FIELD_AUTO_BIT = 0x80000000u };
#define ANN_FIELD_OF(member) ((AnnFieldId)offsetof(AnnObject, member))
#define ANN_AUTO_FIELD_OF(member) ((AnnFieldId)(ANN_FIELD_AUTO_BIT | offsetof(AnnAutomationData, member)))

// Value kinds of annSetField and annGetField.
enum {
    ANN_FIELD_FLAG = 0,         // u32 flag (selection and visibility rules)
    ANN_FIELD_ENUM = 1,         // u32, unchanged (callers check ranges)
    ANN_FIELD_VALUE = 2,        // u32 or COLORREF; objectId takes a new id
    ANN_FIELD_STRING = 3,       // owned wide string; get: copied into (buffer, size)
    ANN_FIELD_BITMAP = 4,       // AnnBitmap* (216 bytes) or null
    ANN_FIELD_HANDLE = 5,       // a window or other handle
    ANN_FIELD_STRING_LEN = 6,   // get only: length + 1 of the owned string, 0 when none
    ANN_FIELD_DOUBLE = 7,       // const double*
    ANN_FIELD_PICTURE = 8,      // AnnDrawing* (40 bytes) or null
    ANN_FIELD_POINTER = 9,      // a pointer, unchanged
    ANN_FIELD_POINT = 10,       // const AnnPointD*
    ANN_FIELD_RECT = 11,        // const AnnRectD*
    ANN_FIELD_TEXT = 12,        // inline wide text; size: capacity in characters
    ANN_FIELD_TEXT_LEN = 13,    // get only: length + 1 of the inline text, 0 when empty
    ANN_FIELD_STACK_PUSH = 14,  // push the fixed state, then unfix with adjustment
    ANN_FIELD_STACK_POP = 15,   // pop the fixed state and apply it with adjustment
    ANN_FIELD_BLOCK = 16,       // bytes (size given) into an owned block
    ANN_FIELD_RTF = 17,         // rich text from a wide string; size 1 plain, 2 RTF
    ANN_FIELD_RECORD = 18       // get only: a 40-byte inline record
};

// Besides the public walk flags annSetField honours ANN_FLAG_KEEP_MATRIX
// (0x2000, core/walk.h): no spread of a selection over a grouping container.

// Generic setter. value is a u32, a handle or a pointer according to the kind;
// nested is 0 for a call from outside; menuItem is the text-table index of the
// property's context-menu item (ANN_MENU_NONE: none); userList is the
// comma-separated list of ANN_FLAG_USER_LIST; size is the capacity (kind 12),
// the byte count (kind 16) or the text form (kind 17). 1 or an error; the first
// error ends the walk and earlier changes stay.
int annSetField(AnnObject* obj, AnnTypeList list, AnnFieldId field, uintptr_t value, int kind,
                uint32_t flags, int nested, int menuItem, const wchar_t* userList, uint32_t size);

// Generic getter: 1; -13 no record or no out pointer; -16 the type is not in
// the list; -2 no picture; -200 the built-in encryptor picture cannot be
// loaded. size: the buffer's capacity in characters (kind 3) or bytes (kind 16).
int annGetField(AnnObject* obj, AnnTypeList list, AnnFieldId field, void* out, int kind, uint32_t size);

// Replaces an owned string: frees the old one (unless it is the new text) and
// stores a tracked copy, null for a null or empty text. 1, or -1 when the copy
// cannot be allocated (the old string is then kept).
int annSetString(wchar_t** field, const wchar_t* text);

// The next process-wide object identity (what storing objectId takes).
uint32_t annNextObjectId();

// The address of a field in the object (null for an automation field of an
// object that has no automation block).
void* annFieldAddress(AnnObject* obj, AnnFieldId field);
