// The record of one annotation, container or automation object. The host only
// ever holds the handle of the global block that contains it (a fixed block,
// so the handle is also the record's address).
#pragma once
#include <windows.h>
#include <stdint.h>

#include "zwann/values.h"

struct AnnObject;
struct AnnSnapshot;

enum { ANN_TEXT_ENTRIES = 489, ANN_CURSOR_SLOTS = 44 };

// One bit per menu item of the text table (489 bits).
struct AnnMenuItemBits {
    uint8_t bits[62];
};

// Pushed fixed states of an object.
struct AnnFixedStack {
    uint32_t count;
    uint32_t* items;      // owned, capacity entries
    uint32_t capacity;
};

// Text token table of an automation object.
struct AnnTextTokenEntry {
    wchar_t* description;  // owned
    wchar_t* replacement;  // owned
    uint32_t kind;
};
struct AnnTextTokenTable {
    int32_t count;
    AnnTextTokenEntry entries[256];
    uint8_t order[256];
};

#pragma pack(push, 4)
struct AnnCalibrateSettings {
    uint32_t unit;
    uint32_t applyToNew;
    uint32_t applyToExisting;
    double length;
    double ratioX;
    double ratioY;
    uint32_t replaceExisting;
};
#pragma pack(pop)

// Video capture settings of an automation.
struct AnnCaptureSettings {
    IUnknown* control;     // owned COM interface, never shared with a copy
    HWND dialog;
    HWND captureWindow;
    uint32_t windowReady;
    int32_t videoDeviceCount;
    int32_t videoDevice;
    int32_t audioDeviceCount;
    int32_t audioDevice;
    int32_t videoCompressor;
    int32_t audioCompressor;
    int32_t sizeCount;
    int32_t videoSize;
    uint32_t preview;
    uint32_t previewAudio;
    uint32_t previewVideo;
    uint32_t previewOnDialog;
    uint32_t useFrameRate;
    double frameRate;
    uint32_t useTimeLimit;
    double timeLimit;
    uint32_t captureVideo;
    uint32_t captureAudio;
    wchar_t fileName[260];
    uint32_t fileMegabytes;
    uint32_t overwritePrompt;
    uint32_t changed;
};

// One page of the tabbed property dialog.
struct AnnTabPage {
    uint32_t dialogId;
    uint32_t commandId;
    DLGPROC proc;
    uint32_t textIndex;
    HWND pageWindow;  // the page while the tabbed dialog runs, else null
};

// Windows, menus and state of the rich-text editor.
struct AnnRtfEditorState {
    HWND frame;
    HWND toolBar;
    HWND fontCombo;            // id 40025
    HWND sizeCombo;            // id 40026
    HFONT comboFont;           // kept for the automation's life
    HWND findDialog;
    HWND replaceDialog;
    HMENU buttonMenu;          // pop-up of menu 121, kept for the automation's life
    HMENU frameMenu;           // goes with the frame
    HMENU colorMenu;           // goes with the frame
    uint32_t colorTargetIsText;
    uint32_t selTextColorKnown;
    COLORREF selTextColor;
    uint32_t selBackColorKnown;
    COLORREF selBackColor;
    uint32_t keepOpen;
    AnnObject* editedObject;   // the rich-text object being edited, not owned
    wchar_t findText[160];     // as long as the dialog records announce
    wchar_t replaceText[160];
    uint32_t searchFlags;      // FR_DOWN by default
    uint32_t searchRestart;    // 1 by default
    int32_t searchWrap;
    uint64_t openedHash;       // of the content as it was opened, to see a change
    uint32_t openedLength;
};

// The settings and state that only the automation object (type 16) carries.
// Kept in a block of its own so that the many plain annotations stay small.
// The gesture (press to release) an automation's editor has in progress:
// what it began on, so that the editor learns after each notification and
// modal loop whether that still lives, and the undo entry its press took.
struct AnnGesture {
    HWND window;
    HGLOBAL root;
    uint32_t pressSnapshot;  // serial of the newest undo entry when the press took one
    RECT clickRect;
    POINT mouseDownPoint;    // where the drawing began, or its last vertex
    // A turn of the frame or of an object: its centre and grip as dragged.
    AnnPointD rotateDragCentre, rotateDragPoint;
    uint32_t rotateDragHandleId;
    double rotateDragDistance;
    // A handle dragged with the select tool, the opposite corner and the
    // object's angle at the press.
    int32_t dragHandleIndex = -1;
    POINT dragAnchor;
    double dragAngle;
};

// What a modal loop of the editor (a dialog, chooser or menu) was opened for,
// noted as it opens: automation/gesture.h asks after the loop, and the
// dialog's own procedure while it runs, whether that still lives.
struct AnnModalScope {
    HWND window;
    AnnObject* automation;
    HGLOBAL root;      // the container the automation was bound to
    HGLOBAL object;    // the object it was editing
    bool attached;     // the automation was attached to the window
};

struct AnnAutomationData {
    double dpiX, dpiY;
    HGLOBAL container;         // root container edited, not owned
    uint32_t autoFlags;
    HGLOBAL currentObject;     // not owned
    uint32_t tool;
    WNDPROC oldWndProc;
    HMENU contextMenu;         // owned
    COLORREF customColors[16];
    AnnSnapshot** undoArray;   // owned: undoDepth + 1 slots, the last always empty
    uint32_t undoDepth;
    wchar_t* autoText[ANN_TEXT_ENTRIES];  // owned overrides
    HCURSOR cursors[ANN_CURSOR_SLOTS];    // owned copies (annCopyOwnedCursor)
    COLORREF noteBackColor, hiliteBackColor, redactBackColor;
    wchar_t* dialogFontName;   // owned
    AnnMenuItemBits typeMenuState[ANN_TYPE_COUNT];
    AnnMenuItemBits typeMenuFlags[ANN_TYPE_COUNT];
    uint32_t protractorShowFlags;
    POINT menuPoint;
    uint32_t tabPageCount;
    AnnTabPage* tabPages;      // owned
    const wchar_t* propMenuTitle;  // owned copy of the properties submenu's title
    AnnCaptureSettings* capture;        // owned
    AnnCaptureSettings* captureBackup;  // owned
    uint32_t dialogFontSize;
    HFONT dialogFont;          // owned
    int32_t dialogError;
    AnnDrawing hotspotMetafile, encryptMetafile, decryptMetafile;  // owned
    COLORREF pointPageColors[3];
    AnnBitmap pointPageBitmap;
    AnnNameOptions namePageWork;  // the Name page's working values; its text owned
    uint32_t eventsEnabled;
    uint32_t commandsBusy;
    AnnTextTokenTable* tokenTable;  // owned
    AnnRtfEditorState rtfEditor;
    wchar_t rtfOpenNames[2][260];
    wchar_t rtfSaveNames[2][260];
    COLORREF hilightPenColor;
    uint32_t rubberBand;
    WNDPROC textEditOldProc;
    uint32_t textEditSwallowLF;
    uint32_t holdFlag;
    AnnCalibrateSettings calibrateSettings, calibrateWork;
    AnnObject* calibrateRuler;  // not owned
    COLORREF textPageColor;
    uint32_t snapCursor;
    uint32_t gridOn;
    AnnSnapGrid snapGrid, snapGridWork;
    HWND attachedWindow;       // the window subclassed while attached
    AnnGesture gesture;
    const AnnModalScope* modal;  // the outermost modal loop open on it, or null
};

// The multi-selection frame of a container and the view a selection rectangle
// began in.
struct AnnContainerPart {
    uint32_t multiSelShowRotate;
    uint32_t multiSelShown;
    AnnRectD multiSelBounds;
    AnnUserHandleList multiSelHandles;
    AnnUserHandleList multiSelRotateHandles;
    AnnRect3 multiSelFrame;
    AnnHitTestInfo multiSelHit;
    double viewSnapshot[4];
    uint32_t selectionHasFixed;
};

// The labels and lengths of a protractor or a ruler.
struct AnnMeasurePart {
    // Protractor.
    wchar_t* angleText;       // owned
    RECT angleTextRect;
    double angle;
    // Rulers 17, 18, 20, 28.
    wchar_t* lengthText;      // owned
    RECT lengthTextRect;
    AnnMeasurement length1;
    wchar_t* length2Text;     // owned
    RECT length2TextRect;
    AnnMeasurement length2;
    AnnMeasurement* segmentLengths;  // owned, pointCount records
    AnnMeasurement totalLength;
};

// Settings that few objects are ever given: per-object menu bits, the
// further font options, the rectangle kept from before a turn and the
// matrices of a transform preview.
struct AnnRarePart {
    AnnMenuItemBits menuState;
    AnnMenuItemBits menuFlags;
    AnnWpfOptions wpfOptions, nameWpfOptions;
    uint32_t savedRect3Set;
    AnnRect3 savedRect3;
    // A transform preview in progress (while transformActive).
    AnnMatrix transformPrev, transformLive;
};

struct AnnObject {
    // Header and tree links.
    uint32_t type;
    AnnObject* parent;
    AnnObject* firstChild;
    AnnObject* prevSibling;
    AnnObject* nextSibling;
    HWND window;
    uint32_t activeState;
    uint32_t userMode;
    uint32_t tag;
    uint32_t visible;
    uint32_t selected;

    // Object font; its size and colour members are not used.
    AnnFont font;

    // Line, fill, colours, text.
    double lineWidth;
    uint32_t lineStyle;
    uint32_t fillPattern;
    uint32_t fillMode;
    uint32_t polyFillMode;
    COLORREF foreColor;
    COLORREF backColor;
    wchar_t* text;
    uint32_t textAlign;
    uint32_t textRotate;
    AnnBitmap bitmap;

    // Window-pixel cache, derived.
    int32_t brushOriginX, brushOriginY;
    RECT clientBounds;
    RECT clientShapeRect;
    RECT clientShapeHandlesRect;
    RECT updateRect;
    RECT clientShapeNameRect;
    RECT containerClientRect;

    // Geometry in document units.
    AnnRectD docRect;
    AnnRect3 rect3;
    AnnPointD pointerPoints[2];
    double pointerArrowSize[2];
    uint32_t pointCount;
    AnnPointD* points;        // owned
    POINT* clientPoints;      // owned, at least 8 entries
    uint32_t defaultHandleCount;
    AnnHandle* defaultHandles;  // owned, 8 records, or the shared defaults (annSharedDefaultHandles)

    // Definition state and matrices.
    POINT defineStart, defineCurrent;
    AnnRectD defineSelectionRect;
    AnnMatrix defineMatrix;
    AnnMatrix toClient;
    AnnMatrix fromClient;
    int32_t defineMode;
    AnnPointD centre;
    AnnPointD anchor;
    uint32_t anchorSet;
    double scalarX, scalarY;
    double offsetX, offsetY;
    uint32_t wangMirrorPending;
    uint32_t defineHandleIndex;
    uint32_t objectId;

    // Drawing mode, lock, hyperlink, file indices.
    uint32_t rop2;
    uint32_t transparent;
    wchar_t* lockKey;         // owned; locked while non-null
    uint32_t showLockedIcon;
    uint32_t hyperlinkType;
    uint32_t hyperlinkMsg, hyperlinkParam;
    wchar_t* hyperlinkText;   // owned
    uint32_t hyperlinkMenuEnable;
    uint32_t saveIndex;
    uint32_t fatherIndex;
    HGLOBAL automation;       // not owned

    // Measurement settings.
    double bitmapDpiX, bitmapDpiY;
    uint32_t unit;
    wchar_t* unitAbbrev;      // owned
    uint32_t precision;
    double gaugeLength, ticMarkLength;
    uint32_t showNodes;
    uint32_t nodeGap;
    uint32_t protractorAcute;
    uint32_t protractorUnit;
    wchar_t* protractorAbbrev;  // owned
    uint32_t protractorPrecision;
    double protractorRadius;
    uint32_t showFlags;

    // Name label.
    uint32_t showName;
    AnnPointD nameOffset;
    uint32_t nameAutoAdjust;
    COLORREF nameForeColor, nameBackColor;
    uint32_t nameBackTransparent;
    wchar_t* nameText;        // owned
    AnnFont nameFont;
    RECT nameRect;

    // Drawing records and menu bits.
    AnnDrawing metafile;
    AnnDrawing secondaryMetafile;
    AnnBitmap* stampRaster;   // owned

    // Options.
    wchar_t* user;            // owned
    COLORREF transparentColor;
    uint32_t grouping;
    uint32_t renderMode;
    uint32_t encryptKey;
    uint32_t encryptor;
    AnnBitmap* encryptBitmap;  // the caller's, not owned
    uint32_t neverEncrypted;
    uint32_t saveEncryptorKey, saveDecryptorKey;
    uint32_t clearEncryptorKey, clearDecryptorKey;
    uint32_t encryptViewPerspective;
    uint32_t pointerFixed;
    uint32_t textExpandTokens;
    uint32_t textShowText, textShowBorder;
    COLORREF textColor;
    uint32_t pointUseBitmap;
    uint32_t pointRadius;
    COLORREF pointBorderColor, pointFillColor;
    uint32_t pointTransparentFill, pointFixedSize;
    uint32_t pointDefaultTransparent;
    COLORREF pointDefaultTransparentColor;

    // Handles, definition state, fixed state.
    AnnUserHandleList userHandles;
    POINT lastValidPoint;
    uint32_t lastValidPointSet;
    uint32_t restrictToContainer;
    uint32_t transformActive;   // the preview's matrices are in the seldom-set part
    uint32_t transformBits;
    uint32_t cornerAnchorSet;
    AnnPointD cornerAnchor;
    uint32_t fixed;
    AnnFixedStack* fixedStack;  // owned
    AnnMatrix parentMatrix;

    // Rich text, user data and further options.
    uint8_t* rtfData;         // owned
    uint32_t rtfLength;
    POINT rtfScroll;
    COLORREF rtfDefaultTextColor, rtfDefaultBackColor;
    // The rich text as last rendered (a tracked DIB section, owned) and the
    // content, size and zoom it was rendered for.
    HBITMAP rtfPicture;
    uint64_t rtfPictureKey;
    uint32_t userDataSize;
    uint8_t* userData;        // owned
    int32_t fillAlpha;
    uint32_t stampImageVersion;
    AnnUserHandleList rotateHandles;
    uint32_t showRotateHandles;
    uint32_t rebuildRotateHandles;
    uint32_t textFixedSize;
    uint32_t lineFixedWidth;
    int32_t pointerArrowFactor, pointerArrowOffset;
    AnnExtProperties extProperties;
    uint32_t showStampBorder;
    double calibrationRef[3];
    POINT createStart;
    uint32_t textScaleWithDpi;

    // The last child when it was last looked up: a hint that is checked (its
    // parent is this object and it has no next sibling) before use.
    AnnObject* lastChild;
    // The audio a root plays (a container, or an audio object of its own).
    uint32_t mciDeviceId;
    AnnObject* playingAudio;  // not owned
    double gaugeLengthCopy;

    // Per-type parts, each in a block of its own for the types that use it
    // (annMakeTypeParts). Every other type points at one shared instance in
    // read-only memory, so that a read on the wrong type is harmless and
    // sees what a new record holds; nothing ever writes it.
    AnnContainerPart* cont;      // container
    AnnMeasurePart* measure;     // ruler, cross-product, protractor, poly-ruler
    // Pushpin: the picture of the closed state. A reader or a property
    // setter may give one to any type (annOwnSecondaryBitmap).
    AnnBitmap* secondaryBitmap;
    // What few objects set: shared until the first write (annOwnRarePart).
    AnnRarePart* rare;
    // Video.
    IUnknown* player;         // owned
    // Curves 24, 25.
    POINT* bezierPoints;      // owned
    uint32_t bezierCount;
    // Text pointer.
    uint32_t createPhase;
    // Rich text.
    HWND editorParent;        // owned window
    HWND richEdit;
    POINT editorPos, editorSize;

    // Automation only (type 16); null for every other type.
    AnnAutomationData* autoData;  // owned
};

// Handle registry: every live object handle is known, so a stale or foreign
// handle is refused with -13 instead of being dereferenced.
// Turns a handle into its record: 1, or -13 for a null, unknown or
// unlockable handle.
int annLockObject(HANDLE handle, AnnObject** out);
// The same lookup for a caller that only reads the record and its tree.
int annFindObject(HANDLE handle, AnnObject** out);
// The lookup of a handle that must be an automation: 1; -13 for a null,
// unknown or unlockable handle; notAutomation for a live object of another type.
int annLockAutomation(HANDLE handle, AnnObject** out, int notAutomation = ANN_ERR_INVALID_PARAMETER);
// The handle of a record (the global block holding it).
HGLOBAL annObjectHandle(const AnnObject* obj);
// Enters a record in the registry of live objects; false when there is no
// memory for the entry (the record is then unknown to every export).
bool annRegisterObject(AnnObject* obj);
void annUnregisterObject(AnnObject* obj);
bool annIsLiveObject(const AnnObject* obj);
int annLiveObjectCount();
// Gives back the block of a freed record (annFreeObject's last step). The
// block is held back for the next 256 frees, so that its handle (its address)
// is not given to a new object while a host or a modal loop may still hold
// it: the handle stays stale (-13).
void annRetireObjectBlock(AnnObject* obj);
// Frees the blocks held back (library shut-down).
void annFreeRetiredBlocks();

// The types whose geometry is a three-corner rectangle (rect3).
inline bool annIsRectBasedType(uint32_t type) {
    switch (type) {
    case ANN_TYPE_CONTAINER: case ANN_TYPE_AUDIO: case ANN_TYPE_BUTTON: case ANN_TYPE_ELLIPSE:
    case ANN_TYPE_HILITE: case ANN_TYPE_HOTSPOT: case ANN_TYPE_NOTE: case ANN_TYPE_RECTANGLE:
    case ANN_TYPE_REDACT: case ANN_TYPE_STAMP: case ANN_TYPE_TEXT: case ANN_TYPE_VIDEO:
    case ANN_TYPE_PUSHPIN: case ANN_TYPE_ENCRYPT: case ANN_TYPE_RTF:
        return true;
    default:
        return false;
    }
}

// Entries that clientPoints and defaultHandles hold at least: 8, or 9 for a
// text pointer (its box handles and its tip).
inline uint32_t annMinClientPoints(uint32_t type) {
    return type == ANN_TYPE_TEXTPOINTER ? 9 : 8;
}

// Creation, copy and release.
bool annIsKnownType(const AnnObject* obj);
// Makes the parts the object's type uses that it does not own yet (a type
// set by a reader, creation); 1, or -2 out of memory.
int annMakeTypeParts(AnnObject* obj);
// Points the per-type parts at the shared instances (a new or cleared record).
void annShareTypeParts(AnnObject* obj);
// Whether the object owns the part (not the shared instance).
bool annOwnsContainerPart(const AnnObject* obj);
bool annOwnsMeasurePart(const AnnObject* obj);
bool annOwnsSecondaryBitmap(const AnnObject* obj);
bool annOwnsRarePart(const AnnObject* obj);
// The seldom-set settings made the object's own before a write; null when out of memory.
AnnRarePart* annOwnRarePart(AnnObject* obj);
// The second picture made the object's own before a write; null when out of memory.
AnnBitmap* annOwnSecondaryBitmap(AnnObject* obj);
int annAllocObject(uint32_t type, AnnObject** out);
// The same for a reader, without rotate handles: the reader's fix-up
// (annFixupLoadedObject) builds them once the object's geometry is read.
int annAllocObjectToRead(uint32_t type, AnnObject** out);
// Z_AnnCreate's work: a new object of the type, not in any tree, with the
// multimedia kit probed for a video and rich edit loaded for a rich text.
// The record is given in *record too when that is asked for.
int annCreate(uint32_t type, HANDLE* out, AnnObject** record = nullptr);
void annInitObjectDefaults(AnnObject* obj);
void annFreeObject(AnnObject* obj);
void annDestroyTree(AnnObject* obj);
int annCloneObject(const AnnObject* src, AnnObject** out);
int annCloneObjects(const AnnObject* src, AnnObject** out, uint32_t withSiblings);
// The same copy of one record, left out of the registry: no export reaches it.
// Neither its making nor annFreeUnregisteredCopy moves the selection or layout
// epoch: no live tree and no list kept of one can hold it.
int annCopyUnregistered(const AnnObject* src, AnnObject** out);
void annFreeUnregisteredCopy(AnnObject* obj);
// True when a copy of live made now (annCloneObject) would equal copy, a copy
// made earlier: in every field and in everything the record owns, the tree
// links left aside. False also where that cannot be told cheaply.
bool annSameAsCopy(const AnnObject* live, const AnnObject* copy);

// An owned wide copy of a string (null for null or empty); false when out of memory.
bool annDupString(const wchar_t* src, wchar_t** out);
// Frees an owned string (never the shared one below) and clears the field.
void annFreeString(wchar_t** s);
// The angle abbreviation every record starts with ("\u00B0"): one string
// shared by all of them, never freed and never written to.
extern wchar_t annSharedDegreeSign[];
