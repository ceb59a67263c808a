// Menu-item enable decisions. Item N is bit 0x80 >> (N & 7) of byte N >> 3 of
// an AnnMenuItemBits set; a set mask bit overrides the item with its value bit.
#include "core/menu_items.h"

#include "core/text_table.h"

namespace {
bool bitOf(const AnnMenuItemBits& set, int item) {
    return (set.bits[item >> 3] & (0x80 >> (item & 7))) != 0;
}

bool validItem(int item) {
    return item >= 0 && item < ANN_TEXT_ENTRIES;
}
}  // namespace

int annGetMenuItemState(const AnnMenuItemBits* values, const AnnMenuItemBits* masks, int item) {
    if (!values || !masks || !validItem(item)) return ANN_MENUITEM_DEFAULT;
    if (!bitOf(*masks, item)) return ANN_MENUITEM_DEFAULT;
    return bitOf(*values, item) ? ANN_MENUITEM_ON : ANN_MENUITEM_OFF;
}

const wchar_t* annGetAutoTextIfEnabled(const AnnObject* automation, const AnnObject* obj, int item) {
    if (!automation || !validItem(item)) return nullptr;
    const wchar_t* text = annEffectiveAutoText(automation, item);
    if (!text || !*text) return nullptr;
    if (obj) {
        int own = annGetMenuItemState(&obj->menuState, &obj->menuFlags, item);
        if (own != ANN_MENUITEM_DEFAULT) return own == ANN_MENUITEM_ON ? text : nullptr;
    }
    if (const AnnAutomationData* a = automation->autoData) {
        if (obj && obj->type < ANN_TYPE_COUNT) {
            int perType = annGetMenuItemState(&a->typeMenuState[obj->type], &a->typeMenuFlags[obj->type], item);
            if (perType != ANN_MENUITEM_DEFAULT) return perType == ANN_MENUITEM_ON ? text : nullptr;
        }
    }
    int general = annGetMenuItemState(&automation->menuState, &automation->menuFlags, item);
    if (general != ANN_MENUITEM_DEFAULT) return general == ANN_MENUITEM_ON ? text : nullptr;
    return text;
}

bool annIsAutoItemEnabled(const AnnObject* obj, int item) {
    if (!obj) return false;
    if (!validItem(item)) return true;
    int own = annGetMenuItemState(&obj->menuState, &obj->menuFlags, item);
    if (own != ANN_MENUITEM_DEFAULT) return own == ANN_MENUITEM_ON;
    const AnnObject* root = obj;
    while (root->parent) root = root->parent;
    AnnObject* automation = nullptr;
    if (!root->automation || annLockObject(root->automation, &automation) != ANN_SUCCESS || !automation ||
        automation->type != ANN_TYPE_AUTOMATION)
        return true;
    return annGetAutoTextIfEnabled(automation, obj, item) != nullptr;
}
