// The parts of a record that only some types use: blocks of their own for
// those types, one shared read-only instance for every other.
#include "core/measurement.h"
#include "core/object.h"
#include "zwkrn.h"

namespace {
// The size field is filled in even here, so a container part copied from the template starts with
// valid, empty handle lists.
constexpr AnnUserHandleList kEmptyList = {sizeof(AnnUserHandleList), 0, 0, nullptr, nullptr};
constexpr AnnMeasurement kNoLength = {sizeof(AnnMeasurement), 0.0, ANN_UNIT_SMART_ENGLISH, ANN_UNIT_INCH};

// What a new record of another type reads. Constant, so that they lie in
// read-only memory: a stray write faults at once.
constexpr AnnContainerPart kNoContainer = {0, 0, {}, kEmptyList, kEmptyList, {}, {}, {}, 0};
// No pixels, but a defined row order, colour order and resolution, which a copied block takes over
// as its starting values.
constexpr AnnBitmap kNoPicture = {0, 0, 0, 0, 0, 0, ZWKRN_VIEW_TOPDOWN, ZWKRN_ORDER_BGR, ZWKRN_DEFAULT_DPI,
                                  ZWKRN_DEFAULT_DPI, {}};
constexpr AnnWpfOptions kNoWpf = {sizeof(AnnWpfOptions), 0, 0, 0, 0, 0, 0, 0};
constexpr AnnRarePart kNoRare = {{}, {}, kNoWpf, kNoWpf, 0, {}, {}, {}};
constexpr AnnMeasurePart kNoMeasure = {nullptr, {}, 0.0, nullptr, {}, kNoLength, nullptr, {}, kNoLength, nullptr,
                                       kNoLength};

bool usesMeasurePart(uint32_t type) {
    return type == ANN_TYPE_RULER || type == ANN_TYPE_CROSSPRODUCT || type == ANN_TYPE_PROTRACTOR ||
           type == ANN_TYPE_POLYRULER;
}

// Gives a block that starts as a copy of the shared instance, or null when memory runs out. The
// copy is shallow, which works because the templates hold no allocated data.
template <typename T>
T* ownCopy(const T& value) {
    auto* p = static_cast<T*>(KRN_ALLOC(1, sizeof(T)));
    if (p) *p = value;
    return p;
}
}  // namespace

// Sets all four pointers without freeing what they held, so blocks the record owns must be
// released or handed on before. The const_cast only fits the field types: writing needs an owned
// block first.
void annShareTypeParts(AnnObject* obj) {
    obj->cont = const_cast<AnnContainerPart*>(&kNoContainer);
    obj->measure = const_cast<AnnMeasurePart*>(&kNoMeasure);
    obj->secondaryBitmap = const_cast<AnnBitmap*>(&kNoPicture);
    obj->rare = const_cast<AnnRarePart*>(&kNoRare);
}

// Ownership is told by address alone, with no flag. A null pointer would count as owned, so
// annShareTypeParts has to run on a record before this is asked.
bool annOwnsContainerPart(const AnnObject* obj) {
    return obj->cont != &kNoContainer;
}

bool annOwnsMeasurePart(const AnnObject* obj) {
    return obj->measure != &kNoMeasure;
}

bool annOwnsSecondaryBitmap(const AnnObject* obj) {
    return obj->secondaryBitmap != &kNoPicture;
}

// Makes the block at the first call and returns the same one later. On failure the record keeps
// the shared instance and stays readable.
AnnBitmap* annOwnSecondaryBitmap(AnnObject* obj) {
    if (!annOwnsSecondaryBitmap(obj)) {
        AnnBitmap* b = ownCopy(kNoPicture);
        if (!b) return nullptr;
        obj->secondaryBitmap = b;
    }
    return obj->secondaryBitmap;
}

bool annOwnsRarePart(const AnnObject* obj) {
    return obj->rare != &kNoRare;
}

AnnRarePart* annOwnRarePart(AnnObject* obj) {
    if (!annOwnsRarePart(obj)) {
        AnnRarePart* r = ownCopy(kNoRare);
        if (!r) return nullptr;
        obj->rare = r;
    }
    return obj->rare;
}

// Reads obj->type, so the type must be set before the call. Blocks already owned are kept, which
// makes a second call harmless.
int annMakeTypeParts(AnnObject* obj) {
    if (obj->type == ANN_TYPE_CONTAINER && !annOwnsContainerPart(obj)) {
        AnnContainerPart* c = ownCopy(kNoContainer);
        if (!c) return ANN_ERR_NO_MEMORY;
        obj->cont = c;
    }
    if (usesMeasurePart(obj->type) && !annOwnsMeasurePart(obj)) {
        AnnMeasurePart* m = ownCopy(kNoMeasure);
        if (!m) return ANN_ERR_NO_MEMORY;
        // The lengths are filled before the block is attached, so during these calls obj->measure
        // is still the shared instance.
        annInitMeasurement(&m->length1, obj);
        annInitMeasurement(&m->length2, obj);
        annInitMeasurement(&m->totalLength, obj);
        obj->measure = m;
    }
    if (obj->type == ANN_TYPE_PUSHPIN && !annOwnSecondaryBitmap(obj)) return ANN_ERR_NO_MEMORY;
    return ANN_SUCCESS;
}
