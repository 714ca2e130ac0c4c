#pragma once
// [SECTION] The graphics layer's two resource hook arrays: one run after the device has
// recreated its resources, one run when device resources must be released. Modules holding
// device-side data register here at their start-up and leave at their shut-down (the text
// module resets its font textures after a recreate and drops its generated meshes on a
// release). Main thread only.

#include "Runtime/Core/Startup/CallbackArray.h"

struct GfxDeviceResourceHooks
{
    CallbackArray<> afterResourcesRecreated;
    CallbackArray<> releaseResources;
};

// The process record, empty at load.
GfxDeviceResourceHooks& GetGfxDeviceResourceHooks();
