// Selection queries: the selected objects of a subtree, in walk order.
#pragma once
#include <stdint.h>

#include "core/object.h"

// Adds to *count the selected objects among the descendants of obj and,
// withSiblings, among obj's following siblings and their descendants (obj
// itself is not counted), depth first with each object before its children;
// with an array each handle is stored at items[*count] as it is counted.
int annCollectSelected(AnnObject* obj, uint32_t* count, int withSiblings, HANDLE* items);
// The selected objects among obj and all its descendants, obj first.
uint32_t annSelectedCount(AnnObject* obj);
