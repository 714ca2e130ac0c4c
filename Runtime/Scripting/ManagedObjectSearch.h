#pragma once
// [SECTION] Object.FindObjectsOfType and its relatives: every live engine object of a managed
// class's engine type, as managed wrappers. Errors are logged and answered with null; nothing
// raises. Main thread only.

#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

enum FindObjectsMode : int32_t
{
    kFindAssetsAndSceneObjects = 0,  // all but objects hidden with flag 4
    kFindSceneObjects = 1,           // also not persistent, and active game objects only
    kFindAnything = 2,               // hidden objects too
};

// A new array of the requested class holding the wrappers in instance-ID order; objects
// without a wrapper and wrappers not of the class are left out. Null for a bad type.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int32_t mode);
