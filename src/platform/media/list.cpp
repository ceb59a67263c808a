// Lists of the capture control and their items.
#include <new>

#include "kit.h"

namespace {
// Presents a snapshot of entries as a COM list whose selection lives in the control that made it.
// GetItem hands out a fresh item with its own copy of the entry, so items outlive the list. An
// entry has either a name or a size, and the item answers E_NOTIMPL for the other kind.
class Item final : public KitObject<Item, IZwMediaItem, kitIsUnknownOnly> {
public:
    explicit Item(KitEntry e) : e_(std::move(e)) {}
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        if (e_.sized) return E_NOTIMPL;
        *name = SysAllocString(e_.name.c_str());
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetWidth(LONG* w) override {
        if (!w) return E_POINTER;
        if (!e_.sized) return E_NOTIMPL;
        *w = e_.width;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHeight(LONG* h) override {
        if (!h) return E_POINTER;
        if (!e_.sized) return E_NOTIMPL;
        *h = e_.height;
        return S_OK;
    }

private:
    KitEntry e_;
};

class List final : public KitObject<List, IZwMediaList, kitIsUnknownOnly> {
public:
    // The list holds the control whose selection it shows.
    List(std::vector<KitEntry> entries, LONG* selection, IUnknown* owner)
        : entries_(std::move(entries)), selection_(selection), owner_(owner) {
        // selection_ points into the owner, so this reference must last until the destructor.
        if (owner_) owner_->AddRef();
    }
    ~List() {
        if (owner_) owner_->Release();
    }
    HRESULT STDMETHODCALLTYPE GetCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = LONG(entries_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetItem(LONG index, IZwMediaItem** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        // The negative test comes first, because a negative index cast to size_t would turn into a
        // huge number.
        if (index < 0 || size_t(index) >= entries_.size()) return E_INVALIDARG;
        *item = new (std::nothrow) Item(entries_[size_t(index)]);
        return *item ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetSelection(LONG* index) override {
        if (!index) return E_POINTER;
        *index = selection_ ? *selection_ : -1;
        return S_OK;
    }
    // The selection is kept by the control the list came from.
    HRESULT STDMETHODCALLTYPE SetSelection(LONG index) override {
        // -1 clears the selection; with three entries the valid range is -1 to 2.
        if (index < -1 || index >= LONG(entries_.size())) return E_INVALIDARG;
        if (selection_) *selection_ = index;
        return S_OK;
    }

private:
    std::vector<KitEntry> entries_;
    LONG* selection_;
    IUnknown* owner_;
};
}  // namespace

// The new list carries one reference, which belongs to the caller. Null means that memory ran out.
IZwMediaList* kitCreateList(std::vector<KitEntry> entries, LONG* selection, IUnknown* owner) {
    return new (std::nothrow) List(std::move(entries), selection, owner);
}
