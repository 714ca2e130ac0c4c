#pragma once
// [SECTION] What the scene loader asks of the loaded asset bundles.
// The bundles sit above the scenes, so their registry installs these functions when it is
// made and removes them at shut-down; without them no scene comes from a bundle and a
// scene's bundle dependencies add nothing.

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

typedef int32_t InstanceID;

struct SceneBundleHooks
{
    // A loaded scene bundle holding the scene (name or path): the scene's path and the
    // path of its serialized file inside the mounted bundle.
    bool (*findSceneBundlePaths)(const core::string& nameOrPath, core::string& scenePath, core::string& sceneFilePath);
    // The preload list extended through the named bundles, transitively, in load order.
    void (*collectPreloadDependencies)(const std::vector<core::string>& dependencies, dynamic_array<InstanceID>& preload);
};

// Null removes them. The hooks must outlive their installation.
void SetSceneBundleHooks(const SceneBundleHooks* hooks);
const SceneBundleHooks* GetSceneBundleHooks();
