// The walk of the feature operations (fixed state, locks, hyperlinks, owners):
// the objects that the walk flags reach from a starting object, handed one by
// one to a visitor that applies its own filters.
#pragma once
#include <climits>

#include "core/object.h"

// A visitor result that ends the whole walk with success (a host veto).
constexpr int ANN_WALK_STOP = INT_MIN + 1;

namespace annreach {
template <class Visit>
int chain(AnnObject* first, uint32_t flags, bool siblings, Visit& visit) {
    for (AnnObject* o = first; o; o = siblings ? o->nextSibling : nullptr) {
        int rc = visit(o);
        if (rc != ANN_SUCCESS) return rc;
        if (flags & ANN_FLAG_RECURSE) {
            rc = chain(o->firstChild, flags, true, visit);
            if (rc != ANN_SUCCESS) return rc;
        }
    }
    return ANN_SUCCESS;
}
}  // namespace annreach

// With ANN_FLAG_CHILDREN the chain of the object's children, else the object
// alone; with ANN_FLAG_RECURSE each visited object's children right after it
// (also when the visitor skipped it). visit(o) returns 1 to go on; any other
// value ends the walk and is returned, ANN_WALK_STOP as 1.
template <class Visit>
int annWalkReached(AnnObject* obj, uint32_t flags, Visit visit) {
    if (!obj) return ANN_ERR_INVALID_PARAMETER;
    const int rc = (flags & ANN_FLAG_CHILDREN) ? annreach::chain(obj->firstChild, flags, true, visit)
                                               : annreach::chain(obj, flags, false, visit);
    return rc == ANN_WALK_STOP ? ANN_SUCCESS : rc;
}
