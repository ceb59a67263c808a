// Hit areas of the measurement objects (ruler, cross-product, protractor,
// poly-ruler) until their rulers, gauges and tic marks can be tested: the
// whole client bounds answer.
#include "render/hittest.h"

bool annHitTestPendingShape(AnnObject* obj, POINT p) { return obj && PtInRect(&obj->clientBounds, p) != FALSE; }
