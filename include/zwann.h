// Public interface of the annotation library Zwannu.dll: the value types
// (zwann/values.h) and every export, grouped by concern (zwann/*.h). Call the
// library from one thread, the one that owns the windows given to it (see
// zwann/types.h). The companion libraries a host may call itself have headers
// of their own: zwann/kernel.h (bitmap records, file descriptors),
// zwann/image_file.h (image files) and zwann/media_kit.h (the multimedia kit's
// classes).
#pragma once
#include "zwann/values.h"

#include "zwann/library.h"
#include "zwann/objects.h"
#include "zwann/text.h"
#include "zwann/text_objects.h"
#include "zwann/rich_text.h"
#include "zwann/tree.h"
#include "zwann/properties.h"
#include "zwann/geometry.h"
#include "zwann/transform.h"
#include "zwann/define.h"
#include "zwann/handles.h"
#include "zwann/snap_grid.h"
#include "zwann/window.h"
#include "zwann/draw.h"
#include "zwann/print.h"
#include "zwann/hittest.h"
#include "zwann/features.h"
#include "zwann/measure.h"
#include "zwann/ansi.h"
#include "zwann/features_ansi.h"
#include "zwann/files.h"
#include "zwann/clipboard.h"
#include "zwann/pages.h"
#include "zwann/automation.h"
#include "zwann/commands.h"
#include "zwann/toolbar.h"
