#pragma once
// [SECTION] Dependent lists: how an asset reaches the objects that use it.
// An asset (clip, controller, avatar, mask) owns a DependentList; an object that uses one
// asset at a time owns a DependentLink into that asset's list; two objects that use each
// other (a controller and its clips) link their lists mutually. They are the user lists of
// ObjectUserList.h under the names the animation code uses: linking, mutual links with
// back-indices, swap-removal, clearing from both sides, and messages to every peer's owner,
// last entry first.

#include "Runtime/Core/Objects/ObjectUserList.h"

typedef ObjectUserList DependentList;
typedef ObjectUserNode DependentLink;
