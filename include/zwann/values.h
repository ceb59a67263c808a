// The value types of the public interface: records, constants, status values,
// callback types and the calling convention macros, with no export declared.
// The library's own code includes this; the export declarations are in zwann/*.h.
#pragma once
#include "zwann/types.h"
#include "zwann/notify.h"
#include "zwann/values/text.h"
#include "zwann/values/text_objects.h"
#include "zwann/values/tree.h"
#include "zwann/values/properties.h"
#include "zwann/values/transform.h"
#include "zwann/values/handles.h"
#include "zwann/values/snap_grid.h"
#include "zwann/values/draw.h"
#include "zwann/values/print.h"
#include "zwann/values/hittest.h"
#include "zwann/values/features.h"
#include "zwann/values/measure.h"
#include "zwann/values/features_ansi.h"
#include "zwann/values/files.h"
#include "zwann/values/window.h"
