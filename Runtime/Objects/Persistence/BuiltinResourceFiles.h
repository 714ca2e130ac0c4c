#pragma once
// [SECTION] The built-in resource files under their fixed virtual names.
// Serialized files refer to built-in shaders, meshes and textures through two virtual
// names; start-up remaps them to the real files in the persistent manager:
//   "library/morva default resources"  -> <application bundle>/Data/morva default resources
//   "resources/morva_builtin_extra"    -> "Resources/morva_builtin_extra" (data folder)
// A missing file is not noticed here; the first lookup of a built-in resource reports it.

#include "Runtime/Core/Utilities/CoreStringFwd.h"

// Once at start-up, before the engine initialises; a second call keeps the remaps.
void RegisterBuiltinResourceFiles(const core::string& applicationBundlePath);
