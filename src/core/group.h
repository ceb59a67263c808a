// Grouping: children of a container gathered into a group container (a
// container whose grouping is set, selected as one), and back.
#pragma once
#include <stdint.h>

#include "core/object.h"

// Gathers the container's children that the walk flags select (SELECTED,
// CHILDREN is implied, RECURSE, MENU_ENABLED with item 63, USER_LIST) into a
// new group appended to the container, keeping their order and their place
// in the window. 1; -13 when obj is not a container; the error of the
// group's creation.
int annGroupObjects(AnnObject* container, uint32_t flags, const wchar_t* userList);
// Moves the annotations of the selected children (menu item 64), at any
// depth, back into the container as its direct children and destroys the
// emptied group containers.
int annUngroupObjects(AnnObject* container, uint32_t flags, const wchar_t* userList);
// Destroys the group containers in the container's subtree that have no
// children left (a group left empty by the removal of an empty inner group
// goes too).
void annRemoveEmptyContainers(AnnObject* container);
